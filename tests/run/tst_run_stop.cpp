// Stop and the time-out in the submission run against a fake page, with short intervals: in
// each step, inside a page call, during the waits, and on several pages at once.

#include "RunHarness.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

class TRunStopTest : public QObject {
    Q_OBJECT
private slots:
    void quittingDuringLoginWaitEndsAtOnce();
    void stopWithSeveralPages();
    void stopInEachStep_data();
    void stopInEachStep();
    void stopWithoutRun();
    void timeoutAndStepChange();
    void lastDirectoryTimesOut();
    void timeoutAfterEndWritesNothing();
    void timeoutDuringLoginWait();
    void timeoutInsidePageCall_data();
    void timeoutInsidePageCall();
    void stopCutsWaits_data();
    void stopCutsWaits();
    void failingStepStillTimesOut();
};

Q_DECLARE_METATYPE(TSiteSpec)

void TRunStopTest::quittingDuringLoginWaitEndsAtOnce() {
    // The real two-second wait after a login, and the application told to quit during it.
    TRunHarness h;
    h.Timings.LoginWaitMs = 2000;
    h.AddSite("http://a.test");
    h.Create();
    QElapsedTimer sinceQuit;
    QObject::connect(h.Engine.get(), &TSubmitEngine::LogWritten,
                     [&](const QString&, const QString& line) {
                         if (line.contains(QStringLiteral("Logued successful")))
                             QTimer::singleShot(100, [&] {
                                 sinceQuit.start();
                                 h.Engine->RequestStop();
                                 QCoreApplication::quit();
                             });
                     });
    QTimer::singleShot(0, [&] { h.Engine->StartRun({"http://a.test"}); });
    QTimer guard; // a wait that never ends must not hold the test for ever
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(sinceQuit.isValid());
    QVERIFY2(sinceQuit.elapsed() < 500, qPrintable(QString::number(sinceQuit.elapsed())));
}

void TRunStopTest::stopWithSeveralPages() {
    // Three pages wait for a login answer that never comes; Stop ends all three and the run,
    // and starts nothing more.
    TRunHarness h;
    TSiteSpec waiting;
    waiting.LoginAnswer = "Please wait";
    QStringList urls;
    for (int i = 1; i <= 5; ++i) {
        urls << QStringLiteral("http://w%1.test").arg(i);
        h.AddSite(urls.last(), waiting);
    }
    h.Timings.CancelMs = 60000;
    h.Options.Jobs = 3;
    h.Create();
    h.Engine->StartRun(urls);
    QVERIFY(QTest::qWaitFor([&] { return h.Log.size() == 3; }, 5000));
    h.Engine->RequestStop();
    QVERIFY(QTest::qWaitFor([&] { return h.Finished > 0; }, 5000));
    QTest::qWait(100);
    QCOMPARE(h.Finished, 1);
    QStringList ended = h.Ended;
    ended.sort();
    QCOMPARE(ended,
             (QStringList{urls[0] + "=Stopped", urls[1] + "=Stopped", urls[2] + "=Stopped"}));
    QCOMPARE(h.Log.size(), 4);
    QCOMPARE(h.Log.last(), h.Expected("NORMAL", "Process aborted by user", urls[2]));
    QCOMPARE(h.StatusTexts.last(), QString("Process aborted by user"));
    for (TFakePage* page : h.Pages())
        QCOMPARE(page->Current(), QString("about:blank"));
    for (TFakePage* page : h.Pages())
        QVERIFY(page->Navigations.filter("w4.test").isEmpty() &&
                page->Navigations.filter("w5.test").isEmpty());
}

void TRunStopTest::stopInEachStep_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<TSiteSpec>("spec");
    QTest::addColumn<int>("linesBefore");
    TSiteSpec stall;
    QTest::newRow("step 1") << 1 << stall << 0; // login page never recognised (below)
    stall.LoginAnswer = "Still thinking";
    QTest::newRow("step 2") << 2 << stall << 1;
    stall = {};
    stall.Login = false;
    QTest::newRow("step 3") << 3 << stall << 0; // submission page never recognised (below)
    stall = {};
    stall.HavePenName = true;
    stall.PenInList = false;
    stall.PenAnswer = "Working";
    QTest::newRow("step 4") << 4 << stall << 3;
    stall = {};
    stall.SubmitAnswer = "Please wait";
    QTest::newRow("step 5") << 5 << stall << 3;
}

