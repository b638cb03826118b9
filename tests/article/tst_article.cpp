// The article file: format, loading rules, encodings, atomic replacement and failed saves.
#include "ArticleFile.h"
#include "InstallationFolders.h"
#include "RecordedMessages.h"
#include "TestEnvironment.h"
#include "UserMessages.h"
#include "Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// A baseline that loads back unchanged: Summary breaks its line with CR LF because loading turns a
// lone LF into CR LF, Category 6 lies inside the accepted 0 to 18, and the empty URL and Email
// keep empty fields under test. Tests change one or a few fields and expect the others to stay as
// they are here.
TArticleFields SampleArticle() {
    TArticleFields f;
    f.Title = QStringLiteral("Ten tips");
    f.Keywords = QStringLiteral("tips, ideas");
    f.Author = QStringLiteral("The Author");
    f.URL = QString();
    f.Category = 6;
    f.Summary = QStringLiteral("Line one\r\nLine two");
    f.Body = QStringLiteral("...");
    f.ResourceBox = QStringLiteral("...");
    f.Email = QString();
    return f;
}

// QCOMPARE returns from the function it stands in, so the first differing field ends this helper
// only. The failure is recorded, but the calling test runs on, and the reported line is the one
// here, not the caller's.
void CompareFields(const TArticleFields& actual, const TArticleFields& expected) {
    QCOMPARE(actual.Title, expected.Title);
    QCOMPARE(actual.Keywords, expected.Keywords);
    QCOMPARE(actual.Author, expected.Author);
    QCOMPARE(actual.URL, expected.URL);
    QCOMPARE(actual.Category, expected.Category);
    QCOMPARE(actual.Summary, expected.Summary);
    QCOMPARE(actual.Body, expected.Body);
    QCOMPARE(actual.ResourceBox, expected.ResourceBox);
    QCOMPARE(actual.Email, expected.Email);
}

// Opened without QIODevice::Text, so the bytes land on disk with no line end translation. The
// QFile closes on return, which flushes the data before the code under test opens the path.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty one both give an empty array, so a check that
// something is absent from the result needs other proof that the file is there.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Qt Test runs each private slot as a test, except init, which it calls before every test and
// every data row, and the _data slots, which fill the table for the test of the same name. A _data
// slot must therefore be renamed together with its test.
class TestArticle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void categories();
    void fileLayout();
    void roundTrip_data();
    void roundTrip();
    void loadRules_data();
    void loadRules();
    void nulInEveryField();
    void articleGaps_data();
    void articleGaps();
    void textFromEditor_data();
    void textFromEditor();
    void faithfulFiles_data();
    void faithfulFiles();
    void backupBeforeFirstSave();
    void missingFile();
    void unreadableFile();
    void encodingFollowsContent();
    void replacesFileAsWhole();
    void failedSaveReportedOncePerStreak();
    void articleFileToRead_data();
    void articleFileToRead();

private:
    // Owns the folder that all paths of the running test lie in; replacing it deletes the former
    // folder with its contents.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FPath;
};

// Gives every test and every data row an empty folder. The assignment destroys the previous
// QTemporaryDir and so removes what the last run left, including folders put in the file's place
// and .bak copies. FPath is only a name at this point: no file exists until a test writes one.
void TestArticle::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FPath = FDir->filePath(QString::fromLatin1(ArticleFileName));
}

// The article file stores the category as its index in this list, so the fixed positions matter:
// moving a name would give saved articles another category. Indexes run from 0 to 18; -1 and 19,
// the nearest values outside, must give an empty name and not reach past the list.
void TestArticle::categories() {
    const QStringList& categories = ArticleCategories();
    QCOMPARE(categories.size(), 19);
    QCOMPARE(categories.first(), QStringLiteral("Arts & Entertainment"));
    QCOMPARE(categories.at(10), QStringLiteral("Internet Business"));
    QCOMPARE(categories.last(), QStringLiteral("Writing & Speaking"));
    TArticleFields f;
    QCOMPARE(f.Category, 0);
    f.Category = 6;
    QCOMPARE(f.CategoryName(), QStringLiteral("Finance"));
    f.Category = -1;
    QCOMPARE(f.CategoryName(), QString());
    f.Category = 19;
    QCOMPARE(f.CategoryName(), QString());
}

