-- Site scripts with one fault of each kind (script "broken") next to a sound one ("sound").
CREATE TABLE scripts (scrcode TEXT PRIMARY KEY, scrlogfields TEXT, scrlogflags TEXT, scrsubmfields TEXT, scrsubmflags TEXT, scrregflags TEXT);
CREATE TABLE accounts (acccode INTEGER PRIMARY KEY, accurl TEXT NOT NULL UNIQUE, accemail TEXT, accpassword TEXT, scrcode TEXT);
INSERT INTO scripts VALUES ('sound', 'email=%edtemail%§password=%edtpassword%§', 'flgurlweblog¬/login.php§flgokweblog¬Welcome', 'title=%edtarttitle%', 'flgurlwebsubm¬/submit.php?a=1&b=2', 'flgurlwebreg¬/register.php');
INSERT INTO scripts VALUES ('broken', 'email=%edtemail%§§password', 'flgurlweblog¬§flgokweblog¬Welcome', 'title=', '§flgurlwebsubm¬/submit.php', 'flgurlwebreg');
INSERT INTO accounts VALUES (1, 'http://127.0.0.1:9/', 'me@example.org', 'secret', 'sound');
INSERT INTO accounts VALUES (2, 'http://127.0.0.1:10/', 'me@example.org', 'secret', 'broken');
