// The run through the main window, as a user drives it: select directories, press "Submit" or
// "Stop", and read the log, the counter and the status text; a page that needs the user, who
// solves it in the browser panel and presses "Continue" or "Skip".
//
// INKRIDER_SCREENSHOTS=DIR saves pictures of the main window at the moments of that flow.

#include "DemoInstallation.h"
#include "DemoSites.h"
#include "FBrowser.h"
#include "FHistory.h"
#include "FMain.h"
#include "HistoryStore.h"
#include "MessageBox.h"
#include "RunSelection.h"
#include "SubmitEngine.h"
#include "TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

// Drives a real main window with synthetic clicks and keys against demo sites that the test itself
// serves, then compares the log, status text, directory marks, stored history and the requests the
// sites received. The tests share one server, one installation folder and one list of message box
// texts, so history and the "Show Browser" setting carry over from one test to the next. QtTest
// calls initTestCase first and then the other slots in the order declared here, and some tests
// depend on what earlier ones left behind. A test that installs its own message box script puts
// the shared one back at its end.
class TE2eWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void submitSelectedDirectories();
    void stopDuringARun();
    void typedCharactersReachTheSite_data();
    void typedCharactersReachTheSite();
    void hostilePages();
    void pagesThatDoNotMatchTheScript();
    void anotherRunHoldsTheInstallation();
    void showBrowser();
    void checkDirectoriesMarksTheList();
    void personSolvesTheCaptcha();
    void personSkipsOrLeaves();
    void historyRetriesFailures();
    void duplicateGuardAsks_data();
    void duplicateGuardAsks();
    void retryAsksBeforeSendingAgain_data();
    void retryAsksBeforeSendingAgain();
    void guardWaitsForTheRunLock();
    void closingDuringARunInterruptsIt();
    void closingDuringAPause();
    // Last: it ends the application's event loop, and no page loads after that.
    void closingDuringTheLoginWaitEndsAtOnce();

private:
    // Runs a script in the page the window's browser shows and gives its answer.
    static QVariant RunInPage(const TfrmMain& window, const QString& script);
    // Clicks into the page's field of that name and types the text, as a person does.
    static bool TypeIntoPage(const TfrmMain& window, const QString& field, const QString& text);
    // The window, and the browser where it is a window of its own, as "name.png" and
    // "name-browser.png".
    static void Screenshot(TfrmMain& window, const QString& name);
    static void SaveShot(QWidget& widget, const QString& name);
    // Waits short enough for a test that goes through a pause. The caller gives only the pause
    // limit: long where a person answers, short where the pause has to run out.
    static TRunTimings ShortTimings(int pauseLimitMs);
    // Replaces the whole selection with the directories whose last path part is in the list.
    void Select(TfrmMain& window, const QStringList& sites);
    // The log as "colour|text after the date and time" lines.
    static QStringList LogLines(const TfrmMain& window);

    // Requests pile up in its server across tests, so a test that counts them or expects none
    // usually clears them first.
    TDemoSites FSites;
    // The installation folder, history included. It is removed when the test object goes, so the
    // tests leave nothing on the disk.
    QTemporaryDir FFolder;
    // Texts of the message boxes raised while the shared script was in place. They are kept from
    // test to test, so clear the list before counting.
    QStringList FBoxes;
};

// Prepares what the other tests share: the listening server, the installation with its article,
// and the answer to every message box.
void TE2eWindowTest::initTestCase() {
    QVERIFY(FSites.Listen(0));
    // The port goes into the installation, so the server has to be listening before this call.
    QVERIFY(MakeDemoInstallation(FFolder.path(), FSites.Server().Port()));
    QFile article(FFolder.filePath(QStringLiteral("article.dat")));
    QVERIFY(article.open(QIODevice::WriteOnly));
    // The title holds é as the single byte 0xE9, as Windows-1252 stores it, and the lines end in
    // CR LF. The first test checks that this byte arrives at the site as the two UTF-8 bytes C3
    // A9.
    article.write(
        "<%%Title%%>Window title \xe9<%%/Title%%>\r\n<%%Author%%>Window Author<%%/Author%%>\r\n"
        "<%%Body%%>line one\r\nline two<%%/Body%%>\r\n");
    // Writes out what is still buffered, before a window reads the file.
    article.close();
    // Stands in for the person at message boxes: it notes the text and answers false. To the
    // question about an article already accepted, false means "send again", so tests that repeat
    // an article still run every selected directory.
    TMessageBox::SetScriptForTesting([this](TMessageKind, const QString& text) {
        FBoxes << text;
        return false;
    });
}

// A name that matches no directory is ignored without a word, so a misspelt one shows up only
// later, as a missing directory in the run. The order of the names has no effect, because the list
// is walked from top to bottom.
void TE2eWindowTest::Select(TfrmMain& window, const QStringList& sites) {
    QListWidget* list = window.Components().lbxDirectories;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(sites.contains(list->item(i)->text().section('/', -1)));
}

// Turns the log into text that can be compared exactly, with the time cut off, since it differs on
// each run. An empty log still has one text block and gives one entry, "#000000|".
QStringList TE2eWindowTest::LogLines(const TfrmMain& window) {
    QStringList lines;
    for (QTextBlock block = window.Components().rchSubLog->document()->begin(); block.isValid();
         block = block.next()) {
        // The colour of a line's first fragment stands for the whole line. Text without a colour
        // of its own also reads as "#000000".
        const QColor colour = block.begin().fragment().charFormat().foreground().color();
        // Only the part before the first ": " is dropped; later ones stay. "<time>: Waiting for
        // you: the page shows a captcha picture" keeps "Waiting for you: the page shows a captcha
        // picture".
        lines << colour.name() + "|" + block.text().section(QStringLiteral(": "), 1);
    }
    return lines;
}

