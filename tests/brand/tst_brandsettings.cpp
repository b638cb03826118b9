// Brand settings: the tag order and the rules applied to the window, banner pictures read under
// their neutral names, LastNewsId and the files that must never be left or trusted.
#include "AppVersion.h"
#include "BrandSettings.h"
#include "SettingsFile.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Ten characters select the shortest salt: bytes 0 to 7 are salt, 8 and 9 the verifier, content
// starts at offset 10 and the last 10 bytes are the authentication code. The tests that damage
// single bytes rely on this layout, so a phrase of 32 bytes or more would move their targets.
const QString Pass = QStringLiteral("quillraven");

// Builds one complete line, CRLF included, and puts the value in unescaped: Tag("Link1", "A^a")
// gives <%%Link1%%>A^a<%%/Link1%%> and a line end. Joined tags therefore stand on lines of their
// own, which matters where LastNewsId is replaced line by line.
QString Tag(const QString& name, const QString& value) {
    return QStringLiteral("<%%") + name + QStringLiteral("%%>") + value + QStringLiteral("<%%/") +
           name + QStringLiteral("%%>\r\n");
}

// Hidden files are included so that a leftover temporary file shows up too. Folders are not
// listed, and sorting by name gives a fixed order to compare.
QStringList Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString Flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Every value the loader gives, by name, so table rows can name what they check.
QMap<QString, QString> Values(const TBrandLoad& load) {
    const TBrandSettings& s = load.Settings;
    const TBrandWindowChanges& w = load.Window;
    // BannerKind is used as the index, so the names must keep the order of the TBannerKind
    // enumerators. A new enumerator needs an entry here, or the index runs past the end.
    static const char* const kinds[] = {"None", "Animated", "Still"};
    // Of the banner picture's path just the file name goes into the map, so the temporary folder's
    // name does not matter to the rows. The skin and icon paths, the tag list and the error text
    // are not in the map; the tests that need them read them from the load.
    return {
        {"ApplicationName", s.ApplicationName},
        {"BranderCode", s.BranderCode},
        {"BranderType", s.BranderType},
        {"AffiliateURL", s.AffiliateURL},
        {"AffiliateTYPE", s.AffiliateTYPE},
        {"AffiliateID", s.AffiliateID},
        {"MasterNewsBaseURL", s.MasterNewsBaseURL},
        {"MasterPublID", s.MasterPublID},
        {"GoldPublID", s.GoldPublID},
        {"MakeMoneyButton", s.MakeMoneyButton},
        {"AppHelpURL", s.AppHelpURL},
        {"CopyrightYears", s.CopyrightYears},
        {"AboutText", s.AboutText},
        {"WelcomeText", s.WelcomeText},
        {"BannerImageName", s.BannerImageName},
        {"BannerClickURL", s.BannerClickURL},
        {"BannerNumber", QString::number(s.BannerNumber)},
        {"Link1Caption", s.Link1Caption},
        {"Link1URL", s.Link1URL},
        {"Link2Caption", s.Link2Caption},
        {"Link2URL", s.Link2URL},
        {"IconFileName", s.IconFileName},
        {"Present", Flag(w.Present)},
        {"SetCaption", Flag(w.SetCaption)},
        {"Caption", w.Caption},
        {"NewsButtonVisible", Flag(w.NewsButtonVisible)},
        {"MakeMoneyCaption", w.MakeMoneyCaption},
        {"BannerPanelVisible", Flag(w.BannerPanelVisible)},
        {"BannerKind", QLatin1String(kinds[int(w.BannerKind)])},
        {"BannerPictureFile", QFileInfo(w.BannerPicturePath).fileName()},
        {"BannerPictureFormat", QString::fromLatin1(w.BannerPictureFormat)},
        {"BannerHandCursor", Flag(w.BannerHandCursor)},
        {"LinkPanelVisible", Flag(w.LinkPanelVisible)},
    };
}

// Splits each "Name=value" at the first equals sign, so the value may hold more of them:
// "AffiliateURL=page?a=42&b=42" checks AffiliateURL against "page?a=42&b=42". A failed check
// returns from this helper, not from the test that called it.
void CheckValues(const TBrandLoad& load, const QStringList& expected) {
    const QMap<QString, QString> values = Values(load);
    for (const QString& check : expected) {
        const qsizetype eq = check.indexOf(QLatin1Char('='));
        const QString name = check.left(eq);
        // A map gives an empty string for an unknown key, so without this a misspelt name with an
        // empty expected value would pass.
        QVERIFY2(values.contains(name), qPrintable(name));
        QCOMPARE(values.value(name), check.mid(eq + 1));
    }
}
} // namespace