void TestArticle::fileLayout() {
    // SaveArticle returns the error text, so an empty string is the sign of success.
    QCOMPARE(SaveArticle(FPath, SampleArticle()), QString());
    // Compared byte for byte. Empty fields still get their pair of tags, each field ends with CR
    // LF, and the order is fixed because the reader only moves forward through the file.
    const QByteArray expected = "<%%Title%%>Ten tips<%%/Title%%>\r\n"
                                "<%%Keywords%%>tips, ideas<%%/Keywords%%>\r\n"
                                "<%%Author%%>The Author<%%/Author%%>\r\n"
                                "<%%URL%%><%%/URL%%>\r\n"
                                "<%%Category%%>6<%%/Category%%>\r\n"
                                "<%%Summary%%>Line one\r\nLine two<%%/Summary%%>\r\n"
                                "<%%Body%%>...<%%/Body%%>\r\n"
                                "<%%ResourceBox%%>...<%%/ResourceBox%%>\r\n"
                                "<%%Email%%><%%/Email%%>\r\n";
    QCOMPARE(ReadBytes(FPath), expected);

    TArticleFields none;
    // The writer puts out -1 as it stands, while the loader reads it as 0, so an index out of
    // range does not survive a save and a load.
    none.Category = -1;
    QVERIFY(FormatArticle(none).contains("<%%Category%%>-1<%%/Category%%>\r\n"));
}

// Each row: a body saved and the body loaded back.
void TestArticle::roundTrip_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("blanks kept") << "  lead and trail  "
                                 << "  lead and trail  ";
    QTest::newRow("empty lines kept") << "\r\n\r\nmiddle\r\n\r\n"
                                      << "\r\n\r\nmiddle\r\n\r\n";
    // Both forms of single line end grow to two characters: "one\ntwo\n" has 8 characters and
    // comes back with 10.
    QTest::newRow("lone LF comes back as CR LF") << "one\ntwo\n"
                                                 << "one\r\ntwo\r\n";
    QTest::newRow("lone CR comes back as CR LF") << "one\rtwo"
                                                 << "one\r\ntwo";
    // Only the body's own closing tag ends it, so tags of other fields are plain text here. The
    // stray closing Email tag must not disturb the real Email field either, which is looked for
    // after the end of the body.
    QTest::newRow("other fields' tags survive") << "<%%Title%%>x<%%/Title%%><%%/Email%%>"
                                                << "<%%Title%%>x<%%/Title%%><%%/Email%%>";
    // The first closing Body tag ends the value, so "lost" is dropped. The fields after it must
    // still load, which roundTrip checks by comparing them all.
    QTest::newRow("own closing tag cuts the body") << "keep<%%/Body%%>lost"
                                                   << "keep";
    QTest::newRow("own closing tag in any case") << "keep<%%/bODY%%>lost"
                                                 << "keep";
    QTest::newRow("Windows-1252 letters")
        << QString::fromUtf8("Caf\u00e9 \u20ac5 \u2014 na\u00efve")
        << QString::fromUtf8("Caf\u00e9 \u20ac5 \u2014 na\u00efve");
    // In Windows-1252 these letters are the bytes C3 A9 and E2 82 AC, which are also valid UTF-8
    // for an e with acute and the euro sign. Written that way, the text would load as those two
    // characters, so fitting into the code page is not enough reason to save in it.
    QTest::newRow("Windows-1252 text that reads as UTF-8")
        << QString::fromUtf8("\u00c3\u00a9 and \u00e2\u201a\u00ac")
        << QString::fromUtf8("\u00c3\u00a9 and \u00e2\u201a\u00ac");
    QTest::newRow("characters beyond Windows-1252")
        << QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d \U0001F600")
        << QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d \U0001F600");
    // The last one stands at the very end, where trimming would take it, and none may turn into an
    // ordinary blank.
    QTest::newRow("non-breaking spaces") << QString::fromUtf8("10\u00a0km \u00a0 away\u00a0")
                                         << QString::fromUtf8("10\u00a0km \u00a0 away\u00a0");
    // 5 characters times 20000 make 100000 characters without a line break, so a limit on line
    // length would show.
    const QString longLine = QStringLiteral("word ").repeated(20000);
    QTest::newRow("a long line") << longLine << longLine;
    QTest::newRow("NUL left out, the rest kept")
        << QStringLiteral("before") + QChar(0) + QStringLiteral("after") << "beforeafter";
}

