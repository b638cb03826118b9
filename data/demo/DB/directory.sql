-- The demo installation's directories: the demo sites of inkrider-demo-sites on 127.0.0.1:8765.
-- Passwords are supplied in clear; the first save from the accounts window protects them.
CREATE TABLE scripts (scrcode TEXT PRIMARY KEY, scrlogfields TEXT, scrlogflags TEXT, scrsubmfields TEXT, scrsubmflags TEXT, scrregflags TEXT);
CREATE TABLE accounts (acccode INTEGER PRIMARY KEY, accurl TEXT NOT NULL UNIQUE, accemail TEXT, accpassword TEXT, scrcode TEXT);
INSERT INTO scripts VALUES ('general', 'email=%edtemail%§password=%edtpassword%', 'flgurlweblog¬/login.php§flgstartweblog¬Member login§flgendweblog¬Forgot your password§flgfrmweblog¬loginform§flgbadweblog¬Invalid e-mail or password§flgokweblog¬Welcome back', 'title=%edtarttitle%§category=%cbxcategory%§author=%edtauthor%§url=%edturl%§email=%edtemail%§summary=%edtartsummary%§body=%edtartbody%§resource=%edtresource%§keywords=%edtkeywords%§terms=%chkterms%§agree=%cbxterms1%', 'flgstartwebsubm¬Submit a new article§flgendwebsubm¬Article body§flgfrmwebsubm¬articleform§flgurlwebsubm¬/submit.php§flgartsentokwebsubm¬submitted for review§flgartsentbadwebsubm¬Your article was rejected', 'flgurlwebreg¬/register.php');
INSERT INTO scripts VALUES ('nologin', '', 'flgstartweblog¬Member login§flgendweblog¬Forgot your password', 'title=%edtarttitle%§category=%cbxcategory%§author=%edtauthor%§url=%edturl%§email=%edtemail%§summary=%edtartsummary%§body=%edtartbody%§resource=%edtresource%§keywords=%edtkeywords%§terms=%chkterms%§agree=%cbxterms1%', 'flgstartwebsubm¬Submit a new article§flgendwebsubm¬Article body§flgfrmwebsubm¬articleform§flgurlwebsubm¬/submit.php§flgartsentokwebsubm¬submitted for review§flgartsentbadwebsubm¬Your article was rejected', 'flgurlwebreg¬/register.php');
INSERT INTO scripts VALUES ('pennames', 'email=%edtemail%§password=%edtpassword%', 'flgurlweblog¬/login.php§flgstartweblog¬Member login§flgendweblog¬Forgot your password§flgfrmweblog¬loginform§flgbadweblog¬Invalid e-mail or password§flgokweblog¬Welcome back', 'title=%edtarttitle%§category=%cbxcategory%§penname=%cbxpenname%§url=%edturl%§email=%edtemail%§summary=%edtartsummary%§body=%edtartbody%§resource=%edtresource%§keywords=%edtkeywords%§terms=%chkterms%§agree=%cbxterms1%', 'flghavepennamesubm¬true§flgstartwebsubm¬Submit a new article§flgendwebsubm¬Article body§flgfrmwebsubm¬articleform§flgurlwebsubm¬/submit.php§flgartsentokwebsubm¬submitted for review§flgartsentbadwebsubm¬Your article was rejected§flgaddpenurlwebsubm¬/addpen.php?name=%%%%§flgaddpenokwebsubm¬added to your account§flgaddpenalreadyusedwebsubm¬already used by another member', 'flgurlwebreg¬/register.php');
INSERT INTO scripts VALUES ('buttons', 'email=%edtemail%§password=%edtpassword%', 'flgurlweblog¬/login.php§flgstartweblog¬Member login§flgendweblog¬Forgot your password§flgfrmweblog¬BTNdologin§flgbadweblog¬Invalid e-mail or password§flgokweblog¬Welcome back', 'title=%edtarttitle%§category=%cbxcategory%§author=%edtauthor%§url=%edturl%§email=%edtemail%§summary=%edtartsummary%§body=%edtartbody%§resource=%edtresource%§keywords=%edtkeywords%§terms=%chkterms%§agree=%cbxterms1%', 'flgstartwebsubm¬Submit a new article§flgendwebsubm¬Article body§flgfrmwebsubm¬BTNsend§flgurlwebsubm¬/submit.php§flgartsentokwebsubm¬submitted for review§flgartsentbadwebsubm¬Your article was rejected', 'flgurlwebreg¬/register.php');
INSERT INTO accounts VALUES (1, 'http://127.0.0.1:8765/good', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (2, 'http://127.0.0.1:8765/nologin', 'writer@example.org', 'demo-pass', 'nologin');
INSERT INTO accounts VALUES (3, 'http://127.0.0.1:8765/penname', 'writer@example.org', 'demo-pass', 'pennames');
INSERT INTO accounts VALUES (4, 'http://127.0.0.1:8765/pentaken', 'writer@example.org', 'demo-pass', 'pennames');
INSERT INTO accounts VALUES (5, 'http://127.0.0.1:8765/badlogin', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (6, 'http://127.0.0.1:8765/refused', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (7, 'http://127.0.0.1:8765/silent', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (8, 'http://127.0.0.1:8765/popup', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (9, 'http://127.0.0.1:8765/memberarea', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (10, 'http://127.0.0.1:8765/buttonentry', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (11, 'http://127.0.0.1:8765/closed', 'writer@example.org', 'demo-pass', 'retired');
INSERT INTO accounts VALUES (12, 'http://127.0.0.1:8765/dialogs', 'writer@example.org', 'demo-pass', 'buttons');
INSERT INTO accounts VALUES (13, 'http://127.0.0.1:8765/dialogloop', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (14, 'http://127.0.0.1:8765/hung', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (15, 'http://127.0.0.1:8765/httpauth', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (16, 'http://127.0.0.1:8765/handlers', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (17, 'http://127.0.0.1:8765/validation', 'writer@example.org', 'demo-pass', 'buttons');
INSERT INTO accounts VALUES (18, 'http://127.0.0.1:8765/busy', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (19, '127.0.0.1:8765/good2', 'writer@example.org', 'demo-pass', 'general');
INSERT INTO accounts VALUES (20, 'ftp://127.0.0.1:8765/ftp', 'writer@example.org', 'demo-pass', 'general');
