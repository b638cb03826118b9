// The submission run and the login and submit sequence against a fake page, with short
// intervals: every step, the log lines in order, the counters, several pages, people and dialogs.

#include "RunHarness.h"
#include "RunLog.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QGuiApplication>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

class TRunTest : public QObject {
    Q_OBJECT
private slots:
    void sequence_data();
    void sequence();
    void fastPollSeesPagesChangedWithoutLoad();
    void editorWait_data();
    void editorWait();
    void editorShowsOtherText();
    void quietPageEndsWait_data();
    void quietPageEndsWait();
    void severalPages_data();
    void severalPages();
    void healthyBesideStallingPages_data();
    void healthyBesideStallingPages();
    void penNameListNotAnswered_data();
    void penNameListNotAnswered();
    void countersOverARun();
    void fieldsThatDoNotMatch_data();
    void fieldsThatDoNotMatch();
    void unreadFormWritesNoLine();
    void nothingSelected();
    void submitDuringRunIgnored();
    void articleReadAtFillTime();
    void outsideDirectories();
    void directoryWithoutScript_data();
    void directoryWithoutScript();
    void personNeeded_data();
    void personNeeded();
    void personAppearsBeforeSend_data();
    void personAppearsBeforeSend();
    void pageDialogs();
    void pageTextsLoseBidiControls();
    void directoryAddresses_data();
    void directoryAddresses();
    void runLock_data();
    void runLock();
    void snapshotFile();
    void gauge_data();
    void gauge();
};

using TLines = QList<TLine>;
// Needed because the values of addColumn and QFETCH are looked up by their registered type.
Q_DECLARE_METATYPE(TSiteSpec)
Q_DECLARE_METATYPE(TLines)
Q_DECLARE_METATYPE(TRunPace)

namespace {
// A row at each pace ("paced", "fast"), in a column "pace".
void AddPaceRows() {
    QTest::addColumn<TRunPace>("pace");
    for (TRunPace pace : {TRunPace::Paced, TRunPace::Fast})
        QTest::newRow(qPrintable(RunPaceName(pace))) << pace;
}

struct TSequenceCase {
    const char* Name;
    TSiteSpec Spec;
    TLines Lines;
    QString Outcome;
};

// Every way a directory can go, with its lines and its outcome.
QList<TSequenceCase> SequenceCases() {
    QList<TSequenceCase> cases;
    const auto row = [&cases](const char* name, const TSiteSpec& spec, const TLines& lines,
                              const QString& outcome) {
        cases << TSequenceCase{name, spec, lines, outcome};
    };
    const TLine login{"NORMAL", "Login"}, logued{"NORMAL", "Logued successful"},
        preparing{"NORMAL", "Preparing submission"}, accepted{"OK", "Article submitted for review"};
    TSiteSpec spec;
    row("accepted", spec, TLines{login, logued, preparing, accepted}, "OK");
    spec = {};
    spec.LoginAnswer = "Invalid login";
    row("login refused", spec, TLines{login, {"BAD", "Error at login"}}, "BAD");
    // The page carries both login markers. The refusal has to win, or a failed login would go on
    // to the submission.
    spec.LoginAnswer = "Welcome back. Invalid login";
    row("refusal wins at login", spec, TLines{login, {"BAD", "Error at login"}}, "BAD");
    spec = {};
    spec.SubmitAnswer = "Article refused";
    row("article refused", spec, TLines{login, logued, preparing, {"BAD", "Error at submit"}},
        "BAD");
    // Here too both markers are on the page, but the order is the opposite of the login's:
    // acceptance wins. Only the answer changes from the case before.
    spec.SubmitAnswer = "Article refused; submitted for review";
    row("acceptance wins", spec, TLines{login, logued, preparing, accepted}, "OK");
    spec = {};
    spec.Login = false;
    row("no login page", spec, TLines{preparing, accepted}, "OK");
    spec = {};
    // The script now asks for a pen name and the page's list has it, so it is selected without a
    // line of its own.
    spec.HavePenName = true;
    row("pen name listed", spec, TLines{login, logued, preparing, accepted}, "OK");
    // HavePenName is still set from the case above. The name is now absent from the list until the
    // add page has been shown, after which the rule from AddSite puts it there and the submission
    // page is accepted.
    spec.PenInList = false;
    row("pen name added", spec,
        TLines{login,
               logued,
               {"NORMAL", "Missing selected pen name (author name)"},
               {"NORMAL", "Selected pen name added"},
               preparing,
               accepted},
        "OK");
    spec.PenAnswer = "Pen name taken";
    // Shared by the next two cases, which differ in the answer's text but must end the same way.
    const TLines taken{login,
                       logued,
                       {"NORMAL", "Missing selected pen name (author name)"},
                       {"BAD", "This pen name is already used by other user"}};
    row("pen name taken", spec, taken, "BAD");
    // Contains the marker for an added name as well as the one for a taken name; the taken one
    // decides.
    spec.PenAnswer = "Pen name added? No: Pen name taken";
    row("taken wins", spec, taken, "BAD");
    return cases;
}
} // namespace

// The ten cases at two paces make 20 rows, named like "accepted, " followed by the pace, so a
// failure tells which pace broke.
void TRunTest::sequence_data() {
    QTest::addColumn<TSiteSpec>("spec");
    QTest::addColumn<TLines>("lines");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<TRunPace>("pace");
    // Every case at both paces: the fast one changes only the waiting.
    for (const TSequenceCase& c : SequenceCases())
        for (TRunPace pace : {TRunPace::Paced, TRunPace::Fast})
            QTest::addRow("%s, %s", c.Name, qPrintable(RunPaceName(pace)))
                << c.Spec << c.Lines << c.Outcome << pace;
}

void TRunTest::sequence() {
    QFETCH(TSiteSpec, spec);
    QFETCH(TLines, lines);
    QFETCH(QString, outcome);
    QFETCH(TRunPace, pace);
    TRunHarness h;
    const QString url = "http://dir.test";
    h.AddSite(url, spec);
    if (pace == TRunPace::Fast)
        h.FastOnLoadsOnly();
    h.Create();
    QVERIFY(h.RunToEnd({url}));
    // The whole list is compared, so an extra line, a lost one or a changed order fails the test.
    QCOMPARE(h.Log, h.ExpectedLines(lines, url));
    QCOMPARE(h.Ended, QStringList{url + "=" + outcome});
    QCOMPARE(h.StatusTexts, (QStringList{"", "Process Completed"}));
    // The first text comes at the start, the second once the directory has been taken from the
    // queue, and the empty one clears the display at the end.
    QCOMPARE(h.QueueTexts, (QStringList{"1 pending item(s)", "0 pending item(s)", ""}));
    // -1 means that no step is under way.
    QCOMPARE(h.Engine->SubmitStep(), -1);
    QCOMPARE(h.Page.Current(), QString("about:blank"));
    // The login form got the account's values and was sent by the form named in the script,
    // in the same page call.
    if (spec.Login) {
        // The login is the first thing a run fills in, so it is the first batch applied. It holds
        // two values and the sending, hence three actions in one call.
        const QList<TPageAction>& fill = h.Page.Applied.first();
        QCOMPARE(fill.size(), 3);
        QCOMPARE(fill[0].Value, QString("me@example.org"));
        QCOMPARE(fill[1].Value, QString("secret"));
        QCOMPARE(fill[2].Kind, TPageAction::TKind::SubmitForm);
        QCOMPARE(fill[2].Name, QString("login"));
    }
}

