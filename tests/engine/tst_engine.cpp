// Site script and the form filler's matching, on snapshots, without a browser.
#include "DirectoryStore.h"
#include "FormFiller.h"
#include "PasswordVault.h"
#include "SiteScript.h"
#include "TestEnvironment.h"
#include "TextHelpers.h"
#include "Windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TKind = TPageAction::TKind;

namespace {
// Readable forms of the separators: | for §, ~ for ¬ (never used inside the test data).
QString Script(QString text) {
    // Each | and ~ is replaced, wherever it stands, so a test value passed through here cannot
    // hold either character as itself.
    text.replace(QLatin1Char('|'), Separator::Section);
    text.replace(QLatin1Char('~'), Separator::NotSign);
    return text;
}

// Sets only what matching by name, id and option text needs. Edited and Editor keep their
// defaults, and tests that need them set them on the finished snapshot.
TPageElement Element(int index, const QString& name, const QString& id = {},
                     const QStringList& options = {}) {
    TPageElement element;
    element.Index = index;
    element.Name = name;
    element.Id = id;
    element.OptionTexts = options;
    return element;
}

// One action as text, so a whole list compares in one QCOMPARE.
QString Describe(const TPageAction& a) {
    // The switch has no default branch, so a compiler can warn when a new kind of action is added
    // without its text here.
    switch (a.Kind) {
    case TKind::SetInputValue:
        // The value goes in last, because arg() would otherwise look for place markers inside it
        // as well. A value such as "50%2" stays as it is this way.
        return QStringLiteral("input%1=%2").arg(a.Element).arg(a.Value);
    case TKind::SetTextAreaValue:
        return QStringLiteral("area%1=%2").arg(a.Element).arg(a.Value);
    case TKind::SetChecked:
        return QStringLiteral("check%1=%2").arg(a.Element).arg(a.Checked);
    case TKind::SelectOption:
        // The first number is the list on the page, the second the entry within it: select1.0 is
        // the first entry of the second list.
        return QStringLiteral("select%1.%2").arg(a.Element).arg(a.Option);
    case TKind::ClickInput:
        return QStringLiteral("click%1").arg(a.Element);
    case TKind::ClickButton:
        return QStringLiteral("button%1").arg(a.Element);
    case TKind::SubmitForm:
        return QStringLiteral("submit%1").arg(a.Form);
    case TKind::TypeIntoEditor:
        return QStringLiteral("editor(%1%2)=%3")
            .arg(a.OnInput ? QStringLiteral("input") : QStringLiteral("area"))
            .arg(a.Element)
            .arg(a.Value);
    }
    return {};
}

QString Describe(const QList<TPageAction>& actions) {
    QStringList texts;
    for (const TPageAction& a : actions)
        texts << Describe(a);
    // One blank joins the actions. The sample title itself ends in a blank, which is why the
    // expected texts show two blanks after it, or one at the very end.
    return texts.join(QLatin1Char(' '));
}

// A page like the fixtures of the browser test, as a snapshot.
TPageSnapshot SamplePage() {
    // Each element's Index equals its position in its own list, and the tests rely on that when
    // they change an element by position. Some names repeat on purpose: "email" on two inputs,
    // "title" on an input and a text area, "send" on an input and a button.
    TPageSnapshot page;
    page.Inputs = {Element(0, "title"),     Element(1, "email"),   Element(2, "email"),
                   Element(3, "", "agree"), Element(4, "send"),    Element(5, "", "SEND2"),
                   Element(6, "keywords"),  Element(7, "summary"), Element(8, "\u00e9t\u00e9")};
    // Areas 1 and 2 both answer to art_body, the first by its id and the second by its name, so a
    // test can tell page order from a preference for names.
    page.TextAreas = {Element(0, "title"), Element(1, "body_text", "art_body"),
                      Element(2, "ART_BODY"), Element(3, "summary"), Element(4, "resource")};
    // The two "cat" lists hold different entries, and one entry appears with and without blanks
    // around it. The "pen" list has an entry with two inner blanks, and "blank" has two entries
    // that are empty once trimmed.
    page.Selects = {Element(0, "cat", {}, {"Arts", "Business"}),
                    Element(1, "cat", {}, {"  Health & Fitness  ", "Health & Fitness"}),
                    Element(2, "pen", {}, {"Jo Ann", "Health  & Fitness"}),
                    Element(3, "blank", {}, {"x", " ", ""}),
                    Element(4, "terms", {}, {"No", "yes, i agree"})};
    page.Buttons = {Element(0, "do[save]"), Element(1, "", "preview"), Element(2, "send")};
    // FormNames and FormIds run side by side, one entry for each of the eight forms. Form 1 has
    // only an id, and forms 6 and 7 stand beyond the six that a search by name or id looks at.
    page.FormNames = {"search", "", "LoginForm", "login2", "other", "x", "latelogin", "zz"};
    page.FormIds = {"", "editform", "", "", "", "", "", "lateid"};
    return page;
}

TArticleFields SampleArticle() {
    TArticleFields article;
    // The title has outer blanks and quotes, the summary a line break, and the body a backslash
    // and a non-ASCII letter, so any trimming or escaping on the way to an action would show.
    article.Title = " Title \"q\" ";
    article.Keywords = "k1, k2";
    article.Author = "Jo Ann";
    article.URL = "http://author.example/";
    article.Summary = "Sum\r\nmary";
    article.Body = "Body \\ \u00fcber";
    article.ResourceBox = "Res";
    article.Email = "jo@author.example";
    return article;
}

// A page that answers from a fixed snapshot and records what is applied.
class TFakePage : public TPage {
public:
    // Empty until a test sets it, which stands for a page that cannot be read.
    std::optional<TPageSnapshot> Shown;
    // The answer to each Apply call. A test sets it to a failure to see which callers pass the
    // error on.
    TPageResult ApplyAnswer{true, {}};
    QList<QList<TPageAction>> Applied;

    void Navigate(const QUrl&) override {}
    void BlankPage() override {}
    std::optional<QString> PageMarkup() override { return std::nullopt; }
    std::optional<TPageSnapshot> Snapshot() override { return Shown; }
    TPageResult Apply(const QList<TPageAction>& actions) override {
        // The actions are recorded even when ApplyAnswer is a failure, so Applied counts attempts
        // and not successes.
        Applied << actions;
        return ApplyAnswer;
    }
    // Answers to EditorsTyped in turn; the last one stays.
    QList<TEditorsTyped> Typing{{true, {true, {}}}};
    // Counts the questions, so a test can check that the sender kept asking until the editors were
    // done.
    int TypingAsked = 0;
    TEditorsTyped EditorsTyped() override {
        ++TypingAsked;
        // Typing must hold at least one answer, because first() on an empty list is not allowed.
        // Keeping the last one lets a sender ask as often as it likes.
        return Typing.size() > 1 ? Typing.takeFirst() : Typing.first();
    }
    TPageResult RunScript(const QString&) override { return {true, {}}; }
    std::optional<QString> CaptchaWidget() override { return QString(); }
    QUrl CurrentUrl() const override { return {}; }
    void Interrupt() override {}
    std::optional<QImage> Screenshot() override { return std::nullopt; }
};

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Opening for writing empties an existing file, so a second call replaces the content.
    // Comparing the size catches a short write, and the file is closed on return, before a caller
    // reads it.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

// Qt Test runs these slots in the order of their declaration. A slot whose name ends in _data is
// not a test itself: it fills the table for the slot of the same name, which then runs once for
// each row.
class TestEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void getScriptFlag_data();
    void getScriptFlag();
    void fieldForPlaceholder_data();
    void fieldForPlaceholder();
    void lookupDirectoryCategory();
    void checkFieldsAndFlags_data();
    void checkFieldsAndFlags();
    void checkCategoriesFile();
    void readSiteScript();
    void editedFieldsKept();
    void readSiteScriptRefusesMalformedData_data();
    void readSiteScriptRefusesMalformedData();
    void readSiteScriptWithoutScriptRow();
    void directoryStartAddress_data();
    void directoryStartAddress();
    void matching_data();
    void matching();
    void submitSpec_data();
    void submitSpec();
    void loginForm();
    void submissionForm();
    void fillerOnPage();
    void sendForms();
    void unmatchedEntries();
    void hiddenArticleFields();
    void editorFields();
    void editorsStarted_data();
    void editorsStarted();
    void sendWithEditors();
};

