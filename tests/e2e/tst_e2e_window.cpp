// The run through the main window, as a user drives it: select directories, press "Submit" or
// "Stop", and read the log, the counter and the status text.

#include "DemoInstallation.h"
#include "DemoSites.h"
#include "FMain.h"
#include "MessageBox.h"
#include "SubmitEngine.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

class TE2eWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void submitSelectedDirectories();
    void stopDuringARun();
    void typedCharactersReachTheSite_data();
    void typedCharactersReachTheSite();
    void hostilePages();
    void anotherRunHoldsTheInstallation();
    // Last: it ends the application's event loop, and no page loads after that.
    void closingDuringTheLoginWaitEndsAtOnce();

private:
    void Select(TfrmMain& window, const QStringList& sites);
    // The log as "colour|text after the date and time" lines.
    static QStringList LogLines(const TfrmMain& window);

    TDemoSites FSites;
    QTemporaryDir FFolder;
    QStringList FBoxes;
};

void TE2eWindowTest::initTestCase() {
    QVERIFY(FSites.Listen(0));
    QVERIFY(MakeDemoInstallation(FFolder.path(), FSites.Server().Port()));
    QFile article(FFolder.filePath(QStringLiteral("article.dat")));
    QVERIFY(article.open(QIODevice::WriteOnly));
    article.write(
        "<%%Title%%>Window title \xe9<%%/Title%%>\r\n<%%Author%%>Window Author<%%/Author%%>\r\n"
        "<%%Body%%>line one\r\nline two<%%/Body%%>\r\n");
    article.close();
    TMessageBox::SetScriptForTesting([this](TMessageKind, const QString& text) {
        FBoxes << text;
        return false;
    });
}

void TE2eWindowTest::Select(TfrmMain& window, const QStringList& sites) {
    QListWidget* list = window.Components().lbxDirectories;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(sites.contains(list->item(i)->text().section('/', -1)));
}

QStringList TE2eWindowTest::LogLines(const TfrmMain& window) {
    QStringList lines;
    for (QTextBlock block = window.Components().rchSubLog->document()->begin(); block.isValid();
         block = block.next()) {
        const QColor colour = block.begin().fragment().charFormat().foreground().color();
        lines << colour.name() + "|" + block.text().section(QStringLiteral(": "), 1);
    }
    return lines;
}

void TE2eWindowTest::submitSelectedDirectories() {
    FSites.Server().ClearRequests();
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(FBoxes.isEmpty(), qPrintable(FBoxes.join('\n')));
    const TMainComponents& c = window.Components();
    QCOMPARE(c.lbxDirectories->count(), 20);
    Select(window, {"good", "badlogin"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QCOMPARE(c.panQueue->text(), QStringLiteral("2 pending item(s)"));
    QVERIFY(window.SubmitRunning());
    // Selecting something else during the run changes nothing for this run.
    Select(window, {"refused"});
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              60000);
    QCOMPARE(c.panQueue->text(), QString());
    const QString good = FSites.BaseUrl() + "/good", bad = FSites.BaseUrl() + "/badlogin";
    const QString black = "#000000", green = "#008000", red = "#ff0000";
    QCOMPARE(LogLines(window),
             (QStringList{black + "|Login in \"" + good + "\"",
                          black + "|Logued successful in \"" + good + "\"",
                          black + "|Preparing submission in \"" + good + "\"",
                          green + "|Article submitted for review in \"" + good + "\"",
                          black + "|Login in \"" + bad + "\"",
                          red + "|Error at login in \"" + bad + "\""}));
    // The form got the article as the controls hold it.
    const THttpRequest sent = FSites.RequestsOf("good").last();
    QCOMPARE(sent.Field("title"), QString::fromUtf8("Window title \u00e9").toUtf8());
    QCOMPARE(sent.Field("author"), QByteArray("Window Author"));
    QCOMPARE(sent.Field("body"), QByteArray("line one\r\nline two"));
    QVERIFY(FSites.RequestsOf("refused").isEmpty());
}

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
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process aborted by user"),
                              10000);
    QCOMPARE(c.panQueue->text(), QString());
    const QString good = FSites.BaseUrl() + "/good";
    QCOMPARE(LogLines(window),
             (QStringList{"#000000|Login in \"" + good + "\"",
                          "#000000|Process aborted by user in \"" + good + "\""}));
    QVERIFY(FSites.RequestsOf("silent").isEmpty());
    QVERIFY(!window.SubmitRunning());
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
    const QString nbsp = QString::fromUtf8("10\u00a0km\u00a0away");
    QTest::newRow("non-breaking spaces") << nbsp << nbsp << nbsp;
    const QString beyond =
        QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d \U0001F600");
    QTest::newRow("beyond Windows-1252") << beyond << beyond << beyond;
    QTest::newRow("Shift+Enter") << "Two lines"
                                 << "one|two"
                                 << "one\r\ntwo";
    const QString longLine = QStringLiteral("0123456789").repeated(4000);
    QTest::newRow("a long line") << longLine << longLine << longLine;
}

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
    QVERIFY2(c.rchSubLog->toPlainText().contains(QStringLiteral("Article submitted for review")),
             qPrintable(c.rchSubLog->toPlainText()));
    const THttpRequest sent = FSites.RequestsOf("nologin").last();
    QCOMPARE(QString::fromUtf8(sent.Field("title")), title);
    QCOMPARE(QString::fromUtf8(sent.Field("body")), received);
}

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
    QVERIFY(window.Engine()->SetTimings(timings));
    const TMainComponents& c = window.Components();
    Select(window, {"dialogs", "dialogloop", "handlers", "validation", "good2", "ftp"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              120000);
    const QString base = FSites.BaseUrl() + "/", bare = base.mid(7);
    const QString black = "#000000|", green = "#008000|", red = "#ff0000|";
    const auto ok = [&](const QString& place) {
        return QStringList{black + "Login in \"" + place + "\"",
                           black + "Logued successful in \"" + place + "\"",
                           black + "Preparing submission in \"" + place + "\"",
                           green + "Article submitted for review in \"" + place + "\""};
    };
    const QString dialogs = base + "dialogs", loop = base + "dialogloop";
    QStringList expected{
        black + "Page alert (dismissed): Welcome to the dialogs directory! in \"" + dialogs + "\"",
        black + "Login in \"" + dialogs + "\"",
        black + "Page question (accepted): Log in now? in \"" + dialogs + "\"",
        black + "Logued successful in \"" + dialogs + "\"",
        black + "Page prompt (cancelled): How did you hear about us? in \"" + dialogs + "\"",
        black + "Preparing submission in \"" + dialogs + "\"",
        black + "Page question (accepted): Send this article now? in \"" + dialogs + "\"",
        green + "Article submitted for review in \"" + dialogs + "\""};
    for (int i = 1; i <= TSubmitEngine::DialogLinesPerDirectory; ++i)
        expected << black + QString("Page alert (dismissed): Please wait (%1) in \"").arg(i) +
                        loop + "\"";
    expected << black + "Further page dialogs answered without a line in \"" + loop + "\""
             << red + "Timeout in \"" + loop + "\"";
    expected << ok(base + "handlers") << ok(base + "validation") << ok(bare + "good2");
    expected << red + "Not an http or https address: \"ftp://" + bare +
                    "ftp/login.php\" in \"ftp://" + bare + "ftp\"";
    QCOMPARE(LogLines(window), expected);
}

