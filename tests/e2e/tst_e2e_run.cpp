// The run in the real Qt WebEngine against the demo directory sites: every outcome's log lines
// in order, the counters, and the article as the sites received it, byte for byte; then the
// hostile pages (dialogs, hung scripts, HTTP logins, handlers, validation) with short timings.

#include "DemoInstallation.h"
#include "DemoSites.h"
#include "DirectoryStore.h"
#include "HistoryRecorder.h"
#include "RunLog.h"
#include "SentText.h"
#include "SequenceText.h"
#include "SubmitEngine.h"
#include "TestEnvironment.h"
#include "WebPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

Q_DECLARE_METATYPE(TAttendance)

namespace {
// Every engine gets this moment as its clock through deps.Now, and Lines() formats the expected
// text with it. Log lines can therefore be compared as whole strings, however long a run really
// takes.
const QDateTime FixedTime(QDate(2024, 3, 5), QTime(9, 30, 0));

// The text is chosen to strain the way to the server: characters beyond Latin-1, curly quotes, an
// ampersand and a hash in the author, a query in the URL, an empty line and leading spaces in the
// body. Line breaks are bare \n here; the tests compare multi-line fields through Crlf() and the
// others as plain UTF-8.
TArticleFields DemoArticle() {
    TArticleFields article;
    article.Title =
        QString::fromUtf8("Caf\u00e9 d\u00e9j\u00e0 vu \u2013 \u201cten\u201d tips \u2713");
    article.Keywords = QStringLiteral("tips, caf\u00e9, ideas");
    article.Author = QStringLiteral("Jo Ann & Co #1");
    article.URL = QStringLiteral("https://example.org/?a=1&b=2");
    article.Category = 8; // "Health & Fitness": the demo sites call it "Health: Fitness"
    article.Summary = QString::fromUtf8("First line\nsecond line \u00fc");
    article.Body = QString::fromUtf8("Body one\n\n  indented \u20ac 100\nlast line");
    article.ResourceBox =
        QString::fromUtf8("About Jo: <b>writer</b> & \u00e9diteur\nhttps://example.org");
    article.Email = QStringLiteral("jo@example.org");
    return article;
}

// A quicker pace for runs that wait out time-outs.
TRunTimings ShortTimings(int cancelMs) {
    TRunTimings timings;
    timings.SubmitMs = 300;
    timings.CancelMs = cancelMs;
    timings.LoginWaitMs = 300;
    // None of these pages puts up anything for a person after loading.
    timings.PersonSettleMs = 0;
    return timings;
}
} // namespace

class TE2eRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyDemoDirectory_data();
    void everyDemoDirectory();
    void stopWhileLoggingIn();
    void hostileDirectories();
    void neverSentAfterTimeout();
    void stopDuringHungPage();
    void healthyBesideHungPages();
    void cookiesOfEachDirectory_data();
    void cookiesOfEachDirectory();
    void hugeAnswerPage();
    void captchaInFrameOrAfterLoad_data();
    void captchaInFrameOrAfterLoad();
    void quietPageOrTimerDue_data();
    void quietPageOrTimerDue();
    void evidenceOfAnswerPages();

private:
    struct TRun {
        QStringList Log, QueueTexts, StatusTexts;
        bool Finished = false;
        // Counted apart from Finished, which would look the same if the end of the run were
        // signalled twice.
        int Ends = 0;
    };
    std::unique_ptr<TSubmitEngine> MakeEngine(TRun& run, int cancelMs,
                                              TRunRecorder* recorder = nullptr);
    std::unique_ptr<TSubmitEngine> MakeEngine(TRun& run, const TRunTimings& timings,
                                              TRunRecorder* recorder = nullptr,
                                              TAttendance attendance = TAttendance::Unattended);
    QString Url(const QString& site) const { return FSites.BaseUrl() + "/" + site; }
    // A stored directory's row; "hung2" (a site name and digits) plays the stored "hung" as a
    // directory of its own, as the demo sites do, and a demo site the installation does not
    // list uses the general script, as "good" does.
    TDirectoryRowResult DirectoryRow(const QString& url) const;
    static QStringList Lines(const QString& url, const QList<QPair<QString, QString>>& entries);

    TDemoSites FSites;
    // Declared before FStore, so that on destruction the store is released before its folder is
    // removed.
    QTemporaryDir FFolder;
    std::unique_ptr<TDirectoryStore> FStore;
    std::unique_ptr<TWebPage> FPage;
    TArticleFields FArticle = DemoArticle();
};