// The tests work at three depths: ParseBrandSettings on plain text, LoadBrandSettings on an
// encrypted file in a folder, and the reading and saving of LastNewsId. The parsing tests hand in
// their own random generator, while the loading tests use documents with at most one welcome,
// banner or link, so chance cannot change their results.
class TestBrandSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documents_data();
    void documents();
    void bannerPicture_data();
    void bannerPicture();
    void randomChoices();
    void outOfOrderTagsAreReported();
    void loadFromFile();
    void untrustedFileReadsAsEmptyDocument_data();
    void untrustedFileReadsAsEmptyDocument();
    void stalePlainCopyIsRemoved();
    void lastNewsId_data();
    void lastNewsId();
    void lastNewsIdApartFromInstallation();
    void saveLeavesUntrustedFileAlone_data();
    void saveLeavesUntrustedFileAlone();
    void onlyNewsIdsAreSaved_data();
    void onlyNewsIdsAreSaved();
    void skinAndIcon();
};

// A row names just the values it is about; what it leaves out is not checked.
void TestBrandSettings::documents_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("expected");
    // Address and id together are what the Master tier needs to show news. Sharing them leaves
    // BranderType as the difference between the tier rows.
    const QString master = Tag("MasterNewsBaseURL", "http://n/") + Tag("MasterPublID", "p1");

    // This is also what a refused file must give, see untrustedFileReadsAsEmptyDocument. Present
    // is true here, whereas a folder without dbsettings.dat gives false.
    QTest::newRow("empty document") << QString()
                                    << QStringList{"Present=true",
                                                   "SetCaption=false",
                                                   "NewsButtonVisible=false",
                                                   "MakeMoneyCaption=Make Money",
                                                   "BannerPanelVisible=false",
                                                   "LinkPanelVisible=false",
                                                   "WelcomeText=",
                                                   "IconFileName=main.ico"};
    // The caption is the name, " v" and the version. The two blanks before v2.01 are the name's
    // own trailing blank and the one that belongs to the suffix.
    QTest::newRow("caption from name, values untrimmed")
        << Tag("ApplicationName", " Acme Writer ")
        << QStringList{"SetCaption=true", "Caption= Acme Writer  v2.01"};
    QTest::newRow("Master tier shows news")
        << Tag("BranderType", "Master") + master << QStringList{"NewsButtonVisible=true"};
    // A tier name that matches none of the known spellings hides the news button even though
    // address and id are both there.
    QTest::newRow("tier names are case-sensitive")
        << Tag("BranderType", "master") + master << QStringList{"NewsButtonVisible=false"};
    QTest::newRow("Free tier looks at the Master values")
        << Tag("BranderType", "Free") + master << QStringList{"NewsButtonVisible=true"};
    // The address alone is not enough; the tier's id must be present as well.
    QTest::newRow("Master without an id hides news")
        << Tag("BranderType", "Master") + Tag("MasterNewsBaseURL", "http://n/")
        << QStringList{"NewsButtonVisible=false"};
    // Gold looks at GoldNewsBaseURL and GoldPublID and does not fall back on the Master pair.
    QTest::newRow("Gold tier ignores the Master values")
        << Tag("BranderType", "Gold") + master << QStringList{"NewsButtonVisible=false"};
    QTest::newRow("Gold tier with its own values")
        << Tag("BranderType", "Gold") + Tag("GoldNewsBaseURL", "http://g/") + Tag("GoldPublID", "g")
        << QStringList{"NewsButtonVisible=true"};
    QTest::newRow("Platinum tier with its own values")
        << Tag("BranderType", "Platinum") + Tag("PlatinumNewsBaseURL", "http://p/") +
               Tag("PlatinumPublID", "p")
        << QStringList{"NewsButtonVisible=true"};
    // Both placeholders are replaced, not just the first one: with the id 42 the address ends in
    // a=42&b=42.
    QTest::newRow("affiliate placeholders replaced")
        << Tag("AffiliateURL", "page?a=%%AFFILIATEID%%&b=%%AFFILIATEID%%") +
               Tag("AffiliateID", "42")
        << QStringList{"AffiliateURL=page?a=42&b=42"};
    QTest::newRow("lower-case placeholder kept")
        << Tag("AffiliateURL", "page?a=%%affiliateid%%") + Tag("AffiliateID", "42")
        << QStringList{"AffiliateURL=page?a=%%affiliateid%%"};
    QTest::newRow("placeholder without id becomes nothing")
        << Tag("AffiliateURL", "page?a=%%AFFILIATEID%%") << QStringList{"AffiliateURL=page?a="};
    QTest::newRow("make money caption")
        << Tag("MakeMoneyButton", "Earn") << QStringList{"MakeMoneyCaption=Earn"};
    // Numbered entries are read from 1 up to the first gap. Without Welcome2 the list ends after
    // Welcome1, so Welcome3 can't be chosen whatever the seed.
    QTest::newRow("welcome 2 missing: only entry 1")
        << Tag("Welcome1", "<p>one</p>") + Tag("Welcome3", "<p>three</p>")
        << QStringList{"WelcomeText=<p>one</p>"};
    // An entry that is present but empty ends the list just as an absent one does, so Welcome2 is
    // not reached.
    QTest::newRow("empty welcome 1 ends the list")
        << Tag("Welcome1", "") + Tag("Welcome2", "<p>two</p>") << QStringList{"WelcomeText="};
    QTest::newRow("about text spans lines")
        << Tag("AboutText", "line 1\r\nline 2") << QStringList{"AboutText=line 1\r\nline 2"};
    // The caret separates caption and address. With a single entry the second link stays empty,
    // yet the panel is shown.
    QTest::newRow("one link") << Tag("Link1", "Blog^http://b/")
                              << QStringList{"Link1Caption=Blog", "Link1URL=http://b/",
                                             "Link2Caption=", "Link2URL=", "LinkPanelVisible=true"};
    QTest::newRow("link without caret")
        << Tag("Link1", "Blog") << QStringList{"Link1Caption=Blog", "Link1URL="};
    // Banners are looked for before links. Finding Banner1 moves the reading position past Link1,
    // which is then out of reach. The picture name is kept although the folder holds no picture.
    QTest::newRow("links before banners are not read")
        << Tag("Link1", "Blog^http://b/") + Tag("Banner1", "b.png^http://c/")
        << QStringList{"Link1Caption=", "LinkPanelVisible=false", "BannerImageName=b.png"};
    // ApplicationName is asked for first and found after BranderCode. Reading goes forward from
    // there, so BranderCode takes its empty default.
    QTest::newRow("tag before one already read takes its default")
        << Tag("BranderCode", "C1") + Tag("ApplicationName", "Acme")
        << QStringList{"ApplicationName=Acme", "BranderCode="};
    // The opening and the closing tag may even differ from each other in case.
    QTest::newRow("tags in any letter case")
        << QString("<%%applicationname%%>Acme<%%/APPLICATIONNAME%%>")
        << QStringList{"ApplicationName=Acme"};
}

