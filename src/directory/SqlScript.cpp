/*
 * Runs a SQL script through the raw sqlite3 handle behind a Qt connection, one statement at a
 * time. RunSqlScript installs Authorize for the length of the run, so SQLite asks it about each
 * action while compiling a statement, then loops over prepare, step and finalize, moving on each
 * time to where SQLite found the statement's end. The first error ends the loop, and the
 * authorizer is removed before an open transaction is rolled back.
 */
#include "SqlScript.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace {
sqlite3* Handle(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The cast below is valid only if the variant really holds a sqlite3*, so its type name is
    // checked first.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Pragmas that change nothing but the database they run on.
bool HarmlessPragma(const char* name) {
    static const char* const allowed[] = {
        "foreign_keys", "defer_foreign_keys", "recursive_triggers", "writable_schema",
        "user_version", "application_id",     "encoding",           "page_size",
        "auto_vacuum",  "legacy_alter_table", "case_sensitive_like"};
    return name && std::any_of(std::begin(allowed), std::end(allowed),
                               [name](const char* a) { return sqlite3_stricmp(a, name) == 0; });
}

int Authorize(void*, int action, const char* first, const char* second, const char*, const char*) {
    switch (action) {
    case SQLITE_ATTACH: // also how VACUUM reaches its copy
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        return HarmlessPragma(first) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        // For SQLITE_FUNCTION the function's name comes in the second argument; the first is null.
        return second && sqlite3_stricmp(second, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

QString StatementBeginning(const char* from, const char* to) {
    return QString::fromUtf8(from, std::min<qsizetype>(to - from, 200)).trimmed();
}
} // namespace

TSqlScriptResult RunSqlScript(const QSqlDatabase& db, const QString& script) {
    TSqlScriptResult result;
    sqlite3* handle = Handle(db);
    if (!handle) {
        result.Error = QStringLiteral("not an open SQLite database");
        return result;
    }
    const QByteArray utf8 = script.toUtf8();
    const char* tail = utf8.constData();
    const char* const end = tail + utf8.size();
    sqlite3_set_authorizer(handle, Authorize, nullptr);
    int number = 0;
    while (tail < end && result.Error.isEmpty()) {
        sqlite3_stmt* statement = nullptr;
        const char* next = end;
        int rc = sqlite3_prepare_v2(handle, tail, int(end - tail), &statement, &next);
        if (!next)
            next = end;
        // Skipped without counting, so the reported number counts real statements only.
        if (rc == SQLITE_OK && !statement) { // only blanks or comments left
            tail = next;
            continue;
        }
        ++number;
        if (rc == SQLITE_OK) {
            // Rows are discarded; stepping to the end is what makes the statement take full
            // effect.
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                result.Error = QString::fromUtf8(sqlite3_errmsg(handle));
        } else {
            result.Error = QString::fromUtf8(sqlite3_errmsg(handle));
        }
        sqlite3_finalize(statement);
        if (!result.Error.isEmpty()) {
            result.Statement = number;
            result.StatementText = StatementBeginning(tail, next);
        }
        tail = next;
    }
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    // Autocommit is off only inside a transaction, so ROLLBACK runs just when the failed script
    // left one open. A script that succeeds keeps its open transaction.
    if (!result.Error.isEmpty() && !sqlite3_get_autocommit(handle))
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    result.Ok = result.Error.isEmpty();
    return result;
}
