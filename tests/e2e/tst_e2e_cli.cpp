// inkrider-cli run against the demo directory sites: the printed lines, the exit codes (0 every
// directory accepted, 1 one did not or the run was stopped, 2 usage or installation errors with
// nothing sent), Ctrl-C and SIGTERM at any moment, the run lock and the root sandbox check; the
// history's verbs, retry, the duplicate guard, and a killed run resumed.

#include "ArticleFile.h"
#include "CliProcess.h"
#include "DemoInstallation.h"
#include "DemoSites.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Whether the process has started a process of its own (the browser's).
bool HasChildProcess(qint64 pid) {
    QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        QFile stat(entries.next() + QStringLiteral("/stat"));
        // Entries of /proc that are no process have no such file, and a process may end between
        // the listing and the open. Both are passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks, so count from its end.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // For "42 (a b) S 7 1" the text after the last bracket and its blank is "S 7 1", so field
        // 0 is the state and field 1 the parent, 7. A line cut short gives an empty field, which
        // reads as 0 and matches no started process.
        if (fields.value(1).toLongLong() == pid)
            return true;
    }
    return false;
}
} // namespace

class TE2eCliTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void run_data();
    void run();
    void usageErrors_data();
    void usageErrors();
    void allowEmptySendsIt();
    void stopSignals_data();
    void stopSignals();
    void historyAndReports();
    void killedThenResumed_data();
    void killedThenResumed();
    void stoppedAfterSendingIsNotSentAgain();
    void resumedTwiceSendsOnce();
    void runsStartedTogetherSendOnce();
    void historyLockedForAWhile_data();
    void historyLockedForAWhile();

private:
    // "%" stands for the demo sites' base address and "@" for it without its scheme.
    QString Expand(QString text) const;
    // A demo installation of its own, so its history holds only what the test puts there.
    bool MakeInstallation(const QTemporaryDir& folder);
    using TCli = TCliRun;
    static TCli Cli(const QTemporaryDir& folder, const QStringList& args) {
        return RunCli(INKRIDER_CLI, folder.path(), args);
    }
    QJsonArray HistoryJson(const QTemporaryDir& folder);
    // An article without a body ("no body"), without a title ("no title") or neither ("blank").
    static TArticleFields GappedArticle(const QString& gap);
    QString Url(const QString& site) const { return FSites.BaseUrl() + "/" + site; }
    // The articles a site received.
    QList<THttpRequest> ArticlesOf(const QString& site) const;
    // Lines without their date and time: "KIND<TAB>message in "place"".
    static QStringList Messages(const QByteArray& output);
    void StartRun(QProcess& cli, const QStringList& directories);

    // The article's submissions a site received.
    int Submissions(const QString& site) const;

    // One set of sites serves all tests. Its request log grows until ClearRequests(), so a count
    // holds for the time since the last clearing.
    TDemoSites FSites;
    // Shared by the run, usage and signal tests, so its history carries over from row to row.
    // Tests that depend on run numbers or on the history's content make a folder of their own.
    QTemporaryDir FFolder;
};

int TE2eCliTest::Submissions(const QString& site) const {
    int sent = 0;
    for (const THttpRequest& request : FSites.RequestsOf(site))
        sent += request.Path.endsWith("/dosubmit.php");
    return sent;
}

void TE2eCliTest::initTestCase() {
    // The sites must listen first: port 0 lets the system choose one, and the installation's files
    // are then written with the port that was given.
    QVERIFY(FSites.Listen(0));
    QVERIFY(MakeDemoInstallation(FFolder.path(), FSites.Server().Port()));
    TArticleFields article;
    article.Title = QString::fromUtf8("Caf\u00e9 tips");
    article.Author = QStringLiteral("Jo Ann");
    article.Body = QStringLiteral("One\nTwo");
    article.Category = 1;
    // SaveArticle gives back an error text, so an empty string means that the article was written.
    QCOMPARE(SaveArticle(FFolder.filePath("article.dat"), article), QString());
}

void TE2eCliTest::init() {
    // Called before each data row, so a row that expects no requests does not see those of the row
    // before.
    FSites.Server().ClearRequests();
}

QString TE2eCliTest::Expand(QString text) const {
    text.replace("%", FSites.BaseUrl() + "/");
    text.replace("@", FSites.BaseUrl().mid(QStringLiteral("http://").size()) + "/");
    return text;
}

QStringList TE2eCliTest::Messages(const QByteArray& output) {
    QStringList result;
    for (const QString& line : QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf('\t');
        // The colons inside a time have no blank after them, so the first ": " behind the tab ends
        // the time stamp. A later one, as in "Page alert (dismissed): Welcome", stays part of the
        // message.
        const qsizetype colon = line.indexOf(": ", tab);
        result << line.left(tab) + "\t" + line.mid(colon + 2);
    }
    return result;
}

void TE2eCliTest::StartRun(QProcess& cli, const QStringList& directories) {
    // The cases send to the same directories again on purpose: the duplicate guard has its own.
    QStringList args{"run", "--folder", FFolder.path(), "--send-again"};
    for (const QString& directory : directories)
        args << "--directory" << Expand(directory);
    // Returns without waiting for the program, so the caller can send it a signal while it runs.
    cli.start(INKRIDER_CLI, args);
}

