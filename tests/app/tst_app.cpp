// The main window: its components, start-up, pages, banner, links, tray and closing.
#include "ArticleFile.h"
#include "ArticleHash.h"
#include "Captions.h"
#include "DefaultBrowser.h"
#include "DirectoryStore.h"
#include "FAbout.h"
#include "FBrowser.h"
#include "FMain.h"
#include "LoopbackHttpServer.h"
#include "MessageBox.h"
#include "NewsNotice.h"
#include "OfflineTextBrowser.h"
#include "StartupSteps.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "UnrecordedRuns.h"
#include "WindowFixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>
#include <QtTest>

namespace {
// One message box as the scripted handler received it. Tests compare the kind, the text and the
// number of boxes, so a box shown twice is as visible here as a wrong one.
struct TShownBox {
    TMessageKind Kind;
    QString Text;
};

// Every box any window shows lands here instead of on the screen.
QList<TShownBox>& ShownBoxes() {
    // A function-local static, because the captureless handlers set in init() have no test object
    // to write to. It outlives each test, so init() has to clear it.
    static QList<TShownBox> boxes;
    return boxes;
}

// The addresses that reached the browser opener, in order. No browser starts in these tests; an
// address the window refuses is expected to leave this list empty, which is how addressButtons
// tells opening from refusing.
QStringList& OpenedAddresses() {
    static QStringList opened;
    return opened;
}

// The article's value of the text control with this name.
QString FieldOf(const TArticleFields& article, const QString& control) {
    // Keyed by the control's object name, as the data rows spell it. A name that is not in the
    // map, cbxCategory for one, gives a null string, which no expected text of typedTextSurvives
    // equals, so a misspelt row fails instead of passing.
    const QMap<QString, QString> fields = {
        {"edtTitle", article.Title},   {"edtKeywords", article.Keywords},
        {"edtAuthor", article.Author}, {"edtURL", article.URL},
        {"edtEmail", article.Email},   {"memSummary", article.Summary},
        {"memBody", article.Body},     {"memResourceBox", article.ResourceBox}};
    return fields.value(control);
}

// Types text key by key, as a keyboard would send it (any character, not only Latin-1).
void TypeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character above U+FFFF takes two QChars and must arrive in one key event, because half
        // a pair is no character. For a text of one letter, one such pair and one letter (size 4),
        // the loop sends positions 0, 1-2 and 3. A high surrogate standing last goes out alone, so
        // mid() stays within the text.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // QTest::keyClicks() turns each character into Latin-1 first and would lose the Cyrillic
        // and Chinese rows. Here the text travels in the event itself, and the edit controls
        // insert that text whatever the key code is.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length),
                            Qt::NoModifier);
        // The loop's own increment covers one QChar, so only the second half of a pair is added
        // here: 0 for a plain character, 1 for a pair.
        i += length - 1;
    }
}
} // namespace

class TestApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyComponentIsThere_data();
    void everyComponentIsThere();
    void sizesAndPlaces();
    void articleControls();
    void articleRoundTrip();
    void typedTextSurvives_data();
    void typedTextSurvives();
    void loadingLeavesTheFileAlone_data();
    void loadingLeavesTheFileAlone();
    void failingSaveStaysMarked();
    void categoryListShowsEightRows();
    void withoutBrandSettings();
    void welcomePageThenMainPage();
    void welcomeTextLoadsNothingRemote();
    void welcomeTextLoadsNothingLocal();
    void startupCheckWaitsForTheWindow();
    void closeBeforeTheEventLoopEndsTheProgram();
    void newsNoticeLeavesTheButtonFreeAndEndsWithTheWindow();
    void applyBrand();
    void linkCaptionsAreText_data();
    void linkCaptionsAreText();
    void bannerTopLeft_data();
    void bannerTopLeft();
    void bannerPictures();
    void addressButtons_data();
    void addressButtons();
    void directorySelection();
    void browserLeavesTheMainPageWhole_data();
    void browserLeavesTheMainPageWhole();
    void unbrandedAboutAndHelp_data();
    void unbrandedAboutAndHelp();
    void startsTypingInTheTitle();
    void emptyArticleAsksFirst_data();
    void emptyArticleAsksFirst();
    void runUnrecordedElsewhereIsGuarded();
    void closingSetsStopRequestedFirst();
    void exitFromTrayMenu();
    void failedStartupStepIsShownAndLaterStepsRun_data();
    void failedStartupStepIsShownAndLaterStepsRun();
    void articleAndDirectoriesLoadFromTheInstallation();
    void missingDatabaseIsReportedAndTheWindowStillWorks();
    void installationApartFromTheUsersData();

private:
    // Replaced in init(). The new directory is made before the old one is deleted, so two tests in
    // a row get different paths, and the assignment removes the earlier test's settings from the
    // disk.
    std::unique_ptr<QTemporaryDir> FConfig;
    // One path for the whole program run. init() empties the folder instead of replacing it, so
    // files a test leaves here are gone before the next test.
    QTemporaryDir FFolder;
};

// The box script and the browser opener have to be in place before a test creates its window,
// because the TfrmMain constructor already runs the start-up steps and may show boxes.
void TestApp::init() {
    ShownBoxes().clear();
    OpenedAddresses().clear();
    TMessageBox::SetScriptForTesting([](TMessageKind kind, const QString& text) {
        ShownBoxes().append({kind, text});
        // The answer every box gets: yes, for a box that asks. A test that needs a refusal sets
        // its own script after init(), as startupCheckWaitsForTheWindow does.
        return true;
    });
    SetBrowserOpenerForTesting([](const QString& url) {
        OpenedAddresses().append(url);
        return true;
    });
    // Each test starts as a first start: no window settings kept from another.
    FConfig = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig->path()));
    // Has to come before the removal below. An invalid QTemporaryDir has an empty path, and QDir
    // takes an empty path for the working directory, which would then be deleted with all it
    // holds. QVERIFY leaves init() on failure, so the removal is not reached.
    QVERIFY(FFolder.isValid());
    // Each test starts from an installation with nothing but the database seed.
    QVERIFY(QDir(FFolder.path()).removeRecursively());
    QVERIFY(QDir().mkpath(FFolder.path()));
    WriteFile(FFolder.filePath(QStringLiteral("DB/directory.sql")), EmptyDatabaseSeed);
}

// Takes back what holds for the whole process. QTest calls this after a failed test as well, so a
// forced start-up failure or a special box script does not reach the next test's window.
void TestApp::cleanup() {
    FailStartupStepForTesting(QString(), QString());
    TMessageBox::SetScriptForTesting({});
    SetBrowserOpenerForTesting({});
}

// Each row pairs an object name with a class name. The names are what findChild() searches for, so
// renaming a control in the window means changing its row here and the other tests that look it up
// by name.
void TestApp::everyComponentIsThere_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const QList<QPair<const char*, const char*>> components = {{"pgcPrinc", "QStackedWidget"},
                                                               {"stsWelcome", "QWidget"},
                                                               {"prfWelcome", "QTextBrowser"},
                                                               {"bsSkinButton1", "QPushButton"},
                                                               {"stsMain", "QWidget"},
                                                               {"btnSubmit", "QPushButton"},
                                                               {"btnStop", "QPushButton"},
                                                               {"btnMakeMoney", "QPushButton"},
                                                               {"btnAbout", "QPushButton"},
                                                               {"btnNews", "QToolButton"},
                                                               {"btnUpdate", "QToolButton"},
                                                               {"btnHelp", "QToolButton"},
                                                               {"panBanner", "QWidget"},
                                                               {"imgBanner", "QLabel"},
                                                               {"gifBanner", "QLabel"},
                                                               {"lbxDirectories", "QListWidget"},
                                                               {"btnSelectAll", "QPushButton"},
                                                               {"btnClear", "QPushButton"},
                                                               {"btnEditAccounts", "QPushButton"},
                                                               {"edtTitle", "QLineEdit"},
                                                               {"edtKeywords", "QLineEdit"},
                                                               {"edtAuthor", "QLineEdit"},
                                                               {"edtURL", "QLineEdit"},
                                                               {"cbxCategory", "QComboBox"},
                                                               {"memSummary", "QPlainTextEdit"},
                                                               {"memBody", "QPlainTextEdit"},
                                                               {"memResourceBox", "QPlainTextEdit"},
                                                               {"edtEmail", "QLineEdit"},
                                                               {"rchSubLog", "QTextEdit"},
                                                               {"panLinks", "QWidget"},
                                                               {"lblLink1URL", "QLabel"},
                                                               {"lblLink2URL", "QLabel"},
                                                               {"bsSkinStatusBar1", "QStatusBar"},
                                                               {"MainStatusPanel", "QLabel"},
                                                               {"panQueue", "QLabel"},
                                                               {"MainGauge", "QProgressBar"},
                                                               {"wbBrowse", "QWebEngineView"},
                                                               {"btnShowBrowser", "QPushButton"},
                                                               {"frmBrowser", "TfrmBrowser"},
                                                               {"btnContinue", "QPushButton"},
                                                               {"btnSkip", "QPushButton"},
                                                               {"tmrPauseLimit", "QTimer"},
                                                               {"Timer1", "QTimer"},
                                                               {"tmrProcessSubmit", "QTimer"},
                                                               {"tmrSubmit", "QTimer"},
                                                               {"tmrCancel", "QTimer"},
                                                               {"ShowApplication1", "QAction"},
                                                               {"Exit1", "QAction"}};
    for (const auto& [name, className] : components)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className);
}