void TestBrandSettings::documents() {
    QFETCH(QString, document);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    // No row leaves more than one welcome, banner or link to choose from, so the seed does not
    // affect the results.
    QRandomGenerator random(1);
    CheckValues(ParseBrandSettings(document, dir.path(), random), expected);
}

// fileThere says whether banner1.dat, the picture's name on disk for entry 1, is created. The name
// in the entry is what the publisher wrote and is not the file that gets opened.
void TestBrandSettings::bannerPicture_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QStringList>("expected");
    // Kind and format come from the extension of the name in the entry, lower-cased: promo.GIF
    // gives gif and Animated. The .dat file's content does not decide it, as the test writes the
    // same GIF signature for the PNG and JPG rows.
    QTest::newRow("GIF in any case is animated")
        << "promo.GIF^http://c/" << true
        << QStringList{"BannerPanelVisible=true", "BannerKind=Animated", "BannerPictureFormat=gif",
                       "BannerPictureFile=banner1.dat", "BannerHandCursor=true"};
    // With nothing after the caret there is no address to click, hence no hand cursor.
    // BannerImageName keeps the whole path as written.
    QTest::newRow("still picture takes its extension")
        << "C:\\pics\\Promo.PNG^" << true
        << QStringList{"BannerKind=Still", "BannerPictureFormat=png", "BannerHandCursor=false",
                       "BannerImageName=C:\\pics\\Promo.PNG"};
    // The path in the entry supplies just the extension; the picture is still banner1.dat in the
    // brand folder.
    QTest::newRow("backslash path never leaves the folder")
        << "..\\..\\x.gif^http://c/" << true
        << QStringList{"BannerKind=Animated", "BannerPictureFile=banner1.dat"};
    QTest::newRow("slash path never leaves the folder")
        << "../x.jpg^http://c/" << true
        << QStringList{"BannerKind=Still", "BannerPictureFormat=jpg",
                       "BannerPictureFile=banner1.dat"};
    // Address and cursor are taken from the entry before or regardless of the picture, so they
    // stay set while the panel is hidden.
    QTest::newRow("missing picture file hides the panel, keeps the address")
        << "promo.gif^http://c/" << false
        << QStringList{"BannerPanelVisible=false", "BannerKind=None", "BannerClickURL=http://c/",
                       "BannerHandCursor=true"};
    // banner1.dat exists in this row, so it is the empty name by itself that hides the panel.
    QTest::newRow("empty picture name hides the panel")
        << "^http://c/" << true << QStringList{"BannerPanelVisible=false", "BannerKind=None"};
}