void TE2eWindowTest::submitSelectedDirectories() {
    FSites.Server().ClearRequests();
    TfrmMain window(FFolder.path());
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Opening the window on the prepared installation must raise no message box.
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
    const TMainComponents& c = window.Components();
    // The number of directories in the demo installation. It has to change with that list.
    QCOMPARE(c.lbxDirectories->count(), 27);
    Select(window, {"good", "badlogin"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    // Read right after the click, with no waiting, so the counter must be set while the click is
    // handled.
    QCOMPARE(c.panQueue->text(), QStringLiteral("2 pending item(s)"));
    QVERIFY(window.SubmitRunning());
    // Selecting something else during the run changes nothing for this run.
    Select(window, {"refused"});
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              60000);
    QCOMPARE(c.panQueue->text(), QString());
    const QString good = FSites.BaseUrl() + "/good", bad = FSites.BaseUrl() + "/badlogin";
    const QString black = "#000000", green = "#008000", red = "#ff0000";
    // The exact lines in order: a refused login ends its directory in red at once, with no
    // "Preparing submission", and the run still counts as completed.
    QCOMPARE(LogLines(window),
             (QStringList{black + "|Login in \"" + good + "\"",
                          black + "|Logued successful in \"" + good + "\"",
                          black + "|Preparing submission in \"" + good + "\"",
                          green + "|Article submitted for review in \"" + good + "\"",
                          black + "|Login in \"" + bad + "\"",
                          red + "|Error at login in \"" + bad + "\""}));
    // Each directory says how it ended, to the eye and to a screen reader; the run's summary
    // sits beside the status text, with the way into the History window.
    auto item = [&](const QString& url) {
        // value(0) gives a null pointer when nothing matches, and the checks below use the result
        // directly, so pass only addresses that are in the list.
        return c.lbxDirectories->findItems(url, Qt::MatchExactly).value(0);
    };
    QCOMPARE(item(good)->data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("accepted"));
    QVERIFY(!item(good)->icon().isNull());
    // The mark joins the outcome of the directory with the words its page showed, so the user can
    // see the reason without opening the site.
    const QString refusal = QString::fromUtf8(
        "Error at login \u2014 the page said: \u201cInvalid e-mail or password\u201d");
    QCOMPARE(item(bad)->data(Qt::AccessibleDescriptionRole).toString(), refusal);
    QCOMPARE(item(bad)->toolTip(), refusal);
    // Accepted and refused directories must have different pictures, not just a picture each.
    QVERIFY(item(good)->icon().cacheKey() != item(bad)->icon().cacheKey());
    const QString refused = FSites.BaseUrl() + "/refused";
    // "refused" was selected only after "Submit". The missing mark here, and the missing requests
    // at the end, show that the run took its list of directories at the click.
    QVERIFY(item(refused)->icon().isNull());
    QVERIFY(item(refused)->data(Qt::AccessibleDescriptionRole).toString().isEmpty());
    QCOMPARE(c.lblRunSummary->text(), QStringLiteral("1 of 2 accepted"));
    QVERIFY(c.lblRunSummary->isVisible());
    Screenshot(window, "main-after-run");
    QVERIFY(c.btnRunHistory->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(c.lblRunSummary)->text(QAccessible::Name),
             QStringLiteral("1 of 2 accepted"));
    // The History window opens from there.
    bool historyOpened = false;
    // The click below returns only when the modal window has closed, so the code that closes it is
    // queued first and runs inside that window's event loop. If no modal window opens,
    // historyOpened stays false and the check fails.
    QTimer::singleShot(0, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            historyOpened = modal->inherits("TfrmHistory");
            modal->close();
        }
    });
    c.btnRunHistory->click();
    QVERIFY(historyOpened);

    // The form got the article as the controls hold it.
    const THttpRequest sent = FSites.RequestsOf("good").last();
    QCOMPARE(sent.Field("title"), QString::fromUtf8("Window title \u00e9").toUtf8());
    QCOMPARE(sent.Field("author"), QByteArray("Window Author"));
    // The line break inside the body reaches the site as CR LF, which is how browsers send text
    // areas. The line end after the closing tag in the file is not part of the body.
    QCOMPARE(sent.Field("body"), QByteArray("line one\r\nline two"));
    QVERIFY(FSites.RequestsOf("refused").isEmpty());
}

// Stops a run in its first directory and checks that the second is never contacted, that the log
// ends with the stop, and that the window is ready for another run.
void TE2eWindowTest::stopDuringARun() {
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    Select(window, {"silent", "good"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    // "good" comes first in the list; stop once it has logged in.
    QTRY_VERIFY_WITH_TIMEOUT(c.rchSubLog->toPlainText().contains(QStringLiteral(": Login in")),
                             20000);
    QTest::mouseClick(c.btnStop, Qt::LeftButton);
    // The limit is well under the one for a whole run: stopping has to take effect without the
    // remaining directories being worked through.
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process aborted by user"),
                              10000);
    QCOMPARE(c.panQueue->text(), QString());
    const QString good = FSites.BaseUrl() + "/good";
    QCOMPARE(LogLines(window),
             (QStringList{"#000000|Login in \"" + good + "\"",
                          "#000000|Process aborted by user in \"" + good + "\""}));
    // The requests were not cleared in this test, so the check also needs that no earlier test
    // sent to "silent". Keep that in mind when adding or moving tests.
    QVERIFY(FSites.RequestsOf("silent").isEmpty());
    QVERIFY(!window.SubmitRunning());
    // Stopped: "good" is marked so, "silent" was never reached and has no mark.
    QCOMPARE(c.lbxDirectories->findItems(good, Qt::MatchExactly)
                 .value(0)
                 ->data(Qt::AccessibleDescriptionRole)
                 .toString(),
             QStringLiteral("Stopped"));
    // The total counts the directories the run was started with, including the one it never
    // reached.
    QCOMPARE(c.lblRunSummary->text(), QStringLiteral("0 of 2 accepted"));
    // "Submit" works again at once: an empty selection only empties the counter.
    c.lbxDirectories->clearSelection();
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QVERIFY(!window.SubmitRunning());
}

// Each row: a title and a body as the user types or pastes them ("|" is Shift+Enter in the
// body); the body the site must receive.
void TE2eWindowTest::typedCharactersReachTheSite_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("received");
    // U+00A0 must arrive as itself. Reading text out of a rich text control can turn it into a
    // plain space, and this row would show that.
    const QString nbsp = QString::fromUtf8("10\u00a0km\u00a0away");
    QTest::newRow("non-breaking spaces") << nbsp << nbsp << nbsp;
    // Cyrillic, Chinese and an emoji, none of which Windows-1252 can hold. The emoji lies above
    // U+FFFF and takes two UTF-16 units, so cutting or converting unit by unit would damage it.
    const QString beyond =
        QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d \U0001F600");
    QTest::newRow("beyond Windows-1252") << beyond << beyond << beyond;
    // Shift+Enter puts a line separator, U+2028, into a Qt text control instead of starting a new
    // paragraph. The site must still get an ordinary CR LF there.
    QTest::newRow("Shift+Enter") << "Two lines"
                                 << "one|two"
                                 << "one\r\ntwo";
    // 10 characters repeated 4000 times make 40,000. That is above the 32,767 a QLineEdit accepts
    // by default, so the title arrives whole only if its field allows more.
    const QString longLine = QStringLiteral("0123456789").repeated(4000);
    QTest::newRow("a long line") << longLine << longLine << longLine;
}