// Builds a window for each row, so one absent control fails its own row and leaves the others to
// be judged.
void TestApp::everyComponentIsThere() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    TfrmMain window(FFolder.path());
    QObject* component = window.findChild<QObject*>(name);
    QVERIFY2(component, qPrintable(name));
    // inherits() also accepts a derived class, so the table can name the Qt base class and a
    // control may become a subclass without a change here.
    QVERIFY(component->inherits(qPrintable(className)));
    // What the user sees is what assistive tools find, without the mnemonic mark.
    if (auto* button = qobject_cast<QAbstractButton*>(component)) {
        // A button with an icon and no text has only its tool tip to say what it does, so the tool
        // tip is then the name a screen reader must get. With text, the expected name is the
        // caption without its mnemonic mark.
        const QString seen =
            button->text().isEmpty() ? button->toolTip() : PlainCaption(button->text());
        QCOMPARE(button->accessibleName(), seen);
        // Checked besides the property above, because assistive tools read the accessible
        // interface, and a widget class can answer there with something other than
        // accessibleName().
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), seen);
    }
}

void TestApp::sizesAndPlaces() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    // The designed size, where the screen has room for it (placement is tested on its own).
    window.resize(TfrmMain::DesignSize);
    QApplication::processEvents();
    QCOMPARE(window.windowTitle(), QStringLiteral("Inkrider"));
    QCOMPARE(c.panBanner->height(), 65);
    // Its designed width, or its buttons' whole captions in the desktop's style.
    const int directoriesWidth = c.grpDirectories->width();
    QVERIFY(directoriesWidth >= 288 && directoriesWidth < 288 + 20);
    // The log shows ten whole lines; the page does not scroll for it.
    const int logHeight = c.grpLog->height();
    QVERIFY2(c.rchSubLog->viewport()->height() / c.rchSubLog->fontMetrics().lineSpacing() >= 10,
             qPrintable(QString::number(c.rchSubLog->viewport()->height())));
    QVERIFY(!c.scbMain->verticalScrollBar()->isVisible());
    QCOMPARE(c.panLinks->height(), 36);
    QCOMPARE(c.panQueue->width(), 162);
    QCOMPARE(c.MainGauge->width(), 130);
    QCOMPARE(c.MainGauge->minimum(), 0);
    QCOMPARE(c.MainGauge->maximum(), 100);
    c.MainGauge->setValue(25);
    QCOMPARE(c.MainGauge->text(), QStringLiteral("25%"));
    // Directories at the right of the article, the log under both, the links at the bottom.
    QVERIFY(c.grpDirectories->mapTo(&window, QPoint(0, 0)).x() >
            c.grpArticle->mapTo(&window, QPoint(0, 0)).x());
    QVERIFY(c.grpLog->mapTo(&window, QPoint(0, 0)).y() >
            c.grpArticle->mapTo(&window, QPoint(0, 0)).y() + c.grpArticle->height() - 1);
    QVERIFY(c.panLinks->mapTo(&window, QPoint(0, 0)).y() >
            c.grpLog->mapTo(&window, QPoint(0, 0)).y());
    QVERIFY(c.bsSkinStatusBar1->geometry().top() >= c.pgcPrinc->geometry().bottom());
    QVERIFY(c.lblLink2URL->geometry().left() > c.lblLink1URL->geometry().right());
    QVERIFY(c.lblLink2URL->alignment() & Qt::AlignRight);
    // The browser is shown, but nowhere the user can see it.
    QVERIFY(c.wbBrowse->isVisible());
    QVERIFY(!c.wbBrowse->geometry().intersects(window.rect()));
    QVERIFY(window.findChildren<QTabBar*>().isEmpty());
    QCOMPARE(c.Timer1->interval(), 2000);
    QVERIFY(c.Timer1->isSingleShot());
    QCOMPARE(c.tmrProcessSubmit->interval(), 100);
    QCOMPARE(c.tmrSubmit->interval(), 1000);
    for (QTimer* timer : {c.tmrProcessSubmit, c.tmrSubmit, c.tmrCancel})
        QVERIFY(!timer->isActive());

    // Wider and taller: only the directory list and article keep their width, the log its height.
    window.resize(1280, 800);
    QApplication::processEvents();
    QCOMPARE(c.grpDirectories->width(), directoriesWidth);
    QCOMPARE(c.grpLog->height(), logHeight);
    QVERIFY(c.rchSubLog->viewport()->height() / c.rchSubLog->fontMetrics().lineSpacing() >= 10);
    QCOMPARE(c.panBanner->height(), 65);
}

// Covers what the user meets in the article's group: scroll bars, the category list, the labels
// tied to the inputs, and the order in which Tab visits them.
void TestApp::articleControls() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    for (QPlainTextEdit* memo : {c.memSummary, c.memBody, c.memResourceBox})
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // article.dat stores the category as its index, so the order of this list is part of the file
    // format. Entries 0, 6 and 18 pin the start, the middle and the end; an entry inserted
    // anywhere but at the end would give saved articles another category.
    QCOMPARE(c.cbxCategory->count(), 19);
    QCOMPARE(c.cbxCategory->currentIndex(), 0);
    QCOMPARE(c.cbxCategory->itemText(0), QStringLiteral("Arts & Entertainment"));
    QCOMPARE(c.cbxCategory->itemText(6), QStringLiteral("Finance"));
    QCOMPARE(c.cbxCategory->itemText(18), QStringLiteral("Writing & Speaking"));
    QCOMPARE(c.cbxCategory->maxVisibleItems(), 8);
    QVERIFY(!c.cbxCategory->isEditable());

    // Every input has its label as buddy, with the caption the user reads.
    const QGroupBox* group = c.grpArticle;
    const QList<QPair<QWidget*, QString>> captions = {
        {c.edtTitle, "ArticleTitle:"}, {c.edtKeywords, "Keywords:"},
        {c.edtAuthor, "Author:"},      {c.edtURL, "URL:"},
        {c.cbxCategory, "Category:"},  {c.memSummary, "Summary:"},
        {c.memBody, "Body:"},          {c.memResourceBox, "Resource Box:"},
        {c.edtEmail, "Email:"}};
    for (const auto& [input, caption] : captions) {
        const auto labels = group->findChildren<QLabel*>();
        // A label knows its buddy, but an input does not know its label, so the labels of the
        // group are searched for the one that points at this input. An input without a label ends
        // the search at end(), and the check below must stop the test before that iterator is
        // read.
        const auto it = std::find_if(labels.begin(), labels.end(),
                                     [input](QLabel* l) { return l->buddy() == input; });
        QVERIFY2(it != labels.end(), qPrintable(caption));
        QCOMPARE((*it)->text(), caption);
        // The accessible name is the whole caption with its colon, the same text that is read
        // beside the field.
        QCOMPARE(input->accessibleName(), caption);
    }

    // Keyboard order follows the article: e-mail last although it stands in the third row.
    QApplication::setActiveWindow(&window);
    c.edtTitle->setFocus();
    // Focus arrives only once the window system has made the window active, which can take some
    // passes of the event loop. Tab keys sent earlier would go to whatever has the focus then, or
    // to no widget at all.
    QTRY_COMPARE(QApplication::focusWidget(), c.edtTitle);
    QStringList order{c.edtTitle->objectName()};
    // Nine inputs, so eight steps from the first. The three memos have to pass Tab on: a memo that
    // took it as text would keep the focus, and its name would stand in the list several times.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(order, QStringList({"edtTitle", "edtKeywords", "edtAuthor", "edtURL", "cbxCategory",
                                 "memSummary", "memBody", "memResourceBox", "edtEmail"}));
}