// All nine fields are compared, not only the body, so a body that spills into its neighbours or
// swallows them fails the row as well.
void TestArticle::roundTrip() {
    QFETCH(QString, body);
    QFETCH(QString, loaded);
    TArticleFields saved = SampleArticle();
    saved.Body = body;
    QCOMPARE(SaveArticle(FPath, saved), QString());
    const TArticleLoad load = LoadArticle(FPath);
    QVERIFY2(load.Ok, qPrintable(load.Error));
    // Ok alone does not prove that the file was read, since an absent file loads with Ok too.
    QVERIFY(!load.Missing);
    TArticleFields expected = saved;
    expected.Body = loaded;
    CompareFields(load.Fields, expected);
}

// Each row: a hand-made file (Latin-1 in the source) and the fields expected from it.
void TestArticle::loadRules_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("email");

    QTest::newRow("category abc") << QByteArray("<%%Category%%>abc<%%/Category%%>\r\n") << "" << 0
                                  << ""
                                  << "";
    QTest::newRow("category empty")
        << QByteArray("<%%Category%%><%%/Category%%>\r\n") << "" << 0 << ""
        << "";
    // 19 is the first index past the list and falls back to 0, the same result as for text, an
    // empty value or a negative number; the row with 18 shows that the last valid index is kept.
    QTest::newRow("category above 18")
        << QByteArray("<%%Category%%>19<%%/Category%%>\r\n") << "" << 0 << ""
        << "";
    QTest::newRow("category negative")
        << QByteArray("<%%Category%%>-1<%%/Category%%>\r\n") << "" << 0 << ""
        << "";
    QTest::newRow("category 18") << QByteArray("<%%Category%%>18<%%/Category%%>\r\n") << "" << 18
                                 << ""
                                 << "";
    QTest::newRow("tags in other case")
        << QByteArray("<%%title%%>T<%%/TITLE%%>\r\n<%%CATEGORY%%>3<%%/category%%>\r\n"
                      "<%%body%%>B<%%/Body%%>\r\n<%%email%%>e@x<%%/EMAIL%%>\r\n")
        << "T" << 3 << "B"
        << "e@x";
    QTest::newRow("missing tags leave fields empty")
        << QByteArray("<%%Email%%>e@x<%%/Email%%>\r\n") << "" << 0 << ""
        << "e@x";
    // The reader only moves forward: fields standing before one already read are lost.
    QTest::newRow("fields in another order")
        << QByteArray("<%%Body%%>B<%%/Body%%>\r\n<%%Title%%>T<%%/Title%%>\r\n"
                      "<%%Category%%>2<%%/Category%%>\r\n<%%Email%%>e<%%/Email%%>\r\n")
        << "T" << 2 << ""
        << "e";
    QTest::newRow("LF line ends read as CR LF")
        << QByteArray("<%%Body%%>a\nb<%%/Body%%>\n") << "" << 0 << "a\r\nb"
        << "";
    // Byte E9 opens a three-byte sequence in UTF-8, but a blank follows it, so the file cannot be
    // UTF-8 and is read as Windows-1252, where E9 is the accented e and 80 the euro sign.
    QTest::newRow("Windows-1252 bytes") << QByteArray("<%%Title%%>Caf\xe9 \x80<%%/Title%%>\r\n")
                                        << QString::fromUtf8("Caf\u00e9 \u20ac") << 0 << ""
                                        << "";
    // The same title as in the row before, this time from valid UTF-8 without a byte order mark:
    // the content alone decides the encoding.
    QTest::newRow("UTF-8 bytes") << QByteArray(
                                        "<%%Title%%>Caf\xc3\xa9 \xe2\x82\xac<%%/Title%%>\r\n")
                                 << QString::fromUtf8("Caf\u00e9 \u20ac") << 0 << ""
                                 << "";
}