void TRunTest::fastPollSeesPagesChangedWithoutLoad() {
    // The answer shows up in the page some time after its load ended, as a script would
    // write it; only the short poll can see it.
    TRunHarness h;
    const QString url = "http://dir.test";
    h.AddSite(url);
    // The fake reports its load as finished as soon as events run but gives empty markup for the
    // first 150 ms, so the look that follows the load finds nothing.
    h.Page.Screens[url + "/done"].ReadyAfterMs = 150;
    h.FastOnLoadsOnly();
    // Has to come after FastOnLoadsOnly(), which sets this interval to ten minutes. The other
    // intervals stay that long, so the poll is what finds the answer.
    h.Timings.FastPollMs = 10;
    h.Create();
    QVERIFY(h.RunToEnd({url}));
    QCOMPARE(h.Ended, QStringList{url + "=OK"});
}

void TRunTest::editorWait_data() {
    QTest::addColumn<TRunPace>("pace");
    QTest::addColumn<int>("startsAfter");  // snapshots of the page before its editor has started
    QTest::addColumn<QString>("bodyFill"); // how the body was filled
    QTest::newRow("paced, editor starts") << TRunPace::Paced << 3 << "editor";
    QTest::newRow("fast, editor starts") << TRunPace::Fast << 3 << "editor";
    // Bounded: an editor that never starts (or sits out of reach in a frame of another site)
    // leaves a hidden field nobody could type into; the article is not sent at all.
    QTest::newRow("paced, editor never starts") << TRunPace::Paced << -1 << "";
    QTest::newRow("fast, editor never starts") << TRunPace::Fast << -1 << "";
}

void TRunTest::editorWait() {
    // The body's text area is hidden by an editor that starts a while after the page: nothing
    // is filled before it has started, at either pace.
    QFETCH(TRunPace, pace);
    QFETCH(int, startsAfter);
    QFETCH(QString, bodyFill);
    TRunHarness h;
    const QString url = "http://dir.test";
    h.AddSite(url);
    TPageElement& body = h.Page.Screens[url + "/submit"].Snapshot.TextAreas[0];
    body.Editor = TEditorState::Starting;
    h.Options.Pace = pace;
    h.Timings.EditorWaitMs = 300;
    int snapshots = 0;
    h.Page.OnCall = [&] {
        if (h.Page.Current() == url + "/submit" && h.Page.LastCall == "snapshot" &&
            ++snapshots == startsAfter)
            h.Page.Screens[url + "/submit"].Snapshot.TextAreas[0].Editor = TEditorState::Ready;
    };
    h.Create();
    QVERIFY(h.RunToEnd({url}));
    const bool started = !bodyFill.isEmpty();
    QCOMPARE(h.Ended, QStringList{url + (started ? "=OK" : "=BAD")});
    QStringList fills;
    for (const QList<TPageAction>& actions : h.Page.Applied)
        for (const TPageAction& action : actions)
            if (action.Name == "body")
                fills << (action.Kind == TPageAction::TKind::TypeIntoEditor     ? "editor"
                          : action.Kind == TPageAction::TKind::SetTextAreaValue ? "textarea"
                                                                                : "other");
    QCOMPARE(fills, started ? QStringList{bodyFill} : QStringList{});
    QCOMPARE(h.Log.count(h.Expected("NORMAL", "Preparing submission", url)), 1);
    if (!started) {
        // The login's page call only.
        QCOMPARE(h.Page.Applied.size(), 1);
        QCOMPARE(h.Log.count(h.Expected("BAD",
                                        "The article was not sent: the field \"body\" for the "
                                        "article body is hidden and no editor over it started",
                                        url)),
                 1);
    }
    if (startsAfter > 0)
        QVERIFY(snapshots >= startsAfter);
}

void TRunTest::quietPageEndsWait_data() {
    QTest::addColumn<TRunPace>("pace");
    QTest::addColumn<QString>("wait");    // "person": the wait for a late captcha; "editor"
    QTest::addColumn<int>("answer");      // what the page says: 1 quiet, 0 not, -1 nothing
    QTest::addColumn<int>("limitMs");     // the wait at most
    QTest::addColumn<QString>("outcome"); // the directory's
    QTest::addColumn<int>("fills");       // forms filled: login and submission, or fewer
    // A limit far beyond the time-out: only a quiet page is filled before the directory ends.
    const int never = 600000;
    for (TRunPace pace : {TRunPace::Paced, TRunPace::Fast}) {
        const QString name = pace == TRunPace::Paced ? "paced, " : "fast, ";
        for (const QString wait : {"person", "editor"}) {
            const int unfilled = wait == "person" ? 0 : 1; // the login page waits for no editor
            QTest::newRow(qPrintable(name + wait + ", quiet"))
                << pace << wait << 1 << never << "OK" << 2;
            QTest::newRow(qPrintable(name + wait + ", not quiet"))
                << pace << wait << 0 << never << "TimeOut" << unfilled;
            QTest::newRow(qPrintable(name + wait + ", no answer"))
                << pace << wait << -1 << never << "TimeOut" << unfilled;
        }
        // Never quiet (an animation, a recurring timer): the limit ends the wait. (The fake's
        // page never grows older, so only the wait for a captcha can run out here.)
        QTest::newRow(qPrintable(name + "person, not quiet, short limit"))
            << pace << "person" << 0 << 100 << "OK" << 2;
    }
}

void TRunTest::quietPageEndsWait() {
    // The wait for what a page puts up after loading (a captcha, an editor) ends as soon as the
    // page says it is quiet; a page that is not, or says nothing, waits out the limit.
    QFETCH(TRunPace, pace);
    QFETCH(QString, wait);
    QFETCH(int, answer);
    QFETCH(int, limitMs);
    QFETCH(QString, outcome);
    QFETCH(int, fills);
    TRunHarness h;
    const QString url = "http://dir.test";
    h.AddSite(url);
    h.Options.Pace = pace;
    if (wait == "person") {
        h.Timings.PersonSettleMs = limitMs;
        h.Timings.EditorStartMs = 0;
    } else {
        h.Timings.EditorStartMs = limitMs;
        h.Timings.EditorWaitMs = 600000;
        h.Page.Screens[url + "/submit"].Snapshot.LoadedMs = 0; // as loaded just now
    }
    if (answer >= 0)
        h.Page.QuietAnswer = answer == 1;
    h.Create();
    QVERIFY(h.RunToEnd({url}));
    QCOMPARE(h.Ended, QStringList{url + "=" + outcome});
    QCOMPARE(h.Page.Applied.size(), fills);
    // The page was asked about what is due before the limit, never beyond it.
    QVERIFY(!h.Page.QuietAsked.isEmpty());
    for (int ms : h.Page.QuietAsked)
        QVERIFY2(ms > 0 && ms <= limitMs, qPrintable(QString::number(ms)));
}