// Fills the controls from an article and reads them back, and counts the change signals on the
// way. The count matters because every change of a control saves the article, as
// articleAndDirectoriesLoadFromTheInstallation shows.
void TestApp::articleRoundTrip() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    TArticleFields article;
    // The blanks at both ends are deliberate: the title must come back untrimmed.
    article.Title = QStringLiteral("  Ten tips ");
    article.Keywords = QStringLiteral("tips, ideas");
    article.Author = QStringLiteral("The Author");
    article.URL = QStringLiteral("https://author.example/");
    article.Category = 18;
    article.Summary = QStringLiteral("Line one\n\nLine three");
    // Looks like a closing tag of the article file. Between the article and the controls it is
    // plain text and has to pass unchanged.
    article.Body = QStringLiteral("<%%/Title%%> stays text");
    article.ResourceBox = QStringLiteral("About me");
    article.Email = QStringLiteral("me@author.example");

    // Each control changes once, in field order.
    QStringList changed;
    for (QLineEdit* edit : {c.edtTitle, c.edtKeywords, c.edtAuthor, c.edtURL, c.edtEmail})
        connect(edit, &QLineEdit::textChanged, this,
                [&changed, edit] { changed.append(edit->objectName()); });
    for (QPlainTextEdit* memo : {c.memSummary, c.memBody, c.memResourceBox})
        connect(memo, &QPlainTextEdit::textChanged, this,
                [&changed, memo] { changed.append(memo->objectName()); });
    // The combo box signals only a changed index. It starts at 0 and the article has 18, so
    // exactly one signal is due; an article with category 0 would give none, and the list below
    // would be one name short.
    connect(c.cbxCategory, &QComboBox::currentIndexChanged, this,
            [&changed] { changed.append(QStringLiteral("cbxCategory")); });
    window.ShowArticle(article);
    // Compares order as well as number: a control that was cleared before it was filled would
    // stand here twice.
    QCOMPARE(changed, QStringList({"edtTitle", "edtKeywords", "edtAuthor", "edtURL", "cbxCategory",
                                   "memSummary", "memBody", "memResourceBox", "edtEmail"}));

    const TArticleFields shown = window.ArticleFromControls();
    QCOMPARE(shown.Title, article.Title);
    QCOMPARE(shown.Category, 18);
    QCOMPARE(shown.CategoryName(), QStringLiteral("Writing & Speaking"));
    QCOMPARE(shown.Summary, article.Summary);
    QCOMPARE(shown.Body, article.Body);
    QCOMPARE(shown.Email, article.Email);

    changed.clear();
    window.ShowArticle(article); // nothing differs: no change event, no save
    QVERIFY(changed.isEmpty());
    // The 19 entries have the indexes 0 to 18, so 19 is the first value beyond them. It comes
    // after a valid 18, so the 0 expected below cannot be left over from the start.
    article.Category = 19; // outside the list: the first entry, as for a non-number
    window.ShowArticle(article);
    QCOMPARE(c.cbxCategory->currentIndex(), 0);
}

void TestApp::withoutBrandSettings() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    // Timer1 runs once the window is shown, not during the start-up.
    QVERIFY(!c.Timer1->isActive());
    ShowAndSettle(window);
    QVERIFY(c.Timer1->isActive());
    QCOMPARE(window.windowTitle(), QStringLiteral("Inkrider"));
    QVERIFY(c.btnNews->isVisible());
    QVERIFY(c.btnMakeMoney->isVisible());
    QCOMPARE(PlainCaption(c.btnMakeMoney->text()), QStringLiteral("Make Money"));
    // No brand, no banner: no empty strip.
    QVERIFY(!c.panBanner->isVisible());
    QVERIFY(c.panLinks->isVisible());
    QVERIFY(!c.lblLink1URL->text().isEmpty());
    QVERIFY(!c.lblLink2URL->text().isEmpty());
    // No welcome page at all: the main page is the only one.
    QCOMPARE(c.pgcPrinc->count(), 1);
    QCOMPARE(c.pgcPrinc->currentWidget(), c.stsMain);
    QVERIFY(!c.stsWelcome);
    QVERIFY(ShownBoxes().isEmpty());
    QVERIFY(window.FailedStartupSteps().isEmpty());
    QCOMPARE(window.DatabaseFolder(), FFolder.path() + "/DB");

    int checks = 0;
    window.Hooks.StartupCheck = [&checks] { ++checks; };
    QTRY_COMPARE_WITH_TIMEOUT(checks, 1, 4000);
    QVERIFY(!c.Timer1->isActive());
}

void TestApp::welcomePageThenMainPage() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    TWindowBrand brand;
    brand.WelcomeText = QStringLiteral("<h1>Welcome aboard</h1>");
    QVERIFY(window.ApplyBrand(brand).Ok);
    // As when the brand is read during creation: no Timer1 while the welcome page is up.
    c.Timer1->stop();
    QVERIFY(window.EnableTimer1UnlessWelcome().Ok);
    QVERIFY(!c.Timer1->isActive());

    ShowAndSettle(window);
    QCOMPARE(c.pgcPrinc->currentWidget(), c.stsWelcome);
    QVERIFY(c.prfWelcome->toPlainText().contains(QStringLiteral("Welcome aboard")));
    QVERIFY(c.prfWelcome->isReadOnly());
    QVERIFY(window.findChildren<QTabBar*>().isEmpty());

    // The button is the page's default: Return presses it.
    QApplication::setActiveWindow(&window);
    QTRY_COMPARE(QApplication::focusWidget(), c.bsSkinButton1);
    QTest::keyClick(c.bsSkinButton1, Qt::Key_Return);
    QCOMPARE(c.pgcPrinc->currentWidget(), c.stsMain);
    QCOMPARE(QApplication::focusWidget(), c.edtTitle);
    QVERIFY(c.Timer1->isActive());

    // Every restore brings the welcome page back.
    window.showMinimized();
    QApplication::processEvents();
    window.showNormal();
    QApplication::processEvents();
    QCOMPARE(c.pgcPrinc->currentWidget(), c.stsWelcome);

    c.bsSkinButton1->click();
    window.hide(); // as in the notification area
    c.ShowApplication1->trigger();
    QVERIFY(window.isVisible());
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));
    QCOMPARE(c.pgcPrinc->currentWidget(), c.stsWelcome);
    QCOMPARE(c.pgcPrinc->count(), 2);
}

void TestApp::welcomeTextLoadsNothingRemote() {
    TLoopbackHttpServer server;
    QVERIFY(server.Listen());
    // Answers any path, so that a request for the picture would succeed and be recorded. With no
    // answer an attempt could look much like no attempt.
    server.SetFallback([](const THttpRequest&) { return THttpResponse::Html("x"); });
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    TWindowBrand brand;
    // One arg() call fills both places marked %1, the picture's address and the link's.
    brand.WelcomeText = QStringLiteral("<img src=\"%1/pixel.png\"><a href=\"%1/offer\">offer</a>"
                                       "<script>document.title='x'</script>")
                            .arg(server.BaseUrl());
    QVERIFY(window.ApplyBrand(brand).Ok);
    ShowAndSettle(window);
    // Time for a picture request to reach the server; the check below would mean little directly
    // after showing.
    QTest::qWait(300);
    QVERIFY(server.Requests().isEmpty());
    // A link goes to the user's browser, the welcome page stays.
    Q_EMIT c.prfWelcome->anchorClicked(QUrl(server.BaseUrl() + "/offer"));
    // The opener set in init() only records the address, so the server still has no request
    // afterwards: a request would have to come from the page itself.
    QCOMPARE(OpenedAddresses(), QStringList{server.BaseUrl() + "/offer"});
    QCOMPARE(c.pgcPrinc->currentWidget(), c.stsWelcome);
    QVERIFY(server.Requests().isEmpty());
}

// Applies two brands to the same window, one after the other, since the second shows which
// settings go back to their defaults and which stay.
void TestApp::applyBrand() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);

    TWindowBrand brand;
    brand.Caption = QStringLiteral("Article Blaster v2.01");
    brand.NewsButtonVisible = false;
    // Qt takes a single ampersand in a button's text for the mnemonic mark and draws a doubled one
    // as the character. The window therefore has to escape this caption for the button, while the
    // accessible name carries it as written.
    brand.MakeMoneyCaption = QStringLiteral("Earn <More> & more");
    brand.LinkPanelVisible = true;
    brand.Link1Caption = QStringLiteral("Tips & tricks");
    brand.Link1URL = QStringLiteral("https://publisher.example/tips?a=1&b=2");
    brand.StyleSheet = QStringLiteral("QPushButton { color: red; }");
    QVERIFY(window.ApplyBrand(brand).Ok);
    QCOMPARE(window.windowTitle(), brand.Caption);
    QVERIFY(!c.btnNews->isVisible());
    // Shown as written: the brand's "&" is a character, not a mnemonic mark.
    QCOMPARE(PlainCaption(c.btnMakeMoney->text()), brand.MakeMoneyCaption);
    QCOMPARE(c.btnMakeMoney->accessibleName(), brand.MakeMoneyCaption);
    QCOMPARE(window.styleSheet(), brand.StyleSheet);
    // One link: the second label is blank, the panel shows.
    QVERIFY(c.panLinks->isVisible());
    QCOMPARE(c.lblLink1URL->accessibleName(), brand.Link1Caption);
    QVERIFY(c.lblLink2URL->text().isEmpty());
    // Sends the signal a click on the link would send, with the address the label keeps in its
    // property. The query's ampersand must reach the browser as it is, not as an entity.
    Q_EMIT c.lblLink1URL->linkActivated(c.lblLink1URL->property("url").toString());
    QCOMPARE(OpenedAddresses(), QStringList{brand.Link1URL});
    // No banner entry hides the banner panel.
    QVERIFY(!c.panBanner->isVisible());

    TWindowBrand plain; // a brand without links, make-money caption or caption of its own
    plain.LinkPanelVisible = false;
    QVERIFY(window.ApplyBrand(plain).Ok);
    // The two empty captions are treated differently: an empty window caption keeps the title of
    // the brand before, while an empty make-money caption brings the default text back.
    QCOMPARE(window.windowTitle(), brand.Caption);
    QCOMPARE(PlainCaption(c.btnMakeMoney->text()), QStringLiteral("Make Money"));
    QVERIFY(!c.panLinks->isVisible());
}