// QTEST fetches the expected value from the named column itself, so only the file's bytes need
// QFETCH.
void TestArticle::loadRules() {
    QFETCH(QByteArray, file);
    QVERIFY(WriteBytes(FPath, file));
    const TArticleLoad load = LoadArticle(FPath);
    QVERIFY2(load.Ok, qPrintable(load.Error));
    QTEST(load.Fields.Title, "title");
    QTEST(load.Fields.Category, "category");
    QTEST(load.Fields.Body, "body");
    QTEST(load.Fields.Email, "email");
}

void TestArticle::nulInEveryField() {
    // A NUL would end the file for the reader, and every field after it with it.
    TArticleFields f = SampleArticle();
    const QChar nul(0);
    // The NUL stands at the end, at the start, in the middle and doubled at the end. In each place
    // it simply vanishes and the text around it closes up.
    f.Title = QStringLiteral("T") + nul;
    f.Keywords = nul + QStringLiteral("k");
    f.Summary = QStringLiteral("s") + nul + QStringLiteral("\r\nt");
    f.Email = QStringLiteral("e") + nul + nul;
    QCOMPARE(SaveArticle(FPath, f), QString());
    // Looks at the raw bytes, because a loader that skipped NULs would hide one left in the file.
    QVERIFY(!ReadBytes(FPath).contains('\0'));
    const TArticleLoad load = LoadArticle(FPath);
    QVERIFY(load.Faithful);
    TArticleFields expected = SampleArticle();
    expected.Title = QStringLiteral("T");
    expected.Keywords = QStringLiteral("k");
    expected.Summary = QStringLiteral("s\r\nt");
    expected.Email = QStringLiteral("e");
    CompareFields(load.Fields, expected);
}

// Each row: a multi-line editor's raw text and the text the article takes from it.
void TestArticle::textFromEditor_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("text");
    // Both separators become a single LF here, not CR LF; the CR LF form appears once the text has
    // been saved and loaded.
    QTest::newRow("paragraphs (Enter)") << QString::fromUtf8("one\u2029two") << "one\ntwo";
    QTest::newRow("line separator (Shift+Enter)")
        << QString::fromUtf8("one\u2028two") << "one\ntwo";
    // Qt's toPlainText for text documents would turn this into an ordinary blank, so the
    // conversion has to start from the raw text and leave the character alone.
    QTest::newRow("non-breaking space stays")
        << QString::fromUtf8("a\u00a0b") << QString::fromUtf8("a\u00a0b");
    QTest::newRow("other characters stay") << QString::fromUtf8("\t\u200b\u4f60\U0001F600")
                                           << QString::fromUtf8("\t\u200b\u4f60\U0001F600");
}

void TestArticle::textFromEditor() {
    QFETCH(QString, raw);
    QFETCH(QString, text);
    QCOMPARE(TextFromEditor(raw), text);
}

