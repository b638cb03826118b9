// inkrider-cli brand: the publishers' kit for the encrypted brand settings file.
#include "AppVersion.h"
#include "BrandSettings.h"
#include "CliCommand.h"
#include "ExeFolder.h"
#include "InstallationSettings.h"
#include "SettingsFile.h"
#include "TaggedText.h"
#include "TextHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTextStream>

namespace {
// Multi-line values on one line, so each tag reads as one line of the report.
QString OneLine(const QString& value) {
    QString text = value;
    // The pair is replaced first so that a Windows line end gives one mark. Were the single
    // characters handled before it, "a\r\nb" would come out with two marks between a and b instead
    // of one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return text;
}

// Numbered entry tags: prefix followed by digits only.
bool IsEntry(const QString& tag, const char* prefix) {
    const QLatin1String start(prefix);
    // The size test rejects the bare prefix: "Banner" alone would otherwise pass, since the digit
    // loop below would have nothing to look at. "Banner2" is an entry, "Banner2a" is not.
    if (!tag.startsWith(start) || tag.size() == start.size())
        return false;
    for (qsizetype i = start.size(); i < tag.size(); ++i) {
        if (!tag.at(i).isDigit())
            return false;
    }
    return true;
}

QString Shown(bool visible) {
    return visible ? QStringLiteral("visible") : QStringLiteral("hidden");
}

// Returns one phrase for the banner's report line: either why the picture cannot be shown, or its
// format and size. The picture is always read from banner<number>.dat in the installation; the
// name inside the entry serves only to tell whether there is a picture and which format to read it
// as.
QString DescribePicture(const QString& folder, int number, const QString& entry) {
    // The first caret-separated piece is the picture name; Check() takes the second as the click
    // address. value(0) gives an empty string when there is no such piece, where at(0) would be
    // out of range.
    const QString name = SplitToList(Separator::Caret, entry).value(0);
    if (name.isEmpty())
        return QStringLiteral("no picture name: the banner panel would be hidden");
    const QString path = InFolder(folder, QStringLiteral("banner%1.dat").arg(number));
    if (!QFileInfo(path).isFile())
        return QStringLiteral("banner%1.dat is missing: the banner panel would be hidden")
            .arg(number);
    // The same choice of format as the window makes.
    const QString lower = AsciiLower(name);
    // The .dat file name says nothing about the format, so it comes from the entry's name. ".gif"
    // anywhere in the name wins, so "logo.gif.old" is read as gif, while "Logo.PNG" gives png. A
    // name without a dot gives an empty format, which leaves QImageReader to detect it.
    const QByteArray format = lower.contains(QLatin1String(".gif"))
                                  ? QByteArray("gif")
                                  : QFileInfo(lower).suffix().toLatin1();
    QImageReader reader(path, format);
    // The size is asked for before canRead(), but it is used only after that test has passed.
    const QSize size = reader.size();
    if (!reader.canRead())
        return QStringLiteral("banner%1.dat cannot be read as %2: %3")
            .arg(number)
            .arg(QString::fromLatin1(format.isEmpty() ? QByteArray("a picture") : format),
                 reader.errorString());
    // "animated" follows the chosen format, not the number of frames, so a gif with a single frame
    // is reported as animated too. Example: "banner2.dat, gif 468x60, animated".
    return QStringLiteral("banner%1.dat, %2 %3x%4%5")
        .arg(number)
        .arg(QString::fromLatin1(format))
        .arg(size.width())
        .arg(size.height())
        .arg(format == "gif" ? QStringLiteral(", animated") : QString());
}

// Decrypts the settings file, parses it and prints first the tags, then what they lead to. A
// missing file or a failed decryption returns CliFault; ignored tags are only counted and leave
// the result at CliOk.
int Check(const TInstallationFolders& folders, const QString& passPhrase) {
    const QString& folder = folders.Installation;
    QTextStream out(stdout);
    const QString path = InFolder(folder, QString::fromLatin1(BrandSettingsFileName));
    if (!QFileInfo(path).isFile()) {
        out << "No " << BrandSettingsFileName << " in " << QDir::toNativeSeparators(folder)
            << ": the window keeps its built-in look.\n";
        return CliFault;
    }
    const TSettingsDecryption decryption = DecryptSettingsData(path, passPhrase);
    out << "Settings file: " << QDir::toNativeSeparators(path) << "\n";
    // Plain is used only after this test, so nothing from a file that failed to decrypt reaches
    // the parser.
    if (!decryption.Verdict) {
        out << "error: " << decryption.Error << "\n"
            << "The program would read it as an empty document.\n";
        return CliFault;
    }
    const QString document = SettingsDocumentText(decryption.Plain);
    // The fixed seed makes the parser's random numbers the same at each check. The report
    // therefore gives the number of candidates for the random choices, not the ones picked here.
    QRandomGenerator random(1);
    const TBrandLoad load = ParseBrandSettings(document, folder, random);

    out << "\nTags, in the order they are read:\n";
    int warnings = 0;
    // These hold the non-empty values of the accepted numbered tags, in reading order. The second
    // half of the report counts and lists from them.
    QStringList welcomes, banners, links;
    for (const TBrandTagRead& read : load.Tags) {
        // An ignored tag must leave the loop here, or its value would be counted as a welcome
        // page, banner or link below.
        if (read.Ignored()) {
            out << "  warning: " << read.Tag
                << " stands out of order (or after a missing entry) and is ignored\n";
            ++warnings;
            continue;
        }
        // A tag that is simply absent is no warning and gets no line.
        if (!read.Found)
            continue;
        out << "  " << read.Tag << ": " << OneLine(read.Value) << "\n";
        // An empty value is still printed above, so that the publisher sees the tag, but it does
        // not count as an entry: an empty Link1 on its own leaves the link panel reported as
        // hidden.
        if (read.Value.isEmpty())
            continue;
        if (IsEntry(read.Tag, "Welcome"))
            welcomes << read.Value;
        else if (IsEntry(read.Tag, "Banner"))
            banners << read.Value;
        else if (IsEntry(read.Tag, "Link"))
            links << read.Value;
    }
    out << "  LastNewsId: " << ReadLastNewsId(folders, passPhrase) << "\n";

    const TBrandSettings& s = load.Settings;
    const TBrandWindowChanges& w = load.Window;
    out << "\nThe window would show:\n"
        << "  caption: "
        << (w.SetCaption ? w.Caption : QStringLiteral("(kept: ApplicationName is empty)")) << "\n"
        << "  News button: " << Shown(w.NewsButtonVisible) << "\n"
        << "  Make Money button: " << w.MakeMoneyCaption << " -> " << s.AffiliateURL << "\n"
        << "  Help: " << s.AppHelpURL << "\n"
        << "  About: " << s.ApplicationName << ", Product Version: " << AppVersion
        << ", Copyright (c) " << s.CopyrightYears << " " << s.CopyrightCompany << "\n"
        << "  welcome page: "
        << (welcomes.isEmpty() ? QStringLiteral("none")
                               : QStringLiteral("one of %1 chosen at random").arg(welcomes.size()))
        << "\n";
    if (banners.isEmpty())
        out << "  banner: none, the banner panel is hidden\n";
    // The index starts at 0 and the picture files at 1, so the first banner in the list is looked
    // up as banner1.dat.
    for (qsizetype i = 0; i < banners.size(); ++i) {
        const QStringList pieces = SplitToList(Separator::Caret, banners.at(i));
        out << "  banner " << i + 1 << ": " << DescribePicture(folder, int(i + 1), banners.at(i))
            << (pieces.value(1).isEmpty() ? QStringLiteral(", no click address")
                                          : QStringLiteral(", click -> ") + pieces.value(1))
            << "\n";
    }
    // Two or more entries give two links: with exactly two both are shown, with five it is two of
    // the five.
    out << "  link panel: ";
    if (links.isEmpty())
        out << "hidden\n";
    else if (links.size() == 1)
        out << "visible, one link\n";
    else
        out << "visible, two of " << links.size() << " links chosen at random\n";
    // A skin path alone is not enough: the style sheet is read as well, because an empty one
    // leaves the built-in look in place.
    out << "  skin: "
        << (w.SkinFilePath.isEmpty() ? QStringLiteral("built-in")
                                     : (ReadSkinStyleSheet(w.SkinFilePath).isEmpty()
                                            ? QStringLiteral("mainskin.dat is empty, built-in kept")
                                            : QStringLiteral("mainskin.dat")))
        << "\n"
        << "  icon: " << (w.IconFilePath.isEmpty() ? QStringLiteral("built-in") : s.IconFileName)
        << "\n";
    if (warnings > 0)
        out << "\n" << warnings << " tag(s) would be ignored.\n";
    return CliOk;
}

// encrypt or decrypt: one file into another with the installation's pass phrase.
using TSettingsFileAction = bool (*)(const QString& in, const QString& out,
                                     const QString& passPhrase, QString* error);

// Both directions share this path, since the two actions have the same signature. Success prints
// nothing; a failure goes to stderr with the action's own error text and CliFault.
int Transform(const TCliInvocation& cli, TSettingsFileAction action, const QString& passPhrase,
              const QString& in, const QString& out) {
    QString error;
    if (!action(in, out, passPhrase, &error))
        return cli.Fail(CliFault, error);
    return CliOk;
}

int RunBrand(const TCliInvocation& cli) {
    QStringList args = cli.Arguments();
    // takeFirst() needs a non-empty list, hence the test. It also removes the action from args, so
    // the sizes compared below count only the files.
    const QString action = args.isEmpty() ? QString() : args.takeFirst();
    const QString folder = cli.Folders().Installation;
    const QString passPhrase = LoadInstallationSettings(folder).SettingsPassPhrase;
    if (action == QLatin1String("encrypt") && args.size() == 2)
        return Transform(cli, EncryptSettingsFile, passPhrase, args.at(0), args.at(1));
    if (action == QLatin1String("decrypt") && args.size() == 2)
        return Transform(cli, DecryptSettingsFile, passPhrase, args.at(0), args.at(1));
    if (action == QLatin1String("check") && args.isEmpty())
        return Check(cli.Folders(), passPhrase);
    // Reached for an unknown action as well as for a known one with the wrong number of files:
    // "check x" and "encrypt a" both end here.
    return cli.UsageError(action.isEmpty()
                              ? QStringLiteral("missing action")
                              : QStringLiteral("bad arguments for \"%1\"").arg(action));
}

// The initialiser registers the verb while the program starts, so no other code has to name it.
// The values follow the field order of TCliCommand; the first empty braces are Options, and Gui
// keeps its default of false.
const bool Registered = RegisterCliCommand({
    QStringLiteral("brand"),
    QStringLiteral("Make and inspect the encrypted brand settings file."),
    QStringLiteral("The publishers' kit for the encrypted brand settings file dbsettings.dat. "
                   "The pass phrase\ncomes from the installation's inkrider.ini, else the "
                   "built-in one."),
    {},
    {
        {QStringLiteral("ACTION"),
         QStringLiteral("encrypt PLAIN OUT: encrypt the plain settings document PLAIN into "
                        "OUT.\ndecrypt IN OUT: decrypt IN into OUT (exit 1 when it is not "
                        "authentic).\ncheck: show what the installation's dbsettings.dat would "
                        "apply.")},
        {QStringLiteral("[FILE...]"), QStringLiteral("The files of encrypt and decrypt.")},
    },
    RunBrand,
});
} // namespace