void TestBrandSettings::bannerPicture() {
    QFETCH(QString, entry);
    QFETCH(bool, fileThere);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    // Two levels below the root, so that "../x.jpg" would point into a and "..\..\x.gif" into the
    // root. Both places are still inside the temporary folder and are looked at after the parse.
    const QString folder = root.filePath(QStringLiteral("a/b"));
    QVERIFY(QDir().mkpath(folder));
    if (fileThere)
        WriteFile(folder + QStringLiteral("/banner1.dat"), "GIF89a");
    const QStringList before = Listing(folder);

    QRandomGenerator random(1);
    CheckValues(ParseBrandSettings(Tag("Banner1", entry), folder, random), expected);
    // Reading never renames: the folder and its parents hold the same files as before.
    QCOMPARE(Listing(folder), before);
    // Listing counts files, so the folder b inside a does not disturb this check.
    QVERIFY(Listing(root.filePath(QStringLiteral("a"))).isEmpty());
    QVERIFY(Listing(root.path()).isEmpty());
}

// Draws with many seeds from lists of two or three entries and checks that what belongs together
// stays together and that each entry can be drawn.
void TestBrandSettings::randomChoices() {
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("banner1.dat")), "x");
    WriteFile(dir.filePath(QStringLiteral("banner2.dat")), "x");
    // The values are built to show their origin: banner n has the address "u" and n, and a link's
    // address is its caption in lower case. A mix of two entries would therefore be noticed below.
    const QString document = Tag("Welcome1", "w1") + Tag("Welcome2", "w2") + Tag("Welcome3", "w3") +
                             Tag("Banner1", "one.png^u1") + Tag("Banner2", "two.gif^u2") +
                             Tag("Link1", "A^a") + Tag("Link2", "B^b") + Tag("Link3", "C^c");
    QSet<QString> welcomes, banners, firstLinks;
    // The seeds are fixed, so the draws and the sets gathered from them are the same at each run.
    for (quint32 seed = 1; seed <= 60; ++seed) {
        QRandomGenerator random(seed);
        const TBrandLoad load = ParseBrandSettings(document, dir.path(), random);
        const TBrandSettings& s = load.Settings;
        welcomes.insert(s.WelcomeText);
        banners.insert(s.BannerImageName);
        firstLinks.insert(s.Link1Caption);
        // The banner's picture file and address belong to the chosen entry.
        const QString n = QString::number(s.BannerNumber);
        // For BannerNumber 2 this means address u2, picture file banner2.dat and, since the entry
        // is two.gif, the kind Animated.
        QCOMPARE(s.BannerClickURL, QStringLiteral("u") + n);
        QCOMPARE(QFileInfo(load.Window.BannerPicturePath).fileName(),
                 QStringLiteral("banner%1.dat").arg(n));
        QCOMPARE(load.Window.BannerKind,
                 s.BannerNumber == 2 ? TBannerKind::Animated : TBannerKind::Still);
        // The second link is another entry than the first, with its own address.
        QVERIFY(!s.Link2Caption.isEmpty());
        QVERIFY(s.Link1Caption != s.Link2Caption);
        QCOMPARE(s.Link1URL, s.Link1Caption.toLower());
        QCOMPARE(s.Link2URL, s.Link2Caption.toLower());
    }
    // The sets must match exactly, so the test fails both when an entry is never drawn and when
    // something else appears.
    QCOMPARE(welcomes, (QSet<QString>{"w1", "w2", "w3"}));
    QCOMPARE(banners, (QSet<QString>{"one.png", "two.gif"}));
    QCOMPARE(firstLinks, (QSet<QString>{"A", "B", "C"}));

    // The same seed gives the same choices.
    QRandomGenerator a(7), b(7);
    // Each parse gets its own generator with an equal seed, so neither can use up draws of the
    // other.
    QCOMPARE(Values(ParseBrandSettings(document, dir.path(), a)),
             Values(ParseBrandSettings(document, dir.path(), b)));
}

