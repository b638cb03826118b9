#include "HistorySchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Version 1, the first release: runs, their directories and each directory's log lines.
const QStringList Version1 = {
    QStringLiteral("CREATE TABLE runs ("
                   " runid INTEGER PRIMARY KEY AUTOINCREMENT,"
                   " runstarted TEXT NOT NULL,"
                   " runended TEXT,"
                   " runend TEXT NOT NULL DEFAULT '',"
                   " runtitle TEXT NOT NULL DEFAULT '',"
                   " runhash TEXT NOT NULL DEFAULT '',"
                   " runsource TEXT NOT NULL DEFAULT '',"
                   " runorigin INTEGER,"
                   " runoriginkind TEXT NOT NULL DEFAULT '')"),
    QStringLiteral("CREATE TABLE directories ("
                   " dirid INTEGER PRIMARY KEY AUTOINCREMENT,"
                   " runid INTEGER NOT NULL REFERENCES runs(runid) ON DELETE CASCADE,"
                   " dirposition INTEGER NOT NULL,"
                   " dirurl TEXT NOT NULL,"
                   " diroutcome TEXT NOT NULL DEFAULT '',"
                   " dirstarted TEXT,"
                   " dirended TEXT,"
                   " dirstep INTEGER NOT NULL DEFAULT 0,"
                   " dirsending INTEGER NOT NULL DEFAULT 0,"
                   " dirmarkupfile TEXT NOT NULL DEFAULT '',"
                   " dirshotfile TEXT NOT NULL DEFAULT '',"
                   " direvidencebytes INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE INDEX directories_run ON directories(runid, dirposition)"),
    QStringLiteral("CREATE INDEX directories_url ON directories(dirurl, diroutcome)"),
    QStringLiteral("CREATE INDEX directories_evidence ON directories(direvidencebytes) "
                   "WHERE direvidencebytes > 0"),
    QStringLiteral("CREATE TABLE lines ("
                   " lineid INTEGER PRIMARY KEY AUTOINCREMENT,"
                   " dirid INTEGER NOT NULL REFERENCES directories(dirid) ON DELETE CASCADE,"
                   " linekind TEXT NOT NULL,"
                   " linetext TEXT NOT NULL)"),
    QStringLiteral("CREATE INDEX lines_directory ON lines(dirid, lineid)"),
};

// Version 2: how a pause for a person ended on a directory's page.
const QStringList Version2 = {
    QStringLiteral("ALTER TABLE directories ADD COLUMN dirperson TEXT NOT NULL DEFAULT ''"),
};

// Version 3: what a directory's page said around the failure marker it ended on.
const QStringList Version3 = {
    QStringLiteral("ALTER TABLE directories ADD COLUMN dirpagesays TEXT NOT NULL DEFAULT ''"),
};

const QList<const QStringList*> Steps = {&Version1, &Version2, &Version3};

QString Failed(const QString& what, const QSqlError& error) {
    return QStringLiteral("%1: %2").arg(what, error.text());
}
} // namespace

int HistorySchemaVersion() {
    return int(Steps.size());
}

// A version outside 1 to the newest gives an empty list, so a wrong number does not read past
// Steps.
QStringList HistorySchemaStep(int version) {
    return version >= 1 && version <= Steps.size() ? *Steps.at(version - 1) : QStringList{};
}

bool MigrateHistory(QSqlDatabase& db, QString* error) {
    QSqlQuery query(db);
    // SQLite reports 0 for a database in which no version was ever set, so a new file starts the
    // loop below at step 1.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *error = Failed(QStringLiteral("Cannot read the history's version"), query.lastError());
        return false;
    }
    const int version = query.value(0).toInt();
    // Ends the read before the transactions below start; a statement left open could stand in
    // their way.
    query.finish();
    if (version > HistorySchemaVersion()) {
        *error = QStringLiteral("The history was written by a newer Inkrider (version %1; this "
                                "one knows up to %2).")
                     .arg(version)
                     .arg(HistorySchemaVersion());
        return false;
    }
    // A database at version 1 runs step 2 only, one at 0 runs 1 and then 2, and one already at the
    // newest version runs nothing.
    for (int next = version + 1; next <= HistorySchemaVersion(); ++next) {
        if (!db.transaction()) {
            *error = Failed(QStringLiteral("Cannot update the history"), db.lastError());
            return false;
        }
        QStringList statements = HistorySchemaStep(next);
        // The version is set inside the step's transaction: a step is there whole or not at all.
        statements << QStringLiteral("PRAGMA user_version = %1").arg(next);
        for (const QString& statement : statements) {
            QSqlQuery step(db);
            if (!step.exec(statement)) {
                *error = Failed(QStringLiteral("Cannot update the history to version %1").arg(next),
                                step.lastError());
                // The failed statement is released first, so that it is not still active when the
                // rollback undoes the step.
                step.finish();
                db.rollback();
                return false;
            }
        }
        if (!db.commit()) {
            *error = Failed(QStringLiteral("Cannot update the history"), db.lastError());
            db.rollback();
            return false;
        }
    }
    return true;
}