void TestEngine::initTestCase() {
    // The vault's key goes to a test location, never the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void TestEngine::getScriptFlag_data() {
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // Ends in a separator, as script columns may, and the value of b holds = and &, which must not
    // split it.
    const QString flags = Script("a~1|b~x=y&z=1|");
    QTest::newRow("value with = and &") << flags << "b"
                                        << "x=y&z=1";
    QTest::newRow("first entry") << flags << "a"
                                 << "1";
    QTest::newRow("absent") << flags << "c"
                            << "";
    // The first entry of a name wins here, while FieldForPlaceholder takes the last.
    QTest::newRow("first of two wins") << Script("a~1|a~2") << "a"
                                       << "1";
    // The entry splits into a, 1 and 2, and only the second piece is the value.
    QTest::newRow("pieces after the second ignored") << Script("a~1~2") << "a"
                                                     << "1";
    QTest::newRow("names compare exactly") << flags << "A"
                                           << "";
    // The name in the flags is "a " with its blank, so a search for "a" does not find it.
    QTest::newRow("blank inside is part of the name") << Script("a ~1") << "a"
                                                      << "";
    QTest::newRow("empty flags") << ""
                                 << "a"
                                 << "";
}

void TestEngine::getScriptFlag() {
    QFETCH(QString, flags);
    QFETCH(QString, name);
    QFETCH(QString, value);
    // A null and an empty QString compare as equal, so this does not tell an absent flag from an
    // empty one.
    QCOMPARE(GetScriptFlag(flags, name), value);
}

void TestEngine::fieldForPlaceholder_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("name");
    // Both pen1 and pen2 carry the placeholder. The result is the name before the = sign of the
    // later entry, pen2.
    QTest::newRow("last of two wins")
        << Script("pen1=%cbxpenname%|t=%edtarttitle%|pen2=%cbxpenname%") << "%cbxpenname%"
        << "pen2";
    QTest::newRow("none") << Script("t=%edtarttitle%") << "%cbxpenname%"
                          << "";
    QTest::newRow("placeholder compares exactly") << Script("p=%CBXPENNAME%") << "%cbxpenname%"
                                                  << "";
}

void TestEngine::fieldForPlaceholder() {
    QFETCH(QString, fields);
    QFETCH(QString, placeholder);
    QFETCH(QString, name);
    QCOMPARE(FieldForPlaceholder(fields, placeholder), name);
}

void TestEngine::lookupDirectoryCategory() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString url = "http://dir.example/";
    // There is no categories.dat yet, and the answer is an empty text instead of a failure.
    QCOMPARE(LookupDirectoryCategory(dir.path(), url, "Health & Fitness"), QString());

    const QString path = dir.filePath("categories.dat");
    const QString line =
        url + Separator::Yen + "Health & Fitness" + Separator::Yen + "Health: Fitness";
    // A line of another directory comes first, so the lookup has to go past it to find the right
    // one.
    QVERIFY(WriteBytes(path, ToWindows1252("http://other.example/" + QString(Separator::Yen) +
                                           "Arts" + Separator::Yen + "Art\r\n" + line + "\r\n")));
    QCOMPARE(LookupDirectoryCategory(dir.path(), url, "Health & Fitness"), "Health: Fitness");
    // The address must match to the last character: without its closing slash it finds nothing.
    // The next two checks show the same for the case of the category, and that "Arts" is not taken
    // from the other directory's line.
    QCOMPARE(LookupDirectoryCategory(dir.path(), "http://dir.example", "Health & Fitness"), "");
    QCOMPARE(LookupDirectoryCategory(dir.path(), url, "health & fitness"), "");
    QCOMPARE(LookupDirectoryCategory(dir.path(), url, "Arts"), "");

    // Read afresh at every call, and in UTF-8 as well.
    QVERIFY(WriteBytes(
        path, (url + Separator::Yen + "Arts" + Separator::Yen + "K\u00fcnste\n").toUtf8()));
    QCOMPARE(LookupDirectoryCategory(dir.path(), url, "Arts"), "K\u00fcnste");
    // The file was replaced as a whole, so a category known a moment ago must be gone. A lookup
    // that kept old content would still find it.
    QCOMPARE(LookupDirectoryCategory(dir.path(), url, "Health & Fitness"), "");

    // Over an installation written apart: the user's lines first, then the installation's.
    QTemporaryDir data;
    // Starts from a portable layout and moves only Data elsewhere, so there are now two places
    // where a categories.dat can be.
    TInstallationFolders folders = TInstallationFolders::Portable(dir.path());
    folders.Data = data.path() + "/";
    // The data folder is still empty, so the answer comes from the installation's file.
    QCOMPARE(LookupDirectoryCategory(folders, url, "Arts"), "K\u00fcnste");
    QVERIFY(WriteBytes(
        data.filePath("categories.dat"),
        (url + Separator::Yen + "Arts" + Separator::Yen + "Mine\r\n" + line + "\r\n").toUtf8()));
    QCOMPARE(LookupDirectoryCategory(folders, url, "Arts"), "Mine");
    // Only the data folder's file has this category, since the installation's was replaced above.
    // "Business" is in neither and gives an empty text.
    QCOMPARE(LookupDirectoryCategory(folders, url, "Health & Fitness"), "Health: Fitness");
    QCOMPARE(LookupDirectoryCategory(folders, url, "Business"), "");
    // A portable installation has one file.
    QCOMPARE(LookupDirectoryCategory(TInstallationFolders::Portable(dir.path()), url, "Arts"),
             "K\u00fcnste");
}