void TestBrandSettings::outOfOrderTagsAreReported() {
    QRandomGenerator random(1);
    const TBrandLoad load =
        ParseBrandSettings(Tag("AboutText", "about") + Tag("ApplicationName", "Acme") +
                               Tag("Welcome1", "w1") + Tag("Welcome3", "w3"),
                           QString(), random);
    QStringList ignored, found;
    // Tags holds the reads in the order in which they were asked for. Found means the tag was
    // read; Ignored means it is in the document but was passed over. A tag that is absent
    // altogether, such as BranderCode here, is in neither list.
    for (const TBrandTagRead& read : load.Tags) {
        if (read.Ignored())
            ignored << read.Tag;
        if (read.Found)
            found << read.Tag;
    }
    QCOMPARE(found, (QStringList{"ApplicationName", "Welcome1"}));
    // AboutText stands before ApplicationName; Welcome3 is never asked for.
    QCOMPARE(ignored, QStringList{"AboutText"});
    QCOMPARE(load.Tags.first().Tag, QStringLiteral("ApplicationName"));
}

void TestBrandSettings::loadFromFile() {
    QTemporaryDir dir;
    // Without dbsettings.dat there is no brand at all, and Present is false. This is a different
    // case from an empty or refused document, which still counts as present with default values.
    QVERIFY(!LoadBrandSettings(dir.path(), Pass).Window.Present);

    const QString document =
        Tag("ApplicationName", "Acme") + Tag("AboutText", "about") + Tag("Link1", "A^a");
    QVERIFY(
        EncryptSettingsData(document.toLatin1(), dir.filePath("dbsettings.dat"), Pass).isEmpty());
    const TBrandLoad load = LoadBrandSettings(dir.path(), Pass);
    QVERIFY(load.Verdict);
    // The caption is built from AppVersion here, unlike the fixed text in the documents table.
    CheckValues(load, {"Present=true", "Caption=Acme v" + QString::fromLatin1(AppVersion),
                       "AboutText=about", "Link1Caption=A", "LinkPanelVisible=true"});
    // Nothing but the encrypted file is in the folder: no plain copy was written.
    QCOMPARE(Listing(dir.path()), QStringList{"dbsettings.dat"});
}

void TestBrandSettings::untrustedFileReadsAsEmptyDocument_data() {
    QTest::addColumn<QString>("pass");
    // Two more negative values are special: -2 damages the last byte, which belongs to the
    // authentication code, and -3 cuts the file to 15 bytes, less than the 20 that salt, verifier
    // and code need. Offset 12 is the third byte of the content.
    QTest::addColumn<int>("flipAt"); // byte offset to damage, -1 for none
    QTest::newRow("wrong pass phrase") << "otherphrase" << -1;
    QTest::newRow("content altered") << Pass << 12;
    QTest::newRow("code altered") << Pass << -2;
    QTest::newRow("truncated") << Pass << -3;
}

void TestBrandSettings::untrustedFileReadsAsEmptyDocument() {
    QFETCH(QString, pass);
    QFETCH(int, flipAt);
    QTemporaryDir dir;
    const QString path = dir.filePath("dbsettings.dat");
    // The document sets caption, news button, link panel and LastNewsId, so using a part of the
    // refused text would show in the comparisons below.
    const QString document = Tag("ApplicationName", "Acme") + Tag("BranderType", "Master") +
                             Tag("MasterNewsBaseURL", "http://n/") + Tag("MasterPublID", "p") +
                             Tag("Link1", "A^a") + Tag("LastNewsId", "17");
    QVERIFY(EncryptSettingsData(document.toLatin1(), path, Pass).isEmpty());
    QByteArray bytes = ReadFile(path);
    // The cut has to be told apart first, because the branch after it treats each negative value
    // other than -1 as the last byte.
    if (flipAt == -3)
        bytes.truncate(15);
    else if (flipAt != -1)
        bytes[flipAt >= 0 ? flipAt : bytes.size() - 1] ^= 0x01;
    WriteFile(path, bytes);

    const TBrandLoad load = LoadBrandSettings(dir.path(), pass);
    QVERIFY(!load.Verdict);
    // The message names the file, so the user knows which one to replace.
    QVERIFY2(load.Error.contains(path), qPrintable(load.Error));
    QRandomGenerator random(1);
    // A refused file must be indistinguishable from an empty document in its values; Verdict and
    // Error are what tell the two apart.
    QCOMPARE(Values(load), Values(ParseBrandSettings(QString(), dir.path(), random)));
    // The id 17 in the document must not come out either, and the caller gets an empty string
    // rather than an error.
    QCOMPARE(ReadLastNewsId(dir.path(), pass), QString());
}

