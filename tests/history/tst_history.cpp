// The run history without a browser: the database and its versions, the record of a run, the
// choices of retry, resume and the duplicate guard, the article's fingerprint and the reports.

#include "ArticleHash.h"
#include "Gzip.h"
#include "HistoryExport.h"
#include "HistoryFixture.h"
#include "HistoryRecorder.h"
#include "HistorySchema.h"
#include "HistorySettings.h"
#include "RunSelection.h"
#include "SqlConnection.h"
#include "SqlScript.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
// Runs every statement of an SQL file against a new database at path.
QString MakeDatabase(const QString& path, const QString& sql) {
    // Returns an empty string on success and the error otherwise, so a caller can compare the
    // result with QString(). The connection lives in this function only and is gone before the
    // store opens the same file.
    QString error;
    TSqlConnection connection(path, QStringLiteral("fixture"), &error);
    if (!error.isEmpty())
        return error;
    const TSqlScriptResult result = RunSqlScript(connection.Database(), sql);
    return result.Ok ? QString() : result.Error;
}

// The article whose fingerprint the fingerprint tests take.
TArticleFields TipsArticle() {
    // Keywords "ab" and author "c" are chosen for the row "text moved between fields": "a" and
    // "bc" give the same letters when joined, so a fingerprint without borders between fields
    // would not notice.
    TArticleFields article;
    article.Title = "Ten tips";
    article.Keywords = "ab";
    article.Author = "c";
    article.Body = "one\ntwo\nthree";
    article.Email = "jo@example.org";
    article.Category = 8;
    return article;
}

// Keeps the order of the run's directories, so a comparison also checks that order.
QStringList Urls(const THistoryRun& run) {
    QStringList urls;
    for (const THistoryDirectory& directory : run.Directories)
        urls << directory.Url;
    return urls;
}
} // namespace

// Tests that need a store make their own THistoryFixture in a folder of its own, so run ids begin
// at 1 in each of them. Some tests rely on that and name files such as run-1.lock directly.
class THistoryTest : public QObject {
    Q_OBJECT
private slots:
    void opens_data();
    void opens();
    void recordsARun();
    void firstOutcomeStays();
    void runEnd_data();
    void runEnd();
    void acceptedBefore();
    void mayHaveBefore();
    void successRates();
    void plans_data();
    void plans();
    void articleHash_data();
    void articleHash();
    void firstReleaseFingerprintStillCounts();
    void gzip_data();
    void gzip();
    void settings_data();
    void settings();
    void csvReport();
    void csvFormulaCells_data();
    void csvFormulaCells();
    void reportLinesLoseBidiControls();
    void jsonReport();
    void htmlReport();
    void recorder();
    void recorderWithoutHistory();
    void refusedWritesWait_data();
    void refusedWritesWait();
    void markOnAFullDisk();
};

// Three results are told apart: a store that opens with a number of runs, an error, and a history
// that is just not there. The last has -1 runs and an empty error text.
void THistoryTest::opens_data() {
    QTest::addColumn<QString>("fixture"); // what lies in the folder before
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("error"); // part of the error; empty: opens
    QTest::addColumn<int>("runs");      // -1: no store
    QTest::newRow("new") << "" << true << "" << 0;
    // Without leave to create one, a missing history is no error, and looking for it must not make
    // a file.
    QTest::newRow("none, not made") << "" << false << "" << -1;
    // Opened without leave to create, yet it must be brought up to the present schema: the file
    // exists, so there is nothing to create.
    QTest::newRow("first release") << "v1" << false << "" << 2;
    // A database with a higher version must be refused even with leave to create, because this
    // program cannot know what its tables mean.
    QTest::newRow("newer release") << "newer" << true << "newer Inkrider" << -1;
    QTest::newRow("not a database") << "garbage" << true << "history" << -1;
}

void THistoryTest::opens() {
    QFETCH(QString, fixture);
    QFETCH(bool, create);
    QFETCH(QString, error);
    QFETCH(int, runs);
    QTemporaryDir folder;
    const QString path = folder.filePath("history.db");
    if (fixture == "v1")
        QCOMPARE(
            MakeDatabase(path, QString::fromUtf8(ReadFile(INKRIDER_TEST_DATA "/history/v1.sql"))),
            QString());
    else if (fixture == "newer")
        QCOMPARE(MakeDatabase(path, "CREATE TABLE runs (x); PRAGMA user_version = 99"), QString());
    else if (fixture == "garbage")
        WriteFile(path, QByteArray(4096, 'x'));

    THistoryOpen open = THistoryStore::Open(folder.path(), create);
    // A refused database gives no store, and the error must hold the words of the row. The text is
    // not compared whole, as the rest of it may come from the database library.
    if (!error.isEmpty()) {
        QVERIFY(!open.Store);
        QVERIFY2(open.Error.contains(error), qPrintable(open.Error));
        return;
    }
    // Missing is what tells this case from a failure, and the file must still not exist
    // afterwards.
    if (runs < 0) {
        QVERIFY(open.Missing);
        QVERIFY(!open.Store);
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY2(open.Store, qPrintable(open.Error));
    QString readError;
    // An empty optional means that the reading failed; an empty list is a good answer for a new
    // history.
    const std::optional<QList<THistoryRun>> read = open.Store->Runs(&readError);
    QVERIFY2(read, qPrintable(readError));
    QCOMPARE(read->size(), runs);
    if (fixture == "v1") {
        // The first release's rows read as they were written; its open run reads as interrupted.
        const THistoryRun& retry = read->at(0);
        // Runs come newest first, so run 2 stands before run 1, whose retry it is.
        QCOMPARE(retry.Id, 2);
        QCOMPARE(retry.End, TRunEnd::Interrupted);
        QCOMPARE(retry.OriginKind, RunOriginRetry);
        QCOMPARE(retry.Origin, 1);
        // This directory had its article being sent when the run was cut off, so nobody can say
        // whether it arrived. The next one was never started.
        QCOMPARE(DirectoryState(retry.Directories.at(0), retry.End), "May have been sent");
        QCOMPARE(DirectoryState(retry.Directories.at(1), retry.End), "Not reached");
        const THistoryRun& first = read->at(1);
        QCOMPARE(first.End, TRunEnd::Completed);
        // The stored time is read as UTC; a reading in local time would be off by the machine's
        // time zone.
        QCOMPARE(first.Started, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC));
        QCOMPARE(Urls(first), (QStringList{"http://a.test", "http://b.test"}));
        QCOMPARE(open.Store->Lines(first.Directories.at(0).Id, &readError)->size(), 2);
        // A later release's column is there, empty for the first release's rows.
        const qint64 directory = first.Directories.at(1).Id;
        // Empty is the state before anything is written. The next steps write a value and read it
        // back, which fails if the upgrade did not add the column.
        QCOMPARE(first.Directories.at(1).Person, QString());
        QVERIFY2(open.Store->SetPerson(directory, "skipped", &readError), qPrintable(readError));
        QCOMPARE(open.Store->Run(first.Id, &readError)->Directories.at(1).Person,
                 QString("skipped"));
        // A second added column, checked in the same way. The run is read anew, because "first" is
        // a copy from before the write.
        QCOMPARE(first.Directories.at(1).PageSays, QString());
        QVERIFY2(open.Store->SetPageSays(directory, "Invalid e-mail or password", &readError),
                 qPrintable(readError));
        QCOMPARE(open.Store->Run(first.Id, &readError)->Directories.at(1).PageSays,
                 QString("Invalid e-mail or password"));
    }
    // The store is closed first, then the version is read through a separate connection. The rows
    // that got this far, the new and the upgraded database, must both carry the present version.
    open.Store.reset();
    TSqlConnection check(path, "check", &readError);
    QSqlQuery query(check.Database());
    QVERIFY(query.exec("PRAGMA user_version") && query.next());
    QCOMPARE(query.value(0).toInt(), HistorySchemaVersion());
}