// The order matters: the demo installation is written with the server's port, so the server has to
// listen first, and the store can open the folder only once it is filled. If a check fails here,
// Qt Test runs none of the test functions.
void TE2eRunTest::initTestCase() {
    QVERIFY(FSites.Listen(0));
    QVERIFY(MakeDemoInstallation(FFolder.path(), FSites.Server().Port()));
    QString error;
    FStore = TDirectoryStore::Open(FFolder.path(), &error);
    QVERIFY2(FStore, qPrintable(error));
    FPage = std::make_unique<TWebPage>();
}

// For tests that change nothing but the time-out; the other timings stay at their defaults.
std::unique_ptr<TSubmitEngine> TE2eRunTest::MakeEngine(TRun& run, int cancelMs,
                                                       TRunRecorder* recorder) {
    TRunTimings timings;
    timings.CancelMs = cancelMs;
    return MakeEngine(run, timings, recorder);
}

TDirectoryRowResult TE2eRunTest::DirectoryRow(const QString& url) const {
    TDirectoryRowResult row = FStore->DirectoryRow(url);
    QString stored = url;
    while (!row.Found && stored.back().isDigit()) {
        stored.chop(1);
        row = FStore->DirectoryRow(stored);
        row.Row.accurl = url;
    }
    if (!row.Found && TDemoSites::SiteNames().contains(stored.section('/', -1))) {
        row = FStore->DirectoryRow(Url("good"));
        row.Row.accurl = url;
    }
    return row;
}

// Builds expected entries in the form the LogWritten handler records: the kind, a bar, then the
// formatted line. The pair {"BAD", "Timeout"} thus becomes "BAD|" followed by the line for that
// message and address at FixedTime.
QStringList TE2eRunTest::Lines(const QString& url, const QList<QPair<QString, QString>>& entries) {
    QStringList result;
    for (const auto& [kind, message] : entries)
        result << kind + "|" + LogLineText(FixedTime, message, url);
    return result;
}

std::unique_ptr<TSubmitEngine> TE2eRunTest::MakeEngine(TRun& run, const TRunTimings& timings,
                                                       TRunRecorder* recorder,
                                                       TAttendance attendance) {
    TSubmitEngineDeps deps;
    deps.Page = FPage.get();
    deps.NewPage = [] { return std::make_unique<TWebPage>(nullptr, TCookieStore::OwnPage); };
    deps.DirectoryRow = [this](const QString& url) { return DirectoryRow(url); };
    deps.Article = [this] { return FArticle; };
    deps.Folders = TInstallationFolders::Portable(FFolder.path());
    deps.Settings = LoadInstallationSettings(FFolder.path());
    deps.Timings = timings;
    deps.Now = [] { return FixedTime; };
    deps.Recorder = recorder;
    deps.Attendance = attendance;
    auto engine = std::make_unique<TSubmitEngine>(deps);
    connect(engine.get(), &TSubmitEngine::LogWritten, this,
            [&run](const QString& kind, const QString& line) { run.Log << kind + "|" + line; });
    connect(engine.get(), &TSubmitEngine::QueueTextChanged, this,
            [&run](const QString& text) { run.QueueTexts << text; });
    connect(engine.get(), &TSubmitEngine::StatusTextChanged, this,
            [&run](const QString& text) { run.StatusTexts << text; });
    connect(engine.get(), &TSubmitEngine::RunFinished, this, [&run] {
        run.Finished = true;
        ++run.Ends;
    });
    return engine;
}

// Both rows go through the same test body and must give the same outcome for every directory; only
// the order in which lines of different directories mix may differ.
void TE2eRunTest::everyDemoDirectory_data() {
    QTest::addColumn<TRunPace>("pace");
    QTest::addColumn<int>("jobs");
    QTest::newRow("paced, one page") << TRunPace::Paced << 1;
    QTest::newRow("fast, four pages") << TRunPace::Fast << 4;
}