void TestEngine::checkFieldsAndFlags_data() {
    // Chooses the checker: true for a flags column, false for a fields column.
    QTest::addColumn<bool>("flags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("faults"); // "entry:problem" joined by ", "
    // One separator at the end adds no empty entry, and an entry with nothing before its = sign is
    // no fault to this check.
    QTest::newRow("fields sound, trailing separator") << false << Script("a=%x%|=%y%|") << "";
    QTest::newRow("fields blanks around the column") << false << Script(" \r\n a=%x% \r\n") << "";
    QTest::newRow("fields empty entry") << false << Script("a=%x%||b=%y%") << ":empty entry";
    // Only a separator at the end is forgiven. At the start it leaves an empty entry, which is
    // reported with an empty text before the colon.
    QTest::newRow("fields leading separator") << false << Script("|a=%x%") << ":empty entry";
    QTest::newRow("fields without =")
        << false << Script("a=%x%|b") << "b:entry without a placeholder";
    QTest::newRow("fields nothing after =")
        << false << Script("b=|a=%x%") << "b=:entry without a placeholder";
    QTest::newRow("flags sound") << true << Script("a~1|b~x=y|") << "";
    QTest::newRow("flags empty value") << true << Script("a~|b~1") << "a~:entry without a value";
    // The pieces are a, an empty one and b. The value is the second piece, so the entry counts as
    // having none although text follows.
    QTest::newRow("flags value cut by a second separator")
        << true << Script("a~~b|b~1") << "a~~b:entry without a value";
    QTest::newRow("flags without separator")
        << true << Script("b~1|a") << "a:entry without a value";
    // Faults come in the order of the entries, and one fault does not end the check.
    QTest::newRow("flags two faults")
        << true << Script("|a") << ":empty entry, a:entry without a value";
}

void TestEngine::checkFieldsAndFlags() {
    QFETCH(bool, flags);
    QFETCH(QString, text);
    QFETCH(QString, faults);
    const QString column = flags ? "scrlogflags" : "scrsubmfields";
    const QList<TScriptFault> found =
        flags ? CheckFlagsString("S1", column, text) : CheckFieldsString("S1", column, text);
    QStringList texts;
    for (const TScriptFault& fault : found) {
        // Every fault must carry the script code and column it was asked about, since a report has
        // nothing else to name the place with.
        QCOMPARE(fault.ScrCode, "S1");
        QCOMPARE(fault.Column, column);
        texts << fault.Entry + ":" + fault.Problem;
    }
    // The expected text goes through Script too, because the reported entries contain the real
    // separator characters.
    QCOMPARE(texts.join(", "), Script(faults));
}

void TestEngine::checkCategoriesFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("categories.dat");
    QVERIFY(CheckCategoriesFile(path).isEmpty()); // an absent file is allowed
    const QChar y = Separator::Yen;
    // Four lines: one sound, one with two fields, one blank and one with an empty middle field.
    // arg() replaces every %1, so one call puts in all the yen signs.
    QVERIFY(WriteBytes(
        path, ToWindows1252(QString("u1%1Arts%1Art\r\nu2%1Arts\r\n\r\nu3%1%1X\r\n").arg(y))));
    const QList<TScriptFault> faults = CheckCategoriesFile(path);
    // The size is checked first, because a failed comparison leaves the test here, before the
    // indexes below could reach past the list.
    QCOMPARE(faults.size(), 3);
    QCOMPARE(faults[0].Column, "line 2");
    QCOMPARE(faults[0].Entry, QString("u2%1Arts").arg(y));
    QCOMPARE(faults[0].Problem, "line with fewer than three fields");
    QCOMPARE(faults[1].Column, "line 3");
    QCOMPARE(faults[2].Column, "line 4");
    QCOMPARE(faults[2].Problem, "line with an empty field");
    // For this file the fault's ScrCode holds the file name and its Column the line number, in
    // place of a script code and a database column.
    QCOMPARE(faults[0].ScrCode, "categories.dat");
}

void TestEngine::readSiteScript() {
    QTemporaryDir dir;
    const QChar y = Separator::Yen;
    QVERIFY(WriteBytes(
        dir.filePath("categories.dat"),
        ToWindows1252(QString("http://d.example/%1Health & Fitness%1Health: Fitness\r\n").arg(y))));
    QString error;
    // The clear password has a blank on each side, so the check further down can tell trimming of
    // the stored column from trimming of the password.
    const std::optional<QString> protectedPassword = ProtectPassword(" secret ", &error);
    QVERIFY2(protectedPassword, qPrintable(error));

    TDirectoryRow row;
    row.accurl = "http://d.example/";
    // Blanks and line breaks around a column must go, and the columns below have them too.
    row.accemail = "  me@d.example\r\n";
    row.accpassword = *protectedPassword;
    row.scrcode = "S1";
    // The blank inside "user name" belongs to the field name and has to survive the trimming.
    row.scrlogfields = Script(" \r\nuser name=%edtemail%|pass=%edtpassword%\r\n ");
    // The column starts with a tab and ends with a blank. Without trimming, the first flag's name
    // would begin with the tab and would not be found, since names compare exactly.
    row.scrlogflags = Script("\tflgurlweblog~/login.php|flgstartweblog~Log In|flgendweblog~</form>|"
                             "flgfrmweblog~0|flgbadweblog~wrong|flgokweblog~welcome|"
                             "flgcaptchaweblog~Type the code ");
    row.scrsubmfields = Script("t=%edtarttitle%");
    // Each flag has a value of its own, so a value that landed in the wrong member of the script
    // would show below.
    row.scrsubmflags = Script("flghavepennamesubm~true|flgstartwebsubm~Submit|flgendwebsubm~Body|"
                              "flgfrmwebsubm~BTNsend|flgurlwebsubm~/submit.php|"
                              "flgaddpenurlwebsubm~/addpen.php?n=%%%%|flgaddpenokwebsubm~added|"
                              "flgaddpenalreadyusedwebsubm~taken|flgartsentokwebsubm~thanks|"
                              "flgartsentbadwebsubm~sorry|flgcaptchawebsubm~What is 2+3?");
    // The category given here is the program's own name for it. The script gets the directory's
    // name, looked up in the file written above by the row's address.
    const TSiteScriptLoad load = ReadSiteScript(row, " Jo Ann ", "Health & Fitness", dir.path());
    QVERIFY2(load.Ok, qPrintable(load.Error));
    const TSiteScript& s = load.Script;
    QCOMPARE(s.accurl, "http://d.example/");
    QCOMPARE(s.accemail, "me@d.example");
    QCOMPARE(s.accpassword, " secret "); // the column is trimmed, not the clear password
    QCOMPARE(s.scrlogfields, Script("user name=%edtemail%|pass=%edtpassword%"));
    QCOMPARE(s.flgurlweblog, "/login.php");
    QCOMPARE(s.flgstartweblog, "Log In");
    QCOMPARE(s.flgendweblog, "</form>");
    QCOMPARE(s.flgfrmweblog, "0");
    QCOMPARE(s.flgbadweblog, "wrong");
    QCOMPARE(s.flgokweblog, "welcome");
    QVERIFY(s.HavePenName);
    QCOMPARE(s.flgstartwebsubm, "Submit");
    QCOMPARE(s.flgendwebsubm, "Body");
    QCOMPARE(s.flgfrmwebsubm, "BTNsend");
    QCOMPARE(s.flgurlwebsubm, "/submit.php");
    // The four percent signs come through unchanged, so reading the script does not put the pen
    // name in.
    QCOMPARE(s.flgaddpenurlwebsubm, "/addpen.php?n=%%%%");
    QCOMPARE(s.flgaddpenokwebsubm, "added");
    QCOMPARE(s.flgaddpenalreadyusedwebsubm, "taken");
    QCOMPARE(s.flgartsentokwebsubm, "thanks");
    QCOMPARE(s.flgartsentbadwebsubm, "sorry");
    // The blank after "code" is lost because this flag is the last of its column and the column is
    // trimmed, not because values are.
    QCOMPARE(s.flgcaptchaweblog, "Type the code");
    QCOMPARE(s.flgcaptchawebsubm, "What is 2+3?");
    // The pen name keeps its outer blanks, unlike the columns of the row.
    QCOMPARE(s.PenName, " Jo Ann ");
    QCOMPARE(s.DirectoryCategory, "Health: Fitness");

    // A password stored in clear still works; the pen-name switch wants exactly "true".
    for (const QString& value : {QString("True"), QString("yes"), QString("true ")}) {
        TDirectoryRow other = row;
        other.accpassword = "plain";
        // Another flag follows, so the blank of "true " is not at the end of the column and is not
        // trimmed away. It reaches the comparison and must make it fail.
        other.scrsubmflags = Script("flghavepennamesubm~" + value + "|flgurlwebsubm~/s");
        const TSiteScriptLoad plain = ReadSiteScript(other, "", "Arts", dir.path());
        QVERIFY(plain.Ok);
        QCOMPARE(plain.Script.accpassword, "plain");
        QVERIFY(!plain.Script.HavePenName);
        // No line of the file maps "Arts" for this directory. The category is then empty, but the
        // load still succeeds.
        QCOMPARE(plain.Script.DirectoryCategory, "");
    }
}