void THistoryTest::recordsARun() {
    THistoryFixture h;
    // "OK" makes the fixture mark the article as being sent, "BAD" alone does not. The checks of
    // Sending and AcceptedCount below rest on this.
    const qint64 first = h.AddRun({{"http://a.test", "OK"}, {"http://b.test", "BAD"}});
    // Another end and another hash, so that a mix-up between the two runs would show.
    const qint64 second = h.AddRun({{"http://c.test", "TimeOut"}}, TRunEnd::Stopped, "hash-2");
    QString error;
    QCOMPARE(h.Store->LatestRun(&error), std::optional<qint64>(second));
    // The optional is used without a check; a failed read would end the test here and not in a
    // comparison.
    const QList<THistoryRun> runs = *h.Store->Runs(&error);
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(0).Id, second); // newest first
    QCOMPARE(runs.at(0).End, TRunEnd::Stopped);
    QCOMPARE(runs.at(0).Hash, QString("hash-2"));
    const THistoryRun run = runs.at(1);
    QCOMPARE(run.Id, first);
    QCOMPARE(run.End, TRunEnd::Completed);
    QCOMPARE(run.Title, QString("Ten tips"));
    QCOMPARE(run.Source, RunSourceWindow);
    // The fixture's clock moves on by a second each time it is asked, so the end is strictly later
    // than the start and the comparison cannot fail on equal times.
    QVERIFY(run.Started.isValid() && run.Ended > run.Started);
    QCOMPARE(run.AcceptedCount(), 1);
    QCOMPARE(Urls(run), (QStringList{"http://a.test", "http://b.test"}));
    const THistoryDirectory& a = run.Directories.at(0);
    // Positions count from 1, while the list itself is indexed from 0.
    QCOMPARE(a.Position, 1);
    QCOMPARE(a.Outcome, QString("OK"));
    QCOMPARE(a.Step, 1);
    QVERIFY(a.Sending);
    QVERIFY(a.Started.isValid() && a.Ended > a.Started);

    // Lines keep their order and their kind.
    QVERIFY(h.Store->AddLine(a.Id, "NORMAL", "Login", &error));
    // Letters beyond ASCII and quotation marks must come back unchanged, so the text may not be
    // pasted into the SQL.
    QVERIFY(h.Store->AddLine(a.Id, "OK", QString::fromUtf8("Caf\u00e9 \"ok\""), &error));
    const QList<THistoryLine> lines = *h.Store->Lines(a.Id, &error);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).Kind, QString("OK"));
    QCOMPARE(lines.at(1).Text, QString::fromUtf8("Caf\u00e9 \"ok\""));

    // An unknown run is no error, just not there.
    error = "untouched";
    // The error was filled beforehand to show that the call clears it. An empty result with an
    // empty error means "not found"; an empty result with a text would be a failure.
    QVERIFY(!h.Store->Run(second + 10, &error));
    QVERIFY(error.isEmpty());
}

void THistoryTest::firstOutcomeStays() {
    // A timed-out directory whose page shows its marker later keeps the outcome the run gave it;
    // an ended run keeps its end.
    THistoryFixture h;
    // The run is completed and its directory has the outcome "TimeOut"; both are then written a
    // second time with other values.
    const qint64 run = h.AddRun({{"http://a.test", "TimeOut"}});
    QString error;
    const qint64 directory = h.Run(run).Directories.at(0).Id;
    // The late outcome is ignored but the call still succeeds, so a caller need not know whether
    // an outcome was already there. Ending the run again behaves the same way.
    QVERIFY(h.Store->EndDirectory(directory, "OK", h.Tick(), &error));
    QVERIFY(h.Store->EndRun(run, TRunEnd::Stopped, h.Tick(), &error));
    QCOMPARE(h.Run(run).Directories.at(0).Outcome, QString("TimeOut"));
    QCOMPARE(h.Run(run).End, TRunEnd::Completed);
}

// An unfinished run has no end in the database. Whether it reads as running or interrupted depends
// on who holds its lock file, so the rows combine the written end with the lock.
void THistoryTest::runEnd_data() {
    QTest::addColumn<TRunEnd>("written");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<TRunEnd>("read");
    QTest::newRow("completed") << TRunEnd::Completed << false << TRunEnd::Completed;
    QTest::newRow("stopped") << TRunEnd::Stopped << false << TRunEnd::Stopped;
    QTest::newRow("interrupted") << TRunEnd::Interrupted << false << TRunEnd::Interrupted;
    QTest::newRow("open, recorder at it") << TRunEnd::Running << true << TRunEnd::Running;
    QTest::newRow("open, recorder gone") << TRunEnd::Running << false << TRunEnd::Interrupted;
}

void THistoryTest::runEnd() {
    QFETCH(TRunEnd, written);
    QFETCH(bool, locked);
    QFETCH(TRunEnd, read);
    THistoryFixture h;
    // The one directory is started and gets no outcome. The fixture writes no end for a running
    // run, so the end comes from this test or not at all.
    const qint64 run = h.AddRun({{"http://a.test", "~"}}, TRunEnd::Running);
    QString error;
    if (written != TRunEnd::Running)
        QVERIFY(h.Store->EndRun(run, written, h.Tick(), &error));
    QLockFile lock(h.Store->RunLockPath(run));
    // With a stale time of 0 the lock never counts as abandoned because of its age, so only the
    // holder's state decides.
    lock.setStaleLockTime(0);
    if (locked)
        QVERIFY(lock.tryLock(0));
    const THistoryRun found = h.Run(run);
    QCOMPARE(found.End, read);
    // The directory is in the same state in every row. Only the run's end turns "In progress" into
    // "Interrupted", also when the run was completed or stopped.
    QCOMPARE(DirectoryState(found.Directories.at(0), found.End),
             read == TRunEnd::Running ? QString("In progress") : QString("Interrupted"));
    // Looking did not take the recorder's lock away.
    QCOMPARE(lock.isLocked(), locked);
    // Read a second time, because the first reading had to try the lock and must leave things as
    // it found them.
    QCOMPARE(h.Run(run).End, read);
}

void THistoryTest::acceptedBefore() {
    THistoryFixture h;
    // One directory of each kind: accepted, refused, and cut off while sending. The last may have
    // the article, but that is no acceptance.
    h.AddRun({{"http://a.test", "OK"}, {"http://b.test", "BAD"}, {"http://c.test", "~sent"}});
    // The same kind of success under another hash; it must not count for "hash-1".
    h.AddRun({{"http://d.test", "OK"}}, TRunEnd::Completed, "other article");
    // b.test now has a refusal and a timeout, still no acceptance, while e.test adds an acceptance
    // from a second run.
    h.AddRun({{"http://b.test", "TimeOut"}, {"http://e.test", "OK"}});
    QString error;
    // The order fits neither the runs nor the alphabet, so an answer in database order would be
    // noticed.
    const QStringList asked{"http://e.test", "http://b.test", "http://c.test", "http://d.test",
                            "http://a.test"};
    // Only an acceptance of the same article counts; the answer keeps the order asked.
    QCOMPARE(h.Store->AcceptedBefore({"hash-1"}, asked, &error),
             std::optional<QStringList>(QStringList{"http://e.test", "http://a.test"}));
    QCOMPARE(h.Store->AcceptedBefore({"other article"}, asked, &error),
             std::optional<QStringList>(QStringList{"http://d.test"}));
    // An article nobody has seen gives an empty list inside the optional. An empty optional would
    // mean that the history could not be read.
    QCOMPARE(h.Store->AcceptedBefore({"new article"}, asked, &error),
             std::optional<QStringList>(QStringList{}));
    // The counterpart for the caller: it takes the accepted addresses out and leaves the others in
    // their order.
    QCOMPARE(WithoutAccepted(asked, {"http://e.test", "http://a.test"}),
             (QStringList{"http://b.test", "http://c.test", "http://d.test"}));
}

