-- A new installation's directories: none. The user adds directories (learned from their pages)
-- or the publisher ships its own list in place of this one; the demo directories stay with the
-- demo installation (data/demo).
CREATE TABLE scripts (scrcode TEXT PRIMARY KEY, scrlogfields TEXT, scrlogflags TEXT, scrsubmfields TEXT, scrsubmflags TEXT, scrregflags TEXT);
CREATE TABLE accounts (acccode INTEGER PRIMARY KEY, accurl TEXT NOT NULL UNIQUE, accemail TEXT, accpassword TEXT, scrcode TEXT);
