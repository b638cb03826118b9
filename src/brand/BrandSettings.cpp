/*
 * Reads the encrypted brand settings and turns them into values for the program and changes for
 * its window. The file is decrypted in memory, decoded to text and parsed tag by tag in a fixed
 * order, with one welcome text, one banner and up to two links drawn at random from numbered
 * entries. The last news id is read and written separately: within the settings file when program
 * and data share a folder, otherwise in a small file of its own in the data folder.
 */
#include "BrandSettings.h"

#include "AppVersion.h"
#include "DocumentText.h"
#include "ExeFolder.h"
#include "SettingsFile.h"
#include "TaggedText.h"
#include "TextHelpers.h"
#include "Windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

namespace {
QString Name(const char* text) {
    return QString::fromLatin1(text);
}

QString OpeningTag(const QString& tag) {
    return QStringLiteral("<%%") + tag + QStringLiteral("%%>");
}

// Wraps the forward-only reader and records every tag asked for, so a missing value can be
// explained afterwards. It keeps references to the document and the trace list, and both must
// outlive it.
class TTracedReader {
public:
    TTracedReader(const QString& document, QList<TBrandTagRead>& trace)
        : FDocument(document), FReader(document), FTrace(trace) {}

    QString Read(const QString& tag) {
        TBrandTagRead read;
        read.Tag = tag;
        // The two searches tell apart why a value is empty. In the document but not in the
        // remaining text means the tag stands before one already read. The second search has to
        // come before the extraction, which moves the reader on.
        read.InDocument = IndexOfAscii(FDocument, OpeningTag(tag)) >= 0;
        read.Found = IndexOfAscii(FReader.Remaining(), OpeningTag(tag)) >= 0;
        read.Value = FReader.ExtractTaggedValue(tag);
        FTrace.append(read);
        return read.Value;
    }