void THistoryTest::mayHaveBefore() {
    // What a retry or resume of one run leaves out because another run may have sent it the
    // same article: sent without an answer read, whatever its outcome says.
    THistoryFixture h;
    const QString a = "http://a.test", b = "http://b.test", c = "http://c.test",
                  d = "http://d.test", e = "http://e.test";
    // Nothing was sent in this run, so by itself it would let all five be retried.
    const qint64 first =
        h.AddRun({{a, "TimeOut"}, {b, "BAD"}, {c, "Stopped"}, {d, "TimeOut"}, {e, "TimeOut"}});
    // The run that matters: the article went out to a, b and c. Only b gave an answer that can be
    // relied on, a refusal.
    h.AddRun({{a, "TimeOut/sent"}, {b, "BAD/sent"}, {c, "~sent"}, {d, "OK"}});
    h.AddRun({{e, "Stopped/sent"}}, TRunEnd::Stopped, "other article");
    QString error;
    // The addresses are asked in reverse, and the answer follows that order: c before a.
    const std::optional<QStringList> elsewhere =
        h.Store->MayHaveBefore({"hash-1"}, {e, d, c, b, a}, &error);
    // b refused it, d accepted it (the duplicate guard's part), e got another article.
    QCOMPARE(elsewhere, std::optional<QStringList>(QStringList{c, a}));
    const TRunPlan plan = RetryPlan(h.Run(first));
    QCOMPARE(plan.Urls, (QStringList{a, b, c, d, e}));
    // The doubtful ones move from Urls to MaybeSent, which follows the order of the answer and not
    // of the plan. d stays in, as taking out accepted directories is the work of another function.
    const TRunPlan kept = WithMaybeSent(plan, *elsewhere, TSendAgain::No);
    QCOMPARE(kept.Urls, (QStringList{b, d, e}));
    QCOMPARE(kept.MaybeSent, (QStringList{c, a}));
    // When the user wants to send again, Urls stays complete, but the doubtful ones are still
    // named so that they can be shown.
    const TRunPlan asked = WithMaybeSent(plan, *elsewhere, TSendAgain::Yes);
    QCOMPARE(asked.Urls, plan.Urls);
    QCOMPARE(asked.MaybeSent, (QStringList{c, a}));
}

void THistoryTest::successRates() {
    THistoryFixture h;
    // Six runs, oldest first. b.test is in each of them without being reached, so it has no
    // outcome to count.
    for (const char* outcome : {"OK", "BAD", "OK", "TimeOut", "OK", "OK"})
        h.AddRun({{"http://a.test", outcome}, {"http://b.test", ""}});
    // The newest run has only a start for a.test. If it were counted, it would push one of the
    // four outcomes out of the window.
    h.AddRun({{"http://a.test", "~"}});
    QString error;
    // The 4 limits the outcomes looked at for each address, not the runs: the "BAD" of the second
    // run and the "OK" of the first are too old to count.
    const QHash<QString, TSuccessRate> rates =
        *h.Store->SuccessRates({"http://a.test", "http://b.test", "http://new.test"}, 4, &error);
    // The last four that reached an outcome, newest first: OK, OK, TimeOut, OK.
    QCOMPARE(rates.value("http://a.test").Ended, 4);
    QCOMPARE(rates.value("http://a.test").Accepted, 3);
    // An address without an entry reads as zero as well, because value() gives a default one. The
    // test therefore leaves open whether such addresses are in the table.
    QCOMPARE(rates.value("http://b.test").Ended, 0);
    QCOMPARE(rates.value("http://new.test").Ended, 0);
}

// The outcomes are written in the fixture's short form. Retry takes what was not accepted in any
// finished run, resume only what an interrupted run still had to do; the last column lists what
// may already have the article.
void THistoryTest::plans_data() {
    QTest::addColumn<TFixtureDirectories>("directories");
    QTest::addColumn<TRunEnd>("end");
    QTest::addColumn<QStringList>("retry");
    QTest::addColumn<QStringList>("resume");
    QTest::addColumn<QStringList>("maybeSent"); // left out of the retry, and of the resume
    // Holds each ordinary outcome once and a directory that was not reached, with accepted ones at
    // both ends of the reached part so that gaps in the order show.
    const TFixtureDirectories finished{{"a", "OK"},      {"b", "BAD"}, {"c", "TimeOut"},
                                       {"d", "Stopped"}, {"e", "OK"},  {"f", ""}};
    // A run that came to its end has nothing to resume, even with f not reached. Retry covers f
    // instead.
    QTest::newRow("completed") << finished << TRunEnd::Completed << QStringList{"b", "c", "d", "f"}
                               << QStringList{} << QStringList{};
    // Stopped by the user gives the same plans as completed: stopping is an end, not an
    // interruption.
    QTest::newRow("stopped") << finished << TRunEnd::Stopped << QStringList{"b", "c", "d", "f"}
                             << QStringList{} << QStringList{};
    const TFixtureDirectories cut{{"a", "OK"}, {"b", "BAD"}, {"c", "~"}, {"d", ""}, {"e", ""}};
    // b has its outcome, so resume passes over it and goes on from c, which was started but not
    // sending. Retry takes b as well.
    QTest::newRow("interrupted before sending")
        << cut << TRunEnd::Interrupted << QStringList{"b", "c", "d", "e"}
        << QStringList{"c", "d", "e"} << QStringList{};
    const TFixtureDirectories sent{{"a", "OK"}, {"c", "~sent"}, {"d", ""}};
    // c was cut off while its article went out. Both plans leave it out and name it, since sending
    // again could give the directory the same article twice.
    QTest::newRow("interrupted while sending")
        << sent << TRunEnd::Interrupted << QStringList{"d"} << QStringList{"d"} << QStringList{"c"};
    // Its form went out: unless the directory's answer refused it, it may have the article.
    const TFixtureDirectories afterSending{{"a", "Stopped/sent"},    {"b", "TimeOut/sent"},
                                           {"c", "BAD/sent/person"}, {"d", "OK"},
                                           {"e", "Stopped"},         {"f", ""},
                                           {"g", "BAD/sent"},        {"h", "BAD/person"}};
    // g and c were both refused after sending, but c had a pause for a person in between, so its
    // refusal does not settle the matter. h was refused with a pause and without sending, so it
    // can be retried.
    QTest::newRow("ended after sending, stopped")
        << afterSending << TRunEnd::Stopped << QStringList{"e", "f", "g", "h"} << QStringList{}
        << QStringList{"a", "b", "c"};
    // The same lists as for the stopped run: the end changes nothing about what may have arrived.
    QTest::newRow("ended after sending, completed")
        << afterSending << TRunEnd::Completed << QStringList{"e", "f", "g", "h"} << QStringList{}
        << QStringList{"a", "b", "c"};
    // With several pages open at once, more than one directory can be in the middle of its work. a
    // has an outcome and b has none, which matters for the resume plan's own list.
    const TFixtureDirectories jobs{{"a", "Stopped/sent"}, {"b", "~sent"}, {"c", "~"}, {"d", ""}};
    QTest::newRow("interrupted with pages side by side")
        << jobs << TRunEnd::Interrupted << QStringList{"c", "d"} << QStringList{"c", "d"}
        << QStringList{"a", "b"};
    QTest::newRow("all accepted") << TFixtureDirectories{{"a", "OK"}} << TRunEnd::Completed
                                  << QStringList{} << QStringList{} << QStringList{};
    // The run still works on its directories, so neither plan may offer any of them.
    QTest::newRow("still running")
        << cut << TRunEnd::Running << QStringList{} << QStringList{} << QStringList{};
}