void TestEngine::readSiteScriptRefusesMalformedData_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("categoryLine");
    QTest::addColumn<QString>("error"); // part of the error text; empty: the load succeeds
    const QString url = "http://d.example/";
    QTest::newRow("login fields without placeholder")
        << "scrlogfields" << Script("user|pass=%edtpassword%") << ""
        << "S1 scrlogfields";
    QTest::newRow("login flags empty value") << "scrlogflags" << Script("flgurlweblog~") << ""
                                             << "S1 scrlogflags";
    QTest::newRow("submission fields empty entry")
        << "scrsubmfields" << Script("t=%edtarttitle%||b=%edtartbody%") << ""
        << "S1 scrsubmfields";
    QTest::newRow("submission flags leading separator")
        << "scrsubmflags" << Script("|flgurlwebsubm~/s") << ""
        << "S1 scrsubmflags";
    QTest::newRow("category line of this directory") << ""
                                                     << "" << url + Separator::Yen + "Arts"
                                                     << "categories.dat line 1";
    // The line is as short as the one in the row above, but its address differs, so only faults
    // that touch the directory being loaded stop the load.
    QTest::newRow("category line of another directory is not this one's fault")
        << ""
        << ""
        << "http://x.example/" + QString(Separator::Yen) + "Arts"
        << "";
}

void TestEngine::readSiteScriptRefusesMalformedData() {
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, categoryLine);
    QFETCH(QString, error);
    QTemporaryDir dir;
    // Without a line no file is written at all, so those rows also rely on an absent
    // categories.dat being accepted.
    if (!categoryLine.isEmpty())
        QVERIFY(WriteBytes(dir.filePath("categories.dat"), ToWindows1252(categoryLine + "\r\n")));
    TDirectoryRow row;
    row.accurl = "http://d.example/";
    row.scrcode = "S1";
    // All four columns start out sound, and the row then replaces at most one, so an error can
    // only come from the value under test.
    row.scrlogfields = Script("user=%edtemail%");
    row.scrlogflags = Script("flgurlweblog~/login");
    row.scrsubmfields = Script("t=%edtarttitle%");
    row.scrsubmflags = Script("flgurlwebsubm~/submit");
    if (column == "scrlogfields")
        row.scrlogfields = value;
    else if (column == "scrlogflags")
        row.scrlogflags = value;
    else if (column == "scrsubmfields")
        row.scrsubmfields = value;
    else if (column == "scrsubmflags")
        row.scrsubmflags = value;
    const TSiteScriptLoad load = ReadSiteScript(row, "", "Arts", dir.path());
    // An empty error text in the row means the load must succeed. The next check holds for such a
    // row too, since every text contains the empty one.
    QCOMPARE(load.Ok, error.isEmpty());
    QVERIFY2(load.Error.contains(error), qPrintable(load.Error));
    if (!error.isEmpty())
        QVERIFY(load.Error.startsWith("Malformed site script"));
}

void TestEngine::readSiteScriptWithoutScriptRow() {
    // No row and no error text: the database could be read, but holds no script for the directory.
    TDirectoryRowResult missing;
    missing.Found = false;
    const TSiteScriptLoad load = ReadSiteScript(missing, "", "", QString());
    QVERIFY(!load.Ok);
    QCOMPARE(load.Error, "No site script for this directory");
    // The refused load hands out no half-filled script.
    QVERIFY(load.Script.accurl.isEmpty() && load.Script.accemail.isEmpty());

    TDirectoryRowResult broken;
    // Here reading itself failed, and its message must reach the caller instead of being replaced
    // by the one for a missing script.
    broken.Error = "disk I/O error";
    QVERIFY(ReadSiteScript(broken, "", "", QString()).Error.contains("disk I/O error"));
}

void TestEngine::directoryStartAddress_data() {
    QTest::addColumn<QString>("logflags");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("step");
    // Step 1 goes with the login page and step 3 with going straight to the submission page.
    QTest::newRow("login page") << Script("flgurlweblog~/login.php?a=1") << "http://d/login.php?a=1"
                                << 1;
    // Other login flags alone do not count: without flgurlweblog the start is the submission
    // address.
    QTest::newRow("no login page") << Script("flgokweblog~x") << "http://d/sub.php" << 3;
    QTest::newRow("empty login flags") << ""
                                       << "http://d/sub.php" << 3;
}

void TestEngine::directoryStartAddress() {
    QFETCH(QString, logflags);
    QFETCH(QString, address);
    QFETCH(int, step);
    TDirectoryRow row;
    row.accurl = "http://d";
    row.scrlogflags = logflags;
    row.scrsubmflags = Script("flgurlwebsubm~/sub.php");
    const TSiteScriptLoad load = ReadSiteScript(row, "", "", QString());
    QVERIFY(load.Ok);
    // Starts at 0, a step no row expects, so a step that was never written would fail the
    // comparison.
    int submitStep = 0;
    QCOMPARE(DirectoryStartAddress(load.Script, &submitStep), address);
    QCOMPARE(submitStep, step);
}