void TE2eCliTest::run_data() {
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("exitCode");
    // What the sites received: "site field=value" for a sent article that holds the field so,
    // "site -" for a site that received no article.
    QTest::addColumn<QStringList>("received");
    QTest::newRow("accepted") << QStringList{"%good"}
                              << QStringList{"NORMAL\tLogin in \"%good\"",
                                             "NORMAL\tLogued successful in \"%good\"",
                                             "NORMAL\tPreparing submission in \"%good\"",
                                             "OK\tArticle submitted for review in \"%good\""}
                              << 0 << QStringList{};
    // Given out of order: they run in list order.
    QTest::newRow("one refused")
        << QStringList{"%closed", "%badlogin", "%nologin"}
        << QStringList{"NORMAL\tPreparing submission in \"%nologin\"",
                       "OK\tArticle submitted for review in \"%nologin\"",
                       "NORMAL\tLogin in \"%badlogin\"", "BAD\tError at login in \"%badlogin\"",
                       "BAD\tNo site script for this directory in \"%closed\""}
        << 1 << QStringList{};
    QTest::newRow("dialogs, handlers, validation, addresses")
        << QStringList{"%dialogs", "%handlers", "%validation", "@good2", "ftp://@ftp"}
        << QStringList{"NORMAL\tPage alert (dismissed): Welcome to the dialogs directory! in "
                       "\"%dialogs\"",
                       "NORMAL\tLogin in \"%dialogs\"",
                       "NORMAL\tPage question (accepted): Log in now? in \"%dialogs\"",
                       "NORMAL\tLogued successful in \"%dialogs\"",
                       "NORMAL\tPage prompt (cancelled): How did you hear about us? in "
                       "\"%dialogs\"",
                       "NORMAL\tPreparing submission in \"%dialogs\"",
                       "NORMAL\tPage question (accepted): Send this article now? in \"%dialogs\"",
                       "OK\tArticle submitted for review in \"%dialogs\"",
                       "NORMAL\tLogin in \"%handlers\"",
                       "NORMAL\tLogued successful in \"%handlers\"",
                       "NORMAL\tPreparing submission in \"%handlers\"",
                       "OK\tArticle submitted for review in \"%handlers\"",
                       "NORMAL\tLogin in \"%validation\"",
                       "NORMAL\tLogued successful in \"%validation\"",
                       "NORMAL\tPreparing submission in \"%validation\"",
                       "OK\tArticle submitted for review in \"%validation\"",
                       "NORMAL\tLogin in \"@good2\"",
                       "NORMAL\tLogued successful in \"@good2\"",
                       "NORMAL\tPreparing submission in \"@good2\"",
                       "OK\tArticle submitted for review in \"@good2\"",
                       "BAD\tNot an http or https address: \"ftp://@ftp/login.php\" in "
                       "\"ftp://@ftp\""}
        << 1 << QStringList{};
    // Unattended, a page that needs a person ends its directory at once (not after the 30-second
    // time-out), and the next one runs.
    QTest::newRow("pages that need a person")
        << QStringList{"%question", "%captcha", "%good"}
        << QStringList{"NORMAL\tLogin in \"%good\"",
                       "NORMAL\tLogued successful in \"%good\"",
                       "NORMAL\tPreparing submission in \"%good\"",
                       "OK\tArticle submitted for review in \"%good\"",
                       "NORMAL\tLogin in \"%captcha\"",
                       "NORMAL\tLogued successful in \"%captcha\"",
                       "BAD\tA person is needed: the page shows a captcha picture in \"%captcha\"",
                       "NORMAL\tLogin in \"%question\"",
                       "NORMAL\tLogued successful in \"%question\"",
                       "BAD\tA person is needed: the page shows \"what colour is a clear daytime "
                       "sky\" in \"%question\""}
        << 1 << QStringList{};
    // The directory's own 30-second time-out ends it; the next one on the same host loads.
    QStringList loop;
    for (int i = 1; i <= 10; ++i)
        loop << QString("NORMAL\tPage alert (dismissed): Please wait (%1) in \"%dialogloop\"")
                    .arg(i);
    loop << "NORMAL\tFurther page dialogs answered without a line in \"%dialogloop\""
         << "BAD\tTimeout in \"%dialogloop\""
         << "NORMAL\tLogin in \"%handlers\""
         << "NORMAL\tLogued successful in \"%handlers\""
         << "NORMAL\tPreparing submission in \"%handlers\""
         << "OK\tArticle submitted for review in \"%handlers\"";
    QTest::newRow("dialogs in a loop")
        << QStringList{"%dialogloop", "%handlers"} << loop << 1 << QStringList{};
    // Web applications: a save that is a <button> goes out with its name and value; forms that
    // carry ids only are found by them, below a search form.
    QTest::newRow("button save, forms by id")
        << QStringList{"%wiki", "%idforms"}
        << QStringList{"NORMAL\tLogin in \"%wiki\"",
                       "NORMAL\tLogued successful in \"%wiki\"",
                       "NORMAL\tPreparing submission in \"%wiki\"",
                       "OK\tArticle submitted for review in \"%wiki\"",
                       "NORMAL\tLogin in \"%idforms\"",
                       "NORMAL\tLogued successful in \"%idforms\"",
                       "NORMAL\tPreparing submission in \"%idforms\"",
                       "OK\tArticle submitted for review in \"%idforms\""}
        << 0 << QStringList{"wiki do[save]=1", "wiki do[preview]=", "idforms title=Caf\u00e9 tips"};
    // A site upgrade renamed fields: a missing optional field is said and the article still goes;
    // a missing body, or a button that is gone, ends the directory red at once with nothing sent.
    QTest::newRow("fields that do not match")
        << QStringList{"%upgraded", "%upgraded2", "%upgraded3"}
        << QStringList{"NORMAL\tLogin in \"%upgraded\"",
                       "NORMAL\tLogued successful in \"%upgraded\"",
                       "NORMAL\tPreparing submission in \"%upgraded\"",
                       "NORMAL\tNo field \"summary\" on the page for the summary in \"%upgraded\"",
                       "OK\tArticle submitted for review in \"%upgraded\"",
                       "NORMAL\tLogin in \"%upgraded2\"",
                       "NORMAL\tLogued successful in \"%upgraded2\"",
                       "NORMAL\tPreparing submission in \"%upgraded2\"",
                       "NORMAL\tNo field \"summary\" on the page for the summary in \"%upgraded2\"",
                       "NORMAL\tNo field \"body\" on the page for the article body in "
                       "\"%upgraded2\"",
                       "BAD\tThe article was not sent: no field \"body\" for the article body on "
                       "the page in \"%upgraded2\"",
                       "NORMAL\tLogin in \"%upgraded3\"",
                       "NORMAL\tLogued successful in \"%upgraded3\"",
                       "NORMAL\tPreparing submission in \"%upgraded3\"",
                       "NORMAL\tNo field \"summary\" on the page for the summary in \"%upgraded3\"",
                       "BAD\tNothing was sent: no form or button on the page for \"BTNpublish\" in "
                       "\"%upgraded3\""}
        << 1 << QStringList{"upgraded wpTextbox1=One\r\nTwo", "upgraded2 -", "upgraded3 -"};
}