void TE2eRunTest::everyDemoDirectory() {
    QFETCH(TRunPace, pace);
    QFETCH(int, jobs);
    FSites.Reset();
    FSites.Server().ClearRequests();
    QStringList urls;
    for (const char* site : {"good", "nologin", "penname", "pentaken", "badlogin", "refused",
                             "silent", "popup", "memberarea", "buttonentry", "closed"})
        urls << Url(QString::fromLatin1(site));
    QCOMPARE(FStore->DirectoryUrls(nullptr)->mid(0, urls.size()), urls);
    TRun run;
    // The silent site times out; 6 s leaves room for the 2-second login wait in one step.
    auto engine = MakeEngine(run, 6000);
    QVERIFY(engine->SetRunOptions({pace, jobs}));
    // Each directory's outcome as the window marks it: its word, the red line's words, and what
    // the page itself said around a failure marker.
    QMap<QString, QStringList> outcomes;
    connect(engine.get(), &TSubmitEngine::DirectoryOutcome,
            [&](const QString& url, const QString& outcome, const QString& reason,
                const QString& pageSays) {
                outcomes[url] = {outcome, reason, pageSays};
            });
    engine->StartRun(urls);
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 200000));
    QCOMPARE(run.Ends, 1);
    QCOMPARE(outcomes.size(), urls.size());
    QCOMPARE(outcomes[Url("good")], (QStringList{"OK", "", ""}));
    QCOMPARE(outcomes[Url("badlogin")],
             (QStringList{"BAD", "Error at login", "Invalid e-mail or password"}));
    QCOMPARE(outcomes[Url("refused")],
             (QStringList{"BAD", "Error at submit",
                          "Your article was rejected: it does not meet our guidelines."}));
    QCOMPARE(outcomes[Url("pentaken")],
             (QStringList{"BAD", "This pen name is already used by other user", ""}));
    QCOMPARE(outcomes[Url("silent")], (QStringList{"TimeOut", "Timeout", ""}));
    QCOMPARE(outcomes[Url("closed")],
             (QStringList{"BAD", "No site script for this directory", ""}));

    const auto lines = &TE2eRunTest::Lines;
    const QPair<QString, QString> login{"NORMAL", "Login"}, logued{"NORMAL", "Logued successful"},
        preparing{"NORMAL", "Preparing submission"}, ok{"OK", "Article submitted for review"},
        missing{"NORMAL", "Missing selected pen name (author name)"};
    QStringList expected;
    expected
        << lines(Url("good"), {login, logued, preparing, ok})
        << lines(Url("nologin"), {preparing, ok})
        << lines(Url("penname"),
                 {login, logued, missing, {"NORMAL", "Selected pen name added"}, preparing, ok})
        << lines(Url("pentaken"),
                 {login, logued, missing, {"BAD", "This pen name is already used by other user"}})
        << lines(Url("badlogin"), {login, {"BAD", "Error at login"}})
        << lines(Url("refused"), {login, logued, preparing, {"BAD", "Error at submit"}})
        << lines(Url("silent"), {{"BAD", "Timeout"}})
        << lines(Url("popup"), {login, logued, preparing, ok})
        << lines(Url("memberarea"), {login, logued, preparing, ok})
        << lines(Url("buttonentry"), {login, logued, preparing, ok})
        << lines(Url("closed"), {{"BAD", "No site script for this directory"}});
    // Pages side by side interleave their directories' lines; each directory's stay the same.
    QCOMPARE(LinesByDirectory(run.Log), LinesByDirectory(expected));
    if (jobs == 1) {
        QCOMPARE(run.Log, expected);
        QStringList counters;
        for (int n = urls.size(); n >= 0; --n)
            counters << PendingText(n);
        QCOMPARE(run.QueueTexts, counters << QString());
    } else {
        QCOMPARE(run.QueueTexts.first(), PendingText(urls.size()));
        QCOMPARE(run.QueueTexts.last(), QString());
    }
    QCOMPARE(run.StatusTexts, (QStringList{"", "Process Completed"}));

    // The good site received every article field as typed.
    const QList<THttpRequest> good = FSites.RequestsOf("good");
    QCOMPARE(good.last().Path, QString("/good/dosubmit.php"));
    const THttpRequest& form = good.last();
    QCOMPARE(form.Field("title"), FArticle.Title.toUtf8());
    QCOMPARE(form.Field("category"), QByteArray("Health: Fitness"));
    QCOMPARE(form.Field("author"), FArticle.Author.toUtf8());
    QCOMPARE(form.Field("url"), FArticle.URL.toUtf8());
    QCOMPARE(form.Field("email"), FArticle.Email.toUtf8());
    QCOMPARE(form.Field("summary"), Crlf(FArticle.Summary));
    QCOMPARE(form.Field("body"), Crlf(FArticle.Body));
    QCOMPARE(form.Field("resource"), Crlf(FArticle.ResourceBox));
    QCOMPARE(form.Field("keywords"), FArticle.Keywords.toUtf8());
    QCOMPARE(form.Field("terms"), QByteArray("agreed"));
    QCOMPARE(form.Field("agree"), QByteArray("Yes, I Agree"));
    const QList<THttpRequest> goodLogin = FSites.RequestsOf("good");
    QCOMPARE(goodLogin[1].Field("email"), QByteArray("writer@example.org"));
    QCOMPARE(goodLogin[1].Field("password"), QByteArray("demo-pass"));

    // The pen name reached the pen-name page as typed, and was then chosen from the list.
    bool added = false;
    for (const THttpRequest& request : FSites.RequestsOf("penname"))
        added |= request.Path.endsWith("/addpen.php") &&
                 request.Field("name") == FArticle.Author.toUtf8();
    QVERIFY(added);
    QCOMPARE(FSites.RequestsOf("penname").last().Field("penname"), FArticle.Author.toUtf8());

    // The member area's link query went to its submission script; its page script sent the form.
    const QList<THttpRequest> member = FSites.RequestsOf("memberarea");
    bool linked = false;
    for (const THttpRequest& request : member)
        linked |= request.Path.endsWith("/submit.php") && request.RawQuery == "a=1&b=2";
    QVERIFY(linked);
    QCOMPARE(member.last().Field("body"), Crlf(FArticle.Body));
    // The pop-up never opened.
    for (const THttpRequest& request : FSites.RequestsOf("popup"))
        QVERIFY(!request.Path.endsWith("/offer.html"));
    // Nothing was sent for the directory without a script.
    QVERIFY(FSites.RequestsOf("closed").isEmpty());
}