// Each row: the operation, its name argument, its value, and the actions on SamplePage().
void TestEngine::matching_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("actions");
    // Names compare without regard to case, and both email inputs are filled, not only the first.
    QTest::newRow("input: every input of the name") << "input"
                                                    << "EMAIL"
                                                    << "v"
                                                    << "input1=v input2=v";
    QTest::newRow("input: id is not looked at") << "input"
                                                << "agree"
                                                << "v"
                                                << "";
    QTest::newRow("input: non-ASCII letters need equal case") << "input"
                                                              << "\u00c9T\u00c9"
                                                              << "v"
                                                              << "";
    QTest::newRow("input: non-ASCII letters of equal case match") << "input"
                                                                  << "\u00e9t\u00e9"
                                                                  << "v"
                                                                  << "input8=v";
    QTest::newRow("area: by id") << "area"
                                 << "ART_BODY"
                                 << "b"
                                 << "area1=b";
    // Area 1 matches by id and area 2 by name. The earlier on the page wins, and the other is left
    // alone.
    QTest::newRow("area: first match only") << "area"
                                            << "art_body"
                                            << "b"
                                            << "area1=b";
    QTest::newRow("area: none") << "area"
                                << "nothing"
                                << "b"
                                << "";
    // The first "cat" list has no such entry and is passed over. In the second, both entries match
    // once trimmed, and the first of them, 0, is taken.
    QTest::newRow("option: blanks around, any case") << "select"
                                                     << "cat"
                                                     << "health & fitness"
                                                     << "select1.0";
    // Blanks around the wanted text are dropped as well, so " Business" finds entry 1 of the first
    // list.
    QTest::newRow("option: first list of the name") << "select"
                                                    << "cat"
                                                    << " Business"
                                                    << "select0.1";
    // The entry in the "pen" list has two blanks before the & sign. Blanks inside a text are not
    // folded, so it does not match.
    QTest::newRow("option: two inner blanks differ") << "select"
                                                     << "pen"
                                                     << "Health & Fitness"
                                                     << "";
    // Entry 1 is a single blank and entry 2 is empty. Both are empty once trimmed, and the first
    // one is picked.
    QTest::newRow("option: empty text picks a blank option") << "select"
                                                             << "blank"
                                                             << ""
                                                             << "select3.1";
    QTest::newRow("option: empty text, none blank") << "select"
                                                    << "cat"
                                                    << ""
                                                    << "";
    QTest::newRow("option: no list of the name") << "select"
                                                 << "nolist"
                                                 << "Arts"
                                                 << "";
    QTest::newRow("check: by id") << "check"
                                  << "AGREE"
                                  << ""
                                  << "check3=1";
    // Like filling, ticking acts on every input that matches, while a click below takes only the
    // first.
    QTest::newRow("check: by name, every match") << "check"
                                                 << "email"
                                                 << ""
                                                 << "check1=1 check2=1";
    QTest::newRow("click: by id") << "click"
                                  << "send2"
                                  << ""
                                  << "click5";
    QTest::newRow("click: first match") << "click"
                                        << "Email"
                                        << ""
                                        << "click1";
    // A click needs the whole name: "sen" is only the beginning of "send". Form names differ in
    // this, where a part is enough.
    QTest::newRow("click: none") << "click"
                                 << "sen"
                                 << ""
                                 << "";
}

void TestEngine::matching() {
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, actions);
    const TPageSnapshot page = SamplePage();
    // A new operation word needs its own branch below. Without one the list stays empty, and a row
    // that expects no action would pass.
    QList<TPageAction> found;
    if (operation == "input")
        found = FillInputActions(page, name, value);
    else if (operation == "area")
        found = FillTextAreaActions(page, name, value);
    else if (operation == "select")
        found = SelectOptionActions(page, name, value);
    else if (operation == "check")
        found = SetCheckBoxActions(page, name, true);
    else if (operation == "click")
        found = ClickInputActions(page, name);
    QCOMPARE(Describe(found), actions);
}

void TestEngine::submitSpec_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("actions");
    QTest::newRow("index 0") << "0"
                             << "submit0";
    QTest::newRow("index 3") << "3"
                             << "submit3";
    // The sample has eight forms, 0 to 7, so 8 is the first index beyond them and gives no action.
    QTest::newRow("index past the forms") << "8"
                                          << "";
    // A spec that is not a number as a whole is searched for among the form names, and none of
    // them contains "2x".
    QTest::newRow("digit then letters goes on to the name rule") << "2x"
                                                                 << "";
    // Eleven digits do not fit an int, so the spec is treated as a name instead of being cut to
    // some other index.
    QTest::newRow("too large for an integer goes on") << "99999999999"
                                                      << "";
    QTest::newRow("button") << "BTNsend"
                            << "click4";
    QTest::newRow("button by id, any case") << "BTNSend2"
                                            << "click5";
    // Each BTN is taken out, not only the leading one: "BTNsenBTNd" becomes "send", which is input
    // 4.
    QTest::newRow("every BTN removed") << "BTNsenBTNd"
                                       << "click4";
    // The prefix must be in capitals. In small letters the whole spec is looked for in the form
    // names and found in none.
    QTest::newRow("lower-case BTN is no button") << "btnsend"
                                                 << "";
    // The brackets are compared as plain characters, and button elements are tried when no input
    // has the name.
    QTest::newRow("button element by name") << "BTNdo[SAVE]"
                                            << "button0";
    QTest::newRow("button element by id") << "BTNPreview"
                                          << "button1";
    QTest::newRow("an input goes before a button element of the name") << "BTNsend"
                                                                       << "click4";
    QTest::newRow("no input, no button element") << "BTNcancel"
                                                 << "";
    // The form's name is folded to small letters before the search, so "login" is found in
    // "LoginForm", form 2, before "login2", form 3.
    QTest::newRow("form name: first of six") << "login"
                                             << "submit2";
    // The spec itself is not folded. Its capital L can never occur in a folded name, so nothing is
    // found.
    QTest::newRow("form name: submit spec not folded") << "Login"
                                                       << "";
    QTest::newRow("form name: part of the name") << "gin2"
                                                 << "submit3";
    // This form has index 6. The search by name or id ends after index 5, while an index may still
    // name any form.
    QTest::newRow("form name: seventh form never") << "latelogin"
                                                   << "";
    QTest::newRow("form id when no name holds the submit entry") << "edit"
                                                                 << "submit1";
    // The id "editform" of form 1 contains an o as well, but all names are tried before any id, so
    // "LoginForm" wins.
    QTest::newRow("form name before a form id") << "o"
                                                << "submit2";
    QTest::newRow("form id: seventh form never") << "lateid"
                                                 << "";
    // Every name contains the empty text, so without a rule of its own an empty spec would send
    // the first form.
    QTest::newRow("empty submit spec") << ""
                                       << "";
}

void TestEngine::submitSpec() {
    QFETCH(QString, spec);
    QFETCH(QString, actions);
    QCOMPARE(Describe(SubmitFormActions(SamplePage(), spec)), actions);
}

void TestEngine::loginForm() {
    // Only the email and password placeholders fill a login form. The title placeholder and the
    // unknown one give no action, and neither does the entry whose element is not on the page.
    const QString fields = Script("email=%edtemail%|nothing=%edtemail%|title=%edtpassword%|"
                                  "summary=%edtarttitle%|keywords=%unknown%");
    // Outer blanks and line breaks are trimmed from both values, while the blank inside "p w"
    // stays. The article's texts in the next test are not trimmed.
    QCOMPARE(Describe(LoginFormActions(SamplePage(), fields, "  me@x \r\n", "\tp w ")),
             "input1=me@x input2=me@x input0=p w");
}