void TestApp::bannerTopLeft_data() {
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QPoint>("topLeft");
    // Each half is an integer division of its own: x is 980/2 - 468/2 = 490 - 234 = 256, y is 65/2
    // - 60/2 = 32 - 30 = 2.
    QTest::newRow("smaller") << QSize(980, 65) << QSize(468, 60) << QPoint(256, 2);
    // Halves of odd numbers lose their remainder before the subtraction: 981/2 is 490 and 467/2 is
    // 233, which gives 257; 65/2 is 32 and 55/2 is 27, which gives 5.
    QTest::newRow("odd sizes truncate each half")
        << QSize(981, 65) << QSize(467, 55) << QPoint(490 - 233, 32 - 27);
    QTest::newRow("same size") << QSize(300, 50) << QSize(300, 50) << QPoint(0, 0);
    // A picture larger than the panel gets a negative offset, 300 - 500 = -200, and it is not held
    // at 0: the picture stays centred and loses the same amount on both sides.
    QTest::newRow("wider than the panel") << QSize(600, 65) << QSize(1000, 55) << QPoint(-200, 5);
    QTest::newRow("larger both ways") << QSize(101, 31) << QSize(301, 91) << QPoint(-100, -30);
    // A picture without a size lands on the panel's centre, 600/2 and 65/2, with no special case.
    QTest::newRow("empty picture") << QSize(600, 65) << QSize(0, 0) << QPoint(300, 32);
}

void TestApp::bannerTopLeft() {
    QFETCH(QSize, panel);
    QFETCH(QSize, picture);
    QFETCH(QPoint, topLeft);
    QCOMPARE(TfrmMain::BannerTopLeft(panel, picture), topLeft);
}

// Takes one window through a still picture, an animated one and one that cannot be read. The order
// matters: each brand has to replace what the one before left on the panel.
void TestApp::bannerPictures() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    // Before a picture is set, both labels share one place; the PlaceGifBanner start-up step sees
    // to that.
    QCOMPARE(c.gifBanner->geometry(), c.imgBanner->geometry());

    // A still picture wider than the window: centred, so it stands out on both sides.
    const QString still = FFolder.filePath(QStringLiteral("banner1.dat"));
    QImage wide(1400, 40, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    // The file's name ends in .dat, so the format cannot come from the name. It is named here for
    // writing and again in the brand for reading.
    QVERIFY(wide.save(still, "PNG"));
    TWindowBrand brand;
    brand.BannerPicturePath = still;
    brand.BannerPictureFormat = "png";
    QVERIFY(window.ApplyBrand(brand).Ok);
    QApplication::processEvents();
    QVERIFY(c.panBanner->isVisible());
    // The panel is the picture's 40 pixels plus 5 above and 5 below, which is also where the y of
    // 5 comes from: 50/2 - 40/2.
    QCOMPARE(c.panBanner->height(), 50);
    QCOMPARE(c.imgBanner->size(), QSize(1400, 40));
    // Half of 1400 is 700. A panel 980 wide would put the picture at 490 - 700 = -210, with 210
    // pixels hidden on each side.
    QCOMPARE(c.imgBanner->pos(), QPoint(c.panBanner->width() / 2 - 700, 5));
    QVERIFY(c.imgBanner->pos().x() < 0);
    QVERIFY(c.imgBanner->cursor().shape() != Qt::PointingHandCursor);
    // The picture's own centre, which is on the screen although its left edge is not. This brand
    // has no click address, so nothing may open and the cursor stays the ordinary one.
    QTest::mouseClick(c.imgBanner, Qt::LeftButton, {}, QPoint(700, 20));
    QVERIFY(OpenedAddresses().isEmpty());

    // Centring follows the window's size.
    window.resize(1200, 700);
    QApplication::processEvents();
    QCOMPARE(c.imgBanner->pos().x(), c.panBanner->width() / 2 - 700);

    // An animated one, with a click address.
    brand.BannerPicturePath = QStringLiteral(APP_TEST_DATA "/banner-anim.gif");
    brand.BannerPictureFormat = "gif";
    // Chooses the label: an animated banner plays in gifBanner and imgBanner is hidden, a still
    // one is shown by imgBanner.
    brand.BannerAnimated = true;
    brand.BannerClickURL = QStringLiteral("https://sponsor.example/");
    QVERIFY(window.ApplyBrand(brand).Ok);
    QApplication::processEvents();
    QVERIFY(c.gifBanner->isVisible());
    QVERIFY(!c.imgBanner->isVisible());
    QCOMPARE(c.gifBanner->size(), QSize(300, 40));
    QCOMPARE(c.panBanner->height(), 50);
    QCOMPARE(c.gifBanner->pos(), QPoint(c.panBanner->width() / 2 - 150, 5));
    QCOMPARE(c.gifBanner->movie()->state(), QMovie::Running);
    QCOMPARE(c.gifBanner->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(c.gifBanner, Qt::LeftButton, {}, QPoint(10, 10));
    // The list holds this address alone, so the earlier click on the still picture has not been
    // acted on late either.
    QCOMPARE(OpenedAddresses(), QStringList{brand.BannerClickURL});

    // A picture that does not load: reported, the panel hidden, the rest of the brand applied.
    const QString broken = FFolder.filePath(QStringLiteral("banner2.dat"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file exists and can be opened, so the failure comes from decoding it and not from its
    // path.
    file.write("not a picture");
    file.close();
    brand.BannerPicturePath = broken;
    brand.BannerPictureFormat = "jpg";
    brand.BannerAnimated = false;
    brand.Caption = QStringLiteral("After the banner v2.01");
    // A failing banner must not end the method early: the result carries the error with the file's
    // path, yet the caption set in the same call is in force afterwards.
    const TStepResult result = window.ApplyBrand(brand);
    QVERIFY(!result.Ok);
    QVERIFY(result.Error.contains(broken));
    QVERIFY(!c.panBanner->isVisible());
    QCOMPARE(window.windowTitle(), brand.Caption);
}

void TestApp::addressButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("make money, empty address") << "btnMakeMoney"
                                               << "" << false;
    QTest::newRow("make money") << "btnMakeMoney"
                                << "https://aff.example/?id=42" << true;
    QTest::newRow("make money, local program") << "btnMakeMoney"
                                               << "file:///bin/sh" << false;
    // An empty help address opens the program's own help: unbrandedAboutAndHelp.
    QTest::newRow("help") << "btnHelp"
                          << "http://help.example/app" << true;
    QTest::newRow("help, other scheme") << "btnHelp"
                                        << "javascript:alert(1)" << false;
}

void TestApp::addressButtons() {
    QFETCH(QString, button);
    QFETCH(QString, address);
    QFETCH(bool, opens);
    TfrmMain window(FFolder.path());
    TWindowBrand brand;
    // Both buttons get the row's address, so the row alone decides which one is pressed, and one
    // test body serves both.
    brand.AffiliateURL = address;
    brand.AppHelpURL = address;
    QVERIFY(window.ApplyBrand(brand).Ok);
    window.findChild<QAbstractButton*>(button)->click();
    // An exact comparison: one click opens the address once, unchanged, or nothing at all.
    QCOMPARE(OpenedAddresses(), opens ? QStringList{address} : QStringList{});
    QVERIFY(ShownBoxes().isEmpty()); // a refused address is silent
}

void TestApp::directorySelection() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    // Deliberately not in alphabetical order: the list must keep the order it is given and leave
    // sorting to its caller.
    window.AddDirectories({"http://zeta.example", "http://alpha.example", "http://mid.example"});
    QCOMPARE(c.lbxDirectories->count(), 3);
    QCOMPARE(c.lbxDirectories->item(0)->text(), QStringLiteral("http://zeta.example"));
    QCOMPARE(c.lbxDirectories->currentRow(), -1);
    QVERIFY(c.lbxDirectories->selectedItems().isEmpty());
    QCOMPARE(c.lbxDirectories->selectionMode(), QAbstractItemView::ExtendedSelection);

    c.btnSelectAll->click();
    QCOMPARE(c.lbxDirectories->selectedItems().size(), 3);
    // Clearing has to undo both things a list remembers, the selected items and the current row;
    // the second is why -1 is expected here as after filling.
    c.btnClear->click();
    QVERIFY(c.lbxDirectories->selectedItems().isEmpty());
    QCOMPARE(c.lbxDirectories->currentRow(), -1);
}

void TestApp::unbrandedAboutAndHelp_data() {
    QTest::addColumn<bool>("installed"); // the help page is among the installation's files
    QTest::addColumn<QString>("how");    // "F1" or the "?" button
    for (const bool installed : {true, false})
        for (const char* how : {"F1", "?"})
            QTest::addRow("%s, %s", installed ? "installed" : "missing", how) << installed << how;
}

// Without a brand the program speaks for itself: its own name, version and licence in About,
// its own help page on F1 and "?".
void TestApp::unbrandedAboutAndHelp() {
    QFETCH(bool, installed);
    QFETCH(QString, how);
    const QString help = FFolder.filePath(QStringLiteral("help/index.html"));
    if (installed)
        WriteFile(help, "<h1>Inkrider help</h1>");
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    const TAboutTexts about = window.AboutTexts();
    QCOMPARE(about.ApplicationName, QStringLiteral("Inkrider"));
    QCOMPARE(about.AppVersion, QStringLiteral("2.01"));
    QVERIFY(!about.CopyrightYears.isEmpty() && !about.CopyrightCompany.isEmpty());
    QVERIFY2(about.AboutText.contains(QStringLiteral("Licence: proprietary")),
             qPrintable(about.AboutText));

    ShowAndSettle(window);
    QApplication::setActiveWindow(&window);
    if (how == "F1")
        QTest::keyClick(&window, Qt::Key_F1);
    else
        c.btnHelp->click();
    if (installed) {
        QCOMPARE(OpenedAddresses(), QStringList{QUrl::fromLocalFile(help).toString()});
        QVERIFY(ShownBoxes().isEmpty());
    } else {
        QVERIFY(OpenedAddresses().isEmpty());
        QCOMPARE(ShownBoxes().size(), 1);
        QCOMPARE(ShownBoxes().first().Kind, TMessageKind::Error);
        QVERIFY2(ShownBoxes().first().Text.contains(help), qPrintable(ShownBoxes().first().Text));
    }
}

void TestApp::browserLeavesTheMainPageWhole_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("panel"); // beside the main page, or a window of its own
    QTest::newRow("1600x900") << QSize(1600, 900) << true;
    QTest::newRow("1280x800") << QSize(1280, 800) << false;
    QTest::newRow("1024x600") << QSize(1024, 600) << false;
}