void TE2eRunTest::stopWhileLoggingIn() {
    FSites.Server().ClearRequests();
    TRun run;
    auto engine = MakeEngine(run, 30000);
    engine->StartRun({Url("good"), Url("refused")});
    // Stop is asked for only once the engine reports this step, so it interrupts the first
    // directory in the middle of its work and not before the run has begun.
    QVERIFY(QTest::qWaitFor([&] { return engine->SubmitStep() == 2; }, 20000));
    engine->RequestStop();
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 10000));
    QCOMPARE(run.Log.last(),
             "NORMAL|" + LogLineText(FixedTime, "Process aborted by user", Url("good")));
    QCOMPARE(run.StatusTexts.last(), QString("Process aborted by user"));
    // The login form's own navigation may still be under way when the blank page is asked for.
    QTRY_COMPARE_WITH_TIMEOUT(FPage->CurrentUrl(), QUrl("about:blank"), 3000);
    // Stop ends the whole run, not just the current directory: the second one is never contacted.
    QVERIFY(FSites.RequestsOf("refused").isEmpty());
}

void TE2eRunTest::hostileDirectories() {
    FSites.Server().ClearRequests();
    QStringList urls;
    for (const char* site :
         {"dialogs", "dialogloop", "hung", "httpauth", "handlers", "validation", "busy"})
        urls << Url(QString::fromLatin1(site));
    // Read as http; refused at once.
    const QString bare = FSites.BaseUrl().mid(7) + "/good2";
    const QString ftp = "ftp://" + FSites.BaseUrl().mid(7) + "/ftp";
    urls << bare << ftp;
    QVERIFY(FStore->DirectoryUrls(nullptr)->contains(bare));
    TRun run;
    // Long enough for the busy page's three seconds with time to spare on a loaded machine.
    auto engine = MakeEngine(run, ShortTimings(6000));
    engine->StartRun(urls);
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 200000));

    const QPair<QString, QString> login{"NORMAL", "Login"}, logued{"NORMAL", "Logued successful"},
        preparing{"NORMAL", "Preparing submission"}, ok{"OK", "Article submitted for review"},
        timeout{"BAD", "Timeout"};
    QList<QPair<QString, QString>> loop;
    for (int i = 1; i <= TSubmitEngine::DialogLinesPerDirectory; ++i)
        loop << qMakePair(QString("NORMAL"),
                          QString("Page alert (dismissed): Please wait (%1)").arg(i));
    loop << qMakePair(QString("NORMAL"), QString("Further page dialogs answered without a line"))
         << timeout;
    QStringList expected;
    expected << Lines(Url("dialogs"),
                      {{"NORMAL", "Page alert (dismissed): Welcome to the dialogs directory!"},
                       login,
                       {"NORMAL", "Page question (accepted): Log in now?"},
                       logued,
                       {"NORMAL", "Page prompt (cancelled): How did you hear about us?"},
                       preparing,
                       {"NORMAL", "Page question (accepted): Send this article now?"},
                       ok})
             << Lines(Url("dialogloop"), loop) << Lines(Url("hung"), {timeout})
             << Lines(Url("httpauth"),
                      {{"NORMAL", "HTTP login asked for (cancelled): " + Url("httpauth/login.php")},
                       timeout})
             << Lines(Url("handlers"), {login, logued, preparing, ok})
             << Lines(Url("validation"), {login, logued, preparing, ok})
             << Lines(Url("busy"), {login, logued, preparing, ok})
             << Lines(bare, {login, logued, preparing, ok})
             << Lines(ftp, {{"BAD", "Not an http or https address: \"" + ftp + "/login.php\""}});
    // A list comparison names only the sizes: say which line differs.
    for (int i = 0; i < std::min(run.Log.size(), expected.size()); ++i)
        QCOMPARE(run.Log.at(i), expected.at(i));
    QCOMPARE(run.Log, expected);

    // Every value in its own field, sent once, although the handlers moved fields and sent the
    // form themselves.
    const QList<THttpRequest> handlers = FSites.RequestsOf("handlers");
    QCOMPARE(handlers[1].Path, QString("/handlers/dologin.php"));
    QCOMPARE(handlers[1].Field("password"), QByteArray("demo-pass"));
    QCOMPARE(handlers[1].Field("nickname"), QByteArray());
    int sent = 0;
    for (const THttpRequest& request : handlers) {
        if (request.Path.endsWith("/dosubmit.php")) {
            ++sent;
            QCOMPARE(request.Field("title"), FArticle.Title.toUtf8());
            QCOMPARE(request.Field("body"), Crlf(FArticle.Body));
            QCOMPARE(request.Field("keywords"), FArticle.Keywords.toUtf8());
        }
    }
    QCOMPARE(sent, 1);
    // The form the browser's own rules refused went out as filled.
    const THttpRequest validated = FSites.RequestsOf("validation").last();
    QCOMPARE(validated.Path, QString("/validation/dosubmit.php"));
    QCOMPARE(validated.Field("blog"), QByteArray("my blog"));
    QCOMPARE(validated.Field("phone"), QByteArray());
    // One HTTP login request, cancelled.
    QCOMPARE(FSites.RequestsOf("httpauth").size(), 1);
    QVERIFY(FSites.RequestsOf("ftp").isEmpty());
}