void TestBrandSettings::stalePlainCopyIsRemoved() {
    QTemporaryDir dir;
    const QString stale = dir.filePath("dbsettings.sim");
    WriteFile(stale, "<%%ApplicationName%%>old<%%/ApplicationName%%>");
    // Without dbsettings.dat the file is none of ours to remove.
    QVERIFY(RemoveStalePlainCopy(dir.path()).isEmpty());
    QVERIFY(QFileInfo::exists(stale));
    // The content has no tags. It is the presence of dbsettings.dat that makes the plain copy
    // removable.
    QVERIFY(EncryptSettingsData("x", dir.filePath("dbsettings.dat"), Pass).isEmpty());
    // The returned text is an error message. It is empty both when there was nothing to do, as
    // above, and when the file was removed.
    QVERIFY(RemoveStalePlainCopy(dir.path()).isEmpty());
    QVERIFY(!QFileInfo::exists(stale));
    // Loading cleans it up as well.
    WriteFile(stale, "old");
    // The result is not needed here; the call is made for its cleaning up.
    LoadBrandSettings(dir.path(), Pass);
    QVERIFY(!QFileInfo::exists(stale));
}

// before is the id read from the document, after the whole decrypted text once "9" has been saved,
// and readBack the id read from that text.
void TestBrandSettings::lastNewsId_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("readBack");
    const QString name = Tag("ApplicationName", "Acme");
    const QString news = QStringLiteral("<%%LastNewsId%%>9<%%/LastNewsId%%>\r\n");
    QTest::newRow("no line: appended at the end") << name << "" << name + news << "9";
    // The line that holds the tag goes as a whole, including the text around the tag, and the
    // standard line takes its place.
    QTest::newRow("line replaced whole")
        << QStringLiteral("before <%%LastNewsId%%>5<%%/LastNewsId%%> after\r\n") + name << "5"
        << news + name << "9";
    // Saving looks for the exact spelling, so the lower-case line stays and a new one is appended.
    // Reading accepts either spelling and takes the first, which is why 3 is read back.
    QTest::newRow("tag anywhere, in any case for reading")
        << QStringLiteral("<%%lastnewsid%%>3<%%/LASTNEWSID%%>\r\n") + name << "3"
        << QStringLiteral("<%%lastnewsid%%>3<%%/LASTNEWSID%%>\r\n") + name + news << "3";
    // A line end is added to b first; otherwise the new tag would be joined to the last line.
    QTest::newRow("last line without line end")
        << QStringLiteral("a\r\nb") << "" << QStringLiteral("a\r\nb\r\n") + news << "9";
}

void TestBrandSettings::lastNewsId() {
    QFETCH(QString, document);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, readBack);
    QTemporaryDir dir;
    const QString path = dir.filePath("dbsettings.dat");

    QCOMPARE(ReadLastNewsId(dir.path(), Pass), QString());
    // Saving without a dbsettings.dat is not a failure: nothing is written, no file is created and
    // Error stays empty. A refused file, by contrast, gives an error text.
    const TLastNewsIdSave none = SaveLastNewsId(dir.path(), Pass, "9");
    QVERIFY(!none.Written);
    QVERIFY(none.Error.isEmpty());
    QVERIFY(!QFileInfo::exists(path));

    QVERIFY(EncryptSettingsData(document.toLatin1(), path, Pass).isEmpty());
    const QByteArray oldBytes = ReadFile(path);
    QCOMPARE(ReadLastNewsId(dir.path(), Pass), before);
    const TLastNewsIdSave saved = SaveLastNewsId(dir.path(), Pass, "9");
    QVERIFY2(saved.Written, qPrintable(saved.Error));
    // Decrypting directly compares the entire document, so a change outside the LastNewsId line
    // would be seen.
    const TSettingsDecryption back = DecryptSettingsData(path, Pass);
    QVERIFY(back.Verdict);
    QCOMPARE(QString::fromLatin1(back.Plain), after);
    QVERIFY(ReadFile(path).left(8) != oldBytes.left(8)); // a fresh salt
    QCOMPARE(ReadLastNewsId(dir.path(), Pass), readBack);
    // Neither a plain copy nor a temporary file, hidden or not, may remain from the saving.
    QCOMPARE(Listing(dir.path()), QStringList{"dbsettings.dat"});
}