void TRunTest::editorShowsOtherText() {
    // The editor over the body shows something else once the article was typed into it: the
    // directory ends red at once with the reason, and the form is never sent.
    TRunHarness h;
    const QString url = "http://dir.test";
    h.AddSite(url);
    h.Page.Screens[url + "/submit"].Snapshot.TextAreas[0].Editor = TEditorState::Ready;
    h.Page.Typing = {true, {false, "the editor of \"body\" shows \"BODY LINE ONE\""}};
    h.Create();
    QVERIFY(h.RunToEnd({url}));
    QCOMPARE(h.Ended, QStringList{url + "=BAD"});
    QCOMPARE(h.Log.last(), h.Expected("BAD",
                                      "An editor did not take the text as typed: the editor of "
                                      "\"body\" shows \"BODY LINE ONE\"",
                                      url));
    // The fill with its typing was the last thing the page got: no send followed.
    const QList<TPageAction> last = h.Page.Applied.last();
    QVERIFY(std::any_of(last.begin(), last.end(), [](const TPageAction& action) {
        return action.Kind == TPageAction::TKind::TypeIntoEditor;
    }));
    for (const TPageAction& action : last)
        QVERIFY(action.Kind != TPageAction::TKind::SubmitForm);
}

void TRunTest::severalPages_data() {
    AddPaceRows();
}

void TRunTest::severalPages() {
    // Every case of the sequence, and two directories that time out, on three pages at once:
    // each directory gets the lines and the outcome it gets alone, once, and the run ends once.
    QFETCH(TRunPace, pace);
    TRunHarness h;
    QStringList urls, ended;
    QMap<QString, QStringList> expected;
    const QList<TSequenceCase> cases = SequenceCases();
    // Each case gets a host of its own, d0 to d9, so that the lines of directories running side by
    // side can be told apart.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QString url = QStringLiteral("http://d%1.test").arg(i);
        h.AddSite(url, cases[i].Spec);
        urls << url;
        expected[url] = h.ExpectedLines(cases[i].Lines, url);
        ended << url + "=" + cases[i].Outcome;
    }
    for (const QString url : {"http://silent1.test", "http://silent2.test"}) {
        h.AddSite(url);
        // Neither login marker is on this page, so the login is not recognised and the directory
        // runs into its time-out without an earlier line.
        h.Page.Screens[url + "/login"].Markup = "<body>Down for maintenance</body>";
        // Both go in at index 1, which gives d0, silent2, silent1, d1 and so on. Two of the three
        // pages are thus held up from the start while the third works on through the others.
        urls.insert(1, url);
        expected[url] = h.ExpectedLines({{"BAD", "Timeout"}}, url);
        ended << url + "=TimeOut";
    }
    h.Options.Jobs = 3;
    if (pace == TRunPace::Fast)
        h.FastOnLoadsOnly();
    h.Create();
    QVERIFY(h.RunToEnd(urls, 20000));
    // A second end of the run, or a late line, would come within a time-out.
    QTest::qWait(h.Timings.CancelMs);
    QCOMPARE(h.Finished, 1);
    // Lines of different directories may mix in any order, so they are compared by directory,
    // where their order is fixed.
    QCOMPARE(LinesByDirectory(h.Log), expected);
    // Which directory ends first depends on timing, so both lists are sorted before they are
    // compared.
    QStringList endedSorted = h.Ended;
    endedSorted.sort();
    ended.sort();
    QCOMPARE(endedSorted, ended);
    QCOMPARE(h.StatusTexts, (QStringList{"", "Process Completed"}));
    QCOMPARE(h.QueueTexts.first(), PendingText(urls.size()));
    QCOMPARE(h.QueueTexts.last(), QString());
    // The harness's own page does one of the three jobs, so the engine asks for two more.
    QCOMPARE(h.MorePages.size(), 2);
    // A page that was made but not given a directory would have no navigation.
    for (TFakePage* page : h.Pages())
        QVERIFY(!page->Navigations.isEmpty());
}

void TRunTest::healthyBesideStallingPages_data() {
    AddPaceRows();
}

void TRunTest::healthyBesideStallingPages() {
    // Three pages whose every read holds the event loop for longer than a time-out, beside
    // a healthy one: while one page's call waits, the others wait for their turn, and that wait
    // is no part of their own time-out. The healthy directory ends as it does alone; each
    // stalling one ends by its own time-out.
    QFETCH(TRunPace, pace);
    TRunHarness h;
    const QString healthy = "http://healthy.test";
    const QStringList stalling{"http://stall1.test", "http://stall2.test", "http://stall3.test"};
    for (const QString& url : stalling)
        h.AddSite(url);
    h.AddSite(healthy);
    h.ShowRules << [](TFakePage& page, const QString&) {
        page.OnCall = [&page] {
            if (page.LastCall == QLatin1String("markup") &&
                page.Current().startsWith(QLatin1String("http://stall")))
                QTest::qWait(500);
        };
    };
    h.Timings.CancelMs = 400;
    h.Options = {pace, 4};
    h.Create();
    QVERIFY(h.RunToEnd(stalling + QStringList{healthy}, 20000));
    const TLines alone{{"NORMAL", "Login"},
                       {"NORMAL", "Logued successful"},
                       {"NORMAL", "Preparing submission"},
                       {"OK", "Article submitted for review"}};
    QMap<QString, QStringList> expected;
    expected[healthy] = h.ExpectedLines(alone, healthy);
    for (const QString& url : stalling)
        expected[url] = h.ExpectedLines({{"BAD", "Timeout"}}, url);
    QCOMPARE(LinesByDirectory(h.Log), expected);
}

void TRunTest::penNameListNotAnswered_data() {
    // The numbers are the order in which the step calls the page, so a change to that order in the
    // engine means changing the rows here.
    QTest::addColumn<int>("failingCall"); // on the submission page: 1 markup, 2 snapshot, 3 apply
    QTest::newRow("list unreadable") << 2;
    QTest::newRow("selection fails") << 3;
}

void TRunTest::penNameListNotAnswered() {
    // The pen name is in the list, but the page does not answer once while it is selected: the
    // step looks again at the next tick instead of adding the pen name.
    QFETCH(int, failingCall);
    TRunHarness h;
    const QString url = "http://dir.test";
    TSiteSpec spec;
    spec.HavePenName = true;
    h.AddSite(url, spec);
    h.Create();
    int calls = 0;
    // The hook runs before the fake looks at Readable and FailApply, so what it sets applies to
    // the very call it is in. The next call computes both anew, which limits the failure to a
    // single call.
    h.Page.OnCall = [&] {
        // The address is tested first, so calls on other pages do not advance the counter.
        const bool failing = h.Page.Current() == url + "/submit" && ++calls == failingCall;
        h.Page.Readable = !(failing && failingCall == 2);
        h.Page.FailApply = failing && failingCall == 3;
    };
    QVERIFY(h.RunToEnd({url}));
    // Further calls after the failing one show that the step came back to the page.
    QVERIFY(calls > failingCall);
    QCOMPARE(h.Log, h.ExpectedLines({{"NORMAL", "Login"},
                                     {"NORMAL", "Logued successful"},
                                     {"NORMAL", "Preparing submission"},
                                     {"OK", "Article submitted for review"}},
                                    url));
    // Opening the add page would mean that an unreadable list had been taken for one without the
    // name.
    QCOMPARE(h.Page.Navigations.filter("/addpen").size(), 0);
    QCOMPARE(h.Ended, QStringList{url + "=OK"});
}

