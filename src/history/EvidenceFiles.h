#pragma once
// The evidence files of the history, touched only as the history's own: regular files with the
// names it makes, in the real "evidence" folder of the history folder. A link (the folder
// itself, or a file in it) is never followed, read or written through, a FIFO or a device is
// never opened for reading, and nothing larger than a page's evidence can be is read.

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>

// No evidence file is larger: a screenshot of a very long page, a very large page gzipped.
inline constexpr qint64 EvidenceFileLimit = 128LL * 1024 * 1024;

// An evidence file name as the history makes them: digits, then ".html.gz" or ".png".
bool IsEvidenceName(const QString& name);

// Why folder (the evidence folder, ending in '/') cannot hold evidence: it or the history
// folder holding it is a link or no folder. Empty when it is a real folder.
QString EvidenceFolderProblem(const QString& folder);

// The file name in folder, read only when it is a regular file (no link followed) of at most
// EvidenceFileLimit bytes; nullopt with *error otherwise.
std::optional<QByteArray> ReadEvidenceFile(const QString& folder, const QString& name,
                                           QString* error);

// A directory's kept file (as its row names it; empty: none kept) and its kept markup,
// unpacked; nullopt with *error when none is kept or it is gone, damaged or not the history's.
std::optional<QByteArray> ReadKeptEvidence(const QString& folder, const QString& name,
                                           QString* error);
std::optional<QByteArray> ReadKeptMarkup(const QString& folder, const QString& name,
                                         QString* error);

// Writes the file name in folder whole or not at all, replacing what has that name (a link in
// its place is replaced, never written through). An error text, empty when written.
QString WriteEvidenceFile(const QString& folder, const QString& name, const QByteArray& data);

// The two above without the evidence's names and folder: a file of the history's own beside
// its database, read only as a regular file of at most limit bytes, written without following
// a link at its name.
std::optional<QByteArray> ReadOwnFile(const QString& path, qint64 limit, QString* error);
QString WriteOwnFile(const QString& folder, const QString& name, const QByteArray& data);

// Writes data over the regular file at path (no link followed) from its start, and pad over the
// rest of it, never growing it: a file written while there was room takes it on a full disk.
// Data longer than the file is cut after its last whole line that fits. An error text.
QString OverwriteOwnFile(const QString& path, const QByteArray& data, char pad);

// Removes folder's file name when it is a regular file of the history's naming.
void RemoveEvidenceFile(const QString& folder, const QString& name);

// Removes the regular files of the history's naming in folder that named does not hold and
// that were last written before olderThan; links and anything else stay.
void RemoveOrphanEvidenceFiles(const QString& folder, const QSet<QString>& named,
                               const QDateTime& olderThan);
