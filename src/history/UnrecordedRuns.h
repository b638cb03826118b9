#pragma once
// A run whose row the database never took (another program held it, the disk was full) is kept
// beside it in a file of its own (unrecorded-KEY.run): what the row would hold and the
// directories that started. The next program that opens the history for writing adds it as an
// interrupted run whose record is incomplete, so retry, resume and the duplicate guard know
// that those directories may have the article.

#include "HistoryStore.h"

#include <QString>
#include <QStringList>

// A new key for a run's file, unique across programs.
QString NewUnrecordedKey();
// The name of the lock file in the history folder that the run's program holds while it runs.
QString UnrecordedLockName(const QString& key);
// Writes (or rewrites) the run's file in folder (the history folder, ending in '/'). An error
// text, empty when written.
QString KeepUnrecordedRun(const QString& folder, const QString& key, const TNewRun& run,
                          const QStringList& started);
void DropUnrecordedRun(const QString& folder, const QString& key);
// The directories that started in the runs kept in folder (those of programs still running
// too) of an article with one of these hashes: they may have it.
QStringList StartedInUnrecordedRuns(const QString& folder, const QStringList& hashes);
// Adds each kept run to store as an interrupted run marked incomplete and removes its file; a
// file the database does not take now stays for the next time.
void AddUnrecordedRuns(THistoryStore& store);