void TRunTest::countersOverARun() {
    TRunHarness h;
    // Every directory ends by its answer: a loaded machine must not time one out.
    h.Timings.CancelMs = 60000;
    TSiteSpec refused;
    refused.SubmitAnswer = "Article refused";
    h.AddSite("http://a.test");
    h.AddSite("http://b.test", refused);
    h.AddSite("http://c.test");
    h.Create();
    QVERIFY(h.RunToEnd({"http://a.test", "http://b.test", "http://c.test"}, 60000));
    QCOMPARE(h.QueueTexts, (QStringList{"3 pending item(s)", "2 pending item(s)",
                                        "1 pending item(s)", "0 pending item(s)", ""}));
    QCOMPARE(h.Ended, (QStringList{"http://a.test=OK", "http://b.test=BAD", "http://c.test=OK"}));
    QCOMPARE(h.StatusTexts, (QStringList{"", "Process Completed"}));
    QCOMPARE(h.Log.size(), 12);
    // The end is reported once, however many run-timer ticks follow.
    QTest::qWait(50);
    QCOMPARE(h.Finished, 1);
    QVERIFY(!h.Engine->tmrProcessSubmit().isActive());
    QVERIFY(!h.Engine->SubmitRunning());
    // Consecutive runs write to the same log.
    h.Finished = 0;
    QVERIFY(h.RunToEnd({"http://a.test"}, 60000));
    QCOMPARE(h.Log.size(), 16);
}

void TRunTest::fieldsThatDoNotMatch_data() {
    // How the site's pages differ from what its script names (the fake's pages match it).
    QTest::addColumn<QString>("change");
    QTest::addColumn<TLines>("lines");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("sent"); // the submission form was filled and sent
    const TLine login{"NORMAL", "Login"};
    const TLine preparing{"NORMAL", "Preparing submission"};
    const TLine accepted{"OK", "Article submitted for review"};
    const TLines loggedIn{login, {"NORMAL", "Logued successful"}, preparing};
    QTest::newRow("optional field renamed")
        << "summary"
        << loggedIn +
               TLines{{"NORMAL", "No field \"summary\" on the page for the summary"}, accepted}
        << "OK" << true;
    // A send tried again after a page call failed says what did not match once.
    QTest::newRow("optional field renamed, first send fails")
        << "summary, fail once"
        << loggedIn + TLines{{"NORMAL", "No field \"summary\" on the page for the summary"},
                             preparing,
                             accepted}
        << "OK" << true;
    // A list that is there without the option wanted is no missing field.
    QTest::newRow("pen name not in the list")
        << "pen" << loggedIn + TLines{accepted} << "OK" << true;
    QTest::newRow("body renamed")
        << "body"
        << loggedIn +
               TLines{
                   {"NORMAL", "No field \"body\" on the page for the article body"},
                   {"BAD",
                    "The article was not sent: no field \"body\" for the article body on the page"}}
        << "BAD" << false;
    QTest::newRow("title renamed")
        << "title"
        << loggedIn +
               TLines{{"NORMAL", "No field \"title\" on the page for the article title"},
                      {"BAD",
                       "The article was not sent: no field \"title\" for the article title on "
                       "the page"}}
        << "BAD" << false;
    QTest::newRow("submission form renamed")
        << "form"
        << loggedIn +
               TLines{{"BAD", "Nothing was sent: no form or button on the page for \"submitform\""}}
        << "BAD" << false;
    QTest::newRow("password field renamed")
        << "password"
        << TLines{login,
                  {"NORMAL", "No field \"pass\" on the page for the password"},
                  {"NORMAL", "Logued successful"},
                  preparing,
                  accepted}
        << "OK" << true;
    QTest::newRow("login form renamed")
        << "login"
        << TLines{login, {"BAD", "Nothing was sent: no form or button on the page for \"login\""}}
        << "BAD" << false;
}

void TRunTest::fieldsThatDoNotMatch() {
    // What did not match is said; an article without its title or body, or a form that nothing
    // sends, ends red at once with nothing sent, never as accepted or as a time-out.
    QFETCH(QString, change);
    QFETCH(TLines, lines);
    QFETCH(QString, outcome);
    QFETCH(bool, sent);
    TRunHarness h;
    h.Timings.CancelMs = 60000; // a time-out would fail the test's own wait
    const QString url = "http://dir.test";
    TSiteSpec spec;
    spec.PenInList = change != "pen";
    h.AddSite(url, spec);
    TDirectoryRow& row = h.Rows[url].Row;
    TPageSnapshot& page = h.Page.Screens[url + "/submit"].Snapshot;
    if (change.startsWith("summary"))
        row.scrsubmfields += Separator::Section + QStringLiteral("summary=%edtartsummary%");
    bool failed = false;
    if (change.endsWith("fail once")) {
        h.Page.OnCall = [&] {
            h.Page.FailApply = h.Page.LastCall == "apply" && h.Page.Current() == url + "/submit" &&
                               !std::exchange(failed, true);
        };
    } else if (change == "body")
        page.TextAreas = {Element(0, "wpTextbox1")};
    else if (change == "title")
        page.Inputs = {Element(0, "wpSummary")};
    else if (change == "form")
        page.FormNames = {"editform"};
    else if (change == "password")
        h.Page.Screens[url + "/login"].Snapshot.Inputs = {Element(0, "email")};
    else if (change == "login")
        h.Page.Screens[url + "/login"].Snapshot.FormNames = {"signin"};
    h.Create();
    QVERIFY(h.RunToEnd({url}));
    QCOMPARE(h.Log, h.ExpectedLines(lines, url));
    QCOMPARE(h.Ended, QStringList{url + "=" + outcome});
    // The login's page call, and the submission's only when it was sent.
    QCOMPARE(h.Page.Applied.size(), sent ? 2 : change == "login" ? 0 : 1);
    QCOMPARE(h.Page.Current(), QString("about:blank"));
}

void TRunTest::unreadFormWritesNoLine() {
    // The form of the login and of the submission page cannot be read at the first try (a
    // page still loading behind its dialog): the step is tried at the next tick, and its line
    // is written once, when the form is filled.
    TRunHarness h;
    h.Timings.CancelMs = 60000;
    const QString url = "http://dir.test";
    h.AddSite(url);
    h.Create();
    QStringList unread;
    h.Page.OnCall = [&] {
        const QString shown = h.Page.Current();
        h.Page.Readable = !(h.Page.LastCall == "snapshot" && !unread.contains(shown));
        if (!h.Page.Readable)
            unread << shown;
    };
    QVERIFY(h.RunToEnd({url}));
    QCOMPARE(unread, QStringList({url + "/login", url + "/submit"}));
    QCOMPARE(h.Log, h.ExpectedLines({{"NORMAL", "Login"},
                                     {"NORMAL", "Logued successful"},
                                     {"NORMAL", "Preparing submission"},
                                     {"OK", "Article submitted for review"}},
                                    url));
}