void TE2eWindowTest::anotherRunHoldsTheInstallation() {
    FSites.Server().ClearRequests();
    FBoxes.clear();
    // The command line runs on the same installation.
    QLockFile other(FFolder.filePath(TRunLock::FileName()));
    QVERIFY(other.tryLock(0));
    TfrmMain window(FFolder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TMainComponents& c = window.Components();
    Select(window, {"good"});
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QCOMPARE(FBoxes.size(), 1);
    QVERIFY2(FBoxes.first().contains("nothing was sent") &&
                 FBoxes.first().contains("Another run is using this installation"),
             qPrintable(FBoxes.first()));
    QVERIFY(!window.SubmitRunning());
    QVERIFY(c.rchSubLog->toPlainText().isEmpty());
    QTest::qWait(500);
    QVERIFY(FSites.Server().Requests().isEmpty());
    // Once it has ended, "Submit" runs.
    other.unlock();
    QTest::mouseClick(c.btnSubmit, Qt::LeftButton);
    QVERIFY(window.SubmitRunning());
    QTRY_COMPARE_WITH_TIMEOUT(c.MainStatusPanel->text(), QStringLiteral("Process Completed"),
                              60000);
    QCOMPARE(FBoxes.size(), 1);
}

void TE2eWindowTest::closingDuringTheLoginWaitEndsAtOnce() {
    FSites.Server().ClearRequests();
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    Select(window, {"good"});
    // The window closes inside the run's own two-second wait after the login.
    QElapsedTimer sinceClose;
    qsizetype requestsAtClose = -1;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &window, [&] {
        if (sinceClose.isValid() ||
            !c.rchSubLog->toPlainText().contains(QStringLiteral("Logued successful")))
            return;
        requestsAtClose = FSites.RequestsOf("good").size();
        sinceClose.start();
        window.close();
    });
    watch.start(10);
    QTimer guard; // a wait that never ends must not hold the test for ever
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(30000);
    QTimer::singleShot(0, c.btnSubmit, [&] { QTest::mouseClick(c.btnSubmit, Qt::LeftButton); });
    QCOMPARE(window.ShowAndRun(), 0);
    QVERIFY(sinceClose.isValid());
    QVERIFY2(sinceClose.elapsed() < 500, qPrintable(QString::number(sinceClose.elapsed())));
    QTest::qWait(200);
    QCOMPARE(FSites.RequestsOf("good").size(), requestsAtClose); // nothing sent after it
}

int main(int argc, char** argv) {
    PrepareHeadlessEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TE2eWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_window.moc"