void TestEngine::submissionForm() {
    // Covers every kind of target: inputs, text areas, lists and a check box. The last entry
    // spells its placeholder with capitals and must give no action, since placeholders compare
    // exactly.
    const QString fields = Script("title=%edtarttitle%|email=%edtemail%|ART_BODY=%edtartbody%|"
                                  "summary=%edtartsummary%|keywords=%edtkeywords%|"
                                  "resource=%edtresource%|pen=%cbxpenname%|cat=%cbxcategory%|"
                                  "agree=%chkterms%|terms=%cbxterms1%|send=%edtauthor%|"
                                  "title=%edturl%|title=%edtArtTitle%");
    // Actions follow the script's order. Title and summary go to inputs and text areas of their
    // name, the body to a text area only. The URL entry names "title" again and therefore writes
    // input 0 a second time, without touching area 0.
    const QString expected =
        "area0= Title \"q\"  input0= Title \"q\"  input1=jo@author.example "
        "input2=jo@author.example "
        "area1=Body \\ \u00fcber input7=Sum\r\nmary area3=Sum\r\nmary input6=k1, k2 area4=Res "
        "select2.0 select1.0 check3=1 select4.1 input4=Jo Ann input0=http://author.example/";
    // The pen name is given in small letters and still finds "Jo Ann", entry 0 of the "pen" list.
    QCOMPARE(Describe(SubmissionFormActions(SamplePage(), "jo ann", fields, SampleArticle(),
                                            "Health & Fitness")),
             expected);
}

void TestEngine::editedFieldsKept() {
    // A person typed the title, ticked the agreement box, wrote the body and chose a list
    // entry: the fill leaves those four as they are and still sends.
    TPageSnapshot page = SamplePage();
    // The mark belongs to one element, not to its name: text area 0 is also called "title" and is
    // still filled.
    page.Inputs[0].Edited = true;
    page.Inputs[3].Edited = true;
    page.TextAreas[1].Edited = true;
    page.Selects[2].Edited = true;
    const QString fields = Script("title=%edtarttitle%|email=%edtemail%|ART_BODY=%edtartbody%|"
                                  "summary=%edtartsummary%|keywords=%edtkeywords%|"
                                  "resource=%edtresource%|pen=%cbxpenname%|cat=%cbxcategory%|"
                                  "agree=%chkterms%|terms=%cbxterms1%|send=%edtauthor%|"
                                  "title=%edturl%|title=%edtArtTitle%");
    // The same script as in the test before, followed by a click, to show that the filter takes
    // out fills and keeps the sending.
    const QList<TPageAction> actions =
        SubmissionFormActions(page, "jo ann", fields, SampleArticle(), "Health & Fitness") +
        ClickInputActions(page, "send");
    // Five actions are gone: both writes to input 0, area 1, the "pen" choice and the check box.
    // The rest keep their order.
    QCOMPARE(Describe(WithoutEditedFields(page, actions)),
             "area0= Title \"q\"  input1=jo@author.example input2=jo@author.example "
             "input7=Sum\r\nmary area3=Sum\r\nmary input6=k1, k2 area4=Res select1.0 select4.1 "
             "input4=Jo Ann click4");
}

void TestEngine::fillerOnPage() {
    TFakePage page;
    // No readable page: fills and clicks report it, the button form passes it on, sending by
    // index or by name never fails the caller.
    QVERIFY(!FillLoginForm(page, Script("email=%edtemail%"), "a", "b").Ok);
    // Shown is still empty here, so each of these calls finds no snapshot to match against.
    QVERIFY(!FillSubmissionForm(page, "", Script("title=%edtarttitle%"), SampleArticle(), "").Ok);
    QVERIFY(!SelectOption(page, "cat", "Arts").Page.Ok);
    QVERIFY(!ClickInput(page, "send").Ok);
    QVERIFY(!SubmitForm(page, "BTNsend").Ok);
    QVERIFY(SubmitForm(page, "0").Ok);
    QVERIFY(SubmitForm(page, "login").Ok);
    // Without a snapshot no element can be named, so the page must not have been asked to do
    // anything, not even by the two calls that reported success.
    QVERIFY(page.Applied.isEmpty());

    page.Shown = SamplePage();
    QVERIFY(SelectOption(page, "cat", "arts").Selected);
    // The lists are there but have no such entry. That is not a page error: the page result is
    // good and only Selected is false.
    const TSelectResult absent = SelectOption(page, "cat", "Science");
    QVERIFY(absent.Page.Ok && !absent.Selected);
    QCOMPARE(page.Applied.size(), 1); // nothing applied for an option not there
    // With a readable page a search by name does send: "login" finds form 2.
    QVERIFY(SubmitForm(page, "login").Ok);
    QCOMPARE(Describe(page.Applied.last()), "submit2");

    // An error of the page while applying: passed on, except by the index and name forms.
    page.ApplyAnswer = {false, "The page was replaced"};
    QCOMPARE(FillLoginForm(page, Script("email=%edtemail%"), "a", "b").Error,
             "The page was replaced");
    QVERIFY(!SubmitForm(page, "BTNsend").Ok);
    // A list that has the option but a page that fails to select it: an error, not "absent".
    const TSelectResult failed = SelectOption(page, "cat", "arts");
    // The page's own message comes through, so a caller can tell this from an entry that is not in
    // the list, where the page result is good.
    QCOMPARE(failed.Page.Error, "The page was replaced");
    QVERIFY(!failed.Selected);
    // Form 3 exists and the page refuses the action, yet sending by index still reports success.
    QVERIFY(SubmitForm(page, "3").Ok);
    // Nothing to do is no error.
    QVERIFY(ClickInput(page, "absent").Ok);
}

