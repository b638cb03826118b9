#pragma once
// One SQLite connection of its own: a store (or a test's second store) never shares or closes
// another's connection. Closed and unregistered when it goes.

#include <QSqlDatabase>
#include <QString>

class TSqlConnection {
public:
    // Opens path with the QSQLITE driver; on failure *error is failure with its %1 the path and
    // %2 the driver's reason, and Database() is closed.
    TSqlConnection(const QString& path, const QString& failure, QString* error,
                   const QString& options = {});
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection&) = delete;
    TSqlConnection& operator=(const TSqlConnection&) = delete;

    QSqlDatabase Database() const { return QSqlDatabase::database(FName, false); }

private:
    QString FName;
};