void TRunStopTest::stopInEachStep() {
    QFETCH(int, step);
    QFETCH(TSiteSpec, spec);
    QFETCH(int, linesBefore);
    TRunHarness h;
    h.AddSite("http://a.test", spec);
    h.AddSite("http://b.test");
    if (step == 1)
        h.Page.Screens["http://a.test/login"].Markup = "<body>Member login</body>";
    if (step == 3)
        h.Page.Screens["http://a.test/submit"].Markup = "<body>Submit article</body>";
    h.Create();
    h.Engine->StartRun({"http://a.test", "http://b.test"});
    QVERIFY(QTest::qWaitFor([&] { return h.Engine->SubmitStep() == step; }, 3000));
    QTest::qWait(60); // a few ticks in the step
    const int blanks = h.Page.BlankCount;
    h.Engine->RequestStop();
    QVERIFY(QTest::qWaitFor([&] { return h.Finished > 0; }, 3000));
    QCOMPARE(h.Log.size(), linesBefore + 1);
    QCOMPARE(h.Log.last(), h.Expected("NORMAL", "Process aborted by user", "http://a.test"));
    QCOMPARE(h.StatusTexts, (QStringList{"", "Process aborted by user"}));
    QCOMPARE(h.QueueTexts.last(), QString());
    QCOMPARE(h.Ended, QStringList{"http://a.test=Stopped"});
    QVERIFY(h.Page.BlankCount > blanks);
    QVERIFY(!h.Engine->tmrSubmit().isActive());
    QVERIFY(!h.Engine->tmrCancel().isActive());
    QVERIFY(h.Engine->SubmitQueue().isEmpty());
    for (const QString& address : h.Page.Navigations)
        QVERIFY2(!address.startsWith("http://b.test"), qPrintable(address));
    // "Submit" works again at once.
    h.Finished = 0;
    QVERIFY(h.RunToEnd({"http://b.test"}));
    QCOMPARE(h.Ended.last(), QString("http://b.test=OK"));
    QCOMPARE(h.StatusTexts.last(), QString("Process Completed"));
}

void TRunStopTest::stopWithoutRun() {
    TRunHarness h;
    h.AddSite("http://a.test");
    h.Create();
    h.Engine->RequestStop();
    QTest::qWait(50);
    QVERIFY(h.Log.isEmpty() && h.StatusTexts.isEmpty() && h.QueueTexts.isEmpty());
    QCOMPARE(h.Page.BlankCount, 0);
    QVERIFY(h.RunToEnd({"http://a.test"}));
    QCOMPARE(h.Ended, QStringList{"http://a.test=OK"});
}

void TRunStopTest::timeoutAndStepChange() {
    TRunHarness h;
    h.Timings.CancelMs = 500;
    // Each answer shows after 300 ms, so every step is below the time-out while the directory
    // as a whole takes longer than one.
    TSiteSpec slow;
    h.AddSite("http://slow.test", slow);
    for (const char* page : {"/login", "/dologin", "/submit", "/done"})
        h.Page.Screens[QString("http://slow.test") + page].ReadyAfterMs = 300;
    h.AddSite("http://never.test");
    h.Page.Screens["http://never.test/login"].Markup = "<body>Under maintenance</body>";
    h.AddSite("http://next.test");
    h.Create();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(h.RunToEnd({"http://slow.test", "http://never.test", "http://next.test"}));
    QVERIFY(clock.elapsed() > 1000);
    QCOMPARE(h.Ended, (QStringList{"http://slow.test=OK", "http://never.test=TimeOut",
                                   "http://next.test=OK"}));
    QCOMPARE(h.Log[4], h.Expected("BAD", "Timeout", "http://never.test"));
    QCOMPARE(h.QueueTexts, (QStringList{"3 pending item(s)", "2 pending item(s)",
                                        "1 pending item(s)", "0 pending item(s)", ""}));
}