void THistoryTest::plans() {
    QFETCH(TFixtureDirectories, directories);
    QFETCH(TRunEnd, end);
    QFETCH(QStringList, retry);
    QFETCH(QStringList, resume);
    QFETCH(QStringList, maybeSent);
    THistoryFixture h;
    // The name is written out because the run does not exist yet: the first run of a new history
    // gets the id 1. The lock has to be held before the run is read, or a running one would read
    // as interrupted.
    QLockFile lock(h.Store->Folder() + "run-1.lock");
    lock.setStaleLockTime(0);
    if (end == TRunEnd::Running)
        QVERIFY(lock.tryLock(0));
    const THistoryRun run = h.Run(h.AddRun(directories, end));
    // Checked first, because a wrong end would make the plans wrong for a reason that has nothing
    // to do with them.
    QCOMPARE(run.End, end);
    QCOMPARE(RetryPlan(run).Urls, retry);
    QCOMPARE(ResumePlan(run).Urls, resume);
    QCOMPARE(RetryPlan(run).MaybeSent, maybeSent);
    // The rows list what the retry leaves out. For the resume only directories without an outcome
    // remain: in the row with pages side by side, a has "Stopped" and drops out, b stays.
    QStringList resumeMaybeSent;
    for (const THistoryDirectory& directory : run.Directories)
        if (directory.Outcome.isEmpty() && maybeSent.contains(directory.Url))
            resumeMaybeSent << directory.Url;
    // Any other end gives a resume plan that is empty in both lists.
    QCOMPARE(ResumePlan(run).MaybeSent,
             end == TRunEnd::Interrupted ? resumeMaybeSent : QStringList{});
    // Asked to send again, the user has them too, in the run's order.
    QStringList again;
    for (const THistoryDirectory& directory : run.Directories)
        if (retry.contains(directory.Url) || maybeSent.contains(directory.Url))
            again << directory.Url;
    QCOMPARE(RetryPlan(run, TSendAgain::Yes).Urls, again);
    // Sending again changes the addresses, not the warning: the doubtful ones are still named.
    QCOMPARE(RetryPlan(run, TSendAgain::Yes).MaybeSent, maybeSent);
}

// Each row changes one field of TipsArticle and says whether the fingerprint must stay the same.
// An unknown field name, here "shift", stands for the change of two fields at once.
void THistoryTest::articleHash_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("same");
    // What a directory cannot tell apart is the same article.
    QTest::newRow("line breaks as typed or as stored") << "body"
                                                       << "one\r\ntwo\rthree" << true;
    QTest::newRow("trailing blank") << "email"
                                    << "jo@example.org " << true;
    QTest::newRow("blanks and tabs around a field") << "title"
                                                    << " \tTen tips\t " << true;
    // Blanks and tabs go at both sides of an inner line break, but the break itself stays.
    QTest::newRow("blanks at line ends") << "body"
                                         << "one  \n\ttwo\t\nthree" << true;
    QTest::newRow("run of blanks") << "title"
                                   << "Ten   tips" << true;
    QTest::newRow("tab between words") << "title"
                                       << "Ten\ttips" << true;
    // Both kinds of non-breaking space count as blanks, and a mixed run of them counts as one.
    QTest::newRow("non-breaking spaces")
        << "title" << QString::fromUtf8("Ten\u00a0\u202ftips") << true;
    QTest::newRow("trailing line breaks") << "body"
                                          << "one\ntwo\nthree\r\n\n"
                                          << true;
    // Empty lines at the beginning and the blank after them are dropped. An empty line between two
    // others counts, as a later row shows.
    QTest::newRow("leading empty line") << "body"
                                        << "\n one\ntwo\nthree" << true;
    // A change of words, or of where lines break, is a new article.
    QTest::newRow("title") << "title"
                           << "Ten tips!" << false;
    QTest::newRow("word changed") << "body"
                                  << "one\ntwo\nfour" << false;
    QTest::newRow("blank between words removed") << "title"
                                                 << "Tentips" << false;
    // The words are the same; a break became a blank. A fingerprint that treated line breaks as
    // blanks would call this the same article.
    QTest::newRow("line break added") << "body"
                                      << "one two\nthree" << false;
    QTest::newRow("empty line added inside") << "body"
                                             << "one\n\ntwo\nthree" << false;
    QTest::newRow("category") << "category"
                              << "3" << false;
    // Keywords and author change together from "ab" and "c" to "a" and "bc".
    QTest::newRow("text moved between fields") << "shift"
                                               << "" << false;
}

void THistoryTest::articleHash() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, same);
    const TArticleFields article = TipsArticle();
    TArticleFields changed = article;
    if (field == "body")
        changed.Body = value;
    else if (field == "title")
        changed.Title = value;
    else if (field == "category")
        changed.Category = value.toInt();
    else if (field == "email")
        changed.Email = value;
    else {
        // Joined, the two fields still read "abc", so only a border between the fields can tell
        // the articles apart.
        changed.Keywords = "a";
        changed.Author = "bc";
    }
    // A fixed length, whatever the article holds; the kind of hash stored in the history relies on
    // no field being visible in it.
    QCOMPARE(ArticleHash(article).size(), 64);
    QCOMPARE(ArticleHash(changed) == ArticleHash(article), same);
}

void THistoryTest::firstReleaseFingerprintStillCounts() {
    // A run recorded before the fingerprint ignored blanks holds the first release's hash (here
    // as that release wrote it for this article): upgrading never makes its article new.
    TArticleFields article = TipsArticle();
    // Written out and not computed, so that a change in how the old fingerprint is made is caught
    // here. Old histories hold such values and cannot be recomputed.
    const QString firstRelease =
        QStringLiteral("369dd967827ae6c01cb35a40ddb2b33fe8f41c363c3157ee7d909e8390bfcbc3");
    // The list has the present fingerprint first and the first release's second. value() gives an
    // empty string if the second is missing, which fails the comparison and does not crash.
    QCOMPARE(ArticleHashes(article).value(1), firstRelease);
    QVERIFY(ArticleHash(article) != firstRelease);
    THistoryFixture h;
    // One run under the old hash and one under the new, as a history has them after an upgrade.
    h.AddRun({{"http://a.test", "OK"}, {"http://b.test", "BAD"}}, TRunEnd::Completed, firstRelease);
    h.AddRun({{"http://c.test", "OK"}}, TRunEnd::Completed, ArticleHash(article));
    QString error;
    // Both acceptances are found because either hash may match. b.test was refused under the old
    // hash and stays out.
    QCOMPARE(h.Store->AcceptedBefore(ArticleHashes(article),
                                     {"http://c.test", "http://b.test", "http://a.test"}, &error),
             std::optional<QStringList>(QStringList{"http://c.test", "http://a.test"}));
    // The added word must change both fingerprints, or an edited article would be held back as
    // already accepted.
    article.Body += " more";
    QCOMPARE(
        h.Store->AcceptedBefore(ArticleHashes(article), {"http://a.test", "http://c.test"}, &error),
        std::optional<QStringList>(QStringList{}));
}

void THistoryTest::gzip_data() {
    QTest::addColumn<QByteArray>("data");
    // Empty data still has to give a valid packed form that unpacks to an empty array, not to
    // nothing.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("<body>hello</body>");
    // Since 7 and 256 share no factor, each stretch of 256 bytes holds every byte value once, zero
    // bytes included. The size makes sure that more than one buffer's worth has to be handled.
    QTest::newRow("large, all bytes") << [] {
        QByteArray bytes;
        for (int i = 0; i < 300000; ++i)
            bytes += char((i * 7) % 256);
        return bytes;
    }();
}