// Enters one row's title and body through the controls, runs a single directory and compares the
// decoded form fields character by character.
void TE2eWindowTest::typedCharactersReachTheSite() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, received);
    FSites.Server().ClearRequests();
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    c.edtTitle->clear();
    c.edtTitle->insert(title); // pasted
    c.memBody->clear();
    c.memBody->setFocus();
    // "one|two" becomes two pieces with one Shift+Enter between them. A body without "|" stays one
    // piece, and no key is pressed.
    const QStringList lines = body.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(c.memBody, Qt::Key_Return, Qt::ShiftModifier);
        c.memBody->insertPlainText(lines[i]);
    }
    Select(window, {"nologin"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              30000);
    // On failure the message is the complete log, which tells why the article was not accepted.
    QVERIFY2(c.rchSubLog->toPlainText().contains(QStringLiteral("Article submitted for review")),
             qPrintable(c.rchSubLog->toPlainText()));
    const THttpRequest sent = FSites.RequestsOf("nologin").last();
    QCOMPARE(QString::fromUtf8(sent.Field("title")), title);
    QCOMPARE(QString::fromUtf8(sent.Field("body")), received);
}

// Runs sites that open dialogs, loop on alerts, attach handlers or validate the form, plus one
// unsupported address, all in a single run. The exact log shows that none of them blocks the
// directories after it.
void TE2eWindowTest::hostilePages() {
    FSites.Server().ClearRequests();
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The dialog loop waits out its time-out: a short one.
    TRunTimings timings;
    timings.SubmitMs = 500;
    timings.CancelMs = 4000;
    timings.LoginWaitMs = 500;
    // Set before "Submit", so the run uses these waits from its first directory on. The result is
    // checked because the engine can turn the change down.
    QVERIFY(window.Engine()->SetTimings(timings));
    const TMainComponents& c = window.Components();
    Select(window, {"dialogs", "dialogloop", "handlers", "validation", "good2", "ftp"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              120000);
    const QString base = FSites.BaseUrl() + "/", bare = base.mid(7);
    const QString black = "#000000|", green = "#008000|", red = "#ff0000|";
    // The four lines of a directory that goes through without trouble, with the place written as
    // the log shows it.
    const auto ok = [&](const QString& place) {
        return QStringList{black + "Login in \"" + place + "\"",
                           black + "Logued successful in \"" + place + "\"",
                           black + "Preparing submission in \"" + place + "\"",
                           green + "Article submitted for review in \"" + place + "\""};
    };
    const QString dialogs = base + "dialogs", loop = base + "dialogloop";
    // The dialog lines stand among the steps during which the page raised them, so their position
    // is checked as well as their text: alerts are dismissed, questions accepted, prompts
    // cancelled.
    QStringList expected{
        black + "Page alert (dismissed): Welcome to the dialogs directory! in \"" + dialogs + "\"",
        black + "Login in \"" + dialogs + "\"",
        black + "Page question (accepted): Log in now? in \"" + dialogs + "\"",
        black + "Logued successful in \"" + dialogs + "\"",
        black + "Page prompt (cancelled): How did you hear about us? in \"" + dialogs + "\"",
        black + "Preparing submission in \"" + dialogs + "\"",
        black + "Page question (accepted): Send this article now? in \"" + dialogs + "\"",
        green + "Article submitted for review in \"" + dialogs + "\""};
    // Alerts numbered 1 up to the limit get a line each; one further line covers all the rest, so
    // a looping page cannot flood the log. The directory then ends in a time-out, without ever
    // reaching its login line.
    for (int i = 1; i <= TSubmitEngine::DialogLinesPerDirectory; ++i)
        expected << black + QString("Page alert (dismissed): Please wait (%1) in \"").arg(i) +
                        loop + "\"";
    expected << black + "Further page dialogs answered without a line in \"" + loop + "\""
             << red + "Timeout in \"" + loop + "\"";
    expected << ok(base + "handlers") << ok(base + "validation") << ok(bare + "good2");
    // The ftp directory ends with this one line, with no login line before it. The message names
    // the login address, and the ending names the directory.
    expected << red + "Not an http or https address: \"ftp://" + bare +
                    "ftp/login.php\" in \"ftp://" + bare + "ftp\"";
    QCOMPARE(LogLines(window), expected);
}

void TE2eWindowTest::pagesThatDoNotMatchTheScript() {
    // The window's run says what did not match as the command line's does: a wiki saved by its
    // button; a site whose body field was renamed, and one whose button is gone, end red at once
    // with nothing sent.
    FSites.Server().ClearRequests();
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    Select(window, {"wiki", "upgraded2", "upgraded3"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              120000);
    const QString base = FSites.BaseUrl() + "/";
    const QString black = "#000000|", green = "#008000|", red = "#ff0000|";
    const auto in = [&](const QString& site) { return " in \"" + base + site + "\""; };
    const auto loggedIn = [&](const QString& site) {
        return QStringList{black + "Login" + in(site), black + "Logued successful" + in(site),
                           black + "Preparing submission" + in(site)};
    };
    // A missing summary field gets only a black line and does not end the directory by itself. In
    // "upgraded2" the missing body does that, and in "upgraded3" the missing button does.
    const QString summary = black + "No field \"summary\" on the page for the summary";
    const QStringList expected =
        loggedIn("wiki") + QStringList{green + "Article submitted for review" + in("wiki")} +
        loggedIn("upgraded2") +
        QStringList{summary + in("upgraded2"),
                    black + "No field \"body\" on the page for the article body" + in("upgraded2"),
                    red +
                        "The article was not sent: no field \"body\" for the article "
                        "body on the page" +
                        in("upgraded2")} +
        loggedIn("upgraded3") +
        QStringList{summary + in("upgraded3"),
                    red +
                        "Nothing was sent: no form or button on the page for "
                        "\"BTNpublish\"" +
                        in("upgraded3")};
    QCOMPARE(LogLines(window), expected);
    // Keeps only requests to the address that takes the article. The pages and the login also make
    // requests, so the plain number of requests would not show whether an article was sent.
    const auto articles = [&](const QString& site) {
        QList<THttpRequest> sent;
        for (const THttpRequest& request : FSites.RequestsOf(site))
            if (request.Path.endsWith("/dosubmit.php"))
                sent << request;
        return sent;
    };
    QCOMPARE(articles("wiki").size(), 1);
    // A form sends the name and value of the button that was pressed. This field proves that the
    // wiki got its save button and not merely a submitted form.
    QCOMPARE(articles("wiki").first().Field("do[save]"), QByteArray("1"));
    QVERIFY(articles("upgraded2").isEmpty());
    QVERIFY(articles("upgraded3").isEmpty());
}

// Holds the run lock from the test itself, checks that "Submit" is refused with an explanation and
// without any traffic, then frees the lock and checks that the same click works.
void TE2eWindowTest::anotherRunHoldsTheInstallation() {
    FSites.Server().ClearRequests();
    // Earlier tests leave their texts here, and the count below has to start from zero.
    FBoxes.clear();
    // The command line runs on the same installation.
    QLockFile other(FFolder.filePath(TRunLock::FileName()));
    // tryLock(0) does not wait. A second QLockFile on the same file is refused even within one
    // process, so the test can play the part of the other program.
    QVERIFY(other.tryLock(0));
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    // One that never accepted the article, so the duplicate guard asks nothing.
    Select(window, {"badlogin"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QCOMPARE(FBoxes.size(), 1);
    QVERIFY2(FBoxes.first().contains("nothing was sent") &&
                 FBoxes.first().contains("Another run is using this installation"),
             qPrintable(FBoxes.first()));
    QVERIFY(!window.SubmitRunning());
    QVERIFY(c.rchSubLog->toPlainText().isEmpty());
    // Gives a request that was started by mistake the time to arrive; checking at once could miss
    // it.
    QTest::qWait(500);
    QVERIFY(FSites.Server().Requests().isEmpty());
    // Once it has ended, "Submit" runs.
    other.unlock();
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QVERIFY(window.SubmitRunning());
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              60000);
    // Still the one box from the refused attempt: the second "Submit" raised none.
    QCOMPARE(FBoxes.size(), 1);
}

// Makes the asynchronous call look synchronous by running the event loop until the answer comes.
// It must therefore be called from the thread of the window, and other events may be handled
// meanwhile.
QVariant TE2eWindowTest::RunInPage(const TfrmMain& window, const QString& script) {
    // A late answer lands in the shared result, never in a finished call's frame.
    auto answer = std::make_shared<std::optional<QVariant>>();
    window.Components().wbBrowse->page()->runJavaScript(
        script, [answer](const QVariant& value) { *answer = value; });
    // Without an answer in five seconds the result is an invalid QVariant, which converts to
    // false, an empty string or an empty list. Callers that poll just ask again.
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 5000))
        return {};
    // The first star goes through the shared pointer, the second takes the value out of the
    // optional, which the wait above has shown to be filled.
    return **answer;
}

// Returns true only when the page itself reports the typed text in the field. The field has to be
// empty beforehand, because the keys add to its content and do not replace it.
bool TE2eWindowTest::TypeIntoPage(const TfrmMain& window, const QString& field,
                                  const QString& text) {
    QWebEngineView* view = window.Components().wbBrowse;
    // Where the field is on the screen, then a click there and the keys.
    const QVariantList box =
        RunInPage(window, QStringLiteral("(function () { var r = document.getElementsByName('%1')"
                                         "[0].getBoundingClientRect(); return [r.left + 5, "
                                         "r.top + r.height / 2]; })()")
                              .arg(field))
            .toList();
    // An unknown field name makes the script fail, so the list comes back empty. The focus proxy
    // is the child widget that takes the input for the web view; without it there is nothing to
    // click on.
    if (box.size() != 2 || !view->focusProxy())
        return false;
    // The point is 5 pixels inside the left edge and halfway down: left 100, top 200 and height 20
    // give (105, 210). Page and widget coordinates agree only at normal zoom, and the field must
    // be in view without scrolling.
    const QPoint at(box[0].toInt(), box[1].toInt());
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);
    const QString focused = QStringLiteral("document.activeElement && "
                                           "document.activeElement.name === '%1'")
                                .arg(field);
    // The click is handled by the page in its own time. Keys sent before the field has the focus
    // would be lost or land elsewhere.
    if (!QTest::qWaitFor([&] { return RunInPage(window, focused).toBool(); }, 5000))
        return false;
    QTest::keyClicks(view->focusProxy(), text);
    const QString typed = QStringLiteral("document.getElementsByName('%1')[0].value").arg(field);
    // The keys also arrive with a delay, so the value is read repeatedly until it equals the text
    // or five seconds have passed.
    return QTest::qWaitFor([&] { return RunInPage(window, typed).toString() == text; }, 5000);
}