// An empty selection clears the queue text and does nothing else: no status text, no timer and no
// run that would have to end.
void TRunTest::nothingSelected() {
    TRunHarness h;
    h.Create();
    h.Engine->StartRun({});
    QCOMPARE(h.QueueTexts, QStringList{""});
    QVERIFY(h.StatusTexts.isEmpty());
    QVERIFY(!h.Engine->SubmitRunning());
    QVERIFY(!h.Engine->tmrProcessSubmit().isActive());
}

void TRunTest::submitDuringRunIgnored() {
    TRunHarness h;
    h.AddSite("http://a.test");
    h.AddSite("http://b.test");
    h.Create();
    h.Engine->StartRun({"http://a.test"});
    // Comes while the first run is active. It must neither replace that run nor add to its queue,
    // so the second address may not turn up anywhere.
    h.Engine->StartRun({"http://b.test"});
    QVERIFY(QTest::qWaitFor([&] { return h.Finished > 0; }, 5000));
    QCOMPARE(h.Ended, QStringList{"http://a.test=OK"});
    for (const QString& address : h.Page.Navigations)
        QVERIFY2(!address.startsWith("http://b.test"), qPrintable(address));
}

void TRunTest::articleReadAtFillTime() {
    TRunHarness h;
    TSiteSpec spec;
    spec.HavePenName = true;
    h.AddSite("http://a.test", spec);
    h.Create();
    // Edited after the directory was loaded: the title changes what is filled, the pen name
    // chosen at load time stays.
    h.Page.OnShow = [&](const QString& address) {
        // The login answer is shown after the directory's script was loaded and before the
        // submission form is filled, which is the gap this test is about.
        if (address.endsWith("/dologin")) {
            h.Article.Title = "Edited title";
            h.Article.Author = "Someone Else";
        }
    };
    QVERIFY(h.RunToEnd({"http://a.test"}));
    QCOMPARE(h.Ended, QStringList{"http://a.test=OK"});
    QStringList values;
    // Index 0 is the title on the submission form but the e-mail field on the login form, so both
    // values are gathered and the check asks only whether the title is among them.
    for (const QList<TPageAction>& actions : h.Page.Applied)
        for (const TPageAction& action : actions)
            if (action.Kind == TPageAction::TKind::SetInputValue && action.Element == 0)
                values << action.Value;
    QVERIFY(values.contains("Edited title"));
    // The name was taken when the directory was loaded, so it is not the one the article holds by
    // now.
    QCOMPARE(h.Engine->SiteScript().PenName, Pen);
}

void TRunTest::outsideDirectories() {
    TRunHarness h;
    // These settings name the two directories that do not reach their submission form through the
    // script's own address. The run has to recognise them by address, so the rows below use the
    // same ones.
    h.Settings.MemberAreaDirectoryUrl = "http://member.test";
    h.Settings.MemberAreaSubmitUrl = "http://member.test/area/submit.php?";
    h.Settings.ButtonEntryDirectoryUrl = "http://button.test";
    h.AddSite("http://member.test");
    h.AddSite("http://button.test");
    // After login the member area lists its submission link; its query leads to the form.
    h.Page.Screens["http://member.test/dologin"].Markup =
        "<body>Welcome back<ul><LI><A href=\"/submit.php?a=1&amp;b=2\">Submit</A></LI></ul></body>";
    // The address is the configured submit address with the link's query behind it, where &amp;
    // has become a plain ampersand. The screen is the ordinary submission page, so the rest of the
    // sequence goes on as usual.
    h.Page.Screens.insert("http://member.test/area/submit.php?a=1&b=2",
                          h.Page.Screens.value("http://member.test/submit"));
    TFakeScreen entry;
    entry.Markup = "<body>Welcome back</body>";
    // The button that leads on. A click makes the fake page show OnSubmit, so the form is reached
    // without the run opening its address.
    entry.Snapshot.Inputs = {Element(0, "add_new")};
    entry.OnSubmit = "http://button.test/submit";
    // Replaces the plain login answer that AddSite stored under this address.
    h.Page.Screens.insert("http://button.test/dologin", entry);
    h.Create();
    QVERIFY(h.RunToEnd({"http://member.test", "http://button.test"}));
    QCOMPARE(h.Ended, (QStringList{"http://member.test=OK", "http://button.test=OK"}));
    QVERIFY(h.Page.Navigations.contains("http://member.test/area/submit.php?a=1&b=2"));
    // The script's /submit address exists for both directories, so using it would have worked and
    // gone unnoticed without these two checks.
    QVERIFY(!h.Page.Navigations.contains("http://member.test/submit"));
    QVERIFY(!h.Page.Navigations.contains("http://button.test/submit"));
    // Exactly one script in the whole run. In the fake page a script leads on to the next screen
    // just as sending a form does.
    QCOMPARE(h.Page.Scripts, QStringList{"submitArticle();"});
    bool clicked = false;
    for (const QList<TPageAction>& actions : h.Page.Applied)
        for (const TPageAction& action : actions)
            clicked |= action.Kind == TPageAction::TKind::ClickInput;
    QVERIFY(clicked);
}

void TRunTest::directoryWithoutScript_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // For this row nothing is stored under the broken address, so the lookup gives an empty
    // result.
    QTest::newRow("no script row") << "missing"
                                   << "No site script for this directory";
    QTest::newRow("malformed flags") << "malformed"
                                     << "Malformed site script";
    QTest::newRow("database error") << "error"
                                    << "Cannot read the directory database";
}

void TRunTest::directoryWithoutScript() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TRunHarness h;
    h.AddSite("http://a.test");
    h.AddSite("http://c.test");
    const QString broken = "http://b.test";
    if (fault == "malformed") {
        TDirectoryRowResult row = h.Rows.value("http://a.test");
        row.Row.accurl = broken;
        // Adds a second flgokweblog entry with nothing behind its separator. The script must be
        // refused as a whole, although the flags before it are still in order.
        row.Row.scrlogflags += Separator::Section + QString("flgokweblog") + Separator::NotSign;
        h.Rows.insert(broken, row);
    } else if (fault == "error") {
        // The lookup itself fails here, which has to be told apart from a directory that has no
        // row.
        h.Rows.insert(broken, TDirectoryRowResult{false, {}, "disk I/O error"});
    }
    h.Create();
    // The broken directory sits between two good ones, so it could only have run on the
    // previous directory's script.
    QVERIFY(h.RunToEnd({"http://a.test", broken, "http://c.test"}));
    QCOMPARE(h.Ended, (QStringList{"http://a.test=OK", broken + "=BAD", "http://c.test=OK"}));
    // Four lines for each good directory and one for the broken one. The broken one is second, so
    // its line has index 4.
    QCOMPARE(h.Log.size(), 9);
    QVERIFY2(h.Log[4].startsWith("BAD|"), qPrintable(h.Log[4]));
    QVERIFY2(h.Log[4].contains(": " + message), qPrintable(h.Log[4]));
    QVERIFY(h.Log[4].endsWith(" in \"" + broken + "\""));
    for (const QString& address : h.Page.Navigations)
        QVERIFY2(!address.startsWith(broken), qPrintable(address));
    // A second visit to this login page would mean that the broken directory had run on the script
    // left over from the one before.
    QCOMPARE(h.Page.Navigations.filter("http://a.test/login").size(), 1);
    // A directory that fails before its first page still counts down the queue like the others.
    QCOMPARE(h.QueueTexts, (QStringList{"3 pending item(s)", "2 pending item(s)",
                                        "1 pending item(s)", "0 pending item(s)", ""}));
}