void TE2eRunTest::neverSentAfterTimeout() {
    // The submission page keeps the browser busy for 3 seconds while the step reads it; the
    // time-out comes meanwhile. The page that shows up afterwards is never filled or sent.
    FSites.Server().ClearRequests();
    TRun run;
    // The limit of 2 seconds is shorter than the 3 seconds the page blocks, which forces the
    // time-out. hostileDirectories() allows 6 seconds and expects the same site to succeed.
    auto engine = MakeEngine(run, ShortTimings(2000));
    engine->StartRun({Url("busy"), Url("good")});
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 60000));
    // Log lines carry the address in double quotes. Including the closing quote keeps longer
    // addresses that begin the same way out of the match.
    const QStringList busy = run.Log.filter("\"" + Url("busy") + "\"");
    QCOMPARE(busy.last(), Lines(Url("busy"), {{"BAD", "Timeout"}}).first());
    QVERIFY(run.Log.filter("Preparing submission in \"" + Url("busy")).isEmpty());
    // The run is over, but a late answer from the blocked page could still set off a request; this
    // extra second of event processing gives it the chance to show up.
    QTest::qWait(1000);
    for (const THttpRequest& request : FSites.RequestsOf("busy"))
        QVERIFY2(!request.Path.endsWith("/dosubmit.php"), qPrintable(request.Path));
    // The next directory must succeed on the same page although the one before left it blocked.
    QCOMPARE(run.Log.last(), Lines(Url("good"), {{"OK", "Article submitted for review"}}).first());
}

void TE2eRunTest::stopDuringHungPage() {
    FSites.Server().ClearRequests();
    // A long call time-out: Stop must not wait it out.
    FPage->SetScriptTimeout(60000);
    TRun run;
    auto engine = MakeEngine(run, 30000);
    // Pressed from the event loop, as the window's button is: a step is waiting for the hung
    // page by then, inside its own loop.
    QElapsedTimer clock;
    // The engine is the context object, so the connection and the pending timers end with it. The
    // delay of 2.5 seconds lets the page arrive and hang before Stop is pressed.
    connect(&FSites.Server(), &TLoopbackHttpServer::RequestReceived, engine.get(),
            [&](const THttpRequest& request) {
                if (request.Path.startsWith("/hung/"))
                    QTimer::singleShot(2500, engine.get(), [&] {
                        clock.start();
                        engine->RequestStop();
                    });
            });
    engine->StartRun({Url("hung"), Url("good")});
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 60000));
    // The page is shared with the other tests, so the long time-out is taken back before the
    // checks below, any of which may leave the function.
    FPage->SetScriptTimeout(5000);
    // The clock becomes valid only when the timer has fired, which proves that Stop was pressed
    // and the run did not end by itself.
    QVERIFY(clock.isValid());
    // Measured from the press of Stop. Ten seconds is far below both the 60-second script time-out
    // and the 30-second step limit, so neither of them can have ended the wait.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // The whole log is this one line: no time-out for the hung site and nothing about the second
    // directory.
    QCOMPARE(run.Log, Lines(Url("hung"), {{"NORMAL", "Process aborted by user"}}));
    QCOMPARE(FPage->CurrentUrl(), QUrl("about:blank"));
    QVERIFY(FSites.RequestsOf("good").isEmpty());
}

