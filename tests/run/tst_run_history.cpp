// The run as the history records it, against a fake page: every outcome with its lines, step
// and evidence; a history that fails during a run; a run cut off and resumed; a retry of the
// failures; the duplicate guard.

#include "ArticleHash.h"
#include "HistoryRecorder.h"
#include "RunHarness.h"
#include "RunSelection.h"
#include "TestEnvironment.h"

#include <QGuiApplication>

namespace {
// The run harness with a real history in its folder.
class THistoryHarness : public TRunHarness {
public:
    std::unique_ptr<THistoryStore> Store;
    std::unique_ptr<THistoryRecorder> History;

    THistoryHarness() {
        THistoryOpen open = THistoryStore::Open(Folder.filePath("history"), true);
        Store = std::move(open.Store);
        Store->SetEvidenceLimit(1 << 20);
        History = std::make_unique<THistoryRecorder>(Store.get(), QString(), RunSourceWindow);
        Recorder = History.get();
    }

    THistoryRun LastRun() const {
        QString error;
        return *Store->Run(*Store->LatestRun(&error), &error);
    }
    // The lines kept for a directory, as "KIND|line" like the harness's log.
    QStringList KeptLines(const THistoryDirectory& directory) const {
        QString error;
        QStringList lines;
        const QList<THistoryLine> kept =
            Store->Lines(directory.Id, &error).value_or(QList<THistoryLine>());
        for (const THistoryLine& line : kept)
            lines << line.Kind + QLatin1Char('|') + line.Text;
        return lines;
    }
    QStringList Outcomes(const THistoryRun& run) const {
        QStringList outcomes;
        for (const THistoryDirectory& directory : run.Directories)
            outcomes << directory.Url + QLatin1Char('=') + DirectoryState(directory, run.End);
        return outcomes;
    }
};

// Fails every call from the nth on (counting from 1), as a history on a full disk would.
class TFailingRecorder : public TRunRecorder {
public:
    explicit TFailingRecorder(int failFrom) : FFailFrom(failFrom) {}
    QString RunStarted(const QStringList&, const TArticleFields&) override { return Call(); }
    QString DirectoryStarted(const QString&) override { return Call(); }
    QString StepReached(const QString&, int) override { return Call(); }
    QString ArticleSending(const QString&) override { return Call(); }
    QString LineWritten(const QString&, const QString&, const QString&) override { return Call(); }
    QString CaptureEvidence(const QString&, TPage&) override { return Call(); }
    QString PersonAnswered(const QString&, const QString&) override { return Call(); }
    QString DirectoryEnded(const QString&, const QString&) override { return Call(); }
    QString RunEnded(bool) override { return Call(); }

private:
    QString Call() { return ++FCalls >= FFailFrom ? QStringLiteral("disk full") : QString(); }
    int FFailFrom;
    int FCalls = 0;
};

const QString A = QStringLiteral("http://a.test"), B = QStringLiteral("http://b.test"),
              C = QStringLiteral("http://c.test"), D = QStringLiteral("http://d.test"),
              E = QStringLiteral("http://e.test");
} // namespace

Q_DECLARE_METATYPE(TSiteSpec)

class TRunHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void everyOutcome_data();
    void everyOutcome();
    void severalPagesAtOnce();
    void personAnswerKept_data();
    void personAnswerKept();
    void historyErrorDuringRun_data();
    void historyErrorDuringRun();
    void evidenceThatCannotBeWritten();
    void interruptedThenResumed_data();
    void interruptedThenResumed();
    void retryTakesTheFailures();
    void duplicateGuardByHash();
};