// The installation's dbsettings.dat is only read; the id the user has seen goes to the data
// folder and wins from then on.
void TestBrandSettings::lastNewsIdApartFromInstallation() {
    QTemporaryDir installation;
    QTemporaryDir data;
    TInstallationFolders folders = TInstallationFolders::Portable(installation.path());
    // Pointing Data elsewhere is what separates the data folder from the installation. The tests
    // that pass a single folder keep both in one place.
    folders.Data = data.path() + "/";
    QCOMPARE(ReadLastNewsId(folders, Pass), QString());
    // Without dbsettings.dat nothing is saved in the data folder either.
    QVERIFY(!SaveLastNewsId(folders, Pass, "9").Written);
    QCOMPARE(Listing(data.path()), QStringList());

    const QString path = installation.filePath("dbsettings.dat");
    QVERIFY(EncryptSettingsData(Tag("LastNewsId", "5").toLatin1(), path, Pass).isEmpty());
    // Compared byte for byte after saving. Even encrypting the same text again would be noticed,
    // because it would bring a new salt.
    const QByteArray shipped = ReadFile(path);
    QCOMPARE(ReadLastNewsId(folders, Pass), QStringLiteral("5"));
    const TLastNewsIdSave saved = SaveLastNewsId(folders, Pass, "9");
    QVERIFY2(saved.Written, qPrintable(saved.Error));
    QCOMPARE(ReadLastNewsId(folders, Pass), QStringLiteral("9"));
    QCOMPARE(ReadFile(path), shipped);
    // The id is kept as a single tag line in plain text, not encrypted, and dbsettings.dat is not
    // copied here.
    QCOMPARE(Listing(data.path()), QStringList{"lastnews.dat"});
    QCOMPARE(ReadFile(data.filePath("lastnews.dat")),
             QByteArray("<%%LastNewsId%%>9<%%/LastNewsId%%>\r\n"));
}

void TestBrandSettings::saveLeavesUntrustedFileAlone_data() {
    QTest::addColumn<QString>("pass");
    QTest::addColumn<bool>("damage");
    QTest::newRow("wrong pass phrase") << "otherphrase" << false;
    QTest::newRow("bad authentication code") << Pass << true;
}

