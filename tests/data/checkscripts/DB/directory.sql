-- Site scripts with one fault of each kind (scripts "broken" and "names") next to a sound one
-- ("sound"), and an account whose script is missing.
CREATE TABLE scripts (scrcode TEXT PRIMARY KEY, scrlogfields TEXT, scrlogflags TEXT, scrsubmfields TEXT, scrsubmflags TEXT, scrregflags TEXT);
CREATE TABLE accounts (acccode INTEGER PRIMARY KEY, accurl TEXT NOT NULL UNIQUE, accemail TEXT, accpassword TEXT, scrcode TEXT);
INSERT INTO scripts VALUES ('sound', 'email=%edtemail%§password=%edtpassword%§', 'flgurlweblog¬/login.php§flgokweblog¬Welcome', 'title=%edtarttitle%', 'flgurlwebsubm¬/submit.php?a=1&b=2', 'flgurlwebreg¬/register.php');
INSERT INTO scripts VALUES ('broken', 'email=%edtemail%§§password', 'flgurlweblog¬§flgokweblog¬Welcome', 'title=', '§flgurlwebsubm¬/submit.php', 'flgurlwebreg');
INSERT INTO scripts VALUES ('names', 'email=%edtemail%§title=%edtarttitle%', 'flgokwebl0g¬Welcome§flgurlwebsubm¬/submit.php', 'body=%edtartbdy%§pass=%edtpassword%§mail=%edtemail%', 'flgartsentokwebsubm¬Thanks', 'flgurlweblog¬/login.php');
INSERT INTO accounts VALUES (1, 'http://127.0.0.1:9/', 'me@example.org', 'secret', 'sound');
INSERT INTO accounts VALUES (2, 'http://127.0.0.1:10/', 'me@example.org', 'secret', 'broken');
INSERT INTO accounts VALUES (3, 'http://127.0.0.1:11/', 'me@example.org', 'secret', 'retired');