void TE2eCliTest::run() {
    QFETCH(QStringList, directories);
    QFETCH(QStringList, messages);
    QFETCH(int, exitCode);
    QProcess cli;
    StartRun(cli, directories);
    QVERIFY(Finished(cli, 180000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), exitCode);
    QCOMPARE(Messages(cli.readAllStandardOutput()), Expand(messages.join('\n')).split('\n'));
    QFETCH(QStringList, received);
    for (const QString& check : received) {
        const QString site = check.section(' ', 0, 0), field = check.section(' ', 1);
        const QList<THttpRequest> articles = ArticlesOf(site);
        if (field == "-") {
            QVERIFY2(articles.isEmpty(), qPrintable(check));
            continue;
        }
        QCOMPARE(articles.size(), 1);
        const QString name = field.section('=', 0, 0), value = field.section('=', 1);
        QVERIFY2(value.isEmpty() ? !articles.first().HasField(name)
                                 : articles.first().Field(name) == value.toUtf8(),
                 qPrintable(check));
    }
}

QList<THttpRequest> TE2eCliTest::ArticlesOf(const QString& site) const {
    QList<THttpRequest> articles;
    for (const THttpRequest& request : FSites.RequestsOf(site))
        if (request.Path.endsWith("/dosubmit.php"))
            articles << request;
    return articles;
}

void TE2eCliTest::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("installation"); // "demo", "empty" (no directories), "none"
    QTest::addColumn<QString>("reason");       // a piece of the one-line reason
    QTest::newRow("unknown argument") << QStringList{"fast"} << "demo"
                                      << "unexpected argument";
    QTest::newRow("unknown option") << QStringList{"--fast"} << "demo"
                                    << "Unknown option";
    QTest::newRow("no such folder") << QStringList{"--folder", "/nonexistent/inkrider"} << "none"
                                    << "installation folder";
    QTest::newRow("empty folder") << QStringList{"--folder", ""} << "none"
                                  << "--folder";
    QTest::newRow("unknown directory")
        << QStringList{"--directory", "http://127.0.0.1:1/none"} << "demo"
        << "is not in the directory list";
    QTest::newRow("empty directory") << QStringList{"--directory", ""} << "demo"
                                     << "--directory";
    QTest::newRow("blank directory") << QStringList{"--directory", "  "} << "demo"
                                     << "--directory";
    QTest::newRow("directory without a value") << QStringList{"--directory"} << "demo"
                                               << "--directory";
    QTest::newRow("unknown pace") << QStringList{"--pace", "quick"} << "demo"
                                  << "--pace must be paced or fast";
    QTest::newRow("pace in capitals") << QStringList{"--pace", "FAST"} << "demo"
                                      << "--pace must be paced or fast";
    QTest::newRow("interactive without a display") << QStringList{"--interactive"} << "demo"
                                                   << "--interactive needs a display";
    // The last: an Arabic-Indic digit three, a digit to Unicode but no number here.
    for (const char* jobs : {"0", "9", "-1", "2x", "", "+3", "\u0663"})
        QTest::addRow("jobs \"%s\"", jobs)
            << QStringList{"--jobs", QString::fromUtf8(jobs)} << "demo"
            << "--jobs must be a number from 1 to 8";
    QTest::newRow("no directories") << QStringList{} << "empty"
                                    << "has no directories";
    QTest::newRow("no article") << QStringList{} << "article-less"
                                << "no article";
    // An empty article is refused before anything starts, unless --allow-empty.
    QTest::newRow("no body") << QStringList{} << "no body"
                             << "the article has no body; nothing was sent";
    QTest::newRow("blank title") << QStringList{} << "no title"
                                 << "the article has no title; nothing was sent";
    QTest::newRow("neither") << QStringList{} << "blank"
                             << "the article has no title and no body";
    QTest::newRow("another run holds the installation") << QStringList{} << "locked"
                                                        << "Another run is using this";
    QTest::newRow("no browser to start") << QStringList{} << "no browser"
                                         << "the browser cannot start";
    QTest::newRow("root without the sandbox switch") << QStringList{} << "as root"
                                                     << "QTWEBENGINE_DISABLE_SANDBOX=1";
}