void THistoryTest::gzip() {
    QFETCH(QByteArray, data);
    const QByteArray packed = GzipCompress(data);
    // The limit is exactly the size of the data, which must be enough. The next check takes it one
    // byte lower, and then there must be no result.
    QCOMPARE(GzipDecompress(packed, data.size()), std::optional<QByteArray>(data));
    // More than the limit, damaged or foreign data: nothing.
    if (!data.isEmpty())
        QVERIFY(!GzipDecompress(packed, data.size() - 1));
    // Without its last byte the trailer that holds the checksum and the length is incomplete, so
    // the data counts as damaged although all the content is there.
    QVERIFY(!GzipDecompress(packed.chopped(1), data.size()));
    // Plain bytes without the gzip header. The added letter keeps the input from being empty, and
    // the limit is well above the largest row, so it is not the reason for the refusal.
    QVERIFY(!GzipDecompress(data + "x", 1 << 20));
}

// An empty text means that the folder has no settings file at all.
void THistoryTest::settings_data() {
    QTest::addColumn<QString>("installation"); // inkrider.ini text, or none
    QTest::addColumn<QString>("data");
    QTest::addColumn<qint64>("megabytes");
    QTest::newRow("none") << ""
                          << "" << DefaultEvidenceLimitMB;
    QTest::newRow("installation") << "[History]\nEvidenceLimitMB=20"
                                  << "" << qint64(20);
    // The user's copy wins over the installation's. Section and key are in small letters here, so
    // they must be found whatever their case.
    QTest::newRow("user's copy first") << "[History]\nEvidenceLimitMB=20"
                                       << "[history]\nevidencelimitmb=7" << qint64(7);
    // Zero is a valid size and must not be mistaken for a missing value, which would bring the
    // default back.
    QTest::newRow("none kept") << "[History]\nEvidenceLimitMB=0"
                               << "" << qint64(0);
    // A value that is no size falls back to the default, as does the negative one in the next row;
    // neither may end up as zero.
    QTest::newRow("not a size") << "[History]\nEvidenceLimitMB=lots"
                                << "" << DefaultEvidenceLimitMB;
    QTest::newRow("negative") << "[History]\nEvidenceLimitMB=-5"
                              << "" << DefaultEvidenceLimitMB;
}

void THistoryTest::settings() {
    QFETCH(QString, installation);
    QFETCH(QString, data);
    QFETCH(qint64, megabytes);
    QTemporaryDir installed, user;
    if (!installation.isEmpty())
        WriteFile(installed.filePath("inkrider.ini"), installation.toUtf8());
    if (!data.isEmpty())
        WriteFile(user.filePath("inkrider.ini"), data.toUtf8());
    TInstallationFolders folders;
    // The folders are given with a slash at the end, which is what the expected history folder
    // below builds on.
    folders.Installation = installed.path() + "/";
    folders.Data = user.path() + "/";
    // The setting is in megabytes, the limit in bytes: 20 becomes 20971520.
    QCOMPARE(LoadHistorySettings(folders).EvidenceLimitBytes, megabytes * 1024 * 1024);
    QCOMPARE(HistoryFolder(folders), user.path() + "/history/");
}

namespace {
// A run as the reports get it: one accepted directory with an awkward address, one never reached.
TRunReport SampleReport(const QString& url, const QByteArray& shot = {}) {
    // Lines and Shots run parallel to the run's directories: entry 0 belongs to a, entry 1 to b. A
    // change to the directories has to be made in all three lists.
    TRunReport report;
    THistoryRun& run = report.Run;
    run.Id = 7;
    run.Started = QDateTime(QDate(2024, 3, 5), QTime(14, 0, 1), Qt::UTC);
    run.Ended = run.Started.addSecs(5);
    run.End = TRunEnd::Completed;
    // Holds a tag, an ampersand and quotation marks, which the HTML report has to escape.
    run.Title = "<script>alert(1)</script> & \"tips\"";
    run.Hash = "hash-1";
    run.Source = RunSourceCommandLine;
    THistoryDirectory a;
    a.Position = 1;
    a.Url = url;
    a.Outcome = "OK";
    a.Started = run.Started.addSecs(1);
    // One and a half seconds, so the reports must show fractions: the CSV writes 1.5.
    a.Ended = a.Started.addMSecs(1500);
    a.Step = 5;
    a.Sending = true;
    a.Person = "continued";
    // No start, no outcome and no step, so every optional cell of its row is put to the test. It
    // still has a page message, which the JSON and HTML reports show.
    THistoryDirectory b;
    b.Position = 2;
    b.Url = "http://b.test";
    b.PageSays = "Invalid e-mail or password";
    run.Directories = {a, b};
    // The second line holds angle brackets, which stay as they are in CSV and JSON.
    report.Lines = {{{"NORMAL", "Login"}, {"OK", "Done <now>"}}, {}};
    report.Shots = {shot, {}};
    return report;
}
} // namespace

void THistoryTest::csvReport() {
    // The address has a comma and quotation marks, so its cell must be quoted and the marks inside
    // doubled. The two lines share one cell with a line feed between them, while the rows end in
    // CR LF. For the directory without an outcome the column shows its state, with empty times.
    const QByteArray csv = ReportCsv(SampleReport("http://a.test/?q=\"x\",y"));
    QCOMPARE(
        csv,
        QByteArray(
            "run,position,directory,outcome,started,ended,seconds,step,sent,person,lines\r\n"
            "7,1,\"http://a.test/?q=\"\"x\"\",y\",OK,2024-03-05T14:00:02.000Z,"
            "2024-03-05T14:00:03.500Z,1.5,5,yes,continued,\"NORMAL\tLogin\nOK\tDone <now>\"\r\n"
            "7,2,http://b.test,Not reached,,,,0,no,,\r\n"));
}

// Spreadsheet programs read a cell that begins with one of these characters as a formula. An
// apostrophe in front makes it text, and such a cell is always quoted.
void THistoryTest::csvFormulaCells_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("cell"); // as the CSV writes it
    // Two rules meet here: the apostrophe goes inside the quoted cell, and the marks of the
    // formula are doubled.
    QTest::newRow("equals") << "=HYPERLINK(\"http://x.test\",\"y\")"
                            << QByteArray("\"'=HYPERLINK(\"\"http://x.test\"\",\"\"y\"\")\"");
    QTest::newRow("plus") << "+1+cmd|' /C calc'!A0" << QByteArray("\"'+1+cmd|' /C calc'!A0\"");
    QTest::newRow("minus") << "-2+3" << QByteArray("\"'-2+3\"");
    QTest::newRow("at") << "@SUM(1)" << QByteArray("\"'@SUM(1)\"");
    QTest::newRow("tab") << "\t=1" << QByteArray("\"'\t=1\"");
    QTest::newRow("carriage return") << "\r=1" << QByteArray("\"'\r=1\"");
    // Only the first character counts, so an ordinary address keeps its plain form without quotes.
    QTest::newRow("inner equals stays")
        << "http://a.test/?q==1" << QByteArray("http://a.test/?q==1");
    // The text already begins with an apostrophe and gets no second one.
    QTest::newRow("apostrophe first stays") << "'quoted" << QByteArray("'quoted");
}

void THistoryTest::csvFormulaCells() {
    QFETCH(QString, url);
    QFETCH(QByteArray, cell);
    const TRunReport report = SampleReport(url);
    const QByteArray csv = ReportCsv(report);
    // The row is found by its first two cells and not by splitting at line ends, because a cell
    // may itself hold a carriage return. The 2 skips the CR LF before it.
    const QByteArray row = csv.mid(csv.indexOf("\r\n7,1,") + 2);
    QVERIFY2(row.startsWith("7,1," + cell + ",OK,"), row.constData());
    // JSON and HTML keep the exact text.
    const QJsonObject json = QJsonDocument::fromJson(ReportJson(report)).object();
    // The apostrophe belongs to the CSV alone; a program that reads the JSON must get the address
    // as it was recorded.
    QCOMPARE(json.value("directories").toArray().at(0).toObject().value("url").toString(), url);
    QVERIFY(ReportHtml(report).contains(url.toHtmlEscaped().toUtf8()));
}

