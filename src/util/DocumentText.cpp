/*
 * Converts text files between their bytes on disk and text whose lines all end in CR LF. Reading
 * decodes the bytes and normalizes the line ends; for writing, EncodeDocumentText picks an
 * encoding that reads back unchanged and WriteFileAtomically stores the bytes. Failures come back
 * as translated texts, with an empty one meaning success.
 */
#include "DocumentText.h"

#include "Windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// "a\r\n\rb" gives "a", "" and "b". A line end at the very end of the text adds no further empty
// line.
QStringList SplitDocumentLines(const QString& text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // What stands before the NUL on its line is still kept: "ab", NUL, "cd" gives the one line
        // "ab".
        if (c == QChar(0))
            break;
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(line);
            line.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The last line gets an end even if it had none: "a\nb" becomes "a\r\nb\r\n", while an empty text
// stays empty.
QString NormalizeDocumentText(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 32);
    for (const QString& line : SplitDocumentLines(text)) {
        result.append(line);
        result.append(QLatin1String("\r\n"));
    }
    return result;
}

TFileText ReadDocumentFile(const QString& path) {
    TFileText result;
    QFile file(path);
    if (!file.exists()) {
        result.Missing = true;
        result.Error = QCoreApplication::translate("DocumentText", "File not found: %1").arg(path);
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = QCoreApplication::translate("DocumentText", "Cannot open %1: %2")
                           .arg(path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so a read that broke off shows only in the file's
    // error state.
    if (file.error() != QFileDevice::NoError) {
        result.Error = QCoreApplication::translate("DocumentText", "Cannot read %1: %2")
                           .arg(path, file.errorString());
        return result;
    }
    result.Text = NormalizeDocumentText(DecodeUtf8OrWindows1252(bytes));
    // Looked up in the raw bytes because Text no longer holds the NUL or what follows it.
    result.StoppedAtNul = bytes.contains('\0');
    return result;
}

QByteArray EncodeDocumentText(const QString& text) {
    bool fit = true;
    QByteArray bytes = ToWindows1252(text, &fit);
    // Windows-1252 bytes that happen to form UTF-8 (such as "\u00c3\u00a9") would be read back
    // as other characters; such a text is written as UTF-8, which reads back unchanged.
    if (!fit || DecodeUtf8OrWindows1252(bytes) != text)
        return text.toUtf8();
    return bytes;
}

QString WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Writing next to the target and renaming keeps the old file whole until the new one is.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QCoreApplication::translate("DocumentText", "Cannot create file \"%1\". %2")
            .arg(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, so that call cannot affect the reported reason.
        const QString error = file.errorString();
        file.cancelWriting();
        return QCoreApplication::translate("DocumentText", "Cannot write file \"%1\". %2")
            .arg(path, error);
    }
    // The target is replaced only here; each earlier return leaves it untouched and QSaveFile
    // discards its temporary file.
    if (!file.commit())
        return QCoreApplication::translate("DocumentText", "Cannot write file \"%1\". %2")
            .arg(path, file.errorString());
    return {};
}