void TRunHistoryTest::everyOutcome_data() {
    QTest::addColumn<TSiteSpec>("spec");
    QTest::addColumn<QString>("how"); // "" runs to its end; "stop" stops in step 5; "none": no
                                      // script; "nobody": no body field on the submission page
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("page"); // the screen whose markup is kept; empty: none kept
    TSiteSpec spec;
    QTest::newRow("accepted") << spec << ""
                              << "OK" << 5 << true << "/done";
    spec.LoginAnswer = "Invalid login";
    QTest::newRow("login refused") << spec << ""
                                   << "BAD" << 2 << false << "/dologin";
    spec = {};
    spec.SubmitAnswer = "Article refused";
    QTest::newRow("article refused") << spec << ""
                                     << "BAD" << 5 << true << "/done";
    spec = {};
    spec.HavePenName = true;
    spec.PenInList = false;
    spec.PenAnswer = "Pen name taken";
    QTest::newRow("pen name taken") << spec << ""
                                    << "BAD" << 4 << false << "/addpen";
    spec = {};
    spec.SubmitAnswer = "Please wait";
    QTest::newRow("timed out") << spec << ""
                               << "TimeOut" << 5 << true << "/done";
    QTest::newRow("stopped") << spec << "stop"
                             << "Stopped" << 5 << true << "/done";
    QTest::newRow("no site script") << TSiteSpec{} << "none"
                                    << "BAD" << 0 << false << "";
    // Refused before anything was filled: never sent, so never a duplicate to guard against.
    QTest::newRow("no body field") << TSiteSpec{} << "nobody"
                                   << "BAD" << 3 << false << "/submit";
}

void TRunHistoryTest::everyOutcome() {
    QFETCH(TSiteSpec, spec);
    QFETCH(QString, how);
    QFETCH(QString, outcome);
    QFETCH(int, step);
    QFETCH(bool, sent);
    QFETCH(QString, page);
    THistoryHarness h;
    // Only the answer that never comes waits it out; a loaded machine must not time out a step.
    h.Timings.CancelMs = 1000;
    if (how != "none")
        h.AddSite(A, spec);
    if (how == "nobody")
        h.Page.Screens[A + "/submit"].Snapshot.TextAreas = {Element(0, "wpTextbox1")};
    for (auto it = h.Page.Screens.begin(); it != h.Page.Screens.end(); ++it)
        it->Colour = it.key().contains(page) ? QColor(10, 200, 30) : QColor(Qt::white);
    h.Create();
    if (how == "stop") {
        h.Engine->StartRun({A});
        QVERIFY(QTest::qWaitFor([&] { return h.Engine->SubmitStep() == 5; }, 3000));
        h.Engine->RequestStop();
        QVERIFY(QTest::qWaitFor([&] { return h.Finished > 0; }, 3000));
    } else {
        QVERIFY(h.RunToEnd({A}));
    }
    const THistoryRun run = h.LastRun();
    QCOMPARE(run.End, how == "stop" ? TRunEnd::Stopped : TRunEnd::Completed);
    QCOMPARE(run.Title, h.Article.Title);
    QCOMPARE(run.Hash, ArticleHash(h.Article));
    QCOMPARE(run.Directories.size(), 1);
    const THistoryDirectory& directory = run.Directories.first();
    QCOMPARE(directory.Outcome, outcome);
    QCOMPARE(directory.Step, step);
    QCOMPARE(directory.Sending, sent);
    // Every line the log showed for the directory, in order, with its kind.
    QCOMPARE(h.KeptLines(directory), h.Log);
    QString error;
    if (page.isEmpty()) {
        QVERIFY(directory.MarkupFile.isEmpty() && directory.ShotFile.isEmpty());
        return;
    }
    // The page the directory ended on, before it was blanked.
    QString shown;
    for (auto it = h.Page.Screens.cbegin(); it != h.Page.Screens.cend(); ++it)
        if (it.key().contains(page))
            shown = it->Markup;
    QCOMPARE(h.Store->Markup(directory, &error), std::optional<QByteArray>(shown.toUtf8()));
    QImage shot;
    QVERIFY(shot.loadFromData(*h.Store->Screenshot(directory, &error), "PNG"));
    QCOMPARE(shot.size(), TFakePage::ShotSize);
    QCOMPARE(QColor(shot.pixel(5, 5)), QColor(10, 200, 30));
}