void TRunStopTest::lastDirectoryTimesOut() {
    TRunHarness h;
    h.Timings.CancelMs = 100;
    TSiteSpec late;
    late.SubmitAnswer = "Please wait";
    h.AddSite("http://a.test", late);
    h.AddSite("http://b.test");
    h.Create();
    QVERIFY(h.RunToEnd({"http://a.test"}));
    QCOMPARE(h.Log.last(), h.Expected("BAD", "Timeout", "http://a.test"));
    QCOMPARE(h.StatusTexts.last(), QString("Process Completed"));
    QCOMPARE(h.Engine->SubmitStep(), -1);
    // The time-out is final: the page is no longer read, and an answer that shows up late
    // writes nothing after "Timeout".
    QVERIFY(!h.Engine->tmrSubmit().isActive());
    const int reads = h.Page.MarkupReads;
    h.Page.Screens["http://a.test/done"].Markup = "<body>submitted for review</body>";
    QTest::qWait(80);
    QCOMPARE(h.Page.MarkupReads, reads);
    QCOMPARE(h.Log.last(), h.Expected("BAD", "Timeout", "http://a.test"));
    QCOMPARE(h.Ended, QStringList{"http://a.test=TimeOut"});
    // "Stop" afterwards changes nothing; the next run starts as usual.
    const int lines = h.Log.size(), blanks = h.Page.BlankCount;
    h.Engine->RequestStop();
    QTest::qWait(50);
    QCOMPARE(h.Finished, 1);
    QCOMPARE(h.Log.size(), lines);
    QCOMPARE(h.Page.BlankCount, blanks);
    h.Finished = 0;
    QVERIFY(h.RunToEnd({"http://b.test"}));
    QCOMPARE(h.Ended, (QStringList{"http://a.test=TimeOut", "http://b.test=OK"}));
}

void TRunStopTest::timeoutAfterEndWritesNothing() {
    TRunHarness h;
    h.AddSite("http://a.test");
    h.Create();
    QVERIFY(h.RunToEnd({"http://a.test"}));
    const int lines = h.Log.size();
    h.Engine->tmrCancelTimer();
    QCOMPARE(h.Log.size(), lines);
    QCOMPARE(h.Engine->Outcome(), QString("OK"));
}

void TRunStopTest::timeoutDuringLoginWait() {
    // The time-out falls into the wait after the login; a new run starts during that wait.
    // What is left of the login step must not act on the new run's directory.
    TRunHarness h;
    h.Timings.CancelMs = 100;
    h.Timings.LoginWaitMs = 400;
    h.AddSite("http://a.test");
    TSiteSpec direct; // no login wait of its own
    direct.Login = false;
    h.AddSite("http://b.test", direct);
    h.Create();
    bool second = false;
    QObject::connect(h.Engine.get(), &TSubmitEngine::RunFinished, [&] {
        if (!second) {
            second = true;
            h.Engine->StartRun({"http://b.test"});
        }
    });
    h.Engine->StartRun({"http://a.test"});
    QVERIFY(QTest::qWaitFor([&] { return h.Finished == 2; }, 5000));
    QCOMPARE(h.Ended, (QStringList{"http://a.test=TimeOut", "http://b.test=OK"}));
    QVERIFY(!h.Page.Navigations.contains("http://a.test/submit"));
    const QStringList a =
        h.ExpectedLines({{"NORMAL", "Login"}, {"NORMAL", "Logued successful"}, {"BAD", "Timeout"}},
                        "http://a.test");
    const QStringList b = h.ExpectedLines(
        {{"NORMAL", "Preparing submission"}, {"OK", "Article submitted for review"}},
        "http://b.test");
    QCOMPARE(h.Log, a + b);
    QCOMPARE(h.Engine->SubmitStep(), -1);
}

void TRunStopTest::timeoutInsidePageCall_data() {
    QTest::addColumn<TSiteSpec>("spec");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("call");    // the page call of that step the time-out fires in
    QTest::addColumn<int>("skip");        // calls of that kind in that step let through first
    QTest::addColumn<int>("linesBefore"); // the directory's lines before "Timeout"
    const TSiteSpec plain;
    TSiteSpec missing;
    missing.HavePenName = true;
    missing.PenInList = false;
    TSiteSpec listed;
    listed.HavePenName = true;
    QTest::newRow("step 1, page read") << plain << 1 << "markup" << 0 << 0;
    // "Login" and "Preparing submission" come once the form has been read for the fill.
    QTest::newRow("step 1, login form read") << plain << 1 << "snapshot" << 0 << 0;
    QTest::newRow("step 2, page read") << plain << 2 << "markup" << 0 << 1;
    QTest::newRow("step 3, page read") << plain << 3 << "markup" << 0 << 2;
    QTest::newRow("step 3, editors read") << plain << 3 << "snapshot" << 0 << 2;
    QTest::newRow("step 3, pen-name list read") << missing << 3 << "snapshot" << 1 << 2;
    QTest::newRow("step 3, pen name selected") << listed << 3 << "apply" << 0 << 2;
    QTest::newRow("step 3, submission form read") << plain << 3 << "snapshot" << 1 << 2;
    QTest::newRow("step 4, page read") << missing << 4 << "markup" << 0 << 3;
    QTest::newRow("step 5, answer read") << plain << 5 << "markup" << 0 << 3;
}

