#pragma once
// Splitting a plain SQL seed file into statements, one per ';' outside quotes and comments.

#include <QString>
#include <QStringList>

// The statements of a script, trimmed, without their ';' and without empty ones. Quoted texts
// ('...', "...", `...`, [...]) and comments (-- to the line end, /* */) never split a statement.
// An unclosed quote or comment makes the last piece run to the end, so executing it fails.
QStringList SplitSqlStatements(const QString& script);