void TestEngine::sendForms() {
    TFakePage page;
    page.Shown = SamplePage();
    // The entries name two inputs called "email" and one called "title", which makes three fills
    // before the send.
    const QString fields = Script("email=%edtemail%|title=%edtpassword%");
    // The fill and its send go out in one page call, each target named as the snapshot saw it,
    // so the page can refuse the whole call when it changed meanwhile.
    QVERIFY(SendLoginForm(page, fields, "me", "pw", "login").Ok);
    // Two calls here would mean that the page could change between the fill and the send.
    QCOMPARE(page.Applied.size(), 1);
    const QList<TPageAction> sent = page.Applied.last();
    QCOMPARE(Describe(sent), "input1=me input2=me input0=pw submit2");
    QCOMPARE(sent[0].Name, "email");
    QCOMPARE(sent[2].Name, "title");
    // The action carries the name as the page spells it, not the "login" of the spec, so it can be
    // compared with the element found at that index.
    QCOMPARE(sent[3].Name, "LoginForm");
    // Submitting a form directly needs no such mark. It is set on clicks whose purpose is to send.
    QVERIFY(!sent[3].SendsForm);
    // A button sends its form without the browser's own validation; a click alone does not.
    QVERIFY(
        SendSubmissionForm(page, "", Script("title=%edtarttitle%"), SampleArticle(), "", "BTNsend2")
            .Ok);
    // The newest call and its last action, since the send comes after the fills.
    const TPageAction button = page.Applied.last().last();
    QCOMPARE(Describe(button), "click5");
    // This input has no name, so its id, in the page's own spelling, is what identifies it.
    QCOMPARE(button.Id, "SEND2");
    QVERIFY(button.SendsForm);
    // Button elements are marked the same way as inputs used as buttons.
    QVERIFY(SubmitForm(page, "BTNdo[save]").Ok);
    const TPageAction save = page.Applied.last().last();
    QCOMPARE(Describe(save), "button0");
    QCOMPARE(save.Name, "do[save]");
    QVERIFY(save.SendsForm);
    QVERIFY(ClickInput(page, "send").Ok);
    QVERIFY(!page.Applied.last().last().SendsForm);
    // No longer wanted once the page was read: the page is left as it was.
    const qsizetype applied = page.Applied.size();
    // Stands for a caller that has given up in the meantime. It is passed to each of the four
    // operations below.
    const auto notWanted = [] { return false; };
    QVERIFY(!SendLoginForm(page, fields, "me", "pw", "login", notWanted).Ok);
    QVERIFY(!SendSubmissionForm(page, "", Script("title=%edtarttitle%"), SampleArticle(), "", "0",
                                notWanted)
                 .Ok);
    // Both parts must be false. A good page result with nothing selected would mean that the entry
    // is not in the list.
    const TSelectResult select = SelectOption(page, "cat", "Arts", notWanted);
    QVERIFY(!select.Page.Ok && !select.Selected);
    QVERIFY(!ClickInput(page, "send", notWanted).Ok);
    // Counted before the four refused calls, so an equal count shows that none of them reached the
    // page.
    QCOMPARE(page.Applied.size(), applied);
}

void TestEngine::unmatchedEntries() {
    // Entries whose placeholder fills something and whose element is not on the page, in script
    // order; a list that is there without the option, and placeholders that fill nothing, are
    // not reported.
    const QString fields = Script("title=%edtarttitle%|wpTextbox2=%edtartbody%|cat=%cbxcategory%|"
                                  "nolist=%cbxterms1%|anything=%unknown%|idonly=%edtauthor%|"
                                  "agree=%chkterms%");
    // "Science" is in neither "cat" list. The lists themselves are there, so this entry must not
    // show up as unmatched.
    const TFormFill fill =
        SubmissionFormFill(SamplePage(), "jo ann", fields, SampleArticle(), "Science");
    QStringList unmatched;
    for (const TUnmatchedField& field : fill.Unmatched)
        unmatched << field.Name + " " + field.Placeholder;
    // The element named "anything" is missing too, but its placeholder is unknown and would fill
    // nothing, so there is nothing to report.
    QCOMPARE(unmatched,
             QStringList({"wpTextbox2 %edtartbody%", "nolist %cbxterms1%", "idonly %edtauthor%"}));
    // What did match is still filled: the title in both places and the check box found by its id.
    QCOMPARE(Describe(fill.Actions), "area0= Title \"q\"  input0= Title \"q\"  check3=1");
    const TFormFill login =
        LoginFormFill(SamplePage(), Script("email=%edtemail%|pw=%edtpassword%"), "a", "b");
    QCOMPARE(login.Unmatched.size(), 1);
    QCOMPARE(login.Unmatched.first().Name, "pw");

    // The review sees what matched before the page changes; refused, nothing is applied.
    TFakePage page;
    page.Shown = SamplePage();
    TFillReport seen;
    // Keeps a copy of the report, so that it can be examined after the call, and refuses. The
    // return value decides whether the page is changed.
    const auto refuse = [&seen](const TFillReport& report) {
        seen = report;
        return false;
    };
    // The empty braces leave out the check whether sending is still wanted, so the refusal can
    // only come from the review.
    QVERIFY(!SendSubmissionForm(page, "", fields, SampleArticle(), "", "nosuchform", {},
                                TFillFields::All, refuse)
                 .Ok);
    QCOMPARE(seen.Unmatched.size(), 3);
    // No form is called "nosuchform", and the review learns this before anything is filled.
    QVERIFY(!seen.SpecMatched);
    QVERIFY(page.Applied.isEmpty());
    // One spec of each form: an index, a button, a form name and none at all. An empty spec asks
    // for no sending, so it counts as matched although it gives no action.
    for (const QString& spec : {QString("0"), QString("BTNsend"), QString("other"), QString()}) {
        QVERIFY(!SendLoginForm(page, Script("email=%edtemail%"), "a", "b", spec, {},
                               TFillFields::All, refuse)
                     .Ok);
        // Because the review refuses each time, the report left in seen belongs to the spec of
        // this round. The spec is printed when the check fails.
        QVERIFY2(seen.SpecMatched && seen.Unmatched.isEmpty(), qPrintable(spec));
    }
    QVERIFY(page.Applied.isEmpty());
    // The same fill with a review that agrees, to show that it is the answer, and not the presence
    // of a review, that holds the page back.
    QVERIFY(SendLoginForm(page, Script("email=%edtemail%"), "a", "b", "0", {}, TFillFields::All,
                          [](const TFillReport&) { return true; })
                .Ok);
    QCOMPARE(Describe(page.Applied.last()), "input1=a input2=a submit0");
}

void TestEngine::hiddenArticleFields() {
    // Hidden fields whose editor never started: the title or body that only they would take is
    // reported and filled nowhere; beside a field a person sees, a hidden one is filled as
    // before, and so is other text.
    TPageSnapshot page = SamplePage();
    // Starting marks a field that an editor is meant to take over but has not yet.
    page.TextAreas[0].Editor = TEditorState::Starting; // title, beside the visible input
    page.TextAreas[1].Editor = TEditorState::Starting; // "art_body" by its id, alone
    page.TextAreas[3].Editor = TEditorState::Starting; // summary, beside the visible input
    // Its only field is hidden, like the body's, but a resource box is not among the texts that
    // are held back.
    page.TextAreas[4].Editor = TEditorState::Starting; // resource, alone
    const TFormFill fill = SubmissionFormFill(
        page, "",
        Script("title=%edtarttitle%|ART_BODY=%edtartbody%|summary=%edtartsummary%|"
               "resource=%edtresource%"),
        SampleArticle(), "");
    QCOMPARE(fill.Unmatched.size(), 1);
    QCOMPARE(fill.Unmatched.first().Name, "ART_BODY");
    // The mark tells this case, an element that is there but hidden, from one that is not on the
    // page.
    QVERIFY(fill.Unmatched.first().Hidden);
    // Area 1 is missing from the list, so the body goes nowhere. Areas 0, 3 and 4 are filled
    // although hidden.
    QCOMPARE(Describe(fill.Actions), "area0= Title \"q\"  input0= Title \"q\"  "
                                     "input7=Sum\r\nmary area3=Sum\r\nmary area4=Res");
}