void TRunHistoryTest::severalPagesAtOnce() {
    // Three directories side by side on three pages, their events interleaved: each keeps its
    // own outcome, step, lines and the page it ended on.
    THistoryHarness h;
    h.Timings.CancelMs = 1000;
    h.Options.Jobs = 3;
    TSiteSpec refused, waiting;
    refused.LoginAnswer = "Invalid login";
    waiting.SubmitAnswer = "Please wait";
    h.AddSite(A);
    h.AddSite(B, refused);
    h.AddSite(C, waiting);
    h.Create();
    QVERIFY(h.RunToEnd({A, B, C}));
    QCOMPARE(h.MorePages.size(), 2);
    const THistoryRun run = h.LastRun();
    QCOMPARE(run.End, TRunEnd::Completed);
    QCOMPARE(h.Outcomes(run), QStringList({A + "=OK", B + "=BAD", C + "=TimeOut"}));
    const QList<QPair<int, QString>> ends{{5, "/done"}, {2, "/dologin"}, {5, "/done"}};
    for (int i = 0; i < run.Directories.size(); ++i) {
        const THistoryDirectory& directory = run.Directories[i];
        QCOMPARE(directory.Step, ends[i].first);
        QStringList lines;
        for (const QString& line : h.Log)
            if (line.endsWith(directory.Url + QLatin1Char('"')))
                lines << line;
        QVERIFY(!lines.isEmpty());
        QCOMPARE(h.KeptLines(directory), lines);
        QString error;
        const QString screen = directory.Url + ends[i].second;
        QVERIFY2(h.Page.Screens.contains(screen), qPrintable(screen));
        QCOMPARE(h.Store->Markup(directory, &error),
                 std::optional<QByteArray>(h.Page.Screens.value(screen).Markup.toUtf8()));
    }
}

void TRunHistoryTest::personAnswerKept_data() {
    QTest::addColumn<bool>("attended");
    QTest::addColumn<QString>("answer"); // what the person does once the directory pauses
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("person"); // as the history keeps it
    QTest::newRow("nobody there") << false << ""
                                  << "BAD"
                                  << "unattended";
    QTest::newRow("continued") << true << "continue"
                               << "OK"
                               << "continued";
    QTest::newRow("skipped") << true << "skip"
                             << "BAD"
                             << "skipped";
    QTest::newRow("pause limit") << true << ""
                                 << "BAD"
                                 << "limit";
    QTest::newRow("stopped") << true << "stop"
                             << "Stopped"
                             << "stopped";
}

void TRunHistoryTest::personAnswerKept() {
    // A page that asked for a person: the history keeps how the pause ended beside the
    // directory's outcome; a directory whose pages never asked keeps nothing there.
    QFETCH(bool, attended);
    QFETCH(QString, answer);
    QFETCH(QString, outcome);
    QFETCH(QString, person);
    THistoryHarness h;
    h.Timings.CancelMs = 2000;
    h.Timings.PauseLimitMs = answer.isEmpty() ? 300 : 60000;
    TSiteSpec question;
    question.SubmitQuestion = "What colour is the sky";
    h.AddSite(A, question);
    h.AddSite(B);
    h.Attendance = attended ? TAttendance::Attended : TAttendance::Unattended;
    h.Create();
    QObject::connect(h.Engine.get(), &TSubmitEngine::PersonNeeded, [&] {
        QTimer::singleShot(0, [&] {
            if (answer == "continue")
                QVERIFY(h.Engine->ContinueDirectory());
            else if (answer == "skip")
                QVERIFY(h.Engine->SkipDirectory());
            else if (answer == "stop")
                h.Engine->RequestStop();
        });
    });
    QVERIFY(h.RunToEnd({A, B}, 10000));
    const THistoryRun run = h.LastRun();
    const THistoryDirectory& a = run.Directories.at(0);
    QCOMPARE(a.Outcome, outcome);
    QCOMPARE(a.Person, person);
    if (answer != "stop")
        QCOMPARE(run.Directories.at(1).Person, QString());
    // The pause's own lines are kept with the directory's other lines.
    QCOMPARE(h.KeptLines(a).filter("What colour is the sky").size(), 1);
}