// "Show Browser" never hides or squeezes the article, the directories or the tool bar; the page
// comes with its title and address, and between directories says what it waits for.
void TestApp::browserLeavesTheMainPageWhole() {
    QFETCH(QSize, size);
    QFETCH(bool, panel);
    TLoopbackHttpServer server;
    QVERIFY(server.Listen());
    server.SetFallback([](const THttpRequest&) {
        return THttpResponse::Html(
            "<html><head><title>Submit an article</title></head><body>Form</body></html>");
    });
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    window.resize(size);
    QApplication::processEvents();
    const int mainWidth = c.scbMain->width();
    c.btnShowBrowser->click();
    QApplication::processEvents();
    QVERIFY(c.frmBrowser->isVisible());
    QCOMPARE(c.frmBrowser->isWindow(), !panel);
    QCOMPARE(c.wbBrowse->parentWidget(), c.frmBrowser);
    // The main page as wide as it needs: nothing slides out of view.
    QVERIFY(!c.scbMain->horizontalScrollBar()->isVisible());
    QVERIFY(c.scbMain->width() >= c.panMain->minimumSizeHint().width());
    if (!panel)
        QCOMPARE(c.scbMain->width(), mainWidth);
    for (QWidget* part : std::initializer_list<QWidget*>{c.grpArticle, c.grpDirectories,
                                                         c.btnShowBrowser, c.btnSubmit, c.btnHelp})
        QVERIFY2(part->visibleRegion().boundingRect().size() == part->size(),
                 qPrintable(part->objectName()));
    if (panel)
        QVERIFY(c.frmBrowser->width() >= 420);
    // Blank between directories: it says so instead of showing white.
    QVERIFY(c.frmBrowser->lblWaiting->isVisible());
    QCOMPARE(c.frmBrowser->lblWaiting->text(), QStringLiteral("Waiting for the next directory"));
    QVERIFY(c.frmBrowser->edtPageAddress->text().isEmpty());
    // A page: its title and address above it.
    c.wbBrowse->load(QUrl(server.BaseUrl() + "/submit.php"));
    QTRY_COMPARE_WITH_TIMEOUT(c.frmBrowser->lblPageTitle->text(),
                              QStringLiteral("Submit an article"), 20000);
    QCOMPARE(c.frmBrowser->edtPageAddress->text(), server.BaseUrl() + "/submit.php");
    QVERIFY(c.frmBrowser->lblWaiting->isHidden());
    QCOMPARE(c.frmBrowser->edtPageAddress->accessibleName(), QStringLiteral("Page address"));
    // Off again: the browser goes back where it is parked, the main page as before.
    c.btnShowBrowser->click();
    QApplication::processEvents();
    QVERIFY(c.frmBrowser->isHidden());
    QVERIFY(!c.frmBrowser->isWindow());
    QCOMPARE(c.wbBrowse->parentWidget(), &window);
    if (!panel) {
        // Its own window closed by the user: "Show Browser" goes off with it.
        c.btnShowBrowser->click();
        QVERIFY(c.frmBrowser->isWindow());
        c.frmBrowser->close();
        QTRY_VERIFY(!c.btnShowBrowser->isChecked());
        QVERIFY(!c.frmBrowser->isWindow());
        QCOMPARE(c.wbBrowse->parentWidget(), &window);
    }
}

// Typing at once goes into the title; a blank presses no button.
void TestApp::startsTypingInTheTitle() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    window.AddDirectories({"http://127.0.0.1:1/a"});
    c.lbxDirectories->selectAll();
    ShowAndSettle(window);
    QApplication::setActiveWindow(&window);
    QTRY_COMPARE(QApplication::focusWidget(), c.edtTitle);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tips"));
    QCOMPARE(c.edtTitle->text(), QStringLiteral(" Tips"));
    QVERIFY(!window.SubmitRunning());
    QVERIFY(ShownBoxes().isEmpty());
}

void TestApp::emptyArticleAsksFirst_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("answer");   // the user's answer to the question, if one is asked
    QTest::addColumn<QString>("asked"); // empty: no question
    QTest::newRow("whole article") << "Tips"
                                   << "Text" << false << QString();
    QTest::newRow("no body, no") << "Tips"
                                 << "" << false << "The article has no body. Send it anyway?";
    QTest::newRow("blank body, yes")
        << "Tips"
        << " \n\t" << true << "The article has no body. Send it anyway?";
    QTest::newRow("no title") << "  "
                              << "Text" << false << "The article has no title. Send it anyway?";
    QTest::newRow("neither") << ""
                             << "" << true
                             << "The article has no title and no body. Send it anyway?";
}

// Submit asks before an article without a title or a body goes out, No by default.
void TestApp::emptyArticleAsksFirst() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, answer);
    QFETCH(QString, asked);
    TMessageBox::SetScriptForTesting([answer](TMessageKind kind, const QString& text) {
        ShownBoxes().append({kind, text});
        return answer;
    });
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    // Loopback, a port nothing listens on: the run starts and fails, nothing leaves the machine.
    window.AddDirectories({"http://127.0.0.1:1/a"});
    c.edtTitle->setText(title);
    c.memBody->setPlainText(body);
    c.lbxDirectories->selectAll();
    c.btnSubmit->click();
    if (asked.isEmpty()) {
        QVERIFY(ShownBoxes().isEmpty());
    } else {
        QCOMPARE(ShownBoxes().size(), 1);
        QCOMPARE(ShownBoxes().first().Kind, TMessageKind::YesNo);
        QCOMPARE(ShownBoxes().first().Text, asked);
    }
    const bool sent = asked.isEmpty() || answer;
    QCOMPARE(window.SubmitRunning(), sent);
    QCOMPARE(c.panQueue->text().isEmpty(), !sent);
    window.close();
}

void TestApp::runUnrecordedElsewhereIsGuarded() {
    // While the window is open, a command-line run sends the article but cannot write the
    // history (another program held it): it keeps the run beside the database. The window's
    // next run of the same article asks before sending it there again.
    TMessageBox::SetScriptForTesting([](TMessageKind kind, const QString& text) {
        ShownBoxes().append({kind, text});
        return true; // skip them
    });
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    const QString url = "http://127.0.0.1:1/a";
    window.AddDirectories({url});
    c.edtTitle->setText("Ten tips");
    c.memBody->setPlainText("Tip one.");
    TNewRun run;
    run.Started = QDateTime::currentDateTimeUtc();
    run.Hash = ArticleHash(window.ArticleFromControls());
    run.Source = RunSourceCommandLine;
    run.Urls = {url};
    QCOMPARE(KeepUnrecordedRun(FFolder.filePath("history") + "/", NewUnrecordedKey(), run, {url}),
             QString());
    c.lbxDirectories->selectAll();
    c.btnSubmit->click();
    QCOMPARE(ShownBoxes().size(), 1);
    QCOMPARE(ShownBoxes().first().Kind, TMessageKind::Question);
    QVERIFY2(ShownBoxes().first().Text.contains(url), qPrintable(ShownBoxes().first().Text));
    // It may have the article; that it accepted it, nothing says.
    QVERIFY(ShownBoxes().first().Text.contains("may have been sent this article by a run whose "
                                               "record is incomplete"));
    QVERIFY(!ShownBoxes().first().Text.contains("already accepted"));
    QVERIFY(!window.SubmitRunning());
    window.close();
}

void TestApp::closingSetsStopRequestedFirst() {
    TfrmMain window(FFolder.path());
    ShowAndSettle(window);
    int disconnects = 0;
    bool stopSeenByDisconnect = false;
    window.Hooks.DisconnectHttp = [&] {
        ++disconnects;
        // Read at the moment of the call. Looking at the flag after close() could not show which
        // came first, and code that is woken by the disconnect must already find the stop request.
        stopSeenByDisconnect = window.StopRequested();
    };
    QVERIFY(window.close());
    QVERIFY(window.StopRequested());
    QCOMPARE(disconnects, 1);
    QVERIFY(stopSeenByDisconnect);
    // Closing has already run this method once. A second call must find that out and leave the
    // connection alone.
    window.FormClose(); // runs once only
    QCOMPARE(disconnects, 1);
}