void TE2eCliTest::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, installation);
    QFETCH(QString, reason);
    QTemporaryDir other;
    QString folder = FFolder.path();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<QLockFile> lock;
    if (installation == "article-less") {
        QVERIFY(MakeDemoInstallation(other.path(), FSites.Server().Port()));
        folder = other.path();
    } else if (installation == "no body" || installation == "no title" || installation == "blank") {
        QVERIFY(MakeDemoInstallation(other.path(), FSites.Server().Port()));
        QCOMPARE(SaveArticle(other.filePath("article.dat"), GappedArticle(installation)),
                 QString());
        folder = other.path();
    } else if (installation == "empty") {
        QVERIFY(MakeDemoInstallation(other.path(), FSites.Server().Port()));
        QFile seed(other.filePath("DB/directory.sql"));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        QByteArray sql;
        for (const QByteArray& line : seed.readAll().split('\n'))
            if (!line.startsWith("INSERT INTO accounts"))
                sql += line + '\n';
        seed.close();
        QVERIFY(seed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        seed.write(sql);
        seed.close();
        QVERIFY(QFile::copy(FFolder.filePath("article.dat"), other.filePath("article.dat")));
        folder = other.path();
    } else if (installation == "locked") {
        lock = std::make_unique<QLockFile>(FFolder.filePath("inkrider-run.lock"));
        QVERIFY(lock->tryLock(0));
    } else if (installation == "no browser") {
        environment.insert("QTWEBENGINEPROCESS_PATH", other.filePath("QtWebEngineProcess"));
    } else if (installation == "as root") {
        if (geteuid() != 0)
            QSKIP("Only root needs the sandbox switch");
        environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
        environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    }
    if (args.contains("--interactive"))
        environment.insert("QT_QPA_PLATFORM", "offscreen"); // no display, even on a desktop
    // Without the duplicate guard's notes, the reason is the one line on stderr.
    if (!args.contains("--folder"))
        args = QStringList{"--folder", folder, "--send-again"} + args;
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(INKRIDER_CLI, QStringList{"run"} + args);
    QVERIFY(Finished(cli, 60000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 2);
    QVERIFY(cli.readAllStandardOutput().isEmpty());
    const QString error = QString::fromUtf8(cli.readAllStandardError());
    const QStringList lines = error.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.filter("inkrider-cli run: ").size(), 1);
    QVERIFY2(lines.filter("inkrider-cli run: ").first().contains(reason), qPrintable(error));
    QTest::qWait(200);
    QCOMPARE(FSites.Server().Requests().size(), 0);
}

TArticleFields TE2eCliTest::GappedArticle(const QString& gap) {
    TArticleFields article;
    article.Title = gap == "no body" ? QStringLiteral("A title") : QStringLiteral(" \t ");
    article.Body = gap == "no title" ? QStringLiteral("A body") : QStringLiteral("\n\n");
    article.Author = QStringLiteral("Jo");
    return article;
}

// --allow-empty sends the article as it is.
void TE2eCliTest::allowEmptySendsIt() {
    QTemporaryDir folder;
    QVERIFY(MakeDemoInstallation(folder.path(), FSites.Server().Port()));
    QCOMPARE(SaveArticle(folder.filePath("article.dat"), GappedArticle("no body")), QString());
    const TCli cli = Cli(folder, {"run", "--allow-empty", "--directory", Url("nologin")});
    QCOMPARE(cli.ExitCode, 0);
    QVERIFY2(cli.Out.contains("Article submitted for review"), cli.Out.constData());
    QCOMPARE(FSites.RequestsOf("nologin").last().Field("title"), QByteArray("A title"));
}

void TE2eCliTest::stopSignals_data() {
    QTest::addColumn<int>("signal");
    // The two moments differ in what must follow: a stop during a directory ends with a line for
    // it, while a stop before the first one prints nothing and sends nothing.
    QTest::addColumn<QString>("moment"); // "login": during a directory; "start": none running
    QTest::newRow("Ctrl-C during a directory") << int(SIGINT) << "login";
    QTest::newRow("SIGTERM during a directory") << int(SIGTERM) << "login";
    QTest::newRow("SIGTERM while the browser starts") << int(SIGTERM) << "start";
    QTest::newRow("Ctrl-C while the browser starts") << int(SIGINT) << "start";
}

void TE2eCliTest::stopSignals() {
    QFETCH(int, signal);
    QFETCH(QString, moment);
    QProcess cli;
    // The second directory is there to show that a stop ends the whole run and not just the
    // current directory.
    StartRun(cli, {"%good", "%refused"});
    QVERIFY(cli.waitForStarted());
    QByteArray output;
    if (moment == "login") {
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Each read empties the process's buffer, so the pieces are collected. "Login" may
                // arrive in two parts, and the full text is needed again below.
                output += cli.readAllStandardOutput();
                return output.contains("Login");
            },
            60000));
    } else {
        // The start of the browser prints no line, so a child process is the sign that it is under
        // way.
        QVERIFY(QTest::qWaitFor([&] { return HasChildProcess(cli.processId()); }, 60000));
    }
    ::kill(pid_t(cli.processId()), signal);
    QVERIFY(Finished(cli, 30000));
    // A signal left to its default action would give CrashExit here. A normal exit shows that the
    // program caught it and shut down by itself.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
    // Fetches what was printed after the last poll, including the line about the abort.
    output += cli.readAllStandardOutput();
    const QStringList messages = Messages(output);
    if (moment == "login") {
        QCOMPARE(messages.first(), Expand("NORMAL\tLogin in \"%good\""));
        QCOMPARE(messages.last(), Expand("NORMAL\tProcess aborted by user in \"%good\""));
    } else {
        QCOMPARE(messages, QStringList());
        QCOMPARE(FSites.Server().Requests().size(), 0);
    }
    QVERIFY(FSites.RequestsOf("refused").isEmpty());
}

