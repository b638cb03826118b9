// inkrider-cli run against the demo directory sites: the printed lines, the exit codes (0 every
// directory accepted, 1 one did not or the run was stopped, 2 usage or installation errors with
// nothing sent), Ctrl-C and SIGTERM at any moment, the run lock and the root sandbox check.

#include "ArticleFile.h"
#include "DemoInstallation.h"
#include "DemoSites.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {
// The demo sites answer from this process's event loop, so waiting must keep it running.
bool Finished(QProcess& process, int timeoutMs) {
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
}

// Whether the process has started a process of its own (the browser's).
bool HasChildProcess(qint64 pid) {
    QDirIterator entries(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        QFile stat(entries.next() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks, so count from its end.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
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
    void stopSignals_data();
    void stopSignals();

private:
    // "%" stands for the demo sites' base address and "@" for it without its scheme.
    QString Expand(QString text) const;
    // Lines without their date and time: "KIND<TAB>message in "place"".
    static QStringList Messages(const QByteArray& output);
    void StartRun(QProcess& cli, const QStringList& directories);

    TDemoSites FSites;
    QTemporaryDir FFolder;
};

void TE2eCliTest::initTestCase() {
    QVERIFY(FSites.Listen(0));
    QVERIFY(MakeDemoInstallation(FFolder.path(), FSites.Server().Port()));
    TArticleFields article;
    article.Title = QString::fromUtf8("Caf\u00e9 tips");
    article.Author = QStringLiteral("Jo Ann");
    article.Body = QStringLiteral("One\nTwo");
    article.Category = 1;
    QCOMPARE(SaveArticle(FFolder.filePath("article.dat"), article), QString());
}

void TE2eCliTest::init() {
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
    cli.start(INKRIDER_CLI, args);
}

void TE2eCliTest::run_data() {
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("accepted") << QStringList{"%good"}
                              << QStringList{"NORMAL\tLogin in \"%good\"",
                                             "NORMAL\tLogued successful in \"%good\"",
                                             "NORMAL\tPreparing submission in \"%good\"",
                                             "OK\tArticle submitted for review in \"%good\""}
                              << 0;
    // Given out of order: they run in list order.
    QTest::newRow("one refused")
        << QStringList{"%closed", "%badlogin", "%nologin"}
        << QStringList{"NORMAL\tPreparing submission in \"%nologin\"",
                       "OK\tArticle submitted for review in \"%nologin\"",
                       "NORMAL\tLogin in \"%badlogin\"", "BAD\tError at login in \"%badlogin\"",
                       "BAD\tNo site script for this directory in \"%closed\""}
        << 1;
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
        << 1;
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
        << 1;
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
    QTest::newRow("dialogs in a loop") << QStringList{"%dialogloop", "%handlers"} << loop << 1;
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

void TE2eCliTest::stopSignals_data() {
    QTest::addColumn<int>("signal");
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
    StartRun(cli, {"%good", "%refused"});
    QVERIFY(cli.waitForStarted());
    QByteArray output;
    if (moment == "login") {
        QVERIFY(QTest::qWaitFor(
            [&] {
                output += cli.readAllStandardOutput();
                return output.contains("Login");
            },
            60000));
    } else {
        QVERIFY(QTest::qWaitFor([&] { return HasChildProcess(cli.processId()); }, 60000));
    }
    ::kill(pid_t(cli.processId()), signal);
    QVERIFY(Finished(cli, 30000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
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

INKRIDER_TEST_MAIN(TE2eCliTest, QCoreApplication)
#include "tst_e2e_cli.moc"