void TRunHistoryTest::historyErrorDuringRun_data() {
    QTest::addColumn<int>("failFrom"); // the recorder's calls over A (accepted), B (login refused)
    QTest::addColumn<int>("at");       // where the red line stands in the log
    QTest::newRow("from the run's start") << 1 << 0;
    QTest::newRow("from A's first line") << 4 << 1;
    QTest::newRow("from A's evidence") << 13 << 4;
    QTest::newRow("from B's end") << 19 << 6;
    QTest::newRow("from the run's end") << 21 << 6;
}

void TRunHistoryTest::historyErrorDuringRun() {
    QFETCH(int, failFrom);
    QFETCH(int, at);
    TRunHarness plain;
    TSiteSpec refused;
    refused.LoginAnswer = "Invalid login";
    plain.AddSite(A);
    plain.AddSite(B, refused);
    plain.Create();
    QVERIFY(plain.RunToEnd({A, B}));

    TFailingRecorder failing(failFrom);
    TRunHarness h;
    h.AddSite(A);
    h.AddSite(B, refused);
    h.Recorder = &failing;
    h.Create();
    QVERIFY(h.RunToEnd({A, B}));
    // One red line, and the run goes on as it would have.
    const QStringList reports = h.Log.filter("History not recorded: disk full");
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports.first().startsWith("BAD|"));
    QCOMPARE(h.Log.indexOf(reports.first()), at);
    QStringList rest = h.Log;
    rest.removeAll(reports.first());
    QCOMPARE(rest, plain.Log);
    QCOMPARE(h.Ended, plain.Ended);
    QCOMPARE(h.StatusTexts, plain.StatusTexts);
    // The next run reports its own failure once.
    h.Finished = 0;
    QVERIFY(h.RunToEnd({A}));
    QCOMPARE(h.Log.filter("History not recorded").size(), 2);
}

void TRunHistoryTest::evidenceThatCannotBeWritten() {
    // The evidence files are written beside the run; when they cannot be, the run says so once
    // and goes on, and every directory keeps its outcome and lines without evidence.
    THistoryHarness h;
    h.Timings.CancelMs = 1000;
    const QString evidence = h.Store->EvidenceFolder();
    QVERIFY(QDir(evidence).removeRecursively());
    QFile blocker(evidence.chopped(1));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TSiteSpec refused;
    refused.LoginAnswer = "Invalid login";
    h.AddSite(A);
    h.AddSite(B, refused);
    h.Create();
    QVERIFY(h.RunToEnd({A, B}));
    const QStringList reports = h.Log.filter("History not recorded: ");
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports.first().startsWith("BAD|"));
    QCOMPARE(h.Ended, (QStringList{A + "=OK", B + "=BAD"}));
    const THistoryRun run = h.LastRun();
    QCOMPARE(run.End, TRunEnd::Completed);
    QCOMPARE(h.Outcomes(run), (QStringList{A + "=OK", B + "=BAD"}));
    for (const THistoryDirectory& directory : run.Directories) {
        QVERIFY(directory.MarkupFile.isEmpty() && directory.ShotFile.isEmpty());
        QVERIFY(!h.KeptLines(directory).isEmpty());
    }
}

void TRunHistoryTest::interruptedThenResumed_data() {
    QTest::addColumn<int>("step"); // B's step when the window closes
    QTest::addColumn<QStringList>("resumed");
    QTest::addColumn<QStringList>("maybeSent");
    QTest::newRow("before B's article was sent") << 2 << QStringList{B, C} << QStringList{};
    QTest::newRow("after B's article was sent") << 5 << QStringList{C} << QStringList{B};
}