void THistoryTest::reportLinesLoseBidiControls() {
    // A line kept before log lines lost their bidirectional controls reads as it is in every
    // report: no override turns it round.
    TRunReport report = SampleReport("http://a.test");
    // Put in behind the store's back, as an old record would hold it: an override, its closing
    // control and half of a surrogate pair, which is not valid text.
    report.Lines[0][1].Text = QString::fromUtf8("Done \u202edetpecca\u202c ") + QChar(0xD800) + "x";
    // The two controls vanish without a trace, while the lone surrogate becomes the replacement
    // character, so the reports stay valid UTF-8.
    const QString safe = QString("Done detpecca ") + QChar(QChar::ReplacementCharacter) + "x";
    const QJsonObject json = QJsonDocument::fromJson(ReportJson(report)).object();
    QCOMPARE(json.value("directories")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("lines")
                 .toArray()
                 .at(1)
                 .toObject()
                 .value("text")
                 .toString(),
             safe);
    // The quotation mark after the text closes the cell: this is the last line of the directory,
    // so nothing may follow it.
    QVERIFY(ReportCsv(report).contains("OK\t" + safe.toUtf8() + "\""));
    QVERIFY(ReportHtml(report).contains(safe.toUtf8()));
    // Searches the complete output and not just the cell, in case the raw text is written in
    // another place as well.
    for (const QByteArray& written : {ReportJson(report), ReportCsv(report), ReportHtml(report)})
        QVERIFY(!written.contains("\u202e") && !written.contains("\xe2\x80\xae"));
}

void THistoryTest::jsonReport() {
    QJsonParseError parse;
    const QJsonDocument document =
        QJsonDocument::fromJson(ReportJson(SampleReport("http://a.test")), &parse);
    // The parser's verdict comes first, because a broken document would read as an empty object
    // and fail further on with a misleading message.
    QCOMPARE(parse.error, QJsonParseError::NoError);
    const QJsonObject run = document.object();
    QCOMPARE(run.value("id").toInt(), 7);
    QCOMPARE(run.value("end").toString(), QString("Completed"));
    QCOMPARE(run.value("source").toString(), QString("command line"));
    QCOMPARE(run.value("started").toString(), QString("2024-03-05T14:00:01.000Z"));
    // Null stands for a run that is neither a retry nor a resume. A 0 could be taken for the id of
    // a run.
    QVERIFY(run.value("origin").isNull());
    QCOMPARE(run.value("accepted").toInt(), 1);
    const QJsonArray directories = run.value("directories").toArray();
    QCOMPARE(directories.size(), 2);
    const QJsonObject a = directories.at(0).toObject();
    QCOMPARE(a.value("outcome").toString(), QString("OK"));
    QCOMPARE(a.value("sent").toBool(), true);
    QCOMPARE(a.value("person").toString(), QString("continued"));
    // An empty text is written as null, here and for the second directory, so a reader can tell
    // "nothing recorded" from a value.
    QVERIFY(a.value("pageSays").isNull());
    QCOMPARE(a.value("lines").toArray().at(1).toObject().value("text").toString(),
             QString("Done <now>"));
    const QJsonObject b = directories.at(1).toObject();
    QVERIFY(b.value("outcome").isNull());
    QVERIFY(b.value("started").isNull());
    QVERIFY(b.value("person").isNull());
    QCOMPARE(b.value("pageSays").toString(), QString("Invalid e-mail or password"));
    // The outcome is null for a directory that was not reached, so the state says in words what
    // became of it.
    QCOMPARE(b.value("state").toString(), QString("Not reached"));
}

void THistoryTest::htmlReport() {
    // Through the store, as the command line and the window export it.
    THistoryFixture h;
    // The address holds %5 and %31, which QString::arg would take for place markers if more text
    // were filled in after the address. It also has characters that HTML must escape.
    const qint64 id =
        h.AddRun({{"http://a.test/?a=%5B%31&b=\"<x>\"", "OK"}, {"http://b.test", ""}});
    const QByteArray png = Png(QColor(0x12, 0x34, 0x56), {20, 10});
    QString error;
    // The null pointer stands for the kind of evidence not given here; only the picture is kept.
    QVERIFY(h.Store->SaveEvidence(h.Run(id).Directories.at(0).Id, nullptr, &png, &error));
    QVERIFY(h.Store->AddLine(h.Run(id).Directories.at(0).Id, "BAD", "<b>not bold</b>", &error));
    const std::optional<TRunReport> report = LoadRunReport(*h.Store, id, true, &error);
    QVERIFY2(report, qPrintable(error));
    // The next id belongs to no run, so there is no report and not an empty one.
    QVERIFY(!LoadRunReport(*h.Store, id + 1, true, &error));
    const QString html = QString::fromUtf8(ReportHtml(*report));
    // The policy forbids a browser to load or run anything by default and lets pictures come from
    // data: addresses alone, so opening a report does not contact a directory.
    QVERIFY(
        html.contains("Content-Security-Policy\" content=\"default-src 'none'; img-src data:;"));
    QVERIFY(html.contains("http://a.test/?a=%5B%31&amp;b=&quot;&lt;x&gt;&quot;"));
    QVERIFY(html.contains("<span class=\"bad\">&lt;b&gt;not bold&lt;/b&gt;</span>"));
    QVERIFY(!html.contains("<b>not bold"));
    // The one screenshot is embedded whole; nothing is fetched from anywhere.
    const QString marker = "src=\"data:image/png;base64,";
    QCOMPARE(html.count(marker), 1);
    // Cuts the text between the end of the marker and the next quotation mark, which is the
    // encoded picture.
    const qsizetype start = html.indexOf(marker) + marker.size();
    const QByteArray embedded =
        QByteArray::fromBase64(html.mid(start, html.indexOf('"', start) - start).toLatin1());
    // Byte for byte the picture that was saved, so it passed through store and report without
    // being encoded anew.
    QCOMPARE(embedded, png);
    QVERIFY(!html.contains("src=\"http"));
    // A hostile title stays text.
    const QString sample = QString::fromUtf8(ReportHtml(SampleReport("http://a.test")));
    QVERIFY(!sample.contains("<script>"));
    QVERIFY(sample.contains("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;tips&quot;"));
    // What a refusing page said is in its directory's row, as text and in its own cell.
    QVERIFY(sample.contains("<th>What the page said</th>"));
    // The closing row tag in the text shows that the page's message stands in the last cell.
    QVERIFY(sample.contains("<td>Invalid e-mail or password</td></tr>"));
    TRunReport hostile = SampleReport("http://a.test");
    // Combines three hazards: a tag with a script, a bidirectional override, and %1, which a later
    // arg() would replace.
    hostile.Run.Directories[1].PageSays =
        QString::fromUtf8("<img src=x onerror=alert(1)> \u202eWrong %1 & \"password\"");
    const QString said = QString::fromUtf8(ReportHtml(hostile));
    // The override is gone without a gap, %1 is still there, and the tag is plain text.
    QVERIFY2(said.contains("<td>&lt;img src=x onerror=alert(1)&gt; Wrong %1 &amp; "
                           "&quot;password&quot;</td></tr>"),
             qPrintable(said));
    QVERIFY(!said.contains("<img src=x"));
    QVERIFY(!said.contains(QChar(0x202e)));
}