bool TE2eCliTest::MakeInstallation(const QTemporaryDir& folder) {
    TArticleFields article;
    article.Title = QStringLiteral("History tips");
    article.Author = QStringLiteral("Jo Ann");
    article.Body = QStringLiteral("One\nTwo");
    return MakeDemoInstallation(folder.path(), FSites.Server().Port()) &&
           SaveArticle(folder.filePath("article.dat"), article).isEmpty();
}

QJsonArray TE2eCliTest::HistoryJson(const QTemporaryDir& folder) {
    // The newest run comes first, so index 0 is the latest. Output that is not JSON gives an empty
    // array, and the callers' comparisons then fail without a crash.
    return QJsonDocument::fromJson(Cli(folder, {"history", "--json"}).Out).array();
}

void TE2eCliTest::historyAndReports() {
    QTemporaryDir folder;
    QVERIFY(MakeInstallation(folder));
    FSites.Server().ClearRequests();
    // An empty history: listed as empty, nothing to report or retry.
    TCli cli = Cli(folder, {"history"});
    QCOMPARE(cli.ExitCode, 0);
    QCOMPARE(cli.Out, QByteArray("The history holds no runs.\n"));
    const QJsonDocument none = QJsonDocument::fromJson(Cli(folder, {"history", "--json"}).Out);
    QVERIFY(none.isArray() && none.array().isEmpty());
    QCOMPARE(Cli(folder, {"report", "1", "--csv", folder.filePath("r.csv")}).ExitCode, 2);
    QCOMPARE(Cli(folder, {"run", "--retry-failed"}).ExitCode, 0);
    QVERIFY(FSites.Server().Requests().isEmpty());

    cli = Cli(folder, {"run", "--directory", Url("nologin"), "--directory", Url("badlogin")});
    QCOMPARE(cli.ExitCode, 1);
    cli = Cli(folder, {"history"});
    QCOMPARE(cli.ExitCode, 0);
    const QStringList listed = QString::fromUtf8(cli.Out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(listed.size(), 3);
    QVERIFY2(listed.at(0).startsWith("Run 1  ") && listed.at(0).contains("  Completed  "),
             qPrintable(listed.at(0)));
    QCOMPARE(listed.at(1).simplified(), "OK " + Url("nologin"));
    QCOMPARE(listed.at(2).simplified(), "BAD " + Url("badlogin"));

    // The reports of run 1.
    const QString html = folder.filePath("run.html"), csv = folder.filePath("run.csv"),
                  json = folder.filePath("run.json");
    QCOMPARE(Cli(folder, {"report", "1", "--html", html, "--csv", csv, "--json", json}).ExitCode,
             0);
    QFile htmlFile(html);
    QVERIFY(htmlFile.open(QIODevice::ReadOnly));
    QCOMPARE(htmlFile.readAll().count("src=\"data:image/png;base64,"), 2);
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    QVERIFY(csvFile.readAll().startsWith("run,position,directory,outcome,"));
    QFile jsonFile(json);
    QVERIFY(jsonFile.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(jsonFile.readAll()).object().value("id").toInt(), 1);
    QCOMPARE(Cli(folder, {"report", "9", "--json", json}).ExitCode, 2);
    // "-" writes the report to standard output, the same bytes as to a file; only one may.
    jsonFile.seek(0);
    QCOMPARE(Cli(folder, {"report", "1", "--json", "-"}).Out, jsonFile.readAll());
    csvFile.seek(0);
    QCOMPARE(Cli(folder, {"report", "1", "--csv", "-"}).Out, csvFile.readAll());
    const TCli htmlOut = Cli(folder, {"report", "1", "--html", "-", "--csv", csv});
    QCOMPARE(htmlOut.ExitCode, 0);
    QVERIFY(htmlOut.Out.startsWith("<!DOCTYPE html>"));
    QCOMPARE(htmlOut.Out.count("src=\"data:image/png;base64,"), 2);
    QCOMPARE(Cli(folder, {"report", "1", "--json", "-", "--csv", "-"}).ExitCode, 2);
    // A FILE that is a FIFO (a process's pipe) takes the report and stays a FIFO.
    const QString fifo = folder.filePath("report.fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    QCOMPARE(Cli(folder, {"report", "1", "--json", fifo}).ExitCode, 0);
    QByteArray piped(1 << 20, '\0');
    const ssize_t got = ::read(reader, piped.data(), size_t(piped.size()));
    ::close(reader);
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    jsonFile.seek(0);
    QCOMPARE(piped.left(qsizetype(std::max<ssize_t>(got, 0))), jsonFile.readAll());
    // Standard output that refuses the report is an error, never a report written.
    QProcess full;
    full.setStandardOutputFile("/dev/full");
    full.start(INKRIDER_CLI, {"report", "1", "--json", "-", "--folder", folder.path()});
    QVERIFY(Finished(full, 120000));
    QCOMPARE(full.exitCode(), 1);
    QVERIFY(full.readAllStandardError().contains("cannot write the report to standard output"));

    // Retry: only the directory that failed, as run 2.
    cli = Cli(folder, {"run", "--retry-failed"});
    QCOMPARE(cli.ExitCode, 1);
    QCOMPARE(Messages(cli.Out),
             (QStringList{"NORMAL\tLogin in \"" + Url("badlogin") + "\"",
                          "BAD\tError at login in \"" + Url("badlogin") + "\""}));
    const QJsonObject retry = HistoryJson(folder).at(0).toObject();
    QCOMPARE(retry.value("originKind").toString(), QString("retry"));
    QCOMPARE(retry.value("origin").toInt(), 1);

    // The duplicate guard: the directory that accepted this article is left out unless asked.
    const int submissions = FSites.RequestsOf("nologin").size();
    cli = Cli(folder, {"run", "--directory", Url("nologin")});
    QCOMPARE(cli.ExitCode, 0);
    QVERIFY(cli.Out.isEmpty());
    QVERIFY2(cli.Err.contains("already accepted this article (--send-again sends it): " +
                              Url("nologin").toUtf8()),
             cli.Err.constData());
    QCOMPARE(FSites.RequestsOf("nologin").size(), submissions);
    // Edits a directory cannot tell apart leave it the same article.
    TArticleFields blanks;
    blanks.Title = QString::fromUtf8("History\u00a0tips ");
    blanks.Author = QStringLiteral("Jo  Ann");
    blanks.Body = QStringLiteral("One \r\nTwo\t\r\n\r\n");
    QCOMPARE(SaveArticle(folder.filePath("article.dat"), blanks), QString());
    cli = Cli(folder, {"run", "--directory", Url("nologin")});
    QCOMPARE(cli.ExitCode, 0);
    QVERIFY2(cli.Err.contains("already accepted this article"), cli.Err.constData());
    QCOMPARE(FSites.RequestsOf("nologin").size(), submissions);
    cli = Cli(folder, {"run", "--send-again", "--directory", Url("nologin")});
    QCOMPARE(cli.ExitCode, 0);
    QVERIFY(FSites.RequestsOf("nologin").size() > submissions);
    QCOMPARE(HistoryJson(folder).size(), 3);

    // Nothing to resume in a run that ended; usage errors.
    cli = Cli(folder, {"run", "--resume"});
    QCOMPARE(cli.ExitCode, 0);
    QVERIFY2(cli.Err.contains("nothing to resume"), cli.Err.constData());
    for (const QStringList& wrong :
         QList<QStringList>{{"run", "--retry-failed", "--resume"},
                            {"run", "--resume", "first"},
                            {"run", "3"},
                            {"run", "--skip-accepted", "--send-again"},
                            {"run", "--retry-failed", "--directory", Url("nologin")},
                            {"run", "--retry-failed", "42"},
                            {"report"},
                            {"report", "1"},
                            {"history", "1"}})
        QVERIFY2(Cli(folder, wrong).ExitCode == 2, qPrintable(wrong.join(' ')));
}

void TE2eCliTest::killedThenResumed_data() {
    QTest::addColumn<bool>("sent"); // killed after the directory got its article, or before
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("resumed");
    QTest::addColumn<int>("exitCode");
    // Killed before the article went out, "refused" is run again along with "popup", and its
    // refusal makes the exit code 1. In the row below it may already have the article, so only
    // "popup" runs and the code is 0.
    QTest::newRow("killed while logging in")
        << false << "Interrupted" << QStringList{"refused", "popup"} << 1;
    QTest::newRow("killed after sending")
        << true << "May have been sent" << QStringList{"popup"} << 0;
}

void TE2eCliTest::killedThenResumed() {
    QFETCH(bool, sent);
    QFETCH(QString, state);
    QFETCH(QStringList, resumed);
    QFETCH(int, exitCode);
    QTemporaryDir folder;
    QVERIFY(MakeInstallation(folder));
    FSites.Server().ClearRequests();
    QProcess cli;
    cli.start(INKRIDER_CLI, {"run", "--folder", folder.path(), "--directory", Url("nologin"),
                             "--directory", Url("refused"), "--directory", Url("popup")});
    QVERIFY(cli.waitForStarted());
    QByteArray output;
    // Asks the sites' own log, as the program's output cannot tell that a submission has arrived
    // before the result is printed.
    auto sentTo = [this](const QString& site) {
        for (const THttpRequest& request : FSites.RequestsOf(site))
            if (request.Path.endsWith("/dosubmit.php"))
                return true;
        return false;
    };
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += cli.readAllStandardOutput();
            return sent ? sentTo("refused")
                        : output.contains("Login in \"" + Url("refused").toUtf8() + "\"");
        },
        90000));
    ::kill(pid_t(cli.processId()), SIGKILL);
    QVERIFY(Finished(cli, 30000));
    // SIGKILL cannot be caught, so the program had no chance to tidy up. What the history shows
    // next was written before the kill or worked out when it was read.
    QCOMPARE(cli.exitStatus(), QProcess::CrashExit);

    // The history is whole: the run shows as interrupted, each directory where it stood.
    QJsonObject killed = HistoryJson(folder).at(0).toObject();
    QCOMPARE(killed.value("end").toString(), QString("Interrupted"));
    QStringList states;
    for (const QJsonValue& directory : killed.value("directories").toArray())
        states << directory.toObject().value("state").toString();
    // The directories stand in run order. For the first row this is "OK", "Interrupted", "Not
    // reached": finished, under way and still to come.
    QCOMPARE(states, (QStringList{"OK", state, "Not reached"}));

    const TCli resume = Cli(folder, {"run", "--resume"});
    QCOMPARE(resume.ExitCode, exitCode);
    QStringList places;
    for (const QString& message : Messages(resume.Out))
        places << message.section('"', 1, 1).section('/', -1);
    places.removeDuplicates();
    QCOMPARE(places, resumed);
    // Compared with the flag and not just required: the warning must appear when the article may
    // have arrived and must be absent when it was not sent.
    QCOMPARE(
        resume.Err.contains("may have been sent the article already: " + Url("refused").toUtf8()),
        sent);
    // The article reached "refused" once either way; "nologin" was not sent it again.
    int refusedSubmissions = 0;
    // The log was last cleared before the killed run, so the sum covers both runs. In one row the
    // killed run made the single submission, in the other the resumed one did.
    for (const THttpRequest& request : FSites.RequestsOf("refused"))
        refusedSubmissions += request.Path.endsWith("/dosubmit.php");
    QCOMPARE(refusedSubmissions, 1);
    int nologinSubmissions = 0;
    for (const THttpRequest& request : FSites.RequestsOf("nologin"))
        nologinSubmissions += request.Path.endsWith("/dosubmit.php");
    QCOMPARE(nologinSubmissions, 1);
    const QJsonArray runs = HistoryJson(folder);
    // The resumed run is a new entry in front of the killed one and points back to its id. The
    // killed run moves to index 1 and still reads "Interrupted": resuming does not rewrite it.
    QCOMPARE(runs.at(0).toObject().value("originKind").toString(), QString("resume"));
    QCOMPARE(runs.at(0).toObject().value("origin").toInt(), killed.value("id").toInt());
    QCOMPARE(runs.at(1).toObject().value("end").toString(), QString("Interrupted"));
}