void TRunTest::personNeeded_data() {
    QTest::addColumn<TSiteSpec>("spec");
    QTest::addColumn<bool>("attended");
    // Empty where nobody acts. With an attended run that leads to the pause limit, and with an
    // unattended one it is not needed, because the directory ends without a pause.
    QTest::addColumn<QString>("answer"); // what the person does once the directory pauses
    QTest::addColumn<TLines>("lines");
    QTest::addColumn<QString>("choice");
    const TLine login{"NORMAL", "Login"}, logued{"NORMAL", "Logued successful"},
        preparing{"NORMAL", "Preparing submission"}, accepted{"OK", "Article submitted for review"},
        picture{"NORMAL", "Waiting for you: the page shows a captcha picture"},
        continued{"NORMAL", "Continued by you"};
    TSiteSpec loginCaptcha;
    loginCaptcha.LoginCaptcha = "image";
    TSiteSpec question;
    question.SubmitQuestion = "What colour is the sky";
    TSiteSpec submitCaptcha;
    submitCaptcha.SubmitCaptcha = "frame";
    // There is no login line here: the page is checked for a captcha before its form is touched.
    QTest::newRow("unattended login captcha")
        << loginCaptcha << false << ""
        << TLines{{"BAD", "A person is needed: the page shows a captcha picture"}} << "unattended";
    QTest::newRow("unattended question")
        << question << false << ""
        << TLines{login,
                  logued,
                  {"BAD", "A person is needed: the page shows \"What colour is the sky\""}}
        << "unattended";
    // After "Continue" the directory goes on with the step it paused in, so the login line follows
    // the two lines about the pause.
    QTest::newRow("continued at login")
        << loginCaptcha << true << "continue"
        << TLines{picture, continued, login, logued, preparing, accepted} << "continued";
    QTest::newRow("continued at the question")
        << question << true << "continue"
        << TLines{login,
                  logued,
                  {"NORMAL", "Waiting for you: the page shows \"What colour is the sky\""},
                  continued,
                  preparing,
                  accepted}
        << "continued";
    // The challenge is on the submission page, so the login lines come first. A "frame" widget is
    // worded differently from an "image" one.
    QTest::newRow("skipped")
        << submitCaptcha << true << "skip"
        << TLines{login,
                  logued,
                  {"NORMAL", "Waiting for you: the page shows a captcha service's challenge"},
                  {"BAD", "Skipped by you: the page needed a person"}}
        << "skipped";
    QTest::newRow("pause limit")
        << loginCaptcha << true << ""
        << TLines{picture, {"BAD", "Nobody took over the page within the pause limit"}} << "limit";
    QTest::newRow("stopped") << loginCaptcha << true << "stop"
                             << TLines{picture, {"NORMAL", "Process aborted by user"}} << "stopped";
}

void TRunTest::personNeeded() {
    // A page that needs a person: nothing is filled or sent from it until the person has acted;
    // the directory's time-out does not run meanwhile, and the next directory waits.
    QFETCH(TSiteSpec, spec);
    QFETCH(bool, attended);
    QFETCH(QString, answer);
    QFETCH(TLines, lines);
    QFETCH(QString, choice);
    TRunHarness h;
    // With no answer the pause has to run out by itself. The limit must still be longer than
    // CancelMs + 200, when the timer below checks that the directory is waiting.
    h.Timings.PauseLimitMs = answer.isEmpty() ? 700 : 60000;
    const QString a = "http://a.test", b = "http://b.test";
    h.AddSite(a, spec);
    h.AddSite(b);
    h.Attendance = attended ? TAttendance::Attended : TAttendance::Unattended;
    h.Create();
    QStringList needed, answered;
    qsizetype appliedAtPause = -1;
    QString typedInto; // the field the person typed into while the directory waited
    bool waiting = false, filledWhileWaiting = false;
    // Notes any filling of the paused directory's page. Between the pause and the person's answer
    // there must be none.
    h.Page.OnCall = [&] {
        if (waiting && h.Page.LastCall == "apply" && h.Page.Current().startsWith(a))
            filledWhileWaiting = true;
    };
    QObject::connect(h.Engine.get(), &TSubmitEngine::PersonNeeded,
                     [&](const QString& url, const QString&) { needed << url; });
    QObject::connect(h.Engine.get(), &TSubmitEngine::PersonAnswered,
                     [&](const QString& url, const QString& how) { answered << url + "=" + how; });
    QObject::connect(h.Engine.get(), &TSubmitEngine::PersonNeeded, [&] {
        appliedAtPause = h.Page.Applied.size();
        waiting = true;
        // The signal comes in an unattended run as well, but the directory is not held, so there
        // is nothing to answer.
        if (!attended)
            return;
        // Marks the first input of the page that caused the pause as changed by hand: the e-mail
        // field at the login, the title at the question.
        TPageElement& field = h.Page.Screens[h.Page.Current()].Snapshot.Inputs[0];
        field.Edited = true;
        typedInto = field.Name;
        // Longer than the directory's time-out: a paused directory does not time out.
        QTimer::singleShot(h.Timings.CancelMs + 200, [&] {
            QVERIFY(h.Engine->DirectoryPaused());
            if (answer == "continue") {
                // Cleared before the call, because the engine may start filling the page again
                // while still inside it.
                waiting = false;
                QVERIFY(h.Engine->ContinueDirectory());
            } else if (answer == "skip")
                QVERIFY(h.Engine->SkipDirectory());
            else if (answer == "stop")
                h.Engine->RequestStop();
        });
    });
    QVERIFY(h.RunToEnd({a, b}, 10000));
    const QStringList expected = h.ExpectedLines(lines, a);
    QCOMPARE(h.Log.mid(0, expected.size()), expected);
    QCOMPARE(needed, QStringList{a});
    QCOMPARE(answered, QStringList{a + "=" + choice});
    QVERIFY(!h.Engine->DirectoryPaused());
    // With nothing paused any more, both calls have to refuse.
    QVERIFY(!h.Engine->ContinueDirectory());
    QVERIFY(!h.Engine->SkipDirectory());
    // Skipping, the pause limit and an unattended run all count as BAD. Only Stop has an outcome
    // of its own here.
    const QString outcome = choice == "continued" ? "OK" : choice == "stopped" ? "Stopped" : "BAD";
    // Stop ends the whole run, so the second directory leaves neither a line nor an outcome.
    if (choice == "stopped") {
        QCOMPARE(h.Ended, QStringList{a + "=" + outcome});
        QCOMPARE(h.Log.size(), expected.size());
    } else {
        // The next directory runs once this one has ended, never during its pause.
        QCOMPARE(h.Ended, (QStringList{a + "=" + outcome, b + "=OK"}));
        QCOMPARE(h.Log.mid(expected.size()),
                 h.ExpectedLines({{"NORMAL", "Login"},
                                  {"NORMAL", "Logued successful"},
                                  {"NORMAL", "Preparing submission"},
                                  {"OK", "Article submitted for review"}},
                                 b));
    }
    QVERIFY(!filledWhileWaiting);
    if (choice != "continued")
        return;
    // The fill after "Continue" left the field the person typed into as they left it.
    QVERIFY(appliedAtPause >= 0 && appliedAtPause < h.Page.Applied.size());
    // The number of batches at the pause is also the index of the first batch after it.
    const QList<TPageAction>& fill = h.Page.Applied[appliedAtPause];
    QVERIFY(!fill.isEmpty());
    // The form is sent by its name too, so sending is left out of the comparison with the field's
    // name.
    for (const TPageAction& action : fill)
        QVERIFY2(action.Name != typedInto || action.Kind == TPageAction::TKind::SubmitForm,
                 qPrintable(action.Name));
}