// Each row: a file; whether saving what it reads as gives it back.
void TestArticle::faithfulFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("faithful");
    QTest::newRow("as written") << FormatArticle(SampleArticle()) << true;
    QByteArray lf = FormatArticle(SampleArticle());
    // Changes the line ends between the fields and also the one inside Summary. The file still
    // counts as faithful, so a difference in line ends alone is no loss.
    lf.replace("\r\n", "\n");
    QTest::newRow("LF line ends") << lf << true;
    // The pattern matches the end of both the opening and the closing tag, so the pair changes
    // together while the value "Ten tips" stays.
    QTest::newRow("tags in lower case")
        << QByteArray(FormatArticle(SampleArticle())).replace("Title%%>", "title%%>") << true;
    // Saving would write the full set of tags in place of nothing, so faithful means that no
    // content gets lost, not that the bytes stay equal.
    QTest::newRow("empty file") << QByteArray() << true;
    // The length 8 is needed: without it the QByteArray would stop at the NUL and hold only "Ten".
    QTest::newRow("NUL inside a value") << QByteArray(FormatArticle(SampleArticle()))
                                               .replace("Ten tips", QByteArray("Ten\0tips", 8))
                                        << false;
    QTest::newRow("closing tag missing")
        << QByteArray(FormatArticle(SampleArticle())).replace("<%%/Body%%>", "") << false;
    QTest::newRow("fields out of order")
        << QByteArray("<%%Body%%>B<%%/Body%%>\r\n<%%Title%%>T<%%/Title%%>\r\n") << false;
    // The pattern fits only the category's value between its tags. "abc" reads as 0, so a save
    // would write 0 over it.
    QTest::newRow("category that is no number")
        << QByteArray(FormatArticle(SampleArticle())).replace(">6<", ">abc<") << false;
    QTest::newRow("a foreign file") << QByteArray("just some notes\r\n") << false;
}

// Ok holds for every row, even for a foreign file: content that would be lost is no load error,
// and Faithful is the only sign of it.
void TestArticle::faithfulFiles() {
    QFETCH(QByteArray, file);
    QFETCH(bool, faithful);
    QVERIFY(WriteBytes(FPath, file));
    const TArticleLoad load = LoadArticle(FPath);
    QVERIFY(load.Ok);
    QCOMPARE(load.Faithful, faithful);
}

void TestArticle::backupBeforeFirstSave() {
    const QByteArray original = QByteArray("<%%Title%%>T<%%/Title%%>\r\n<%%Body%%>cut\0off");
    QVERIFY(WriteBytes(FPath, original));
    // Declared before the saver, which gets a pointer to it, so it is destroyed after the saver.
    TRecordedMessages messages;
    TArticleSaver saver(FPath, &messages);
    // Arms a single backup. The next Save copies the file's present bytes to the .bak path,
    // reports that path in one warning and then replaces the file; later saves skip this until it
    // is armed again.
    saver.BackUpBeforeNextSave();
    TArticleFields f = SampleArticle();
    QVERIFY(saver.Save(f));
    QCOMPARE(ReadBytes(saver.BackupPath()), original);
    QCOMPARE(saver.BackupPath(), FPath + QStringLiteral(".bak"));
    QCOMPARE(messages.Warnings.size(), 1);
    QVERIFY(messages.Warnings.first().contains(saver.BackupPath()));
    CompareFields(LoadArticle(FPath).Fields, f);
    // Once only: the next save leaves the copy as it is and says nothing.
    f.Title = QStringLiteral("Later");
    QVERIFY(saver.Save(f));
    QCOMPARE(ReadBytes(saver.BackupPath()), original);
    QCOMPARE(messages.Warnings.size(), 1);

    // A copy that cannot be made stops the save: the file is never replaced unkept.
    QVERIFY(WriteBytes(FPath, original));
    QVERIFY(QFile::remove(saver.BackupPath()));
    // The copy from before had to go first, since mkpath cannot make a folder where a file stands.
    // The inner folder keeps the obstacle from being empty, so it cannot be cleared by a plain
    // remove.
    QVERIFY(QDir().mkpath(saver.BackupPath() + QStringLiteral("/in-the-way")));
    saver.BackUpBeforeNextSave();
    QVERIFY(!saver.Save(f));
    QVERIFY(saver.Failing());
    QCOMPARE(ReadBytes(FPath), original);
    // The request outlives the failure, so a later Save has to try the copy again before it may
    // touch the file.
    QVERIFY(saver.BackupPending());
}

// An absent file is a normal start: the load succeeds with default fields, and Missing tells it
// from a file that is empty. Loading must not create the file as a side effect.
void TestArticle::missingFile() {
    const TArticleLoad load = LoadArticle(FPath);
    QVERIFY(load.Ok);
    QVERIFY(load.Missing);
    CompareFields(load.Fields, TArticleFields());
    QVERIFY(!QFileInfo::exists(FPath));
}