// Saving means decrypting, changing and encrypting the whole document. If a refused file were
// taken as empty and written back, the publisher's settings would be lost, so the file must keep
// its exact bytes.
void TestBrandSettings::saveLeavesUntrustedFileAlone() {
    QFETCH(QString, pass);
    QFETCH(bool, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath("dbsettings.dat");
    QVERIFY(EncryptSettingsData(Tag("LastNewsId", "1").toLatin1(), path, Pass).isEmpty());
    QByteArray bytes = ReadFile(path);
    // Offset 11 is the second byte of the content, so the verifier matches and the authentication
    // code is what refuses the file.
    if (damage)
        bytes[11] ^= 0x20;
    WriteFile(path, bytes);

    const TLastNewsIdSave saved = SaveLastNewsId(dir.path(), pass, "2");
    QVERIFY(!saved.Written);
    QVERIFY(!saved.Error.isEmpty());
    QCOMPARE(ReadFile(path), bytes);
    QCOMPARE(Listing(dir.path()), QStringList{"dbsettings.dat"});
}

void TestBrandSettings::skinAndIcon() {
    QTemporaryDir dir;
    QRandomGenerator random(1);
    TBrandLoad load = ParseBrandSettings(QString(), dir.path(), random);
    // The paths are set just when the files exist, so an empty path tells the caller that there is
    // nothing to apply.
    QVERIFY(load.Window.SkinFilePath.isEmpty());
    QVERIFY(load.Window.IconFilePath.isEmpty());
    QCOMPARE(ReadSkinStyleSheet(dir.filePath("mainskin.dat")), QString());

    // A skin of nothing but white space still gets a path, but its style sheet reads as empty.
    // Callers have to check the sheet as well as the path.
    WriteFile(dir.filePath("mainskin.dat"), " \r\n\t");
    WriteFile(dir.filePath("main.ico"), "icon");
    load = ParseBrandSettings(QString(), dir.path(), random);
    QCOMPARE(load.Window.SkinFilePath, dir.filePath("mainskin.dat"));
    QCOMPARE(load.Window.IconFilePath, dir.filePath("main.ico"));
    QCOMPARE(ReadSkinStyleSheet(load.Window.SkinFilePath), QString());

    WriteFile(dir.filePath("mainskin.dat"), "QPushButton { color: red; }\n");
    // The bare line feed in the file comes back as CRLF.
    QCOMPARE(ReadSkinStyleSheet(load.Window.SkinFilePath),
             QStringLiteral("QPushButton { color: red; }\r\n"));
}

// Each row: an id from the news service; whether it is one. Whatever is not one must not reach
// the document, where it could close the tag and write settings of its own.
void TestBrandSettings::onlyNewsIdsAreSaved_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    QTest::newRow("digits") << "13" << true;
    // This is the longest id accepted. An 18-digit number fits a signed 64-bit integer, while 19
    // digits can exceed its largest value, 9223372036854775807.
    QTest::newRow("eighteen digits") << "123456789012345678" << true;
    // Ids are not trimmed: a blank on either side makes them invalid.
    QTest::newRow("blank before") << " 13" << false;
    QTest::newRow("blank after") << "13 " << false;
    QTest::newRow("closing tag and a welcome page") << "1<%%/LastNewsId%%><%%Welcome1%%>x" << false;
    QTest::newRow("line break and a help address") << "1\r\n<%%AppHelpURL%%>x" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("sign") << "-1" << false;
    // These are the Arabic-Indic digits for 1 and 3. Unicode counts them as digits, so the check
    // must be for 0 to 9 and not for digits in general.
    QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0663") << false;
    QTest::newRow("nineteen digits") << "1234567890123456789" << false;
}

void TestBrandSettings::onlyNewsIdsAreSaved() {
    QFETCH(QString, id);
    QFETCH(bool, valid);
    QTemporaryDir dir;
    // Help address, about text and welcome text are set so that an id that broke out of its tag
    // would change a value in the map. The old id 7 shows whether a refused one left it alone.
    const QString document = Tag("ApplicationName", "Acme") + Tag("AppHelpURL", "https://help/") +
                             Tag("AboutText", "about") + Tag("Welcome1", "hello") +
                             Tag("LastNewsId", "7");
    QVERIFY(
        EncryptSettingsData(document.toLatin1(), dir.filePath("dbsettings.dat"), Pass).isEmpty());
    const QMap<QString, QString> before = Values(LoadBrandSettings(dir.path(), Pass));

    QCOMPARE(IsValidNewsId(id), valid);
    const TLastNewsIdSave saved = SaveLastNewsId(dir.path(), Pass, id);
    QCOMPARE(saved.Written, valid);
    // An invalid id is reported as an error, unlike saving without a dbsettings.dat.
    QCOMPARE(saved.Error.isEmpty(), valid);
    // LastNewsId is not among these values, so the map must stay equal for valid ids too.
    QCOMPARE(Values(LoadBrandSettings(dir.path(), Pass)), before);
    QCOMPARE(ReadLastNewsId(dir.path(), Pass), valid ? id : QStringLiteral("7"));

    // An installation the program does not write keeps the id in the data folder: the same.
    QTemporaryDir data;
    TInstallationFolders folders = TInstallationFolders::Portable(dir.path());
    folders.Data = data.path() + "/";
    // By now this is the new id in a valid row and 7 in a refused one.
    const QString installed = ReadLastNewsId(dir.path(), Pass);
    const TLastNewsIdSave apart = SaveLastNewsId(folders, Pass, id);
    QCOMPARE(apart.Written, valid);
    QCOMPARE(apart.Error.isEmpty(), valid);
    QCOMPARE(Listing(data.path()), valid ? QStringList{"lastnews.dat"} : QStringList());
    // In a valid row the id comes from lastnews.dat; in a refused row that file does not exist and
    // reading falls back on the installation's 7. Both equal what was read before.
    QCOMPARE(ReadLastNewsId(folders, Pass), installed);
}

INKRIDER_TEST_MAIN(TestBrandSettings, QCoreApplication)
#include "tst_brandsettings.moc"
