/*
 * Turns an article into tagged text and back, and saves it to disk. Loading reads the tags in a
 * fixed order, then formats the fields again and compares the result with the file to learn
 * whether a save would lose anything. ArticleText is thus both the save format and the yardstick
 * for that check, so a change to its order must be matched in LoadArticle. TArticleSaver adds two
 * pieces of state around saving: a pending backup that must succeed before the file is
 * overwritten, and a failure flag that limits the warnings.
 */
#include "ArticleFile.h"

#include "DocumentText.h"
#include "InstallationFolders.h"
#include "TaggedText.h"
#include "TextHelpers.h"
#include "UserMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {
// Memo texts arrive with LF (or CR LF, or CR); the file holds CR LF. Copies runs between line
// breaks in one go: this runs on every keystroke over the whole article.
QString WithCrLf(const QString& text) {
    QString result;
    result.reserve(text.size() + text.size() / 16);
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    // Start of the text not yet copied. For "a", CR, LF, "b" the break at index 1 copies "a", the
    // LF at index 2 is skipped as part of the same break, and the run starts again at 3 with "b".
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        result.append(data + runStart, i - runStart);
        result.append(QLatin1String("\r\n"));
        if (c == u'\r' && i + 1 < size && data[i + 1].unicode() == u'\n')
            ++i;
        runStart = i + 1;
    }
    // Each break sets runStart to at least 1, so 0 means that none was found and the text can be
    // returned as it is.
    if (runStart == 0)
        return text;
    result.append(data + runStart, size - runStart);
    return result;
}

int CategoryIndex(const QString& value) {
    bool ok = false;
    // An empty value, as from a missing tag, fails to parse and also ends as 0.
    const int index = value.toInt(&ok);
    // Outside the box's entries nothing could be chosen; the first entry is the sound default.
    if (!ok || index < 0 || index >= ArticleCategories().size())
        return 0;
    return index;
}
} // namespace

QString ArticleFileToRead(const TInstallationFolders& folders) {
    const QString name = QString::fromLatin1(ArticleFileName);
    const QString own = folders.DataFile(name);
    // The own path is returned even when no file is there yet; LoadArticle then reports it as
    // Missing.
    if (!folders.Separate() || QFileInfo::exists(own))
        return own;
    const QString shipped = folders.InstallationFile(name);
    return QFileInfo::exists(shipped) ? shipped : own;
}

TArticleLoad LoadArticle(const QString& path) {
    TArticleLoad result;
    const TFileText file = ReadDocumentFile(path);
    // A missing file counts as success: the fields keep their defaults and Faithful stays true.
    if (file.Missing) {
        result.Ok = true;
        result.Missing = true;
        return result;
    }
    if (!file.Error.isEmpty()) {
        result.Error = file.Error;
        return result;
    }
    TaggedTextReader reader(file.Text);
    TArticleFields& f = result.Fields;
    // These reads must keep the order in which ArticleText writes the tags, because the reader
    // cannot go back.
    f.Title = reader.ExtractTaggedValue(QStringLiteral("Title"));
    f.Keywords = reader.ExtractTaggedValue(QStringLiteral("Keywords"));
    f.Author = reader.ExtractTaggedValue(QStringLiteral("Author"));
    f.URL = reader.ExtractTaggedValue(QStringLiteral("URL"));
    // A stored "25" becomes 0 here and ArticleText would write "0", so the comparison below
    // differs and Faithful turns false.
    f.Category = CategoryIndex(reader.ExtractTaggedValue(QStringLiteral("Category")));
    f.Summary = reader.ExtractTaggedValue(QStringLiteral("Summary"));
    f.Body = reader.ExtractTaggedValue(QStringLiteral("Body"));
    f.ResourceBox = reader.ExtractTaggedValue(QStringLiteral("ResourceBox"));
    f.Email = reader.ExtractTaggedValue(QStringLiteral("Email"));
    result.Ok = true;
    // Tags in another letter case or other line ends come back the same; anything else a save
    // would not write again is lost with the first save.
    result.Faithful = !file.StoppedAtNul &&
                      (TrimText(file.Text).isEmpty() || SameTextAscii(file.Text, ArticleText(f)));
    return result;
}

QString ArticleText(const TArticleFields& fields) {
    QString text;
    // An estimate to avoid repeated growth: the three long texts, a sixteenth more for added
    // carriage returns, and 512 for the tags and short fields.
    text.reserve(fields.Summary.size() + fields.Body.size() + fields.ResourceBox.size() +
                 (fields.Summary.size() + fields.Body.size() + fields.ResourceBox.size()) / 16 +
                 512);
    auto line = [&text](const char* tag, const QString& value) {
        text += FormatTaggedLine(QLatin1String(tag), value);
        text += QLatin1String("\r\n");
    };
    line("Title", WithCrLf(fields.Title));
    line("Keywords", WithCrLf(fields.Keywords));
    line("Author", WithCrLf(fields.Author));
    line("URL", WithCrLf(fields.URL));
    line("Category", QString::number(fields.Category));
    line("Summary", WithCrLf(fields.Summary));
    line("Body", WithCrLf(fields.Body));
    line("ResourceBox", WithCrLf(fields.ResourceBox));
    line("Email", WithCrLf(fields.Email));
    text.remove(QChar(0));
    return text;
}

QByteArray FormatArticle(const TArticleFields& fields) {
    return EncodeDocumentText(ArticleText(fields));
}

QString SaveArticle(const QString& path, const TArticleFields& fields) {
    return WriteFileAtomically(path, FormatArticle(fields));
}

TArticleSaver::TArticleSaver(QString path, TUserMessages* messages)
    : FPath(std::move(path)), FMessages(messages) {}

QString TArticleSaver::BackUp() const {
    if (!QFileInfo(FPath).isFile())
        return {}; // nothing there to keep
    const QString backup = BackupPath();
    QFile file(FPath);
    // Once the bytes are read, a failed write of the copy is returned as the error instead of
    // falling through to the move, so the original stays in place.
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return WriteFileAtomically(backup, bytes);
    }
    // A file that cannot be read is moved aside whole instead.
    QFile::remove(backup);
    // QFile::rename does not overwrite an existing file, hence the removal just before it.
    if (!QFile::rename(FPath, backup))
        return QCoreApplication::translate("TArticleSaver",
                                           "Cannot keep a copy of \"%1\" as \"%2\".")
            .arg(FPath, backup);
    return {};
}

bool TArticleSaver::Save(const TArticleFields& fields) {
    // FLastError carries the outcome from step to step. When the backup fails, the write is
    // skipped and the flag stays set, so the next call tries the backup again.
    FLastError = FBackupPending ? BackUp() : QString();
    if (FBackupPending && FLastError.isEmpty()) {
        // Cleared as soon as the copy exists, even if the write below fails; otherwise a later
        // save would replace the copy with an already rewritten file.
        FBackupPending = false;
        if (FMessages)
            FMessages->Information(
                QCoreApplication::translate(
                    "TArticleSaver",
                    "The article file \"%1\" held text that saving would lose; the "
                    "file as it was is kept as \"%2\".")
                    .arg(FPath, BackupPath()));
    }
    if (FLastError.isEmpty())
        FLastError = SaveArticle(FPath, fields);
    if (FLastError.isEmpty()) {
        FFailing = false;
        return true;
    }
    // Read before the flag is set: of three failures in a row only the first warns, and a success
    // in between makes the next failure warn again.
    const bool firstFailure = !FFailing;
    FFailing = true;
    if (firstFailure && FMessages)
        FMessages->Warning(FLastError);
    return false;
}