void TRunTest::personAppearsBeforeSend_data() {
    QTest::addColumn<QString>("page"); // the page whose captcha comes once the fill is computed
    QTest::addColumn<TLines>("lines");
    const TLine login{"NORMAL", "Login"}, needed{"BAD", "A person is needed: the page shows a "
                                                        "captcha picture"};
    QTest::newRow("login page") << "/login" << TLines{login, needed};
    QTest::newRow("submission page")
        << "/submit"
        << TLines{
               login, {"NORMAL", "Logued successful"}, {"NORMAL", "Preparing submission"}, needed};
}

void TRunTest::personAppearsBeforeSend() {
    // The captcha shows up after the tick read the page, while the fill is worked out: the page
    // is looked at once more before anything is applied, and gets nothing.
    QFETCH(QString, page);
    QFETCH(TLines, lines);
    TRunHarness h;
    const QString a = "http://a.test";
    h.AddSite(a);
    h.AddSite("http://b.test");
    h.Create();
    bool applied = false; // anything filled or sent on that page
    h.Page.OnCall = [&] {
        if (h.Page.Current() != a + page)
            return;
        if (h.Page.LastCall == QLatin1String("snapshot"))
            h.Page.Screens[a + page].Captcha = "image";
        applied |= h.Page.LastCall == QLatin1String("apply");
    };
    QVERIFY(h.RunToEnd({a, "http://b.test"}));
    QCOMPARE(LinesByDirectory(h.Log).value(a), h.ExpectedLines(lines, a));
    QVERIFY(!applied);
    QCOMPARE(h.Ended, (QStringList{a + "=BAD", "http://b.test=OK"}));
}

void TRunTest::pageDialogs() {
    TRunHarness h;
    const QString a = "http://a.test";
    h.AddSite(a);
    h.Create();
    // The dialogs come while the page is being shown, before the step has looked at it, so their
    // lines stand ahead of the login line.
    h.Page.OnShow = [&](const QString& address) {
        if (address == a + "/login") {
            emit h.Page.DialogAnswered(TPageDialog::Alert, "Welcome!\r\n\tPlease log in.");
            emit h.Page.DialogAnswered(TPageDialog::Confirm, "Stay signed in?");
            emit h.Page.DialogAnswered(TPageDialog::Prompt, "Your nickname?");
            emit h.Page.DialogAnswered(TPageDialog::LeavePage, "Leave?");
            emit h.Page.AuthenticationCancelled(QUrl(a + "/private"));
            // Four dialogs and one cancelled HTTP login came before, so these are the sixth to the
            // twelfth. Ten get a line each, the eleventh gives the single line about further ones
            // and the twelfth gives nothing.
            for (int i = 6; i <= 12; ++i)
                emit h.Page.DialogAnswered(TPageDialog::Alert, QString("Again %1").arg(i));
        }
        // The directory has its outcome: a dialog of its last page writes nothing.
        if (address == "about:blank")
            emit h.Page.DialogAnswered(TPageDialog::Alert, "Goodbye");
    };
    QVERIFY(h.RunToEnd({a}));
    // The engine stays connected to the page after the run, but without a directory there is
    // nothing to write the line for.
    emit h.Page.DialogAnswered(TPageDialog::Alert, "No run");
    QStringList expected =
        h.ExpectedLines({{"NORMAL", "Page alert (dismissed): Welcome!   Please log in."},
                         {"NORMAL", "Page question (accepted): Stay signed in?"},
                         {"NORMAL", "Page prompt (cancelled): Your nickname?"},
                         {"NORMAL", "Leave-page question (left the page): Leave?"},
                         {"NORMAL", "HTTP login asked for (cancelled): " + a + "/private"}},
                        a);
    for (int i = 6; i <= 10; ++i)
        expected << h.Expected("NORMAL", QString("Page alert (dismissed): Again %1").arg(i), a);
    expected << h.ExpectedLines({{"NORMAL", "Further page dialogs answered without a line"},
                                 {"NORMAL", "Login"},
                                 {"NORMAL", "Logued successful"},
                                 {"NORMAL", "Preparing submission"},
                                 {"OK", "Article submitted for review"}},
                                a);
    QCOMPARE(h.Log, expected);
}

void TRunTest::pageTextsLoseBidiControls() {
    // A right-to-left override in a page's text would make the log line read as something else;
    // a lone surrogate half is no character at all.
    TRunHarness h;
    const QString a = "http://a.test";
    h.AddSite(a);
    h.Create();
    h.Page.OnShow = [&](const QString& address) {
        if (address == a + "/login") {
            emit h.Page.DialogAnswered(TPageDialog::Alert,
                                       QString::fromUtf8("Paid \u202e0.01$\u202c \u2066ok\u2069"));
            emit h.Page.DialogAnswered(TPageDialog::Alert,
                                       QString(QChar(0xD800)) + "x" + QChar(0xDC00) + "y");
        }
    };
    QVERIFY(h.RunToEnd({a}));
    QCOMPARE(h.Log.mid(0, 2),
             h.ExpectedLines({{"NORMAL", "Page alert (dismissed): Paid 0.01$ ok"},
                              {"NORMAL", QString("Page alert (dismissed): ") +
                                             QChar(QChar::ReplacementCharacter) + "x" +
                                             QChar(QChar::ReplacementCharacter) + "y"}},
                             a));
}

void TRunTest::directoryAddresses_data() {
    QTest::addColumn<QString>("accurl");
    QTest::addColumn<QString>("opened"); // the first page opened; empty: none, at once
    QTest::newRow("no scheme: read as http") << "www.dir.test"
                                             << "http://www.dir.test/login";
    QTest::newRow("host and port without scheme") << "dir.test:8080"
                                                  << "http://dir.test:8080/login";
    QTest::newRow("ftp") << "ftp://dir.test"
                         << "";
    QTest::newRow("local file") << "file:///tmp/dir"
                                << "";
    // The trailing slashes would turn the appended /login into a script comment, so what is left
    // would still be a complete script. The address has to be refused for its scheme.
    QTest::newRow("script") << "javascript:alert(1)//"
                            << "";
}