void TestEngine::editorFields() {
    // Editors over the body's text area and the summary's hidden input; a hidden input "story"
    // written by an editor, and one "draft" whose editor has not started.
    TPageSnapshot page = SamplePage();
    page.TextAreas[1].Editor = TEditorState::Ready;
    page.Inputs[7].Editor = TEditorState::Ready;
    // The sample has inputs 0 to 8, so the new ones take 9 and 10 and keep index and position
    // equal.
    page.Inputs << Element(9, "story") << Element(10, "draft");
    page.Inputs[9].Editor = TEditorState::Ready;
    page.Inputs[10].Editor = TEditorState::Starting;
    const TArticleFields article = SampleArticle();
    // Runs both steps: the script gives plain actions first, then IntoEditors turns those that
    // have an editor into typing and drops those that have no place to go.
    const auto fill = [&](const QString& fields) {
        return Describe(IntoEditors(
            page, SubmissionFormActions(page, "", Script(fields), article, "Health & Fitness")));
    };
    // The text area under an editor, and the input an editor writes, get the editor; the text
    // area of the same entry without one stays plain.
    QCOMPARE(fill("ART_BODY=%edtartbody%|summary=%edtartsummary%|title=%edtarttitle%"),
             "editor(area1)=Body \\ \u00fcber editor(input7)=Sum\r\nmary area3=Sum\r\nmary "
             "area0= Title \"q\"  input0= Title \"q\" ");
    // Entries that fill text areas only reach an editor's hidden input, never a plain one or
    // one whose editor has not started.
    QCOMPARE(fill("story=%edtartbody%|STORY=%edtresource%"),
             "editor(input9)=Body \\ \u00fcber editor(input9)=Res");
    // "draft" has an editor that is not ready, and "email" has none. Both entries may only fill a
    // text area or an editor, so neither gives an action.
    QCOMPARE(fill("draft=%edtartbody%|email=%edtresource%"), "");
    // No editor anywhere: nothing changes.
    const QList<TPageAction> plain =
        SubmissionFormActions(SamplePage(), "", Script("ART_BODY=%edtartbody%"), article, "");
    // Compared with the list it was given, not with a fixed text, because the point is that it
    // comes back unchanged.
    QCOMPARE(Describe(IntoEditors(SamplePage(), plain)), Describe(plain));
}

void TestEngine::editorsStarted_data() {
    // Milliseconds since the page finished loading, or -1 while it is still loading.
    QTest::addColumn<int>("loadedMs");
    // Whether the page runs scripts. Without them no editor can appear later, so a loaded page
    // needs no waiting.
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<QString>("starting"); // "area:N" or "input:N" whose editor is starting
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("started");
    // The body entry answers to area 1 by id and area 2 by name, the title to an input and a text
    // area, and the last entry to a check box.
    const QString body = "ART_BODY=%edtartbody%|title=%edtarttitle%|agree=%chkterms%";
    QTest::newRow("loaded long ago") << 5000 << true << "" << body << true;
    QTest::newRow("still loading") << -1 << true << "" << body << false;
    // A page without scripts is spared the wait after loading, but not the loading itself.
    QTest::newRow("still loading, no scripts") << -1 << false << "" << body << false;
    // One millisecond below the limit of 1000 that the test passes in. The row with exactly 1000
    // already counts as long enough.
    QTest::newRow("loaded just now") << 999 << true << "" << body << false;
    QTest::newRow("loaded just now, no scripts") << 0 << false << "" << body << true;
    QTest::newRow("loaded a while") << 1000 << true << "" << body << true;
    QTest::newRow("body by id, starting") << 5000 << true << "area:1" << body << false;
    // Area 2 is not the one a plain fill would take, since area 1 comes first, but an editor
    // starting there still holds the fill back.
    QTest::newRow("body by name, starting") << 5000 << true << "area:2" << body << false;
    QTest::newRow("title input, starting") << 5000 << true << "input:0" << body << false;
    // No entry of the script names area 4, so its editor need not be waited for.
    QTest::newRow("field of no entry starting") << 5000 << true << "area:4" << body << true;
    // Input 3 is the check box itself. An entry that only ticks a box puts no text into an editor,
    // so it does not wait for one.
    QTest::newRow("check box entry only") << 5000 << true << "input:3"
                                          << "agree=%chkterms%" << true;
}

void TestEngine::editorsStarted() {
    QFETCH(int, loadedMs);
    QFETCH(bool, scripted);
    QFETCH(QString, starting);
    QFETCH(QString, fields);
    QFETCH(bool, started);
    TPageSnapshot page = SamplePage();
    page.LoadedMs = loadedMs;
    page.Scripted = scripted;
    // The number starts after the prefix, at 5 for "area:" and at 6 for "input:". With an empty
    // text no editor is set.
    if (starting.startsWith("area:"))
        page.TextAreas[starting.mid(5).toInt()].Editor = TEditorState::Starting;
    else if (starting.startsWith("input:"))
        page.Inputs[starting.mid(6).toInt()].Editor = TEditorState::Starting;
    // The last argument is how long, in milliseconds, a page with scripts must have been loaded
    // before a missing editor counts as not coming.
    QCOMPARE(EditorsStarted(page, Script(fields), 1000), started);
}

void TestEngine::sendWithEditors() {
    TFakePage page;
    page.Shown = SamplePage();
    // Area 1 is the body by its id, so the body has to be typed and cannot simply be set.
    page.Shown->TextAreas[1].Editor = TEditorState::Ready;
    const QString fields = Script("ART_BODY=%edtartbody%|title=%edtarttitle%");
    // The form goes out in a call of its own once the editors have taken their text.
    page.Typing = {{false, {}}, {false, {}}, {true, {true, {}}}};
    QVERIFY(SendSubmissionForm(page, "", fields, SampleArticle(), "", "login").Ok);
    // The first call holds only the fills and the second only the send, so a form never leaves
    // before its editor has the text.
    QCOMPARE(page.Applied.size(), 2);
    QCOMPARE(Describe(page.Applied[0]),
             "editor(area1)=Body \\ \u00fcber area0= Title \"q\"  input0= Title \"q\" ");
    QCOMPARE(Describe(page.Applied[1]), "submit2");
    // Two answers say that the typing is still going on and the third that it is done and went
    // well. The send has to wait for that third one.
    QCOMPARE(page.TypingAsked, 3);
    // An editor that does not show its text: nothing is sent, and the result says why.
    page.Applied.clear();
    // The typing is over, but with a failure: the first value says that it has ended, the second
    // how.
    page.Typing = {{true, {false, "the editor of \"body\" shows \"\""}}};
    const TPageResult refused = SendSubmissionForm(page, "", fields, SampleArticle(), "", "login");
    QVERIFY(!refused.Ok);
    // The page's explanation is kept within the message the caller gets.
    QVERIFY2(refused.Error.contains("the editor of \"body\""), qPrintable(refused.Error));
    // The fill was applied, and no second call with the send followed it.
    QCOMPARE(page.Applied.size(), 1);
    // No editor: fill and send in one call, as before.
    page.Applied.clear();
    // A fresh sample has no editors. Typing still holds the failure from above, so success below
    // also shows that its answer plays no part in a plain fill.
    page.Shown = SamplePage();
    QVERIFY(SendSubmissionForm(page, "", fields, SampleArticle(), "", "login").Ok);
    QCOMPARE(page.Applied.size(), 1);
    QCOMPARE(Describe(page.Applied[0]).endsWith("submit2"), true);
}

INKRIDER_TEST_MAIN(TestEngine, QCoreApplication)
#include "tst_engine.moc"