void TE2eRunTest::healthyBesideHungPages() {
    // Four pages: three whose login page runs an endless script, and a healthy directory. A
    // call to a hung page holds the event loop until the call's own time-out, longer than a
    // step's time-out; the healthy directory waits for its turn meanwhile, and ends as alone.
    FSites.Server().ClearRequests();
    TRun run;
    TRunTimings timings;
    timings.CancelMs = 4000;
    auto engine = MakeEngine(run, timings);
    QVERIFY(engine->SetRunOptions({TRunPace::Fast, 4}));
    const QStringList hung{Url("hung"), Url("hung2"), Url("hung3")};
    engine->StartRun(hung + QStringList{Url("good")});
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 120000));
    QMap<QString, QStringList> expected;
    expected[Url("good")] = Lines(Url("good"), {{"NORMAL", "Login"},
                                                {"NORMAL", "Logued successful"},
                                                {"NORMAL", "Preparing submission"},
                                                {"OK", "Article submitted for review"}});
    for (const QString& url : hung)
        expected[url] = Lines(url, {{"BAD", "Timeout"}});
    QCOMPARE(LinesByDirectory(run.Log), expected);
    QCOMPARE(FSites.RequestsOf("good").last().Path, QString("/good/dosubmit.php"));
}

void TE2eRunTest::cookiesOfEachDirectory_data() {
    QTest::addColumn<int>("jobs");
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QStringList>("outcomes"); // each site's last line
    const QString ok = "OK|Article submitted for review", timeout = "BAD|Timeout";
    // One page keeps the browser's shared cookies from one directory to the next.
    QTest::newRow("one page") << 1 << QStringList{"member1", "member2"} << QStringList{ok, timeout};
    // Side by side, whichever page a directory lands on, it starts with cookies of its own.
    QTest::newRow("two pages") << 2 << QStringList{"member3", "member4", "member5", "member6"}
                               << QStringList{ok, ok, ok, ok};
}

void TE2eRunTest::cookiesOfEachDirectory() {
    // The member sites share the host's session cookie: a login page asked for with one shows
    // "Welcome back" without its form, and its directory times out.
    QFETCH(int, jobs);
    QFETCH(QStringList, sites);
    QFETCH(QStringList, outcomes);
    FSites.Server().ClearRequests();
    TRun run;
    TRunTimings timings;
    timings.CancelMs = 3000;
    auto engine = MakeEngine(run, timings);
    QVERIFY(engine->SetRunOptions({TRunPace::Fast, jobs}));
    QStringList urls;
    for (const QString& site : sites)
        urls << Url(site);
    engine->StartRun(urls);
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 60000));
    const QMap<QString, QStringList> lines = LinesByDirectory(run.Log);
    for (qsizetype i = 0; i < sites.size(); ++i) {
        const QString line = lines.value(urls[i]).value(lines.value(urls[i]).size() - 1);
        const QStringList expected = outcomes[i].split('|');
        QCOMPARE(line, Lines(urls[i], {{expected[0], expected[1]}}).first());
    }
}

