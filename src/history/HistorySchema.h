#pragma once
// The history database's schema, one step per version. A database records its version in
// PRAGMA user_version; opening it applies every later step in order, each in a transaction of
// its own, so a database of any earlier release opens in this one. Steps are only ever added.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The version this program writes.
int HistorySchemaVersion();
// The statements that take a database from version - 1 to version (1-based).
QStringList HistorySchemaStep(int version);

// Brings db up to HistorySchemaVersion(). A database of a newer version is refused (its
// program may rely on what this one would not keep up); false with *error then.
bool MigrateHistory(QSqlDatabase& db, QString* error);