// The window is hidden when the menu's exit is chosen, so the closing steps must not depend on a
// visible window. The order of stop request and disconnect is the same as for an ordinary close.
void TestApp::exitFromTrayMenu() {
    TfrmMain window(FFolder.path());
    ShowAndSettle(window);
    window.hide(); // in the notification area
    bool stopSeenByDisconnect = false;
    window.Hooks.DisconnectHttp = [&] { stopSeenByDisconnect = window.StopRequested(); };
    window.Components().Exit1->trigger();
    QVERIFY(stopSeenByDisconnect);
    QVERIFY(!window.isVisible());
}

// Each row names a start-up step to fail. The names must match those the window uses for its
// steps, since FailedStartupSteps() is compared with them.
void TestApp::failedStartupStepIsShownAndLaterStepsRun_data() {
    QTest::addColumn<QString>("step");
    for (const char* step :
         {"PlaceGifBanner", "LoadBrandSettings", "EnableTimer1UnlessWelcome", "CreateNewsList",
          "LoadArticle", "OpenDatabase", "FillDirectoryList", "CreateSubmitQueue"})
        QTest::newRow(step) << QString::fromLatin1(step);
}

void TestApp::failedStartupStepIsShownAndLaterStepsRun() {
    QFETCH(QString, step);
    const QString error = QStringLiteral("Cannot read %1: Permission denied").arg(step);
    // Must come before the window is created, because the constructor runs the steps.
    FailStartupStepForTesting(step, error);
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    // Exactly one box, even when a later step builds on the failed one: with OpenDatabase failed,
    // FillDirectoryList has no database to read and still must not add an error of its own.
    QCOMPARE(ShownBoxes().size(), 1);
    QCOMPARE(ShownBoxes().first().Kind, TMessageKind::Error);
    QCOMPARE(ShownBoxes().first().Text, error);
    QCOMPARE(window.FailedStartupSteps(), QStringList{step});
    // Every other step ran, before and after the failed one.
    if (step != "PlaceGifBanner")
        QCOMPARE(c.gifBanner->geometry(), c.imgBanner->geometry());
    // Holds in both directions: the folder is empty when OpenDatabase is the failed step and set
    // in every other row. The timer is compared in the same way further down.
    QCOMPARE(window.DatabaseFolder().isEmpty(), step == "OpenDatabase");
    ShowAndSettle(window);
    QCOMPARE(c.Timer1->isActive(), step != "EnableTimer1UnlessWelcome");
    QCOMPARE(c.pgcPrinc->currentWidget(), c.stsMain);
}

void TestApp::articleAndDirectoriesLoadFromTheInstallation() {
    QTemporaryDir folder;
    // The rows go in with b.example first and a.example second. The list must show a.example on
    // top, so a list in order of insertion would fail.
    WriteFile(folder.filePath(QStringLiteral("DB/directory.sql")),
              EmptyDatabaseSeed +
                  "INSERT INTO accounts VALUES ('2', 'http://b.example', '', '', 's');\n"
                  "INSERT INTO accounts VALUES ('1', 'http://a.example', '', '', 's');\n");
    const QString articlePath = folder.filePath(QStringLiteral("article.dat"));
    // Fields left out on purpose: the file is rewritten in full at the first change.
    const QByteArray original =
        "<%%Title%%>Ten tips<%%/Title%%>\r\n<%%Author%%>Jo<%%/Author%%>\r\n"
        "<%%Category%%>6<%%/Category%%>\r\n<%%Summary%%>one\ntwo<%%/Summary%%>\r\n";
    WriteFile(articlePath, original);
    TfrmMain window(folder.path());
    const TMainComponents& c = window.Components();
    QVERIFY(ShownBoxes().isEmpty());
    // Loading must not write: the file still has its original bytes after the window has filled
    // its controls from it, although filling them changes them.
    QCOMPARE(ReadFile(articlePath), original);
    QCOMPARE(c.lbxDirectories->count(), 2);
    QCOMPARE(c.lbxDirectories->item(0)->text(), QStringLiteral("http://a.example"));
    QCOMPARE(c.lbxDirectories->currentRow(), -1);
    QCOMPARE(c.edtTitle->text(), QStringLiteral("Ten tips"));
    QCOMPARE(c.edtAuthor->text(), QStringLiteral("Jo"));
    QCOMPARE(c.cbxCategory->currentIndex(), 6);
    QCOMPARE(c.memSummary->toPlainText(), QStringLiteral("one\ntwo"));
    // Every change is saved at once.
    c.edtEmail->setText(QStringLiteral("jo@example.com"));
    // The original had no keywords. Their tag now follows the title, which shows that the whole
    // article was written and not just the changed field.
    QVERIFY(ReadFile(articlePath).startsWith("<%%Title%%>Ten tips<%%/Title%%>\r\n<%%Keywords%%>"));
    QVERIFY(ReadFile(articlePath).contains("<%%Email%%>jo@example.com<%%/Email%%>"));
    c.cbxCategory->setCurrentIndex(2);
    QVERIFY(ReadFile(articlePath).contains("<%%Category%%>2<%%/Category%%>"));
    // The summary was loaded with a bare LF between its lines. In the control a line end is LF, in
    // a saved file it is CR LF.
    QVERIFY(ReadFile(articlePath).contains("<%%Summary%%>one\r\ntwo<%%/Summary%%>"));
}

// Starts in an empty folder, without the seed that init() gives the other tests. The database
// fails with one box that names it, and the article part goes on working.
void TestApp::missingDatabaseIsReportedAndTheWindowStillWorks() {
    QTemporaryDir folder;
    TfrmMain window(folder.path());
    QCOMPARE(ShownBoxes().size(), 1);
    QVERIFY2(ShownBoxes().first().Text.contains(QStringLiteral("directory.db")),
             qPrintable(ShownBoxes().first().Text));
    QCOMPARE(window.Components().lbxDirectories->count(), 0);
    // A failed opening must leave no empty database folder behind.
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("DB"))));
    window.Components().edtTitle->setText(QStringLiteral("still saved"));
    QVERIFY(ReadFile(folder.filePath(QStringLiteral("article.dat"))).contains("still saved"));
}

// An installation the user cannot write: the window reads its files and writes everything the
// user does to the data folder.
void TestApp::installationApartFromTheUsersData() {
    QTemporaryDir root;
    const QString installation = root.filePath(QStringLiteral("share/inkrider"));
    WriteFile(installation + QStringLiteral("/DB/directory.sql"),
              EmptyDatabaseSeed +
                  "INSERT INTO scripts VALUES ('s', '', '', '', '', '');\n"
                  "INSERT INTO accounts VALUES ('1', 'http://a.example', '', '', 's');\n");
    WriteFile(installation + QStringLiteral("/article.dat"),
              "<%%Title%%>the installation's own<%%/Title%%>\r\n");
    const auto tree = [&installation] {
        QStringList files;
        for (QDirIterator it(installation, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            files << path + QLatin1Char(' ') + QString::fromLatin1(ReadFile(path).toHex());
        }
        return files;
    };
    const QStringList shipped = tree();
    TInstallationFolders folders = TInstallationFolders::Portable(installation);
    folders.Data = root.filePath(QStringLiteral("data/inkrider/"));
    QString error;
    QVERIFY2(folders.MakeDataFolder(&error), qPrintable(error));
    {
        TfrmMain window(folders);
        const TMainComponents& c = window.Components();
        QVERIFY(ShownBoxes().isEmpty());
        QCOMPARE(c.lbxDirectories->count(), 1);
        // The user has no article yet: the installation's own is the article.
        QCOMPARE(c.edtTitle->text(), QStringLiteral("the installation's own"));
        c.edtTitle->setText(QStringLiteral("mine"));
        bool found = false;
        QVERIFY(window.Store()->UpdateAccount(QStringLiteral("http://a.example"),
                                              QStringLiteral("me"), QString(), &found, &error));
        QVERIFY(found);
    }
    QVERIFY(ReadFile(folders.DataFile(QStringLiteral("article.dat"))).contains("mine"));
    QVERIFY(QFileInfo::exists(folders.DataFile(QStringLiteral("DB/directory.db"))));
    QCOMPARE(tree(), shipped);
    // Once the user has one, the user's wins.
    TfrmMain again(folders);
    QCOMPARE(again.Components().edtTitle->text(), QStringLiteral("mine"));
    QCOMPARE(again.Store()->DirectoryRow(QStringLiteral("http://a.example")).Row.accemail,
             QStringLiteral("me"));
}

// Each row: a control, how the text goes in (typed, pasted, or loaded from article.dat), the
// text, and the text the article holds. Every character comes back from the controls, the file
// and a new window reading that file.
void TestApp::typedTextSurvives_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("held");
    // Qt's toPlainText() turns non-breaking spaces into ordinary ones, so a memo read that way
    // would lose them without notice. A single-line field has its own row for comparison.
    const QString nbsp = QString::fromUtf8("10\u00a0km\u00a0away");
    QTest::newRow("non-breaking space typed in a memo") << "memBody"
                                                        << "typed" << nbsp << nbsp;
    QTest::newRow("non-breaking space pasted in a memo") << "memSummary"
                                                         << "pasted" << nbsp << nbsp;
    QTest::newRow("non-breaking space in a single-line field") << "edtTitle"
                                                               << "typed" << nbsp << nbsp;
    const QString beyond = QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d");
    QTest::newRow("beyond Windows-1252 in a memo") << "memResourceBox"
                                                   << "pasted" << beyond << beyond;
    QTest::newRow("beyond Windows-1252 in a field") << "edtAuthor"
                                                    << "typed" << beyond << beyond;
    // The bar is not typed: the test splits the text there and presses Shift+Enter in between. A
    // memo then inserts a line separator, not a new paragraph, and the article must still hold an
    // ordinary line end.
    QTest::newRow("Shift+Enter") << "memBody"
                                 << "typed"
                                 << "one|two"
                                 << "one\ntwo";
    // 10 characters 4000 times make 40,000, more than the 32,767 a QLineEdit accepts by default
    // before it cuts the rest off silently.
    const QString longLine = QStringLiteral("0123456789").repeated(4000);
    QTest::newRow("long line pasted in a field") << "edtKeywords"
                                                 << "pasted" << longLine << longLine;
    QTest::newRow("long line loaded into a field") << "edtTitle"
                                                   << "loaded" << longLine << longLine;
    QTest::newRow("long line in a memo") << "memBody"
                                         << "pasted" << longLine << longLine;
    // The NUL is added as a QChar, because a C string literal would end there. The text has five
    // characters, and the file keeps the other four.
    QTest::newRow("NUL pasted") << "edtEmail"
                                << "pasted" << QStringLiteral("me") + QChar(0) + "@x"
                                << "me@x";
}

