-- A history database as the first release wrote it (schema version 1), with one run that
-- completed and one that was cut off. Later releases must open it and read these rows.
CREATE TABLE runs ( runid INTEGER PRIMARY KEY AUTOINCREMENT, runstarted TEXT NOT NULL, runended TEXT, runend TEXT NOT NULL DEFAULT '', runtitle TEXT NOT NULL DEFAULT '', runhash TEXT NOT NULL DEFAULT '', runsource TEXT NOT NULL DEFAULT '', runorigin INTEGER, runoriginkind TEXT NOT NULL DEFAULT '');
CREATE TABLE directories ( dirid INTEGER PRIMARY KEY AUTOINCREMENT, runid INTEGER NOT NULL REFERENCES runs(runid) ON DELETE CASCADE, dirposition INTEGER NOT NULL, dirurl TEXT NOT NULL, diroutcome TEXT NOT NULL DEFAULT '', dirstarted TEXT, dirended TEXT, dirstep INTEGER NOT NULL DEFAULT 0, dirsending INTEGER NOT NULL DEFAULT 0, dirmarkupfile TEXT NOT NULL DEFAULT '', dirshotfile TEXT NOT NULL DEFAULT '', direvidencebytes INTEGER NOT NULL DEFAULT 0);
CREATE INDEX directories_run ON directories(runid, dirposition);
CREATE INDEX directories_url ON directories(dirurl, diroutcome);
CREATE INDEX directories_evidence ON directories(direvidencebytes) WHERE direvidencebytes > 0;
CREATE TABLE lines ( lineid INTEGER PRIMARY KEY AUTOINCREMENT, dirid INTEGER NOT NULL REFERENCES directories(dirid) ON DELETE CASCADE, linekind TEXT NOT NULL, linetext TEXT NOT NULL);
CREATE INDEX lines_directory ON lines(dirid, lineid);
INSERT INTO runs VALUES (1, '2024-03-05T14:07:09.000Z', '2024-03-05T14:07:30.500Z', 'completed', 'Ten tips', 'abc123', 'window', NULL, '');
INSERT INTO runs VALUES (2, '2024-03-06T09:00:00.000Z', NULL, '', 'Ten tips', 'abc123', 'command line', 1, 'retry');
INSERT INTO directories VALUES (1, 1, 1, 'http://a.test', 'OK', '2024-03-05T14:07:09.100Z', '2024-03-05T14:07:20.000Z', 5, 1, '', '', 0);
INSERT INTO directories VALUES (2, 1, 2, 'http://b.test', 'BAD', '2024-03-05T14:07:20.100Z', '2024-03-05T14:07:30.000Z', 2, 0, '', '', 0);
INSERT INTO directories VALUES (3, 2, 1, 'http://b.test', '', '2024-03-06T09:00:00.100Z', NULL, 3, 1, '', '', 0);
INSERT INTO directories VALUES (4, 2, 2, 'http://c.test', '', NULL, NULL, 0, 0, '', '', 0);
INSERT INTO lines VALUES (1, 1, 'NORMAL', '05/03/2024 14:07:10: Login in "http://a.test"');
INSERT INTO lines VALUES (2, 1, 'OK', '05/03/2024 14:07:20: Article submitted for review in "http://a.test"');
INSERT INTO lines VALUES (3, 2, 'BAD', '05/03/2024 14:07:30: Error at login in "http://b.test"');
PRAGMA user_version = 1;