void TestArticle::unreadableFile() {
    // A folder in the file's place cannot be read as a file.
    QVERIFY(QDir().mkpath(FPath));
    // Unlike an absent file this is a failure, so a caller can avoid taking something it could not
    // read for a new, empty article.
    const TArticleLoad load = LoadArticle(FPath);
    QVERIFY(!load.Ok);
    QVERIFY(!load.Missing);
    QVERIFY(load.Error.contains(FPath));
}

void TestArticle::encodingFollowsContent() {
    TArticleFields f = SampleArticle();
    f.Title = QString::fromUtf8("Caf\u00e9");
    QCOMPARE(SaveArticle(FPath, f), QString());
    QVERIFY(ReadBytes(FPath).startsWith("<%%Title%%>Caf\xe9<%%/Title%%>\r\n"));

    // One character outside the code page switches the whole file to UTF-8, so nothing is lost.
    f.Email = QString::fromUtf8("\u0436@x");
    // The title has not changed since the first save, yet its last letter goes from the single
    // byte E9 to C3 A9, because the encoding is chosen for the file and not for each field.
    QCOMPARE(SaveArticle(FPath, f), QString());
    const QByteArray bytes = ReadBytes(FPath);
    QVERIFY(bytes.startsWith("<%%Title%%>Caf\xc3\xa9<%%/Title%%>\r\n"));
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
    CompareFields(LoadArticle(FPath).Fields, f);
}

void TestArticle::replacesFileAsWhole() {
    TArticleFields f = SampleArticle();
    // Much longer than the second body, so writing over the old file without cutting it would
    // leave a tail of x behind.
    f.Body = QString(5000, QLatin1Char('x'));
    QCOMPARE(SaveArticle(FPath, f), QString());
    // The word struct is needed because stat also names the function called on the next line.
    struct stat before {};
    QCOMPARE(stat(QFile::encodeName(FPath).constData(), &before), 0);

    f.Body = QStringLiteral("short");
    QCOMPARE(SaveArticle(FPath, f), QString());
    struct stat after {};
    QCOMPARE(stat(QFile::encodeName(FPath).constData(), &after), 0);
    // A new file renamed into place, never the old one truncated and rewritten.
    QVERIFY(before.st_ino != after.st_ino);
    CompareFields(LoadArticle(FPath).Fields, f);
    // Hidden files are listed too, so a temporary file left behind under a name with a leading dot
    // would show up beside the article.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QString::fromLatin1(ArticleFileName)});
}

// Follows the saver through success, failure, recovery and a second failure. Save tells the result
// of each attempt, while the user is warned only when a streak of failures starts.
void TestArticle::failedSaveReportedOncePerStreak() {
    TRecordedMessages messages;
    TArticleSaver saver(FPath, &messages);
    TArticleFields f = SampleArticle();
    QVERIFY(saver.Save(f));
    QVERIFY(!saver.Failing());

    // A folder in the file's place makes every save fail.
    QVERIFY(QFile::remove(FPath));
    QVERIFY(QDir().mkpath(FPath));
    f.Title = QStringLiteral("T");
    QVERIFY(!saver.Save(f));
    f.Title = QStringLiteral("Ti");
    QVERIFY(!saver.Save(f));
    // The same fields again: after a failure, unchanged text must not pass for saved.
    QVERIFY(!saver.Save(f));
    // Three failed saves, one warning.
    QCOMPARE(messages.Warnings.size(), 1);
    QVERIFY(messages.Warnings.first().contains(FPath));
    QVERIFY(saver.Failing());
    QCOMPARE(saver.LastError(), messages.Warnings.first());

    // The next change after the cause is gone writes everything typed meanwhile.
    QVERIFY(QDir(FPath).removeRecursively());
    f.Title = QStringLiteral("Tip");
    QVERIFY(saver.Save(f));
    // The success ends the streak, which is what allows the next failure to be reported.
    QVERIFY(!saver.Failing());
    QCOMPARE(LoadArticle(FPath).Fields.Title, QStringLiteral("Tip"));

    // A new streak is reported again.
    QVERIFY(QFile::remove(FPath));
    QVERIFY(QDir().mkpath(FPath));
    QVERIFY(!saver.Save(f));
    QCOMPARE(messages.Warnings.size(), 2);
}