void THistoryTest::recorder() {
    THistoryFixture h;
    // Held by a pointer, because the last part of the test needs the recorder to go away while the
    // store stays.
    auto recorder =
        std::make_unique<THistoryRecorder>(h.Store.get(), QString(), RunSourceCommandLine);
    // The recorder takes its times from the fixture's clock, so they move on with every call and
    // do not depend on how fast the test runs.
    recorder->Now = [&h] { return h.Tick(); };
    TArticleFields article;
    article.Title = "Ten tips";
    // Has to come before the run starts and holds for that run alone, as the run after it shows.
    recorder->SetOrigin(3, RunOriginResume);
    const QString a = "http://a.test", b = "http://b.test", c = "http://c.test";
    QCOMPARE(recorder->RunStarted({a, b, c}, article), QString());
    const qint64 run = recorder->CurrentRun();
    // The run is open and the recorder holds its lock, so a reader sees it as running.
    QCOMPARE(h.Run(run).End, TRunEnd::Running);
    QCOMPARE(h.Run(run).Hash, ArticleHash(article));
    QCOMPARE(h.Run(run).OriginKind, RunOriginResume);
    QCOMPARE(h.Run(run).Origin, 3);
    QCOMPARE(recorder->DirectoryStarted(a), QString());
    // A start is kept at once, steps and lines at the latest once the article is being sent.
    QVERIFY(h.Run(run).Directories.at(0).Reached());
    // Steps and lines may wait in the recorder for a while, so the test reads them back only after
    // the article is being sent.
    QCOMPARE(recorder->StepReached(a, 3), QString());
    QCOMPARE(recorder->LineWritten(a, "NORMAL", "Preparing submission"), QString());
    QCOMPARE(recorder->ArticleSending(a), QString());
    // Read before the directory ends: if the program died now, the history would already know that
    // the article went out and how far the work had come.
    QCOMPARE(h.Run(run).Directories.at(0).Step, 3);
    QVERIFY(h.Run(run).Directories.at(0).Sending);
    QCOMPARE(recorder->StepReached(a, 5), QString());
    QCOMPARE(recorder->LineWritten(a, "OK", "Article submitted for review"), QString());
    QCOMPARE(recorder->DirectoryEnded(a, "OK"), QString());
    // A line for a directory the run has not started goes nowhere, and is no error.
    QCOMPARE(recorder->LineWritten(c, "NORMAL", "stray"), QString());
    // b is started and gets a step but no outcome, so the interruption catches it in the middle of
    // its work.
    QCOMPARE(recorder->DirectoryStarted(b), QString());
    QCOMPARE(recorder->StepReached(b, 2), QString());
    // The window closes: the run is interrupted; what the engine says after that is not kept.
    recorder->Interrupt();
    // The call reports no error, yet the line is dropped: it describes the closing of the window
    // and not the directory. Below, b has no lines.
    QCOMPARE(recorder->LineWritten(b, "NORMAL", "Process aborted by user"), QString());
    // The end that the engine reports after the interruption must not replace it, or the run could
    // no longer be resumed.
    QCOMPARE(recorder->RunEnded(true), QString());
    THistoryRun found = h.Run(run);
    QCOMPARE(found.End, TRunEnd::Interrupted);
    QCOMPARE(found.Directories.at(0).Outcome, QString("OK"));
    // Step 5 came after the sending, so it was written by the time the directory ended.
    QCOMPARE(found.Directories.at(0).Step, 5);
    QVERIFY(found.Directories.at(0).Sending);
    QString error;
    QCOMPARE(h.Store->Lines(found.Directories.at(0).Id, &error)->size(), 2);
    QCOMPARE(h.Store->Lines(found.Directories.at(1).Id, &error)->size(), 0);
    QCOMPARE(DirectoryState(found.Directories.at(1), found.End), QString("Interrupted"));
    QCOMPARE(DirectoryState(found.Directories.at(2), found.End), QString("Not reached"));
    // b was cut off before its article went out and c was not reached, so both are safe to do
    // again and the plan names them in order.
    QCOMPARE(ResumePlan(found).Urls, (QStringList{b, c}));

    // The next run records afresh, without the last one's origin; one left open by a recorder
    // that goes away reads as interrupted.
    QCOMPARE(recorder->RunStarted({c}, article), QString());
    const qint64 next = recorder->CurrentRun();
    // The same recorder serves several runs, and each gets a new, higher id.
    QVERIFY(next > run);
    QCOMPARE(h.Run(next).Origin, 0);
    QCOMPARE(recorder->RunEnded(false), QString());
    QCOMPARE(h.Run(next).End, TRunEnd::Completed);
    QCOMPARE(recorder->RunStarted({a}, article), QString());
    const qint64 last = recorder->CurrentRun();
    QCOMPARE(h.Run(last).End, TRunEnd::Running);
    // Nothing writes an end here. The lock goes with the recorder, and that alone turns the open
    // run from running into interrupted.
    recorder.reset();
    QCOMPARE(h.Run(last).End, TRunEnd::Interrupted);
}

// The recorder gets no store, just the reason why. The start of a run passes that reason on; the
// later calls do nothing and stay silent, so the run itself can go on.
void THistoryTest::recorderWithoutHistory() {
    // A history that could not be opened says so once per run, and nothing else fails.
    THistoryRecorder recorder(nullptr, "Cannot open the history: disk full", RunSourceWindow);
    QCOMPARE(recorder.RunStarted({"http://a.test"}, {}),
             QString("Cannot open the history: disk full"));
    QCOMPARE(recorder.DirectoryStarted("http://a.test"), QString());
    QCOMPARE(recorder.LineWritten("http://a.test", "OK", "line"), QString());
    QCOMPARE(recorder.DirectoryEnded("http://a.test", "OK"), QString());
    QCOMPARE(recorder.RunEnded(false), QString());
}

// The two columns give the moment the lock is taken and whether it is let go. Locked from the
// start, not even the run's own row can be written; locked later, the run is there but its
// directories' progress is not.
void THistoryTest::refusedWritesWait_data() {
    // Another program holds the database for writing (as a long transaction does) from a
    // moment of the run on: until it lets go, or past the recorder's end.
    QTest::addColumn<QString>("lockedFrom"); // "start": before the run began; "directory"
    QTest::addColumn<bool>("released");
    QTest::newRow("locked after the start, for a while") << "directory" << true;
    QTest::newRow("locked before the start, for a while") << "start" << true;
    QTest::newRow("locked until the program ends") << "directory" << false;
    QTest::newRow("locked from before the start until the program ends") << "start" << false;
}

