#pragma once
// Reading and writing the system's text files: CR LF line ends, no byte-order mark.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Splits at CR LF, lone CR and lone LF (a NUL ends the text) and rejoins every line with CR LF.
QString NormalizeDocumentText(const QString& text);
// The file's lines, decoded (UTF-8 when valid, else Windows-1252), each line without its end.
QStringList SplitDocumentLines(const QString& text);

struct TFileText {
    QString Text;  // document text as read: every line followed by CR LF
    QString Error; // empty when the read succeeded
    bool Missing = false;
    bool StoppedAtNul = false; // the file goes on after a NUL that ended the text
};
TFileText ReadDocumentFile(const QString& path);

// Encodes text as Windows-1252 when every character fits and the bytes read back the same,
// UTF-8 otherwise.
QByteArray EncodeDocumentText(const QString& text);

// Replaces the file as a whole: a temporary file in the same folder, flushed, then renamed, so
// a crash or a full disk never leaves a half-written file. Returns an error text, empty on success.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes);