void TE2eRunTest::hugeAnswerPage() {
    // The answer holds 50 MB before its acceptance; it is read within the step's own time-out,
    // and the history keeps its markup cut to a size it can hold.
    QTemporaryDir folder;
    THistoryOpen open = THistoryStore::Open(folder.path(), true);
    QVERIFY2(open.Store, qPrintable(open.Error));
    open.Store->SetEvidenceLimit(256 << 20);
    THistoryRecorder recorder(open.Store.get(), {}, RunSourceWindow);
    TRun run;
    QElapsedTimer clock;
    clock.start();
    auto engine = MakeEngine(run, 30000, &recorder);
    QVERIFY(engine->SetRunOptions({TRunPace::Fast, 1}));
    qint64 sentAt = -1; // when the article went out: the answer's step starts
    connect(engine.get(), &TSubmitEngine::LogWritten, this,
            [&](const QString&, const QString& line) {
                if (line.contains("Preparing submission"))
                    sentAt = clock.elapsed();
            });
    engine->StartRun({Url("huge")});
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 120000));
    qInfo("huge answer page: run of %lld ms, its answer read %lld ms after the send",
          clock.elapsed(), clock.elapsed() - sentAt);
    QCOMPARE(run.Log.last(), Lines(Url("huge"), {{"OK", "Article submitted for review"}}).first());
    QString error;
    const std::optional<THistoryRun> kept = open.Store->Run(recorder.CurrentRun(), &error);
    QVERIFY2(kept, qPrintable(error));
    const std::optional<QByteArray> markup = open.Store->Markup(kept->Directories.at(0), &error);
    QVERIFY2(markup, qPrintable(error));
    QVERIFY(markup->startsWith("<body><h1>Latest articles</h1>"));
    QVERIFY2(markup->size() <= TWebPage::MarkupLimit * 3,
             qPrintable(QString::number(markup->size())));
}

void TE2eRunTest::captchaInFrameOrAfterLoad_data() {
    QTest::addColumn<TRunPace>("pace");
    QTest::addColumn<TAttendance>("attendance");
    QTest::newRow("paced, unattended") << TRunPace::Paced << TAttendance::Unattended;
    QTest::newRow("fast, unattended") << TRunPace::Fast << TAttendance::Unattended;
    QTest::newRow("paced, attended") << TRunPace::Paced << TAttendance::Attended;
    QTest::newRow("fast, attended") << TRunPace::Fast << TAttendance::Attended;
}

void TE2eRunTest::captchaInFrameOrAfterLoad() {
    // Submission pages with their captcha in a frame of their own, or put up 300 ms or 1.5 s
    // after loading: nothing is sent at either pace. Unattended, each directory ends at once
    // with its line; attended, each pauses for the person (who skips it here).
    QFETCH(TRunPace, pace);
    QFETCH(TAttendance, attendance);
    FSites.Server().ClearRequests();
    TRun run;
    auto engine = MakeEngine(run, TRunTimings{}, nullptr, attendance);
    QVERIFY(engine->SetRunOptions({pace, 3}));
    const QStringList sites{"framecaptcha", "latecaptcha", "slowcaptcha"};
    QStringList urls;
    for (const QString& site : sites)
        urls << Url(site);
    QStringList paused;
    connect(engine.get(), &TSubmitEngine::PersonNeeded, this,
            [&paused](const QString& url, const QString&) { paused << url; });
    engine->StartRun(urls);
    if (attendance == TAttendance::Attended) {
        QVERIFY(QTest::qWaitFor([&] { return paused.size() == sites.size(); }, 60000));
        while (engine->SkipDirectory())
            ;
    }
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 60000));
    const QString what = "the page shows a captcha picture";
    const QMap<QString, QStringList> lines = LinesByDirectory(run.Log);
    for (const QString& url : urls) {
        QStringList expected = Lines(url, {{"NORMAL", "Login"}, {"NORMAL", "Logued successful"}});
        if (attendance == TAttendance::Unattended)
            expected << Lines(url, {{"BAD", "A person is needed: " + what}});
        else
            expected << Lines(url, {{"NORMAL", "Waiting for you: " + what},
                                    {"BAD", "Skipped by you: the page needed a person"}});
        QCOMPARE(lines.value(url), expected);
    }
    for (const QString& site : sites)
        for (const THttpRequest& request : FSites.RequestsOf(site))
            QVERIFY2(!request.Path.endsWith("/dosubmit.php"), qPrintable(request.Path));
}

void TE2eRunTest::quietPageOrTimerDue_data() {
    QTest::addColumn<TRunPace>("pace");
    QTest::newRow("paced") << TRunPace::Paced;
    QTest::newRow("fast") << TRunPace::Fast;
}

