/*
 * Registers a SQLite connection under a name unique in the process and reaches it by that name
 * until the destructor unregisters it.
 */
#include "SqlConnection.h"

#include <QSqlError>
#include <atomic>

namespace {
QString NewConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("inkrider-sqlite-%1").arg(++counter);
}
} // namespace

TSqlConnection::TSqlConnection(const QString& path, const QString& failure, QString* error,
                               const QString& options)
    : FName(NewConnectionName()) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    if (!db.open())
        *error = failure.arg(path, db.lastError().text());
}

TSqlConnection::~TSqlConnection() {
    {
        // The inner scope ends this handle before removeDatabase, which needs every handle to the
        // connection gone.
        QSqlDatabase db = QSqlDatabase::database(FName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FName);
}