void TestApp::typedTextSurvives() {
    QFETCH(QString, control);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, held);
    const QString articlePath = FFolder.filePath(QStringLiteral("article.dat"));
    // The window reads the article while it is created, so a loaded text has to be in the file
    // before that. Only edtTitle is handled here; a loaded row for another control would need its
    // own assignment.
    if (how == QLatin1String("loaded")) {
        TArticleFields loaded;
        if (control == QLatin1String("edtTitle"))
            loaded.Title = text;
        WriteFile(articlePath, FormatArticle(loaded));
    }
    // Declared outside the block, because it must outlive the window. The file is then read with
    // no window holding the article.
    TArticleFields typed;
    {
        TfrmMain window(FFolder.path());
        ShowAndSettle(window);
        QWidget* widget = window.findChild<QWidget*>(control);
        QVERIFY(widget);
        auto* edit = qobject_cast<QLineEdit*>(widget);
        auto* memo = qobject_cast<QPlainTextEdit*>(widget);
        widget->setFocus();
        if (how == QLatin1String("typed")) {
            // A text without a bar gives a single piece, so the loop types it whole and sends no
            // Shift+Enter.
            const QStringList lines = text.split(QLatin1Char('|'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(widget, Qt::Key_Return, Qt::ShiftModifier);
                TypeText(widget, lines[i]);
            }
        } else if (how == QLatin1String("pasted")) {
            // insert() and insertPlainText() put the text in at the cursor in one go, as a paste
            // does, without using the desktop's clipboard.
            if (edit)
                edit->insert(text);
            else
                memo->insertPlainText(text);
        }
        typed = window.ArticleFromControls();
    }
    // The controls give the text as typed (a NUL aside, which the file cannot hold).
    QCOMPARE(FieldOf(typed, control).remove(QChar(0)), held);
    QVERIFY(!ReadFile(articlePath).contains('\0'));
    const TArticleLoad load = LoadArticle(articlePath);
    QVERIFY(load.Ok);
    // The file's line ends are CR LF where the control has LF: held as one, LF, two is compared as
    // one, CR LF, two. The copy is needed because replace() changes its string in place, and the
    // last line needs the original.
    QCOMPARE(FieldOf(load.Fields, control),
             QString(held).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    // A new window shows the same text again.
    TfrmMain again(FFolder.path());
    QCOMPARE(FieldOf(again.ArticleFromControls(), control), held);
}

// Each row: an article.dat as some other program or a damaged disk left it; whether the first
// change keeps a copy of it.
void TestApp::loadingLeavesTheFileAlone_data() {
    // The second column tells whether saving would lose something. Other line ends are no loss; a
    // NUL, an unclosed field or a file that is no article at all is, and then the first change
    // must set the old file aside.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("kept");
    TArticleFields article;
    article.Title = QStringLiteral("Ten tips");
    article.Body = QStringLiteral("one\r\ntwo");
    QTest::newRow("as this program writes it") << FormatArticle(article) << false;
    QByteArray lf = FormatArticle(article);
    lf.replace("\r\n", "\n");
    QTest::newRow("LF line ends") << lf << false;
    // The length of 4 is given because the NUL would otherwise end the replacement after its first
    // letter.
    QTest::newRow("a NUL inside a value")
        << QByteArray(FormatArticle(article)).replace("one", QByteArray("o\0ne", 4)) << true;
    QTest::newRow("a closing tag missing")
        << QByteArray(FormatArticle(article)).replace("<%%/Body%%>", "") << true;
    QTest::newRow("a foreign file") << QByteArray("notes, not an article\r\n") << true;
}

void TestApp::loadingLeavesTheFileAlone() {
    QFETCH(QByteArray, file);
    QFETCH(bool, kept);
    const QString articlePath = FFolder.filePath(QStringLiteral("article.dat"));
    const QString backup = articlePath + QStringLiteral(".bak");
    WriteFile(articlePath, file);
    const QDateTime written = QFileInfo(articlePath).lastModified();
    TfrmMain window(FFolder.path());
    // Lets the clock move on, so that a file rewritten with the very same bytes would be given
    // away by its time of change.
    QTest::qWait(20);
    QCOMPARE(ReadFile(articlePath), file);
    QCOMPARE(QFileInfo(articlePath).lastModified(), written);
    QVERIFY(!QFileInfo::exists(backup));
    QVERIFY(ShownBoxes().isEmpty());

    window.Components().edtEmail->setText(QStringLiteral("me@example.com"));
    QVERIFY(ReadFile(articlePath).contains("<%%Email%%>me@example.com<%%/Email%%>"));
    // The copy is made at the first change and not at loading: the same path was shown to be
    // absent just above.
    QCOMPARE(QFileInfo::exists(backup), kept);
    if (kept) {
        QCOMPARE(ReadFile(backup), file);
        QCOMPARE(ShownBoxes().size(), 1);
        QCOMPARE(ShownBoxes().first().Kind, TMessageKind::Information);
        QVERIFY(ShownBoxes().first().Text.contains(backup));
    }
    // By now the file is one this program wrote. A second copy would overwrite the only remains of
    // the user's original, so the backup must still hold the old bytes after this change.
    window.Components().edtEmail->setText(QStringLiteral("me@example.org"));
    QCOMPARE(ShownBoxes().size(), kept ? 1 : 0); // told once
    if (kept)
        QCOMPARE(ReadFile(backup), file);
}

void TestApp::failingSaveStaysMarked() {
    // A folder where the file should be: no save can succeed until it is gone.
    const QString articlePath = FFolder.filePath(QStringLiteral("article.dat"));
    QVERIFY(QDir().mkpath(articlePath));
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    ShownBoxes().clear(); // the start-up's error: the file could not be read
    QVERIFY(!c.lblArticleNotSaved->isVisible());

    // Three keys mean three changes and three failing saves, but one box. The label stays on to
    // say that the article is still not on the disk.
    QTest::keyClicks(c.edtTitle, QStringLiteral("Ten"));
    QCOMPARE(ShownBoxes().size(), 1); // one box per streak of failures
    QVERIFY(c.lblArticleNotSaved->isVisible());
    QVERIFY(c.lblArticleNotSaved->text().startsWith(QStringLiteral("Article not saved: ")));
    QVERIFY(c.lblArticleNotSaved->text().contains(articlePath));
    QVERIFY(c.lblArticleNotSaved->geometry().intersects(c.grpArticle->rect()));
    // A change in another control belongs to the same streak, so it adds no box. Its value matters
    // again at the end of the test.
    c.cbxCategory->setCurrentIndex(3);
    QVERIFY(c.lblArticleNotSaved->isVisible());
    QCOMPARE(ShownBoxes().size(), 1);

    QVERIFY(QDir(articlePath).removeRecursively());
    // The first of these keys is the first save that can succeed. It writes all controls, so the
    // title and the category changed during the failures reach the file too, and the mark goes
    // away.
    QTest::keyClicks(c.edtTitle, QStringLiteral(" tips"));
    QVERIFY(!c.lblArticleNotSaved->isVisible());
    QVERIFY(ReadFile(articlePath).contains("<%%Title%%>Ten tips<%%/Title%%>"));
    QVERIFY(ReadFile(articlePath).contains("<%%Category%%>3<%%/Category%%>"));
}

void TestApp::categoryListShowsEightRows() {
    TfrmMain window(FFolder.path());
    QComboBox* box = window.Components().cbxCategory;
    ShowAndSettle(window);
    box->showPopup();
    QAbstractItemView* view = box->view();
    QTRY_VERIFY(view->isVisible());
    // The rows the user can see in the open list, whatever the style does with the property.
    int whole = 0;
    // visualRect() uses the viewport's coordinates, so the two can be compared directly. A row cut
    // off at the edge is not counted: of the 19 entries exactly 8 must be visible in full.
    const QRect viewport = view->viewport()->rect();
    for (int row = 0; row < box->count(); ++row) {
        const QRect rect = view->visualRect(box->model()->index(row, 0));
        if (rect.top() >= viewport.top() && rect.bottom() <= viewport.bottom())
            ++whole;
    }
    // Closed before the comparison, because a failing QCOMPARE leaves the method at once and the
    // list would stay open.
    box->hidePopup();
    QCOMPARE(whole, 8);
}

void TestApp::welcomeTextLoadsNothingLocal() {
    // A picture beside the program, a file that never ends, and 3,000 nested tables.
    const QString picture = FFolder.filePath(QStringLiteral("local.png"));
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    TWindowBrand brand;
    // Names local files in three ways: by full address, by a bare name beside the program, and by
    // a device without an end. Reading the last one would hang the test. The text after the nested
    // tables must still come through.
    brand.WelcomeText = QStringLiteral("<img src=\"%1\"><img src=\"local.png\">"
                                       "<img src=\"file:///dev/zero\">")
                            .arg(QUrl::fromLocalFile(picture).toString()) +
                        QStringLiteral("<table><tr><td>").repeated(3000) +
                        QStringLiteral("Welcome aboard");
    QVERIFY(window.ApplyBrand(brand).Ok);
    ShowAndSettle(window);
    QTest::qWait(50);
    QVERIFY(c.prfWelcome->toPlainText().contains(QStringLiteral("Welcome aboard")));
    QTextDocument* page = c.prfWelcome->document();
    // Asks the document for each picture directly, so the result does not depend on whether
    // drawing has asked for it yet. The first file is real and readable, so an empty answer means
    // it was refused and not absent.
    for (const QUrl& url : {QUrl::fromLocalFile(picture), QUrl(QStringLiteral("local.png")),
                            QUrl(QStringLiteral("file:///dev/zero"))})
        QVERIFY2(page->resource(QTextDocument::ImageResource, url).isNull(),
                 qPrintable(url.toString()));
}

void TestApp::startupCheckWaitsForTheWindow() {
    // The update server answers with a newer version; any check during the start-up would ask.
    TLoopbackHttpServer server;
    QVERIFY(server.Listen());
    server.SetFallback([](const THttpRequest&) {
        return THttpResponse::Text("[APPLICATION]\r\nVersion=9.99\r\n");
    });
    WriteFile(FFolder.filePath(QStringLiteral("inkrider.ini")),
              "[Installation]\r\nLiveUpdateBaseURL=" + server.BaseUrl().toLatin1() +
                  "/liveupdate/inkrider/\r\n");
    // A failing step makes the constructor show an error box, and the script below keeps that box
    // open.
    FailStartupStepForTesting(QStringLiteral("FillDirectoryList"), QStringLiteral("broken"));
    // The start-up's error box stays up longer than Timer1's two seconds.
    TMessageBox::SetScriptForTesting([](TMessageKind kind, const QString& text) {
        ShownBoxes().append({kind, text});
        if (kind == TMessageKind::Error) {
            // A nested event loop, as a real modal box has, so timers go on firing during its 2500
            // ms. Had the constructor started Timer1, its 2000 ms would end inside this loop and
            // the check would reach the server before the window is shown.
            QEventLoop box;
            QTimer::singleShot(2500, &box, &QEventLoop::quit);
            box.exec();
        }
        return false; // declines the offer
    });
    TfrmMain window(FFolder.path());
    QCOMPARE(ShownBoxes().size(), 1);
    QVERIFY(server.Requests().isEmpty());
    ShowAndSettle(window);
    // The request may come only now, about two seconds after showing. The second box is the offer,
    // which appears once the server's answer has been read.
    QTRY_COMPARE_WITH_TIMEOUT(server.Requests().size(), 1, 5000);
    QTRY_COMPARE(ShownBoxes().size(), 2);
    QCOMPARE(ShownBoxes().last().Kind, TMessageKind::Confirm);
}

void TestApp::closeBeforeTheEventLoopEndsTheProgram() {
    // As when the update hand-over closes the window during the start-up.
    TfrmMain window(FFolder.path());
    QVERIFY(window.close());
    QVERIFY(window.Closing());
    // A loop entered by mistake would find no window left to close and could run for ever; this
    // timer ends it after three seconds.
    QTimer guard; // ends a loop that should never have run
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
    guard.start(3000);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(window.ShowAndRun(), 0);
    // The return value alone proves little, since a loop ended by the guard could return 0 as
    // well. That would take 3000 ms, so anything under 1000 ms means the loop was not entered.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!window.isVisible());
}

void TestApp::newsNoticeLeavesTheButtonFreeAndEndsWithTheWindow() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    // Wide enough for the whole tool bar, so the button is in view.
    window.resize(1200, 700);
    QApplication::processEvents();
    window.ShowNewsNotice(
        QStringLiteral("You've Got A Message!\r\nA rather long spring sale title"));
    auto* notice = window.findChild<TNewsNotice*>();
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible());
    QApplication::processEvents();
    const QPoint centre = NoticeAnchorOf(c.btnNews);
    QVERIFY2(!notice->frameGeometry().contains(centre),
             qPrintable(QStringLiteral("%1,%2 in %3,%4 %5x%6")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(notice->x())
                            .arg(notice->y())
                            .arg(notice->width())
                            .arg(notice->height())));
    QCOMPARE(notice->mapToGlobal(QPoint(notice->width(), 0)), centre);
    // It belongs to the window: drawn inside it, it moves with it and is over nothing else.
    QVERIFY(!notice->isWindow());
    QCOMPARE(notice->window(), &window);
    const QPoint placed = notice->mapToGlobal(QPoint(0, 0));
    window.move(window.pos() + QPoint(40, 30));
    QTRY_COMPARE(notice->mapToGlobal(QPoint(0, 0)), placed + QPoint(40, 30));
    // A narrow window keeps it inside its edges.
    window.resize(notice->width() + 40, window.height());
    QTRY_VERIFY(window.rect().contains(notice->geometry()));
    // Escape closes it, and only it: no Stop is pressed meanwhile.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(notice->isHidden());
    QVERIFY(!window.StopRequested());
    // A minute's lifetime ends it too (shortened here).
    notice->SetLifetime(50);
    window.ShowNewsNotice(QStringLiteral("You've Got A Message!\r\nLater"));
    QVERIFY(notice->isVisible());
    QTRY_VERIFY(notice->isHidden());
    QCOMPARE(TNewsNotice::DefaultLifetimeMs, 60000);
    window.ShowNewsNotice(QStringLiteral("You've Got A Message!\r\nOnce more"));
    window.showMinimized();
    QTRY_VERIFY(!notice->isVisible());
}