void TRunStopTest::timeoutInsidePageCall() {
    // The time-out fires while a step waits for the page. When the call returns, the step does
    // nothing more for that directory: no fill, click, send, page or line.
    QFETCH(TSiteSpec, spec);
    QFETCH(int, step);
    QFETCH(QString, call);
    QFETCH(int, skip);
    QFETCH(int, linesBefore);
    TRunHarness h;
    const QString a = "http://a.test";
    h.AddSite(a, spec);
    h.AddSite("http://b.test");
    h.Create();
    bool fired = false;
    QStringList after; // calls on the directory's page after its time-out
    qsizetype navigations = 0;
    h.Page.OnCall = [&] {
        if (fired) {
            if (h.Page.Current().startsWith(a) && h.Page.LastCall != QLatin1String("blank"))
                after << h.Page.LastCall;
        } else if (h.Engine->SubmitStep() == step && h.Page.LastCall == call &&
                   h.Page.Current().startsWith(a) && skip-- == 0) {
            fired = true;
            navigations = h.Page.Navigations.size();
            h.Engine->tmrCancelTimer();
        }
    };
    QVERIFY(h.RunToEnd({a, "http://b.test"}));
    QVERIFY(fired);
    QCOMPARE(after, QStringList());
    for (const QString& address : h.Page.Navigations.mid(navigations))
        QVERIFY2(!address.startsWith(a), qPrintable(address));
    const qsizetype timeout = h.Log.indexOf(h.Expected("BAD", "Timeout", a));
    QCOMPARE(timeout, qsizetype(linesBefore));
    for (qsizetype i = timeout + 1; i < h.Log.size(); ++i)
        QVERIFY2(!h.Log[i].endsWith("\"" + a + "\""), qPrintable(h.Log[i]));
    QCOMPARE(h.Ended, (QStringList{a + "=TimeOut", "http://b.test=OK"}));
}

void TRunStopTest::stopCutsWaits_data() {
    QTest::addColumn<QString>("wait");
    QTest::newRow("page call") << "snapshot";
    QTest::newRow("login wait") << "login wait";
}

void TRunStopTest::stopCutsWaits() {
    // "Stop" while a step waits: the wait ends at once instead of running out.
    QFETCH(QString, wait);
    TRunHarness h;
    h.Timings.LoginWaitMs = 60000;
    h.AddSite("http://a.test");
    h.Create();
    bool stopped = false;
    h.Page.OnCall = [&] {
        if (!stopped && wait == h.Page.LastCall) {
            stopped = true;
            h.Engine->RequestStop();
        }
    };
    QObject::connect(
        h.Engine.get(), &TSubmitEngine::LogWritten, [&](const QString&, const QString& line) {
            if (!stopped && wait == "login wait" && line.contains("Logued successful")) {
                stopped = true;
                QTimer::singleShot(10, h.Engine.get(), &TSubmitEngine::RequestStop);
            }
        });
    QVERIFY(h.RunToEnd({"http://a.test"}, 10000));
    QVERIFY(stopped);
    QCOMPARE(h.StatusTexts.last(), QString("Process aborted by user"));
    QCOMPARE(h.Ended, QStringList{"http://a.test=Stopped"});
    // The page call was told to give up, and nothing was filled or opened after it.
    if (wait == "snapshot") {
        QCOMPARE(h.Page.Interrupts, 1);
        QVERIFY(h.Page.Applied.isEmpty());
    }
    QVERIFY(!h.Page.Navigations.contains("http://a.test/submit"));
}

void TRunStopTest::failingStepStillTimesOut() {
    TRunHarness h;
    h.Timings.CancelMs = 200;
    h.AddSite("http://a.test");
    h.AddSite("http://b.test");
    h.Create();
    h.Page.OnShow = [&](const QString& address) {
        h.Page.FailApply = address.startsWith("http://a.test");
    };
    QElapsedTimer clock;
    clock.start();
    QVERIFY(h.RunToEnd({"http://a.test", "http://b.test"}));
    const QString timeout = h.Expected("BAD", "Timeout", "http://a.test");
    QVERIFY(h.Log.contains(timeout));
    // The step was tried at every tick until the time-out, counted from the directory's load.
    const int tries = h.Log.indexOf(timeout);
    QVERIFY2(tries >= 3, qPrintable(QString::number(tries)));
    for (int i = 0; i < tries; ++i)
        QCOMPARE(h.Log[i], h.Expected("NORMAL", "Login", "http://a.test"));
    QCOMPARE(h.Ended, (QStringList{"http://a.test=TimeOut", "http://b.test=OK"}));
}

INKRIDER_TEST_MAIN(TRunStopTest, QGuiApplication)
#include "tst_run_stop.moc"