void TE2eWindowTest::Screenshot(TfrmMain& window, const QString& name) {
    SaveShot(window, name);
    TfrmBrowser* browser = window.Components().frmBrowser;
    // A browser that is not a separate, visible window has no picture of its own to save.
    if (browser->isWindow() && browser->isVisible())
        SaveShot(*browser, name + QStringLiteral("-browser"));
}

void TE2eWindowTest::SaveShot(QWidget& widget, const QString& name) {
    // Without the variable this returns before the wait below, so ordinary test runs lose no time
    // on pictures.
    const QString folder = qEnvironmentVariable("INKRIDER_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(300); // the page's last frame reaches the view
    // A failed QVERIFY here leaves only this helper. The failure is recorded, but the calling test
    // goes on.
    QVERIFY(widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

TRunTimings TE2eWindowTest::ShortTimings(int pauseLimitMs) {
    TRunTimings timings;
    timings.SubmitMs = 300;
    timings.CancelMs = 8000;
    timings.LoginWaitMs = 300;
    timings.PauseLimitMs = pauseLimitMs;
    return timings;
}

// Checked against the live sites, each selected directory is marked; nothing is sent.
void TE2eWindowTest::checkDirectoriesMarksTheList() {
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    // The check further down looks at every request the server holds, so those of earlier tests
    // must go.
    FSites.Server().ClearRequests();
    Select(window, {"good", "badlogin", "closed"});
    QTest::mouseClick(c.btnCheckDirectories, Qt::LeftButton);
    // The marks are read right after the click without waiting, so the whole check has to be
    // finished when the click returns. The button must be usable again by then.
    QVERIFY(c.btnCheckDirectories->isEnabled());
    // A QMap sorts its keys, so the expected names below are in alphabetical order, not in the
    // order of the list.
    QMap<QString, QString> marks;
    for (int i = 0; i < c.lbxDirectories->count(); ++i) {
        const QListWidgetItem* item = c.lbxDirectories->item(i);
        // Only marked directories are collected. The comparison of the keys therefore also shows
        // that the directories left out of the selection got no mark.
        if (!item->toolTip().isEmpty())
            marks.insert(item->text().section('/', -1), item->toolTip());
        QCOMPARE(item->data(Qt::AccessibleDescriptionRole).toString(), item->toolTip());
    }
    QCOMPARE(marks.keys(), (QStringList{"badlogin", "closed", "good"}));
    QCOMPARE(marks.value("good"), QStringLiteral("The script matches the site"));
    QVERIFY2(marks.value("badlogin").contains("the login was refused"),
             qPrintable(marks.value("badlogin")));
    QVERIFY2(marks.value("closed").contains("No site script"), qPrintable(marks.value("closed")));
    // The check may load pages and log in, but it must never call the address that takes articles.
    for (const THttpRequest& request : FSites.Server().Requests())
        QVERIFY2(!request.Path.endsWith("/dosubmit.php"), qPrintable(request.Path));
}

// Switches the browser between its own window and its parked place, checks that the setting
// outlives the window, and runs a submission with the browser in view.
void TE2eWindowTest::showBrowser() {
    // The right edge is at -1044 + 1024 = -20, so the view lies wholly to the left of the window's
    // visible area. Qt still counts it as shown, which is what the checks below rely on.
    const QRect parked(-1044, 0, 1024, 683);
    {
        TfrmMain window(FFolder.path());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const TMainComponents& c = window.Components();
        QVERIFY(!c.btnShowBrowser->isChecked());
        QVERIFY(c.frmBrowser->isHidden());
        QCOMPARE(c.btnShowBrowser->accessibleName(), QStringLiteral("Show Browser"));
        QTest::mouseClick(c.btnShowBrowser, Qt::LeftButton);
        QVERIFY(c.frmBrowser->isVisible());
        QCOMPARE(c.wbBrowse->parentWidget(), c.frmBrowser);
        QVERIFY(c.wbBrowse->isVisible());
        QVERIFY(c.wbBrowse->width() > 100);
        // Opening the browser by its button must not show the banner meant for pages that wait for
        // the user.
        QVERIFY(!c.frmBrowser->PersonNeededShown());
        // Off again: the browser is back where it is parked, still shown.
        QTest::mouseClick(c.btnShowBrowser, Qt::LeftButton);
        QVERIFY(c.frmBrowser->isHidden());
        QCOMPARE(c.wbBrowse->parentWidget(), &window);
        QCOMPARE(c.wbBrowse->geometry(), parked);
        QVERIFY(c.wbBrowse->isVisible());
        // On when the window closes: the next window opens with it on.
        QTest::mouseClick(c.btnShowBrowser, Qt::LeftButton);
        window.close();
    }
    TfrmMain window(FFolder.path());
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    QVERIFY(c.btnShowBrowser->isChecked());
    QVERIFY(c.frmBrowser->isVisible());
    // A run with the browser in view works as it does out of sight.
    Select(window, {"good"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    // Waits until a page address appears, so the picture is taken while the run has a page in the
    // browser.
    QTRY_VERIFY_WITH_TIMEOUT(!c.frmBrowser->edtPageAddress->text().isEmpty(), 30000);
    Screenshot(window, "browser-shown");
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              60000);
    QVERIFY2(c.rchSubLog->toPlainText().contains(QStringLiteral("Article submitted for review")),
             qPrintable(c.rchSubLog->toPlainText()));
    // Turns the setting off before the window closes. It is kept for the next window, and the
    // captcha test starts by expecting it to be off.
    QTest::mouseClick(c.btnShowBrowser, Qt::LeftButton);
    QCOMPARE(c.wbBrowse->geometry(), parked);
    window.close();
}

// Goes through a pause from start to end: the run stops at the captcha, the test reads, types and
// continues as a person would, and the sent form holds both the typed and the filled-in values.
void TE2eWindowTest::personSolvesTheCaptcha() {
    FSites.Server().ClearRequests();
    TfrmMain window(FFolder.path());
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.Engine()->SetTimings(ShortTimings(60000)));
    const TMainComponents& c = window.Components();
    QVERIFY(!c.btnShowBrowser->isChecked());
    // A body unlike the one in article.dat, so the request shows that the text came from the
    // control.
    c.memBody->setPlainText(QStringLiteral("The body of the article"));
    Select(window, {"captcha"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    // The submission page shows a captcha: the browser comes into view with its banner.
    QTRY_VERIFY_WITH_TIMEOUT(c.frmBrowser->PersonNeededShown(), 30000);
    QVERIFY(c.frmBrowser->isVisible());
    QCOMPARE(c.wbBrowse->parentWidget(), c.frmBrowser);
    QCOMPARE(c.frmBrowser->lblPersonNeeded->text(),
             QStringLiteral("This page needs you: solve it, then press Continue"));
    QCOMPARE(c.frmBrowser->btnContinue->accessibleName(), QStringLiteral("Continue"));
    QCOMPARE(c.frmBrowser->btnSkip->accessibleName(), QStringLiteral("Skip"));
    const QString site = FSites.BaseUrl() + "/captcha", in = " in \"" + site + "\"";
    QCOMPARE(LogLines(window).last(),
             "#000000|Waiting for you: the page shows a captcha picture" + in);
    // The log's line is there whole: the main page keeps its width, the log wraps its lines.
    QVERIFY(!c.scbMain->horizontalScrollBar()->isVisible());
    QVERIFY(c.rchSubLog->document()->idealWidth() <= c.rchSubLog->viewport()->width());
    // Neither run timer is active during the pause. The time a person needs must not count towards
    // the time-out of the directory.
    QVERIFY(!c.tmrCancel->isActive());
    QVERIFY(!c.tmrSubmit->isActive());
    // Nothing was filled: the form is as the site sent it.
    QCOMPARE(RunInPage(window, "document.getElementsByName('body')[0].value").toString(),
             QString());
    QTRY_VERIFY(RunInPage(window, "document.images[0].complete && "
                                  "document.images[0].naturalWidth > 0")
                    .toBool());
    Screenshot(window, "captcha-paused");

    // The person reads the picture, types the code and a title of their own, and continues.
    const QString code = FSites.CaptchaCode("captcha");
    // A check on the test's own data: with an empty code, the typing below would succeed and prove
    // nothing.
    QCOMPARE(code.size(), 5);
    QVERIFY(TypeIntoPage(window, "captcha_code", code));
    QVERIFY(TypeIntoPage(window, "title", "My own title"));
    Screenshot(window, "captcha-solved");
    QTest::mouseClick(c.frmBrowser->btnContinue, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              30000);
    // mid(2) leaves out the two login lines. "Preparing submission" comes after "Continued by
    // you", so the form is filled only once the person has finished.
    QCOMPARE(LogLines(window).mid(2),
             (QStringList{"#000000|Waiting for you: the page shows a captcha picture" + in,
                          "#000000|Continued by you" + in, "#000000|Preparing submission" + in,
                          "#008000|Article submitted for review" + in}));
    const THttpRequest sent = FSites.RequestsOf("captcha").last();
    QCOMPARE(sent.Path, QStringLiteral("/captcha/dosubmit.php"));
    QCOMPARE(QString::fromUtf8(sent.Field("captcha_code")), code);
    // What the person typed stayed; the rest came from the article.
    QCOMPARE(sent.Field("title"), QByteArray("My own title"));
    QCOMPARE(sent.Field("body"), QByteArray("The body of the article"));
    // The banner is gone, and the browser with it: "Show Browser" is off.
    QVERIFY(!c.frmBrowser->PersonNeededShown());
    QVERIFY(c.frmBrowser->isHidden());
    QCOMPARE(c.wbBrowse->parentWidget(), &window);
    Screenshot(window, "captcha-continued");
}

// Covers the two ways a pause ends without the page being sent: the user skips it, or nobody
// answers in time. Both end only their directory, and the run goes on to its end.
void TE2eWindowTest::personSkipsOrLeaves() {
    FSites.Server().ClearRequests();
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The three-second limit holds for both directories: the first must be skipped before it is
    // over, and the second has to use it up.
    QVERIFY(window.Engine()->SetTimings(ShortTimings(3000)));
    const TMainComponents& c = window.Components();
    // The captcha directory is skipped; nobody answers the question, so its pause runs out.
    Select(window, {"captcha", "question"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(c.frmBrowser->PersonNeededShown(), 30000);
    // Focus and the space bar in place of a click, so the button is shown to work from the
    // keyboard too.
    c.frmBrowser->btnSkip->setFocus();
    QTest::keyClick(c.frmBrowser->btnSkip, Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              60000);
    const auto in = [this](const QString& site) {
        return " in \"" + FSites.BaseUrl() + "/" + site + "\"";
    };
    const QString black = "#000000|", red = "#ff0000|";
    QCOMPARE(
        LogLines(window),
        (QStringList{black + "Login" + in("captcha"), black + "Logued successful" + in("captcha"),
                     black + "Waiting for you: the page shows a captcha picture" + in("captcha"),
                     red + "Skipped by you: the page needed a person" + in("captcha"),
                     black + "Login" + in("question"), black + "Logued successful" + in("question"),
                     black +
                         "Waiting for you: the page shows \"what colour is a clear daytime "
                         "sky\"" +
                         in("question"),
                     red + "Nobody took over the page within the pause limit" + in("question")}));
    // Neither page was sent.
    for (const QString site : {"captcha", "question"})
        for (const THttpRequest& request : FSites.RequestsOf(site))
            QVERIFY2(!request.Path.endsWith("/dosubmit.php"), qPrintable(request.Path));
    QVERIFY(c.frmBrowser->isHidden());
}

// Lets two directories fail, opens the History window, presses "Retry Failed" there and checks
// that the new run covers these two and is linked to the old one.
void TE2eWindowTest::historyRetriesFailures() {
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    Select(window, {"badlogin", "refused"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.SubmitRunning(), 60000);
    // The log keeps its lines from run to run within one window. This count marks where the lines
    // of the retry begin.
    const int linesBefore = LogLines(window).size();
    QString error;
    const qint64 failed = *window.History()->LatestRun(&error);

    // The History window lists the run that just ended with its failures; "Retry Failed" sends
    // the article again to those two.
    QStringList shown;
    QTimer poll;
    // The click on "History" below does not return while the dialog is open, so this timer works
    // the dialog from inside. It looks again every 50 ms until the modal window is there.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* history = qobject_cast<TfrmHistory*>(QApplication::activeModalWidget());
        if (!history)
            return;
        // Stopped before anything else: saving a picture waits 300 ms with events running, and a
        // 50 ms timer would enter this code again in that time.
        poll.stop();
        history->resize(1280, 800);
        SaveShot(*history, "history");
        // The newest run is in the top row. The texts read from it are its number, how it ended
        // and how many directories accepted the article.
        const QTreeWidgetItem* run = history->lvwRuns->topLevelItem(0);
        shown << run->text(0) << run->text(3) << run->text(6);
        // Each directory's outcome, and what its page said around the failure marker.
        for (int i = 0; i < history->lvwDirectories->topLevelItemCount(); ++i)
            shown << history->lvwDirectories->topLevelItem(i)->text(2)
                  << history->lvwDirectories->topLevelItem(i)->text(8);
        // If there is nothing to retry, the dialog is closed all the same. Otherwise the click
        // that opened it would never return and the test would hang.
        if (history->btnRetryFailed->isEnabled())
            QTest::mouseClick(history->btnRetryFailed, Qt::LeftButton);
        else
            history->reject();
    });
    poll.start(50);
    QTest::mouseClick(c.btnHistory, Qt::LeftButton);
    QCOMPARE(shown, (QStringList{QString::number(failed), "Completed", "0 of 2", "BAD",
                                 "Invalid e-mail or password", "BAD",
                                 "Your article was rejected: it does not meet our guidelines."}));
    // The retry has already started when the dialog's click returns; no second "Submit" is needed.
    QVERIFY(window.SubmitRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!window.SubmitRunning(), 60000);
    const QString bad = FSites.BaseUrl() + "/badlogin", refused = FSites.BaseUrl() + "/refused";
    QCOMPARE(LogLines(window).mid(linesBefore),
             (QStringList{"#000000|Login in \"" + bad + "\"",
                          "#ff0000|Error at login in \"" + bad + "\"",
                          "#000000|Login in \"" + refused + "\"",
                          "#000000|Logued successful in \"" + refused + "\"",
                          "#000000|Preparing submission in \"" + refused + "\"",
                          "#ff0000|Error at submit in \"" + refused + "\""}));
    // The latest run is now the retry. Its origin must be the number noted before, which is how
    // the history ties the two together.
    const std::optional<THistoryRun> retry =
        window.History()->Run(*window.History()->LatestRun(&error), &error);
    QVERIFY(retry);
    QCOMPARE(retry->Origin, failed);
    QCOMPARE(retry->OriginKind, RunOriginRetry);
    QCOMPARE(retry->Directories.size(), 2);
}

void TE2eWindowTest::duplicateGuardAsks_data() {
    QTest::addColumn<bool>("skip"); // the answer to the question before the second run
    QTest::newRow("skip them") << true;
    QTest::newRow("send again") << false;
}

void TE2eWindowTest::duplicateGuardAsks() {
    // The same article sent twice: before the second run the window names the directory that
    // accepted it the first time, and sends to it again only when asked to.
    QFETCH(bool, skip);
    QStringList questions;
    // Answers only questions and notes their text; other boxes get false and leave no trace here.
    // The lambda refers to local variables, so it must not stay installed after this function.
    TMessageBox::SetScriptForTesting([&](TMessageKind kind, const QString& text) {
        if (kind != TMessageKind::Question)
            return false;
        questions << text;
        return skip;
    });
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    // An article of this row's own, which no earlier run sent.
    c.edtTitle->setText(QStringLiteral("Twice %1").arg(QTest::currentDataTag()));
    Select(window, {"good", "refused"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.SubmitRunning(), 60000);
    // A new article raises no question, even though the directories were used by earlier runs: the
    // guard goes by article and directory together.
    QCOMPARE(questions, QStringList());
    const int linesBefore = LogLines(window).size();

    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.SubmitRunning(), 60000);
    TMessageBox::SetScriptForTesting([this](TMessageKind, const QString& text) {
        FBoxes << text;
        return false;
    });
    const QString good = FSites.BaseUrl() + "/good", refused = FSites.BaseUrl() + "/refused";
    QCOMPARE(questions.size(), 1);
    // The line breaks on both sides make this match the complete address, so "/good2" could not
    // pass for "/good".
    QVERIFY2(questions.first().contains("\n" + good + "\n"), qPrintable(questions.first()));
    // "refused" got the article in the first run but did not accept it, so there is nothing to ask
    // about.
    QVERIFY2(!questions.first().contains(refused), qPrintable(questions.first()));
    const QStringList second = LogLines(window).mid(linesBefore);
    QCOMPARE(second.contains("#000000|Login in \"" + good + "\""), !skip);
    QVERIFY(second.contains("#000000|Login in \"" + refused + "\""));
    // The second run cleared the first one's marks: a directory it left out has none.
    const QString goodMark = c.lbxDirectories->findItems(good, Qt::MatchExactly)
                                 .value(0)
                                 ->data(Qt::AccessibleDescriptionRole)
                                 .toString();
    QCOMPARE(goodMark, skip ? QString() : QStringLiteral("accepted"));
    // With the answer "skip" the run has only "refused" left, so 0 of 1. With "send again" it has
    // both, and "good" accepts: 1 of 2.
    QCOMPARE(c.lblRunSummary->text(),
             skip ? QStringLiteral("0 of 1 accepted") : QStringLiteral("1 of 2 accepted"));
}

void TE2eWindowTest::retryAsksBeforeSendingAgain_data() {
    QTest::addColumn<bool>("leaveOut"); // the answer to the question before the retry
    QTest::newRow("leave them out") << true;
    QTest::newRow("send again") << false;
}

void TE2eWindowTest::retryAsksBeforeSendingAgain() {
    // A run stopped after "good" was sent its article: "Retry Failed" names it and sends to it
    // again only when asked to; the directory the run never reached is sent either way.
    QFETCH(bool, leaveOut);
    FSites.Server().ClearRequests();
    QStringList questions;
    // Says yes only to a question, and only in the row that leaves the directory out. Any other
    // box gets false.
    TMessageBox::SetScriptForTesting([&](TMessageKind kind, const QString& text) {
        if (kind == TMessageKind::Question)
            questions << text;
        return kind == TMessageKind::Question && leaveOut;
    });
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    c.edtTitle->setText(QStringLiteral("Retried %1").arg(QTest::currentDataTag()));
    const QString good = FSites.BaseUrl() + "/good", nologin = FSites.BaseUrl() + "/nologin";
    QString error;
    // The history is written by hand, because stopping a real run exactly between sending and the
    // answer would depend on timing.
    TNewRun stopped;
    stopped.Started = QDateTime::currentDateTimeUtc();
    stopped.Source = RunSourceWindow;
    stopped.Urls = QStringList{good, nologin};
    const std::optional<TRunIds> ids = window.History()->BeginRun(stopped, &error);
    QVERIFY2(ids, qPrintable(error));
    // The numbers come back in the order of the addresses, so the first belongs to "good".
    const qint64 sent = ids->Directories.first();
    QVERIFY(window.History()->StartDirectory(sent, stopped.Started, &error));
    // Marked as sending and then ended as "Stopped", the directory has no known result: the site
    // may have the article or not. "nologin" is never started, so it raises no such doubt.
    QVERIFY(window.History()->MarkSending(sent, &error));
    QVERIFY(window.History()->EndDirectory(sent, "Stopped", stopped.Started, &error));
    QVERIFY(window.History()->EndRun(ids->Run, TRunEnd::Stopped, stopped.Started, &error));

    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* history = qobject_cast<TfrmHistory*>(QApplication::activeModalWidget());
        if (!history)
            return;
        poll.stop();
        // The run is chosen by its number, so the test does not depend on which row the dialog
        // selects when it opens.
        QVERIFY(history->SelectRun(ids->Run));
        QTest::mouseClick(history->btnRetryFailed, Qt::LeftButton);
    });
    poll.start(50);
    QTest::mouseClick(c.btnHistory, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.SubmitRunning(), 60000);
    TMessageBox::SetScriptForTesting([this](TMessageKind, const QString& text) {
        FBoxes << text;
        return false;
    });
    QCOMPARE(questions.size(), 1);
    // The blank line before the address shows that "good" is the first one named, and the line
    // break after it that the address is complete.
    QVERIFY2(questions.first().contains("may have received the article already:\n\n" + good + "\n"),
             qPrintable(questions.first()));
    int goodSubmissions = 0;
    // Each comparison adds 1 or 0, so only requests that carry the article are counted, not page
    // loads or the login.
    for (const THttpRequest& request : FSites.RequestsOf("good"))
        goodSubmissions += request.Path.endsWith("/dosubmit.php");
    QCOMPARE(goodSubmissions, leaveOut ? 0 : 1);
    QVERIFY(!FSites.RequestsOf("nologin").isEmpty());
}

void TE2eWindowTest::guardWaitsForTheRunLock() {
    // While another program holds the run lock, "Submit" decides nothing: it neither asks about
    // earlier acceptances nor sends, and says why.
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    // The first run gets this article accepted by "nologin". Without the lock, the second "Submit"
    // would then have a reason to ask, and the test would prove nothing without one.
    c.edtTitle->setText(QStringLiteral("Locked out"));
    Select(window, {"nologin"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.SubmitRunning(), 60000);
    FSites.Server().ClearRequests();
    QLockFile other(FFolder.filePath(TRunLock::FileName()));
    QVERIFY(other.tryLock(0));
    QList<TMessageKind> kinds;
    TMessageBox::SetScriptForTesting([&](TMessageKind kind, const QString& text) {
        kinds << kind;
        FBoxes << text;
        return false; // the guard's question, if it came: send again
    });
    FBoxes.clear();
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    TMessageBox::SetScriptForTesting([this](TMessageKind, const QString& text) {
        FBoxes << text;
        return false;
    });
    // Exactly one box, the refusal. If the question were asked before the lock is tried, there
    // would be two.
    QCOMPARE(kinds.size(), 1);
    QVERIFY2(FBoxes.first().contains("Another run is using this installation"),
             qPrintable(FBoxes.first()));
    QVERIFY(!window.SubmitRunning());
    QVERIFY(FSites.Server().Requests().isEmpty());
}

void TE2eWindowTest::closingDuringARunInterruptsIt() {
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    Select(window, {"silent"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QVERIFY(window.SubmitRunning());
    // The window must agree to close at once, even though a run is going on.
    QVERIFY(window.close());
    // Kept as interrupted, so it can be resumed: its directory had not been sent the article.
    QString error;
    // close() hides the window but does not destroy this object, so its history can still be read.
    const std::optional<THistoryRun> run =
        window.History()->Run(*window.History()->LatestRun(&error), &error);
    QVERIFY(run);
    QCOMPARE(run->End, TRunEnd::Interrupted);
    // The plan for resuming holds the one directory that was under way, so closing the window
    // loses no work.
    QCOMPARE(ResumePlan(*run).Urls, QStringList{FSites.BaseUrl() + "/silent"});
}

void TE2eWindowTest::closingDuringAPause() {
    // The window closes while a directory waits for the user: the pause ends with the window,
    // nothing is sent, and the history keeps the run as interrupted, to be resumed.
    FSites.Server().ClearRequests();
    // Held by pointer, so the window can be destroyed in the middle of the test and the server
    // watched afterwards.
    auto window = std::make_unique<TfrmMain>(FFolder.path());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Engine()->SetTimings(ShortTimings(60000)));
    const TMainComponents& c = window->Components();
    Select(*window, {"captcha"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(c.frmBrowser->PersonNeededShown(), 30000);
    QVERIFY(window->Engine()->DirectoryPaused());
    QVERIFY(window->close());
    QString error;
    const std::optional<THistoryRun> run =
        window->History()->Run(*window->History()->LatestRun(&error), &error);
    // The run was read before this, because the history goes with the window. The reference c must
    // not be used from here on.
    window.reset();
    QVERIFY2(run, qPrintable(error));
    QCOMPARE(run->End, TRunEnd::Interrupted);
    QCOMPARE(run->Directories.size(), 1);
    QCOMPARE(DirectoryState(run->Directories.at(0), run->End), QString("Interrupted"));
    QCOMPARE(ResumePlan(*run).Urls, QStringList{FSites.BaseUrl() + "/captcha"});
    // Given time, the closed window's page sends nothing.
    QTest::qWait(500);
    for (const THttpRequest& request : FSites.RequestsOf("captcha"))
        QVERIFY2(!request.Path.endsWith("/dosubmit.php"), qPrintable(request.Path));
}

// Closes the window while the run waits after the login, and checks that the event loop ends
// quickly and that no request follows. The window is not shown here; ShowAndRun does that and
// blocks until the application ends.
void TE2eWindowTest::closingDuringTheLoginWaitEndsAtOnce() {
    FSites.Server().ClearRequests();
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    Select(window, {"good"});
    // The window closes inside the run's own two-second wait after the login.
    QElapsedTimer sinceClose;
    // -1 means the close never happened. It can equal no number of requests, so the last check
    // cannot pass by accident.
    qsizetype requestsAtClose = -1;
    QTimer watch;
    // Looks at the log every 10 ms to catch the moment after the login. A valid sinceClose means
    // the window was already closed, so this happens only once.
    connect(&watch, &QTimer::timeout, &window, [&] {
        if (sinceClose.isValid() ||
            !c.rchSubLog->toPlainText().contains(QStringLiteral("Logued successful")))
            return;
        // Counted before closing, so that a request sent because of the close would make the
        // numbers differ.
        requestsAtClose = FSites.RequestsOf("good").size();
        sinceClose.start();
        window.close();
    });
    watch.start(10);
    QTimer guard; // a wait that never ends must not hold the test for ever
    guard.setSingleShot(true);
    // Exit code 1 makes the comparison of ShowAndRun with 0 fail, so a hang is reported as a
    // failure after 30 seconds.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(30000);
    // Queued now and run once the event loop has started, because ShowAndRun gives no chance to
    // click after it.
    QTimer::singleShot(0, c.btnSubmit, [&] { QTest::mouseClick(c.btnSubmit, Qt::LeftButton); });
    QCOMPARE(window.ShowAndRun(), 0);
    QVERIFY(sinceClose.isValid());
    // Half a second is far below the two-second wait, so passing means that the wait was cut short
    // and did not simply run out.
    QVERIFY2(sinceClose.elapsed() < 500, qPrintable(QString::number(sinceClose.elapsed())));
    QTest::qWait(200);
    QCOMPARE(FSites.RequestsOf("good").size(), requestsAtClose); // nothing sent after it
}

int main(int argc, char** argv) {
    // Comes before the QApplication, which picks its platform from the environment when it is
    // created.
    PrepareHeadlessEnvironment();
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has an effect only when set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TE2eWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_window.moc"