void TE2eCliTest::stoppedAfterSendingIsNotSentAgain() {
    // Two pages side by side send their forms, and the run is stopped before either answer
    // came: both end without an answer, their article sent. Neither retry nor resume sends it again
    // unless asked to.
    QTemporaryDir folder;
    QVERIFY(MakeInstallation(folder));
    FSites.Server().ClearRequests();
    FSites.SetSubmissionDelay(60000);
    const QString good2 = Expand("@good2"); // listed without its scheme
    QProcess cli;
    cli.start(INKRIDER_CLI, {"run", "--folder", folder.path(), "--jobs", "2", "--pace", "fast",
                             "--directory", Url("good"), "--directory", good2});
    QVERIFY(cli.waitForStarted());
    const bool bothSent = QTest::qWaitFor(
        [&] { return Submissions("good") == 1 && Submissions("good2") == 1; }, 90000);
    FSites.SetSubmissionDelay(0);
    QVERIFY2(bothSent, cli.readAllStandardOutput() + cli.readAllStandardError());
    ::kill(pid_t(cli.processId()), SIGINT);
    QVERIFY(Finished(cli, 30000));
    QCOMPARE(cli.exitCode(), 1);
    QJsonObject stopped = HistoryJson(folder).at(0).toObject();
    QCOMPARE(stopped.value("end").toString(), QString("Stopped"));
    // Stopped, or timed out first while the other page had the browser's attention.
    QStringList states;
    for (const QJsonValue& directory : stopped.value("directories").toArray())
        states << directory.toObject().value("state").toString().replace("TimeOut", "Stopped") +
                      " " + (directory.toObject().value("sent").toBool() ? "sent" : "unsent");
    QCOMPARE(states, (QStringList{"Stopped sent", "Stopped sent"}));

    TCli retry = Cli(folder, {"run", "--retry-failed"});
    QCOMPARE(retry.ExitCode, 0);
    QVERIFY(retry.Err.contains("nothing to run"));
    for (const QString& url : {Url("good"), good2})
        QVERIFY2(retry.Err.contains(
                     "left out, it may have been sent the article already: " + url.toUtf8() + "\n"),
                 retry.Err.constData());
    QCOMPARE(Submissions("good"), 1);
    QCOMPARE(Submissions("good2"), 1);
    // The retry's own record keeps the promise: its origin's directories are named again.
    retry = Cli(folder, {"run", "--retry-failed", QString::number(stopped.value("id").toInt())});
    QVERIFY2(retry.Err.contains("may have been sent the article already: " + good2.toUtf8()),
             retry.Err.constData());
    QCOMPARE(Submissions("good"), 1);
    QCOMPARE(Submissions("good2"), 1);

    // Asked to, the retry sends again.
    retry = Cli(folder, {"run", "--retry-failed", "--send-again",
                         QString::number(stopped.value("id").toInt())});
    QVERIFY2(retry.Err.contains("sent again as asked, it may have been sent the article "
                                "already: " +
                                Url("good").toUtf8()),
             retry.Err.constData());
    QCOMPARE(Submissions("good"), 2);
    QCOMPARE(Submissions("good2"), 2);
}

