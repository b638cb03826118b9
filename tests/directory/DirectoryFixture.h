/*
 * Creates DB/directory.db under a test's folder and reads single values back from it through Qt
 * SQL, so that tests can prepare and check stored data without the code under test. Making and
 * reading each open a connection under a fresh UUID name and remove it before returning, so they
 * can work on a file that a store has open. Errors come back as text when making, but a failed
 * read just gives an empty value.
 */
#pragma once
// Builds installation folders with a real directory database (or a seed) for the tests.

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>

// Tests insert rows without naming columns, so the order and number here must match their VALUES
// lists: five for accounts, six for scripts.
inline const char* const DirectorySchema[] = {
    "CREATE TABLE accounts (acccode TEXT, accurl TEXT, accemail TEXT, accpassword TEXT, "
    "scrcode TEXT)",
    "CREATE TABLE scripts (scrcode TEXT, scrlogfields TEXT, scrlogflags TEXT, scrsubmfields TEXT, "
    "scrsubmflags TEXT, scrregflags TEXT)",
};

// Runs the statements on folder/DB/directory.db (made here); empty text on success.
inline QString MakeDirectoryDatabase(const QString& folder, const QStringList& statements,
                                     bool withSchema = true) {
    // SQLite creates a missing file but not its folder.
    QDir().mkpath(folder + QStringLiteral("/DB"));
    const QString name = QUuid::createUuid().toString();
    QString error;
    {
        // The inner block destroys the handle and its queries before removeDatabase, which would
        // otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(folder + QStringLiteral("/DB/directory.db"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QStringList all;
            if (withSchema)
                for (const char* statement : DirectorySchema)
                    all.append(QString::fromLatin1(statement));
            all += statements;
            for (const QString& statement : all) {
                QSqlQuery query(db);
                // Stops at the first failing statement; those before it stay applied, as there is
                // no transaction.
                if (!query.exec(statement)) {
                    error = statement + QStringLiteral(": ") + query.lastError().text();
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

// Reads one column of the first accounts row with this address straight from the file.
inline QString ReadAccountColumn(const QString& folder, const QString& url, const QString& column) {
    const QString name = QUuid::createUuid().toString();
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(folder + QStringLiteral("/DB/directory.db"));
        if (db.open()) {
            QSqlQuery query(db);
            // A placeholder cannot stand for a column name, so column goes into the text and only
            // the address is bound.
            query.prepare(QStringLiteral("SELECT %1 FROM accounts WHERE accurl = ?").arg(column));
            query.addBindValue(url);
            if (query.exec() && query.next())
                value = query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

inline QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