void THistoryTest::refusedWritesWait() {
    QFETCH(QString, lockedFrom);
    QFETCH(bool, released);
    THistoryFixture h;
    const QString a = "http://a.test", b = "http://b.test";
    // A connection of its own name to the same file behaves towards SQLite as another program
    // would.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
    other.setDatabaseName(h.Folder.filePath("history.db"));
    QVERIFY(other.open());
    QSqlQuery hold(other);
    auto recorder =
        std::make_unique<THistoryRecorder>(h.Store.get(), QString(), RunSourceCommandLine);
    TArticleFields article;
    article.Title = "Ten tips";
    // BEGIN IMMEDIATE takes the write lock at once, without a change to the data. Every other
    // write is refused until the COMMIT.
    if (lockedFrom == "start")
        QVERIFY(hold.exec("BEGIN IMMEDIATE"));
    const QString started = recorder->RunStarted({a, b}, article);
    // The start reports an error exactly when the lock was there before it.
    QCOMPARE(started.isEmpty(), lockedFrom != "start");
    if (lockedFrom == "directory")
        QVERIFY(hold.exec("BEGIN IMMEDIATE"));
    // Each refused call says so (the run shows the first as its one red line) and goes on.
    QVERIFY(!recorder->DirectoryStarted(a).isEmpty());
    // The results of steps and lines are not checked here, since the recorder may hold them back
    // and need not try the database at once.
    recorder->StepReached(a, 3);
    recorder->LineWritten(a, "NORMAL", "Preparing submission");
    QVERIFY(!recorder->ArticleSending(a).isEmpty());
    recorder->LineWritten(a, "OK", "Article submitted for review");
    QVERIFY(!recorder->DirectoryEnded(a, "OK").isEmpty());
    // The mark file lists the directories that were started but could not be recorded, one address
    // to a line. It is a plain file, so the lock on the database does not stop it.
    const QString mark = h.Folder.filePath("run-1.incomplete");
    if (lockedFrom == "directory")
        QCOMPARE(ReadFile(mark), QByteArray("http://a.test\n"));
    // A run without its row is kept beside the database, as one file.
    const auto unrecorded = [&h] {
        // Looks the files up anew at each call, as the list changes when the history is opened
        // again.
        return QDir(h.Folder.path()).entryList({"unrecorded-*.run"}, QDir::Files);
    };
    // Exactly one file, although several calls were refused since the start: the run is kept as a
    // whole and not call by call.
    QCOMPARE(unrecorded().size(), lockedFrom == "start" ? 1 : 0);
    if (released) {
        QVERIFY(hold.exec("COMMIT"));
        // A try that comes too early would be held back, so the wait is a little longer than the
        // pause between tries.
        QTest::qWait(1100); // the next try comes a second after the last refusal
        // The last call of the run brings in all that was waiting, in its order, and reports no
        // error.
        QCOMPARE(recorder->RunEnded(false), QString());
    } else {
        recorder.reset(); // the program ends: its last try is refused too
        // A next run while the database still refuses writes cannot add the run, yet its
        // duplicate guard knows what the run started.
        QString error;
        QStringList maybeSent;
        // a was started without a recorded result, so the guard counts it as having the article.
        // The extra list tells the caller that this is a possibility and not a known acceptance. b
        // was not started and stays free.
        QCOMPARE(h.Store->AcceptedBefore(ArticleHashes(article), {b, a}, &error, &maybeSent),
                 std::optional<QStringList>(QStringList{a}));
        QCOMPARE(maybeSent, QStringList{a}); // it only may have it
        QVERIFY(hold.exec("COMMIT"));
    }
    // The query and the handle let go of the connection before it is removed, because Qt complains
    // about removing one that is still in use.
    hold.finish();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other program");
    recorder.reset();
    // The next program to write the history adds a run kept beside it.
    THistoryOpen reopened = THistoryStore::Open(h.Folder.path(), true);
    QVERIFY2(reopened.Store, qPrintable(reopened.Error));
    // The old store goes away here. The recorder had a plain pointer to it, so it had to be gone
    // first.
    h.Store = std::move(reopened.Store);
    // Opening the history has taken the kept file in and removed it.
    QVERIFY(unrecorded().isEmpty());

    // Nothing is lost while the database comes back; what never got in marks the run.
    const THistoryRun run = h.Run(1);
    const THistoryDirectory& first = run.Directories.at(0);
    QString error;
    // Both released rows end the same way, whether the run's own row was refused or only what came
    // after it.
    if (released) {
        QCOMPARE(run.End, TRunEnd::Completed);
        QVERIFY(!run.Incomplete);
        QCOMPARE(first.Outcome, QString("OK"));
        QCOMPARE(first.Step, 3);
        QVERIFY(first.Sending);
        // Both lines were written while the database was locked, one before the sending and one
        // after it.
        QCOMPARE(h.Store->Lines(first.Id, &error)->size(), 2);
        // With the record complete, the mark has to go, or the run would go on reading as
        // incomplete.
        QVERIFY(!QFileInfo::exists(mark));
        QCOMPARE(h.Store->AcceptedBefore(ArticleHashes(article), {a, b}, &error),
                 std::optional<QStringList>(QStringList{a}));
        return;
    }
    QCOMPARE(run.End, TRunEnd::Interrupted);
    QVERIFY(run.Incomplete);
    // The database has no start for this directory. That it was started is known from the file
    // beside the database alone, which is what StartUnrecorded says.
    QVERIFY(!first.Reached());
    QVERIFY(first.StartUnrecorded);
    // It might have been cut off before the sending or accepted; the state names the possibility
    // that calls for care.
    QCOMPARE(DirectoryState(first, run.End), QString("May have been sent"));
    QCOMPARE(RunJson(run).value("incomplete").toBool(), true);
    // Title, hash and the full list of directories survive even when the run never got its row
    // while the program ran.
    QCOMPARE(run.Title, article.Title);
    QCOMPARE(run.Hash, ArticleHash(article));
    QCOMPARE(run.Directories.size(), 2);
    // Retry and resume leave out what started, naming it.
    for (const TRunPlan& plan : {RetryPlan(run), ResumePlan(run)}) {
        // The started directory is left out and named, the untouched one is offered again, by both
        // plans alike.
        QCOMPARE(plan.MaybeSent, QStringList{a});
        QCOMPARE(plan.Urls, QStringList{b});
    }
    // A new run of the same article leaves it out too: its acceptance may be what was lost.
    QCOMPARE(h.Store->AcceptedBefore(ArticleHashes(article), {a, b}, &error),
             std::optional<QStringList>(QStringList{a}));
    // Only once: a second program opening the history adds nothing more.
    QVERIFY(THistoryStore::Open(h.Folder.path(), true).Store);
    // Opening once more must not add the run a second time; its file was used up by the first
    // opening.
    QCOMPARE(h.Store->Runs(&error)->size(), 1);
}

void THistoryTest::markOnAFullDisk() {
    // The disk fills during the run: no new file can be made beside the database (a folder in
    // the place of the file written first stands for it). The room taken at the run's start
    // still takes the mark, and the run reads as incomplete.
    THistoryFixture h;
    const QString a = "http://a.test", b = "http://b.test", c = "http://c.test";
    auto recorder =
        std::make_unique<THistoryRecorder>(h.Store.get(), QString(), RunSourceCommandLine);
    // The start takes room on the disk in advance: the reserve file made here is what the mark can
    // fall back on later.
    QCOMPARE(recorder->RunStarted({a, b, c}, {}), QString());
    const QString reserve = h.Folder.filePath("run-1.reserve");
    QVERIFY(QFileInfo(reserve).isFile());
    QCOMPARE(h.Run(1).End, TRunEnd::Running);
    // Written in the ordinary way, through a new file beside the database. It names a only, so the
    // later check can tell the two marks apart.
    QCOMPARE(h.Store->MarkIncomplete(1, {a}), QString()); // written while there is room
    // A folder with this name keeps the file of the same name from being made, on any system and
    // without filling a disk.
    QVERIFY(QDir(h.Folder.path()).mkdir("run-1.incomplete.part"));
    // The second mark has to replace the first and not add to it or fail: it names a and b, and it
    // goes through the reserve.
    QCOMPARE(h.Store->MarkIncomplete(1, {a, b}), QString());
    recorder.reset(); // the program ends with the run's end unwritten
    const THistoryRun run = h.Run(1);
    QCOMPARE(run.End, TRunEnd::Interrupted);
    QVERIFY(run.Incomplete);
    // Both names come from the second mark; with the first one alone, b would be offered again. c
    // is in neither mark and can be done.
    QCOMPARE(ResumePlan(run).MaybeSent, (QStringList{a, b}));
    QCOMPARE(ResumePlan(run).Urls, QStringList{c});
    // The reserve is gone once the mark has used it, so no file of the run is left holding room.
    QVERIFY(!QFileInfo::exists(reserve));

    // A run that ends with all its record in leaves neither its reserve nor a mark.
    THistoryRecorder second(h.Store.get(), QString(), RunSourceCommandLine);
    QCOMPARE(second.RunStarted({a}, {}), QString());
    const qint64 id = second.CurrentRun();
    // The id is not 1 this time, so the file's name is made from the recorder's current run.
    QVERIFY(QFileInfo(h.Folder.filePath(QString("run-%1.reserve").arg(id))).isFile());
    QCOMPARE(second.DirectoryStarted(a), QString());
    QCOMPARE(second.DirectoryEnded(a, "OK"), QString());
    QCOMPARE(second.RunEnded(false), QString());
    // After an orderly end the room is given back, and no mark was needed.
    QVERIFY(!QFileInfo::exists(h.Folder.filePath(QString("run-%1.reserve").arg(id))));
    QVERIFY(!h.Run(id).Incomplete);
}

INKRIDER_TEST_MAIN(THistoryTest, QGuiApplication)
#include "tst_history.moc"