void TE2eCliTest::resumedTwiceSendsOnce() {
    // A run is killed while logging in; its resume is killed after sending. Resuming the first
    // run again leaves the directory out: the resume may have sent it the article.
    QTemporaryDir folder;
    QVERIFY(MakeInstallation(folder));
    FSites.Server().ClearRequests();
    const auto killedWhen = [&](const QStringList& args, const std::function<bool()>& when) {
        QProcess cli;
        cli.start(INKRIDER_CLI, args + QStringList{"--folder", folder.path()});
        const bool reached = cli.waitForStarted() && QTest::qWaitFor(when, 90000);
        ::kill(pid_t(cli.processId()), SIGKILL);
        return Finished(cli, 30000) && reached;
    };
    const QString site = Url("good");
    QVERIFY(killedWhen({"run", "--directory", site},
                       [&] { return !FSites.RequestsOf("good").isEmpty(); }));
    QCOMPARE(Submissions("good"), 0);
    FSites.SetSubmissionDelay(60000);
    QVERIFY(killedWhen({"run", "--resume", "1"}, [&] { return Submissions("good") == 1; }));
    FSites.SetSubmissionDelay(0);
    const TCli again = Cli(folder, {"run", "--resume", "1"});
    QCOMPARE(again.ExitCode, 0);
    QVERIFY2(again.Err.contains(
                 "left out, it may have been sent the article already: " + site.toUtf8() + "\n"),
             again.Err.constData());
    QCOMPARE(Submissions("good"), 1);
}