void TestArticle::articleFileToRead_data() {
    QTest::addColumn<bool>("separate"); // the user's files apart from the installation's
    QTest::addColumn<bool>("own");      // the user has an article.dat
    QTest::addColumn<bool>("shipped");  // the installation has one
    QTest::addColumn<QString>("read");  // "own", "shipped"
    QTest::newRow("apart, the user's and the installation's") << true << true << true << "own";
    QTest::newRow("apart, only the installation's") << true << false << true << "shipped";
    // With no file anywhere the answer is still a path: the place where the user's article will be
    // created.
    QTest::newRow("apart, none: the user's to come") << true << false << false << "own";
    QTest::newRow("portable: its own folder") << false << false << true << "own";
}

void TestArticle::articleFileToRead() {
    QFETCH(bool, separate);
    QFETCH(bool, own);
    QFETCH(bool, shipped);
    QFETCH(QString, read);
    QTemporaryDir root;
    // The portable folders are the starting point, and only the separate rows move Data elsewhere.
    TInstallationFolders folders = TInstallationFolders::Portable(root.filePath("share"));
    if (separate)
        folders.Data = root.filePath("data/");
    QVERIFY(QDir().mkpath(folders.Installation) && QDir().mkpath(folders.Data));
    TArticleFields article;
    // The title marks which file was read. It equals the word in the read column, so loading the
    // chosen path shows its origin.
    article.Title = "shipped";
    if (shipped)
        QCOMPARE(SaveArticle(folders.InstallationFile(ArticleFileName), article), QString());
    article.Title = "own";
    if (own)
        QCOMPARE(SaveArticle(folders.DataFile(ArticleFileName), article), QString());
    const QString path = ArticleFileToRead(folders);
    QCOMPARE(path, read == "own" ? folders.DataFile(ArticleFileName)
                                 : folders.InstallationFile(ArticleFileName));
    // Skipped where no file exists and for the portable row, whose only file carries the title
    // "shipped" although the expected path is the user's.
    if (separate && (own || shipped))
        QCOMPARE(LoadArticle(path).Fields.Title, read);
}

void TestArticle::articleGaps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("blanks and line breaks") << QString(" \t\r\n ") << true;
    QTest::newRow("non-breaking and ideographic spaces")
        << QString::fromUtf16(u"\u00a0\u3000") << true;
    // Unicode does not class this character as a space, so trimming white space would leave it and
    // the text would seem filled. The next two rows hold other characters that cannot be seen.
    QTest::newRow("zero-width space") << QString::fromUtf16(u"\u200b") << true;
    QTest::newRow("byte order mark and word joiner") << QString::fromUtf16(u"\ufeff\u2060") << true;
    QTest::newRow("soft hyphen and direction marks")
        << QString::fromUtf16(u"\u00ad\u200e\u202e") << true;
    // One visible character among invisible ones is enough to count as text.
    QTest::newRow("one letter") << QString::fromUtf16(u"\u200b a") << false;
    QTest::newRow("one digit") << QString("7") << false;
    QTest::newRow("punctuation") << QString(".") << false;
}

void TestArticle::articleGaps() {
    QFETCH(QString, text);
    QFETCH(bool, empty);
    TArticleFields article;
    article.Title = "Ten tips";
    article.Body = text;
    QCOMPARE(ArticleGaps(article).NoBody, empty);
    QVERIFY(!ArticleGaps(article).NoTitle);
    // Judges the same text as a title, so each row covers both fields.
    std::swap(article.Title, article.Body);
    QCOMPARE(ArticleGaps(article).NoTitle, empty);
}

// No test here opens a window, so QCoreApplication is enough. The moc include after this line is
// needed because the Q_OBJECT class is defined in a .cpp file.
INKRIDER_TEST_MAIN(TestArticle, QCoreApplication)
#include "tst_article.moc"
