#pragma once
// Running a plain SQL seed (such as SQLite's own .dump) on a database of its own. SQLite splits
// the statements itself, so triggers, quoted texts and comments are read as SQLite reads them,
// and an authorizer keeps the script inside that one database.

#include <QString>

class QSqlDatabase;

struct TSqlScriptResult {
    bool Ok = false;
    int Statement = 0;     // 1-based number of the statement that failed
    QString StatementText; // its beginning, for the message
    QString Error;
};

// Runs the statements of script on db (an open QSQLITE connection) in order and stops at the
// first that fails; a transaction it left open is rolled back. Whatever would reach beyond db is
// refused: ATTACH, DETACH, VACUUM (it attaches a copy, a file of the script's choice with INTO),
// loading an extension, and pragmas other than those that only change db itself (foreign_keys,
// writable_schema, user_version and the like, as a dump writes them).
TSqlScriptResult RunSqlScript(const QSqlDatabase& db, const QString& script);