void TE2eRunTest::quietPageOrTimerDue() {
    // The waits for a late captcha and for editors last far beyond the time-out here: a page
    // that has nothing pending is filled at once, or its directory would end "Timeout"; a page
    // whose script has a timer due is filled after the timer ran, as the field it sets shows.
    QFETCH(TRunPace, pace);
    FSites.Server().ClearRequests();
    TRunTimings timings;
    timings.CancelMs = 20000;
    timings.PersonSettleMs = 60000;
    timings.EditorStartMs = 60000;
    timings.EditorWaitMs = 60000;
    TRun run;
    auto engine = MakeEngine(run, timings);
    QVERIFY(engine->SetRunOptions({pace, 2}));
    const QStringList sites{"readyatonce", "lateready"};
    QStringList urls;
    for (const QString& site : sites)
        urls << Url(site);
    engine->StartRun(urls);
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 60000));
    const QMap<QString, QStringList> lines = LinesByDirectory(run.Log);
    for (const QString& url : urls)
        QCOMPARE(lines.value(url).last(),
                 Lines(url, {{"OK", "Article submitted for review"}}).first());
    for (const QString& site : sites) {
        QStringList ready;
        for (const THttpRequest& request : FSites.RequestsOf(site))
            if (request.Path.endsWith("/dosubmit.php"))
                ready << request.Field("ready");
        QCOMPARE(ready, QStringList{"yes"});
    }
}

void TE2eRunTest::evidenceOfAnswerPages() {
    // What the history keeps of each directory is the answer page as the browser rendered it
    // and its markup as the page gave it, taken before the page was blanked.
    QTemporaryDir folder;
    THistoryOpen open = THistoryStore::Open(folder.path(), true);
    QVERIFY2(open.Store, qPrintable(open.Error));
    open.Store->SetEvidenceLimit(64 << 20);
    // The recorder uses the store through a bare pointer and the engine uses the recorder.
    // Declared in this order they are destroyed in reverse: engine, recorder, store, and the
    // folder last.
    THistoryRecorder recorder(open.Store.get(), {}, RunSourceWindow);
    TRun run;
    auto engine = MakeEngine(run, 30000, &recorder);
    engine->StartRun({Url("good"), Url("refused")});
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 60000));
    // A failure to record appears as a log line and does not stop the run, so it has to be looked
    // for before the stored evidence is read.
    QVERIFY2(run.Log.filter("History not recorded").isEmpty(), qPrintable(run.Log.join('\n')));

    QString error;
    const std::optional<THistoryRun> kept = open.Store->Run(recorder.CurrentRun(), &error);
    QVERIFY2(kept, qPrintable(error));
    // In the order of the run: index 0 is the accepted answer, index 1 the refused one. The
    // different backgrounds reveal a screenshot filed under the wrong directory.
    const struct {
        QColor Colour;
        QByteArray Body;
    } answers[] = {
        {DemoAcceptedColour(),
         "<body style=\"background:#e8f5e9\"><p>Thank you! Your article has been submitted for "
         "review.</p></body>"},
        {DemoRefusedColour(), "<body style=\"background:#ffebee\"><p class=\"error\">Your article "
                              "was rejected: it does not meet our guidelines.</p></body>"},
    };
    QCOMPARE(kept->Directories.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const THistoryDirectory& directory = kept->Directories.at(i);
        QCOMPARE(open.Store->Markup(directory, &error), std::optional<QByteArray>(answers[i].Body));
        const std::optional<QByteArray> png = open.Store->Screenshot(directory, &error);
        QVERIFY2(png, qPrintable(error));
        // These eight bytes are the signature every PNG file starts with.
        QCOMPARE(png->left(8), QByteArray("\x89PNG\r\n\x1a\n"));
        QImage shot;
        QVERIFY(shot.loadFromData(*png, "PNG"));
        // The view's size is in logical pixels and the image's in device pixels: at a ratio of 1.5
        // a view of 800 by 600 gives an image of 1200 by 900.
        QCOMPARE(shot.size(), FPage->View()->size() * FPage->View()->devicePixelRatio());
        // The page's own background, far from its text, and its dark text at the top left.
        QCOMPARE(shot.pixelColor(shot.width() - 10, shot.height() - 10), answers[i].Colour);
        bool text = false;
        // Searches the top left 300 by 40 pixels for one dark pixel. Lightness runs from 0 to 255,
        // and the backgrounds lie at about 238 and 245, so only the text can fall below 100. This
        // tells a rendered page from one that had merely painted its background.
        for (int x = 0; x < 300 && !text; ++x)
            for (int y = 0; y < 40 && !text; ++y)
                text = shot.pixelColor(x, y).lightness() < 100;
        QVERIFY2(text, "the answer's text is not in the screenshot");
    }
    // The evidence above shows the answers although the page is blank by now, so it must have been
    // taken before the blanking.
    QCOMPARE(FPage->CurrentUrl(), QUrl("about:blank"));
}

// The page's view is a widget, which needs a QApplication and not just a core application. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
INKRIDER_TEST_MAIN(TE2eRunTest, QApplication)
#include "tst_e2e_run.moc"