void TRunHistoryTest::interruptedThenResumed() {
    QFETCH(int, step);
    QFETCH(QStringList, resumed);
    QFETCH(QStringList, maybeSent);
    THistoryHarness h;
    TSiteSpec slow; // B stays in the step it is cut off in
    if (step == 2)
        slow.LoginAnswer = "Logging you in";
    else
        slow.SubmitAnswer = "Please wait";
    h.AddSite(A);
    h.AddSite(B, slow);
    h.AddSite(C);
    h.Create();
    h.Engine->StartRun({A, B, C});
    QVERIFY(QTest::qWaitFor(
        [&] { return h.Engine->SiteScript().accurl == B && h.Engine->SubmitStep() == step; },
        3000));
    // The window closes mid-run.
    h.History->Interrupt();
    h.Engine.reset();
    const THistoryRun cut = h.LastRun();
    QCOMPARE(cut.End, TRunEnd::Interrupted);
    QCOMPARE(h.Outcomes(cut),
             (QStringList{A + "=OK", B + (step == 5 ? "=May have been sent" : "=Interrupted"),
                          C + "=Not reached"}));
    const TRunPlan plan = ResumePlan(cut);
    QCOMPARE(plan.Urls, resumed);
    QCOMPARE(plan.MaybeSent, maybeSent);

    // Resumed by a new window: B now answers.
    h.AddSite(B);
    h.Log.clear();
    h.Finished = 0;
    h.History->SetOrigin(cut.Id, RunOriginResume);
    h.Create();
    QVERIFY(h.RunToEnd(plan.Urls));
    const THistoryRun resumedRun = h.LastRun();
    QCOMPARE(resumedRun.Origin, cut.Id);
    QCOMPARE(resumedRun.OriginKind, RunOriginResume);
    QStringList accepted;
    for (const QString& url : resumed)
        accepted << url + "=OK";
    QCOMPARE(h.Outcomes(resumedRun), accepted);
}

void TRunHistoryTest::retryTakesTheFailures() {
    THistoryHarness h;
    // Only the answer that never comes waits it out; a loaded machine must not time out a step.
    h.Timings.CancelMs = 1000;
    TSiteSpec refused, late;
    refused.SubmitAnswer = "Article refused";
    late.SubmitAnswer = "Please wait";
    h.AddSite(A);
    h.AddSite(B, refused);
    h.AddSite(C, late);
    h.AddSite(E);
    h.Create();
    // D has no site script.
    QVERIFY(h.RunToEnd({A, B, C, D, E}));
    const THistoryRun first = h.LastRun();
    QCOMPARE(h.Outcomes(first),
             (QStringList{A + "=OK", B + "=BAD", C + "=TimeOut", D + "=BAD", E + "=OK"}));
    // C timed out after its form was sent: it may have the article, and is not taken again.
    const TRunPlan plan = RetryPlan(first);
    QCOMPARE(plan.Urls, (QStringList{B, D}));
    QCOMPARE(plan.MaybeSent, QStringList{C});

    h.History->SetOrigin(first.Id, RunOriginRetry);
    h.Finished = 0;
    QVERIFY(h.RunToEnd(plan.Urls));
    const THistoryRun retry = h.LastRun();
    QCOMPARE(retry.OriginKind, RunOriginRetry);
    QCOMPARE(retry.Origin, first.Id);
    QCOMPARE(h.Outcomes(retry), (QStringList{B + "=BAD", D + "=BAD"}));
}

void TRunHistoryTest::duplicateGuardByHash() {
    THistoryHarness h;
    TSiteSpec refused;
    refused.SubmitAnswer = "Article refused";
    h.AddSite(A);
    h.AddSite(B, refused);
    h.Create();
    QVERIFY(h.RunToEnd({A, B}));
    QString error;
    TArticleFields article = h.Article;
    QCOMPARE(*h.Store->AcceptedBefore(ArticleHashes(article), {A, B}, &error), QStringList{A});
    // The same article read back from its file (line breaks as CR LF) is the same article.
    article.Body.replace("\n", "\r\n");
    QCOMPARE(*h.Store->AcceptedBefore(ArticleHashes(article), {A, B}, &error), QStringList{A});
    // An edited article is a new one.
    article.Title += " (2)";
    QVERIFY(h.Store->AcceptedBefore(ArticleHashes(article), {A, B}, &error)->isEmpty());
}

INKRIDER_TEST_MAIN(TRunHistoryTest, QGuiApplication)
#include "tst_run_history.moc"
