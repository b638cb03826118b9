PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE scripts (scrcode TEXT PRIMARY KEY, scrlogfields TEXT, scrlogflags TEXT, scrsubmfields TEXT, scrsubmflags TEXT, scrregflags TEXT);
INSERT INTO scripts VALUES('S1','email=%edtemail%§password=%edtpassword%','flgurlweblog¬/login.php§flgokweblog¬Welcome; back','title=%edtarttitle%','flgurlwebsubm¬/submit.php','flgurlwebreg¬/join');
CREATE TABLE accounts (acccode INTEGER PRIMARY KEY, accurl TEXT NOT NULL UNIQUE, accemail TEXT, accpassword TEXT, scrcode TEXT REFERENCES scripts(scrcode));
INSERT INTO accounts VALUES(1,'http://one.example/?a=''1''','me','pw','S1');
INSERT INTO accounts VALUES(2,'http://two.example','','','S1');
CREATE TABLE changes (id INTEGER PRIMARY KEY AUTOINCREMENT, accurl TEXT, at TEXT);
INSERT INTO changes VALUES(1,'seed','made -- here /* not a comment */');
DELETE FROM sqlite_sequence;
INSERT INTO sqlite_sequence VALUES('changes',1);
CREATE TRIGGER accounts_changed AFTER UPDATE OF accemail ON accounts BEGIN
  INSERT INTO changes (accurl, at) VALUES (new.accurl, 'updated; once');
END;
CREATE INDEX accounts_by_script ON accounts (scrcode);
CREATE VIEW listed AS SELECT accurl FROM accounts ORDER BY acccode;
COMMIT;