// Each row: a link caption as a brand writes it; the label shows it as it stands.
void TestApp::linkCaptionsAreText_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("markup") << "<b>Tips</b> <img src=\"file:///dev/zero\">";
    QTest::newRow("entity") << "Tips &amp; tricks";
    QTest::newRow("blanks") << "  Tips   and  tricks ";
}

void TestApp::linkCaptionsAreText() {
    QFETCH(QString, caption);
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    TWindowBrand brand;
    brand.LinkPanelVisible = true;
    brand.Link1Caption = caption;
    // The quotation marks would end the link's address early if they went into the label's markup
    // unescaped.
    brand.Link1URL = QStringLiteral("https://publisher.example/tips?a=1&b=\"2\"");
    QVERIFY(window.ApplyBrand(brand).Ok);
    ShowAndSettle(window);
    // The label's text is markup, so it is run through a document to get what the user sees. Tags
    // and entities in the caption must have been escaped, and its runs of blanks kept, which plain
    // HTML would fold into one.
    QTextDocument shown;
    shown.setHtml(c.lblLink1URL->text());
    QCOMPARE(shown.toPlainText(), caption);
    QCOMPARE(c.lblLink1URL->accessibleName(), caption);
    // Takes the address out of the parsed markup, from the first fragment of the first block,
    // because that is what a real click would hand over. The quotation marks around the 2 arrive
    // as %22, hence %222%22.
    Q_EMIT c.lblLink1URL->linkActivated(shown.begin().begin().fragment().charFormat().anchorHref());
    QCOMPARE(OpenedAddresses(),
             QStringList{QStringLiteral("https://publisher.example/tips?a=1&b=%222%22")});
}

// Written out because of the order: the environment and the shared OpenGL contexts, which Qt
// WebEngine needs, must be set before the application object exists. The 96 dpi keep the pixel
// sizes in the tests the same on every display.
int main(int argc, char** argv) {
    PrepareHeadlessEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestApp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