    // Entries prefix1, prefix2, ... up to the first empty one or 16.
    QStringList ReadNumbered(const QString& prefix) {
        QStringList entries;
        for (int n = 1; n <= MaxNumberedEntries; ++n) {
            const QString value = Read(prefix + QString::number(n));
            // A gap ends the list: with Welcome1, Welcome2 and Welcome4 filled, two entries come
            // back and Welcome4 is not asked for. The empty read of Welcome3 is in the trace too.
            if (value.isEmpty())
                break;
            entries.append(value);
        }
        return entries;
    }

private:
    const QString& FDocument;
    TaggedTextReader FReader;
    QList<TBrandTagRead>& FTrace;
};

// Name after the last backslash, slash or colon of a picture name written on any system.
QString FileNamePart(const QString& name) {
    // The rightmost of the three separators counts: in pics/old\a.gif they stand at 4 and 8, so
    // a.gif remains. With no separator the cut stays at -1 and the whole name is kept.
    qsizetype cut = -1;
    for (QChar separator : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        cut = std::max(cut, name.lastIndexOf(separator));
    return name.mid(cut + 1);
}

// First piece is the picture name or caption, second the address. value() gives an empty string
// where a piece is missing, so an entry without a caret is valid and has no address.
QPair<QString, QString> SplitEntry(const QString& entry) {
    const QStringList pieces = SplitToList(Separator::Caret, entry);
    return {pieces.value(0), pieces.value(1)};
}

void ReadBanner(const QStringList& entries, const QString& folder, QRandomGenerator& random,
                TBrandSettings& settings, TBrandWindowChanges& window) {
    if (!entries.isEmpty()) {
        const int chosen = int(random.bounded(quint32(entries.size())));
        // Entry numbers start at 1 and also name the picture file: with three entries the draw
        // gives 0 to 2, and 2 leads to banner3.dat. The number has to come from the same draw as
        // the entry, or picture and address would not belong together.
        settings.BannerNumber = chosen + 1;
        const auto [image, url] = SplitEntry(entries.at(chosen));
        settings.BannerImageName = image;
        settings.BannerClickURL = url;
        window.BannerHandCursor = !url.isEmpty();
    }
    // Covers an empty list as well as an entry without a picture name. In both cases, and when the
    // picture file is absent below, the panel is not switched on.
    if (settings.BannerImageName.isEmpty())
        return;
    const QString path =
        InFolder(folder, QStringLiteral("banner%1.dat").arg(settings.BannerNumber));
    if (!QFileInfo(path).isFile())
        return;
    // The picture is read under its neutral name; the entry only says what format it is in.
    const QString name = AsciiLower(FileNamePart(settings.BannerImageName));
    window.BannerPanelVisible = true;
    window.BannerPicturePath = path;
    if (name.contains(QLatin1String(".gif"))) {
        window.BannerKind = TBannerKind::Animated;
        window.BannerPictureFormat = "gif";
    } else {
        window.BannerKind = TBannerKind::Still;
        // The name's ending gives the format: photo.jpg gives jpg. A name without a dot gives an
        // empty format, which leaves the detection to the image reader.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        window.BannerPictureFormat = dot < 0 ? QByteArray() : name.mid(dot + 1).toLatin1();
    }
}

// Takes the list by value because the first draw removes its entry, so the second cannot pick the
// same one. From A, B and C a first draw of B leaves A and C. A single entry fills the first link
// and leaves the second empty.
void ReadLinks(QStringList entries, QRandomGenerator& random, TBrandSettings& settings) {
    if (entries.isEmpty())
        return;
    const auto first =
        SplitEntry(entries.takeAt(qsizetype(random.bounded(quint32(entries.size())))));
    settings.Link1Caption = first.first;
    settings.Link1URL = first.second;
    if (entries.isEmpty())
        return;
    const auto second = SplitEntry(entries.at(qsizetype(random.bounded(quint32(entries.size())))));
    settings.Link2Caption = second.first;
    settings.Link2URL = second.second;
}

// Why a settings file is not used, naming it, so the user knows which file to replace.
QString UnusableFileError(const QString& path, const QString& why) {
    // Both texts go in with one arg() call, so a percent sign and digit within the path are not
    // taken for a placeholder.
    return QCoreApplication::translate("BrandSettings",
                                       "The brand settings file \"%1\" cannot be used: %2")
        .arg(path, why);
}

// An empty result means there is no such file, or that the name belongs to a folder.
QString ExistingFile(const QString& folder, const char* name) {
    const QString path = InFolder(folder, Name(name));
    return QFileInfo(path).isFile() ? path : QString();
}

QString InvalidNewsIdError() {
    return QCoreApplication::translate("BrandSettings",
                                       "The news id was not saved: the service sent no valid id.");
}
} // namespace

// The button needs both a publisher id and a base address from the pair that belongs to the
// brander type; Free shares the Master pair. The comparison is case-sensitive, so an unknown type,
// an empty one or "gold" hides the button.
bool NewsButtonVisible(const TBrandSettings& s) {
    auto both = [](const QString& a, const QString& b) { return !a.isEmpty() && !b.isEmpty(); };
    const QString& type = s.BranderType;
    if (type == QLatin1String("Master") || type == QLatin1String("Free"))
        return both(s.MasterPublID, s.MasterNewsBaseURL);
    if (type == QLatin1String("Platinum"))
        return both(s.PlatinumPublID, s.PlatinumNewsBaseURL);
    if (type == QLatin1String("Gold"))
        return both(s.GoldPublID, s.GoldNewsBaseURL);
    return false;
}

// The calls to reader must stay in the document's order, since a tag that was passed over cannot
// be reached again. An empty document is valid input: the values stay empty, the button gets its
// standard caption, and skin and icon files in the folder are still found. Tests can pass a seeded
// generator; the draws come in the order welcome, banner, links, and another order would change
// the choices for the same seed.
TBrandLoad ParseBrandSettings(const QString& document, const QString& folder,
                              QRandomGenerator& random) {
    TBrandLoad load;
    TBrandSettings& s = load.Settings;
    TBrandWindowChanges& window = load.Window;
    window.Present = true;
    TTracedReader reader(document, load.Tags);

    s.ApplicationName = reader.Read(QStringLiteral("ApplicationName"));
    if (!s.ApplicationName.isEmpty()) {
        window.SetCaption = true;
        // An ApplicationName of Writer gives the caption "Writer v2.01". Without a name SetCaption
        // is not set here.
        window.Caption = s.ApplicationName + QStringLiteral(" v") + Name(AppVersion);
    }
    s.BranderCode = reader.Read(QStringLiteral("BranderCode"));
    s.BranderType = reader.Read(QStringLiteral("BranderType"));
    s.AffiliateURL = reader.Read(QStringLiteral("AffiliateURL"));
    s.AffiliateTYPE = reader.Read(QStringLiteral("AffiliateTYPE"));
    s.AffiliateID = reader.Read(QStringLiteral("AffiliateID"));
    // Has to wait for AffiliateID, which stands after the address in the document. With an empty
    // id the placeholder is simply removed.
    s.AffiliateURL.replace(QStringLiteral("%%AFFILIATEID%%"), s.AffiliateID, Qt::CaseSensitive);
    s.MasterNewsBaseURL = reader.Read(QStringLiteral("MasterNewsBaseURL"));
    s.PlatinumNewsBaseURL = reader.Read(QStringLiteral("PlatinumNewsBaseURL"));
    s.GoldNewsBaseURL = reader.Read(QStringLiteral("GoldNewsBaseURL"));
    s.MasterPublID = reader.Read(QStringLiteral("MasterPublID"));
    s.PlatinumPublID = reader.Read(QStringLiteral("PlatinumPublID"));
    s.GoldPublID = reader.Read(QStringLiteral("GoldPublID"));
    // Possible only from here on: the rule needs the brander type and the three pairs of values
    // read above.
    window.NewsButtonVisible = NewsButtonVisible(s);
    s.MakeMoneyButton = reader.Read(QStringLiteral("MakeMoneyButton"));
    window.MakeMoneyCaption =
        s.MakeMoneyButton.isEmpty() ? QStringLiteral("Make Money") : s.MakeMoneyButton;
    s.AppHelpURL = reader.Read(QStringLiteral("AppHelpURL"));
    s.CopyrightYears = reader.Read(QStringLiteral("CopyrightYears"));
    s.CopyrightCompany = reader.Read(QStringLiteral("CopyrightCompany"));
    s.AboutText = reader.Read(QStringLiteral("AboutText"));

    const QStringList welcomes = reader.ReadNumbered(QStringLiteral("Welcome"));
    const QStringList banners = reader.ReadNumbered(QStringLiteral("Banner"));
    const QStringList links = reader.ReadNumbered(QStringLiteral("Link"));

    if (!welcomes.isEmpty())
        s.WelcomeText = welcomes.at(qsizetype(random.bounded(quint32(welcomes.size()))));
    ReadBanner(banners, folder, random, s, window);
    ReadLinks(links, random, s);
    // The first link's caption alone decides. ReadLinks fills the second link only after the
    // first, so an empty list leaves the panel hidden.
    window.LinkPanelVisible = !s.Link1Caption.isEmpty();

    window.SkinFilePath = ExistingFile(folder, BrandSkinFileName);
    s.IconFileName = Name(BrandIconFileName);
    window.IconFilePath = ExistingFile(folder, BrandIconFileName);
    return load;
}

// Loading the settings and reading the news id both go through here, so they parse the same text.
// SaveLastNewsId decodes without the normalizing step and splits the lines itself.
QString SettingsDocumentText(const QByteArray& plain) {
    return NormalizeDocumentText(DecodeUtf8OrWindows1252(plain));
}

// Without a settings file the result is a default one and the folder is left alone. A file that
// fails decryption still gives window changes, along with a false verdict and an error naming the
// file. A null random selects the global generator.
TBrandLoad LoadBrandSettings(const QString& folder, const QString& passPhrase,
                             QRandomGenerator* random) {
    const QString path = InFolder(folder, Name(BrandSettingsFileName));
    if (!QFileInfo(path).isFile())
        return {};
    RemoveStalePlainCopy(folder);
    const TSettingsDecryption decryption = DecryptSettingsData(path, passPhrase);
    QRandomGenerator& generator = random ? *random : *QRandomGenerator::global();
    // An untrusted file reads as an empty document, the same as a wrong pass phrase.
    TBrandLoad load = ParseBrandSettings(
        decryption.Verdict ? SettingsDocumentText(decryption.Plain) : QString(), folder, generator);
    load.Verdict = decryption.Verdict;
    if (!decryption.Verdict)
        load.Error = UnusableFileError(path, decryption.Error);
    return load;
}

QString RemoveStalePlainCopy(const QString& folder) {
    const QString stale = InFolder(folder, Name(StalePlainCopyFileName));
    // The plain copy is deleted only beside an encrypted settings file; standing alone it is left
    // in place. Having nothing to delete counts as success.
    if (!QFileInfo::exists(InFolder(folder, Name(BrandSettingsFileName))) ||
        !QFileInfo::exists(stale))
        return {};
    QFile file(stale);
    if (!file.remove())
        return QCoreApplication::translate("BrandSettings", "Cannot delete file \"%1\". %2")
            .arg(stale, file.errorString());
    return {};
}

// Only the ASCII digits pass, where QChar::isDigit would also accept those of other scripts. The
// id is written into a tagged line, so this also keeps line breaks and tag characters out of the
// file.
bool IsValidNewsId(const QString& id) {
    if (id.isEmpty() || id.size() > MaxNewsIdDigits)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A missing file, a failed decryption and a document without the tag all give an empty id, and the
// caller cannot tell them apart.
QString ReadLastNewsId(const QString& folder, const QString& passPhrase) {
    const QString path = InFolder(folder, Name(BrandSettingsFileName));
    if (!QFileInfo(path).isFile())
        return {};
    const TSettingsDecryption decryption = DecryptSettingsData(path, passPhrase);
    if (!decryption.Verdict)
        return {};
    TaggedTextReader reader(SettingsDocumentText(decryption.Plain));
    return reader.ExtractTaggedValue(QStringLiteral("LastNewsId"));
}

// Changes one line of the encrypted file: decrypts it, replaces or adds the id's line and encrypts
// the whole text again to the same path. If decryption fails nothing is written, so a file that
// cannot be read is not replaced by one holding just the id. A missing settings file gives no
// error text.
TLastNewsIdSave SaveLastNewsId(const QString& folder, const QString& passPhrase,
                               const QString& id) {
    TLastNewsIdSave result;
    const QString path = InFolder(folder, Name(BrandSettingsFileName));
    if (!QFileInfo(path).isFile())
        return result;
    if (!IsValidNewsId(id)) {
        result.Error = InvalidNewsIdError();
        return result;
    }
    const TSettingsDecryption decryption = DecryptSettingsData(path, passPhrase);
    if (!decryption.Verdict) {
        result.Error = QCoreApplication::translate("BrandSettings", "The news id was not saved: %1")
                           .arg(UnusableFileError(path, decryption.Error));
        return result;
    }
    QStringList lines = SplitDocumentLines(DecodeUtf8OrWindows1252(decryption.Plain));
    const QString line = FormatTaggedLine(QStringLiteral("LastNewsId"), id);
    const QString marker = QStringLiteral("<%%LastNewsId%%>");
    qsizetype at = -1;
    // Stops at the first line with the marker, and that line is replaced as a whole. If there is
    // none, the id goes to the end, where a reader that moves forward only still finds it after
    // the other tags.
    for (qsizetype i = 0; i < lines.size() && at < 0; ++i) {
        if (lines.at(i).contains(marker, Qt::CaseSensitive))
            at = i;
    }
    if (at >= 0)
        lines[at] = line;
    else
        lines.append(line);
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    const QString error = EncryptSettingsData(EncodeDocumentText(text), path, passPhrase);
    result.Written = error.isEmpty();
    result.Error = error;
    return result;
}

// With separate folders the id in the data folder wins as soon as its file exists, even if no id
// can be read from it. Until then the one in the settings file counts, so an id saved there
// earlier is still found.
QString ReadLastNewsId(const TInstallationFolders& folders, const QString& passPhrase) {
    if (!folders.Separate())
        return ReadLastNewsId(folders.Installation, passPhrase);
    if (!QFileInfo(folders.InstallationFile(Name(BrandSettingsFileName))).isFile())
        return {};
    const QString kept = folders.DataFile(Name(LastNewsIdFileName));
    if (!QFileInfo::exists(kept))
        return ReadLastNewsId(folders.Installation, passPhrase);
    TaggedTextReader reader(ReadDocumentFile(kept).Text);
    return reader.ExtractTaggedValue(QStringLiteral("LastNewsId"));
}

// With separate folders the settings file is only checked for existence, not decrypted or changed,
// so the pass phrase is not used on that path. The id file is replaced as a whole and holds this
// one line.
TLastNewsIdSave SaveLastNewsId(const TInstallationFolders& folders, const QString& passPhrase,
                               const QString& id) {
    if (!folders.Separate())
        return SaveLastNewsId(folders.Installation, passPhrase, id);
    TLastNewsIdSave result;
    if (!QFileInfo(folders.InstallationFile(Name(BrandSettingsFileName))).isFile())
        return result;
    if (!IsValidNewsId(id)) {
        result.Error = InvalidNewsIdError();
        return result;
    }
    const QString error =
        WriteFileAtomically(folders.DataFile(Name(LastNewsIdFileName)),
                            EncodeDocumentText(FormatTaggedLine(QStringLiteral("LastNewsId"), id) +
                                               QStringLiteral("\r\n")));
    result.Written = error.isEmpty();
    if (!error.isEmpty())
        result.Error = QCoreApplication::translate("BrandSettings", "The news id was not saved: %1")
                           .arg(error);
    return result;
}

// A read error and a blank file both give an empty text, so the caller has one case to handle for
// a skin that cannot be used. The test trims, but the text is returned untrimmed.
QString ReadSkinStyleSheet(const QString& path) {
    const TFileText file = ReadDocumentFile(path);
    if (!file.Error.isEmpty() || TrimText(file.Text).isEmpty())
        return {};
    return file.Text;
}