void TE2eCliTest::runsStartedTogetherSendOnce() {
    // Two runs of one installation started 0.8 s apart, the first ending at moments around the
    // second's start (its site answers after a delay of its own per try): whichever decides
    // second sees the first's run or its acceptance, so the article reaches the directory once.
    // Each try has a history of its own.
    QElapsedTimer spent;
    spent.start();
    int tries = 0;
    for (int answerMs : {100, 300, 500, 700, 200, 400, 600, 0, 900, 350, 550, 250}) {
        if (spent.elapsed() > 60000)
            break;
        QTemporaryDir folder;
        QVERIFY(MakeInstallation(folder));
        FSites.Server().ClearRequests();
        FSites.SetSubmissionDelay(answerMs);
        const QStringList args{"run",  "--folder",    folder.path(), "--pace",
                               "fast", "--directory", Url("nologin")};
        QProcess first, second;
        first.start(INKRIDER_CLI, args);
        QTest::qWait(800);
        second.start(INKRIDER_CLI, args);
        const bool finished = Finished(first, 120000) && Finished(second, 120000);
        FSites.SetSubmissionDelay(0);
        QVERIFY(finished);
        ++tries;
        // Each either sent, found the other's acceptance (0) or found the other running (2).
        const QString what = QString("answer after %1 ms: exit codes %2 and %3, %4 submissions")
                                 .arg(answerMs)
                                 .arg(first.exitCode())
                                 .arg(second.exitCode())
                                 .arg(Submissions("nologin"));
        QVERIFY2(first.exitCode() + second.exitCode() <= 2, qPrintable(what));
        QVERIFY2(Submissions("nologin") == 1, qPrintable(what));
    }
    QVERIFY(tries >= 4);
}

void TE2eCliTest::historyLockedForAWhile_data() {
    QTest::addColumn<bool>("throughout"); // held until the program has ended
    QTest::newRow("for the run's first seconds") << false;
    QTest::newRow("until the program has ended") << true;
}

void TE2eCliTest::historyLockedForAWhile() {
    // Another program holds the history's database for writing from before the run: the run
    // goes on and says so once. Its record is whole once the database takes writes; held past
    // the program's end, the run is kept beside the database and added by the next run. Either
    // way the duplicate guard knows the directory has the article.
    QFETCH(bool, throughout);
    QTemporaryDir folder;
    QVERIFY(MakeInstallation(folder));
    QCOMPARE(Cli(folder, {"run", "--retry-failed"}).ExitCode, 0); // makes an empty history
    FSites.Server().ClearRequests();
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
    other.setDatabaseName(folder.filePath("history/history.db"));
    QVERIFY(other.open());
    QSqlQuery hold(other);
    QVERIFY(hold.exec("BEGIN IMMEDIATE"));
    QProcess cli;
    cli.start(INKRIDER_CLI, {"run", "--folder", folder.path(), "--directory", Url("good")});
    QVERIFY(cli.waitForStarted());
    QByteArray output;
    const bool reached = QTest::qWaitFor(
        [&] {
            output += cli.readAllStandardOutput();
            return output.contains(throughout ? "Article submitted" : "Logued successful");
        },
        90000);
    const bool finished = !throughout || Finished(cli, 90000);
    QVERIFY(hold.exec("COMMIT"));
    hold.finish();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other program");
    QVERIFY2(reached, output.constData());
    QVERIFY(finished);
    QVERIFY(Finished(cli, 90000));
    output += cli.readAllStandardOutput();
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(output.count("History not recorded: "), 1);
    QVERIFY(output.contains("OK\t"));
    if (!throughout) {
        const QJsonObject run = HistoryJson(folder).at(0).toObject();
        QCOMPARE(run.value("end").toString(), QString("Completed"));
        const QJsonObject directory = run.value("directories").toArray().at(0).toObject();
        QCOMPARE(directory.value("outcome").toString(), QString("OK"));
    }
    const TCli again = Cli(folder, {"run", "--directory", Url("good")});
    // What the history could not keep it names as may have the article, never as accepted.
    QVERIFY2(again.Err.contains(throughout ? "skipped, it may have been sent this article by a "
                                             "run whose record is incomplete"
                                           : "skipped, it already accepted this article"),
             again.Err.constData());
    QCOMPARE(again.Err.contains("already accepted"), !throughout);
    QCOMPARE(Submissions("good"), 1);
    if (throughout) {
        const QJsonObject run = HistoryJson(folder).at(0).toObject();
        QCOMPARE(run.value("incomplete").toBool(), true);
    }
}

INKRIDER_TEST_MAIN(TE2eCliTest, QCoreApplication)
#include "tst_e2e_cli.moc"