void TRunTest::directoryAddresses() {
    QFETCH(QString, accurl);
    QFETCH(QString, opened);
    TRunHarness h;
    // The pages live where the browser reads the address; the row keeps it as stored.
    const QString site = opened.isEmpty() ? QString("http://unused.test")
                                          : QUrl(opened).adjusted(QUrl::RemovePath).toString();
    // AddSite uses one address for both the row and the screens. The row is then taken out and
    // stored again under the address as the database has it, while the screens stay where the
    // browser will look.
    h.AddSite(site);
    TDirectoryRowResult row = h.Rows.take(site);
    row.Row.accurl = accurl;
    h.Rows.insert(accurl, row);
    h.AddSite("http://next.test");
    h.Create();
    QVERIFY(h.RunToEnd({accurl, "http://next.test"}));
    if (opened.isEmpty()) {
        // Refused at once with its red line, never a wait for the time-out.
        QCOMPARE(
            h.Log.first(),
            h.Expected("BAD", "Not an http or https address: \"" + accurl + "/login\"", accurl));
        // The refusal ends this directory only, and the next one runs as usual.
        QCOMPARE(h.Ended, (QStringList{accurl + "=BAD", "http://next.test=OK"}));
        QCOMPARE(h.Page.Navigations.first(), QString("http://next.test/login"));
    } else {
        QCOMPARE(h.Page.Navigations.first(), opened);
        QCOMPARE(h.Ended, (QStringList{accurl + "=OK", "http://next.test=OK"}));
        // The page was opened under the completed address, but the log and the outcome keep the
        // stored one.
        QCOMPARE(h.Log.at(3), h.Expected("OK", "Article submitted for review", accurl));
    }
}

void TRunTest::runLock_data() {
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("refusal"); // start of the refusal; empty: the run starts
    QTest::newRow("free") << "none"
                          << "";
    QTest::newRow("another run") << "live"
                                 << "Another run is using this installation";
    QTest::newRow("left by a program that ended") << "dead"
                                                  << "";
    QTest::newRow("folder not writable") << "unwritable"
                                         << "Cannot write the run's lock file";
}

void TRunTest::runLock() {
    QFETCH(QString, holder);
    QFETCH(QString, refusal);
    QTemporaryDir installation;
    TRunHarness h;
    // The subfolder does not exist, so no lock file can be created in it.
    h.LockFolder = holder == "unwritable" ? installation.filePath("missing") : installation.path();
    h.AddSite("http://a.test");
    h.Create();
    const QString lockPath = installation.filePath(TRunLock::FileName());
    QLockFile other(lockPath);
    if (holder == "live") {
        // Zero means do not wait: the lock is either free now or the call fails.
        QVERIFY(other.tryLock(0));
    } else if (holder == "dead") {
        // The lock file of a program that is gone: its process number names no process.
        QVERIFY(other.tryLock(0));
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        file.close();
        // Unlocking removes the file, so it comes after the content has been read and before the
        // altered content is written.
        other.unlock();
        QProcess gone;
        // The shell prints its own process number and ends. Once waitForFinished() returns, that
        // number belongs to a program that is gone.
        gone.start("sh", {"-c", "echo $$"});
        QVERIFY(gone.waitForFinished(10000));
        // The process number is the first line of the lock file. The rest is kept, so the file
        // still looks like one left on this machine.
        content.replace(0, content.indexOf('\n'), gone.readAllStandardOutput().trimmed());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
    }
    const TRunStart start = h.Engine->StartRun({"http://a.test"});
    if (!refusal.isEmpty()) {
        QVERIFY(!start.Started);
        QVERIFY2(start.Refusal.startsWith(refusal), qPrintable(start.Refusal));
        QVERIFY(!h.Engine->SubmitRunning());
        // A refused start has no visible effect: no page, no line and no queue text.
        QVERIFY(h.Page.Navigations.isEmpty() && h.Log.isEmpty() && h.QueueTexts.isEmpty());
        // A folder that cannot be written stays that way, so only the row with a live holder goes
        // on to a second start.
        if (holder != "live")
            return;
        // Once the other run has ended, "Submit" works.
        other.unlock();
        QVERIFY(h.Engine->StartRun({"http://a.test"}).Started);
    } else {
        QVERIFY2(start.Started && start.Refusal.isEmpty(), qPrintable(start.Refusal));
    }
    // Held for the run, given back at its end.
    QLockFile probe(lockPath);
    // Another lock object on the same file fails for as long as the run holds it, even inside the
    // same program.
    QVERIFY(!probe.tryLock(0));
    QVERIFY(QTest::qWaitFor([&] { return h.Finished > 0; }, 5000));
    QCOMPARE(h.Ended, QStringList{"http://a.test=OK"});
    QVERIFY(probe.tryLock(0));
}

void TRunTest::snapshotFile() {
    TRunHarness h;
    h.AddSite("http://a.test");
    // Mixes the three kinds of line ending and one accented letter, to show what the saved file
    // makes of them.
    h.Page.Screens["http://a.test/done"].Markup =
        QString::fromUtf8("<body>Caf\u00e9\nsubmitted for review\r\nthanks\rbye</body>");
    h.Create();
    QVERIFY(h.RunToEnd({"http://a.test"}));
    QFile file(h.Folder.filePath("salva.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The accented letter becomes the single byte E9. A line feed alone, a carriage return alone
    // and the pair all become the pair, and one more pair closes the file.
    QCOMPARE(file.readAll(),
             QByteArray("<body>Caf\xe9\r\nsubmitted for review\r\nthanks\r\nbye</body>\r\n"));
    // Closed so that the second run is free to write the file and the check at the end opens it
    // afresh.
    file.close();
    // A page that cannot be read leaves the last snapshot in place.
    h.Page.Readable = false;
    h.Finished = 0;
    h.Timings.CancelMs = 60;
    h.Engine->StartRun({"http://a.test"});
    QTest::qWait(100);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("submitted for review"));
}

void TRunTest::gauge_data() {
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("progressMax");
    QTest::addColumn<int>("percent");
    QTest::newRow("quarter") << 50 << 200 << 25;
    // Two of three is 66.67 percent, and the fraction is cut off, not rounded.
    QTest::newRow("truncated") << 2 << 3 << 66;
    QTest::newRow("full") << 100 << 100 << 100;
    QTest::newRow("no progress") << 0 << 200 << 0;
    QTest::newRow("negative") << -1 << 200 << 0;
    // Expects 0 for a maximum that cannot be divided by.
    QTest::newRow("maximum 0") << 5 << 0 << 0;
    // A maximum of 1 also counts as no progress, although 1 of 1 would work out at 100.
    QTest::newRow("maximum 1") << 1 << 1 << 0;
    // Multiplied by 100 the progress is 200,000,000,000, too large for a 32-bit int. The
    // calculation needs a wider type to arrive at 95.
    QTest::newRow("large") << 2000000000 << 2100000000 << 95;
}

void TRunTest::gauge() {
    QFETCH(int, progress);
    QFETCH(int, progressMax);
    QFETCH(int, percent);
    TRunHarness h;
    h.Create();
    QSignalSpy spy(h.Engine.get(), &TSubmitEngine::GaugeChanged);
    emit h.Page.ProgressChanged(progress, progressMax);
    // A new page sets the gauge back to 0, so the last percentage of the old page does not stay on
    // display.
    emit h.Page.NavigationStarted(QUrl("http://a.test"));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy[0][0].toInt(), percent);
    QCOMPARE(spy[1][0].toInt(), 0);
}

INKRIDER_TEST_MAIN(TRunTest, QGuiApplication)
#include "tst_run.moc"
