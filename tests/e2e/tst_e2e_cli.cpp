// inkrider-cli run against the demo directory sites: the printed lines, the exit codes, Ctrl-C.

#include "ArticleFile.h"
#include "DemoInstallation.h"
#include "DemoSites.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {
// The demo sites answer from this process's event loop, so waiting must keep it running.
bool Finished(QProcess& process, int timeoutMs) {
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
}
} // namespace

class TE2eCliTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void run_data();
    void run();
    void usageErrors_data();
    void usageErrors();
    void interrupt();

private:
    QString Url(const QString& site) const { return FSites.BaseUrl() + "/" + site; }
    // Lines without their date and time: "KIND<TAB>message in "place"".
    static QStringList Messages(const QByteArray& output);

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

QStringList TE2eCliTest::Messages(const QByteArray& output) {
    QStringList result;
    for (const QString& line : QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf('\t');
        const qsizetype colon = line.indexOf(": ", tab);
        result << line.left(tab) + "\t" + line.mid(colon + 2);
    }
    return result;
}

void TE2eCliTest::run_data() {
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("accepted") << QStringList{"good"}
                              << QStringList{"NORMAL\tLogin in \"%good\"",
                                             "NORMAL\tLogued successful in \"%good\"",
                                             "NORMAL\tPreparing submission in \"%good\"",
                                             "OK\tArticle submitted for review in \"%good\""}
                              << 0;
    // Given out of order: they run in list order.
    QTest::newRow("one refused")
        << QStringList{"closed", "badlogin", "nologin"}
        << QStringList{"NORMAL\tPreparing submission in \"%nologin\"",
                       "OK\tArticle submitted for review in \"%nologin\"",
                       "NORMAL\tLogin in \"%badlogin\"", "BAD\tError at login in \"%badlogin\"",
                       "BAD\tNo site script for this directory in \"%closed\""}
        << 1;
}

void TE2eCliTest::run() {
    QFETCH(QStringList, sites);
    QFETCH(QStringList, messages);
    QFETCH(int, exitCode);
    QStringList args{"run", "--folder", FFolder.path()};
    for (const QString& site : sites)
        args << "--directory" << Url(site);
    QProcess cli;
    cli.start(INKRIDER_CLI, args);
    QVERIFY(Finished(cli, 120000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), exitCode);
    messages.replaceInStrings("%", FSites.BaseUrl() + "/");
    QCOMPARE(Messages(cli.readAllStandardOutput()), messages);
}

void TE2eCliTest::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown argument") << QStringList{"--fast"};
    QTest::newRow("no such folder") << QStringList{"--folder", "/nonexistent/inkrider"};
    QTest::newRow("unknown directory") << QStringList{"--directory", "http://127.0.0.1:1/none"};
    QTest::newRow("no article") << QStringList{"--article-less"};
}

void TE2eCliTest::usageErrors() {
    QFETCH(QStringList, args);
    QTemporaryDir empty;
    if (args == QStringList{"--article-less"}) {
        QVERIFY(MakeDemoInstallation(empty.path(), FSites.Server().Port()));
        args = QStringList{"--folder", empty.path()};
    } else if (!args.contains("--folder")) {
        args << "--folder" << FFolder.path();
    }
    QProcess cli;
    cli.start(INKRIDER_CLI, QStringList{"run"} + args);
    QVERIFY(Finished(cli, 60000));
    QCOMPARE(cli.exitCode(), 2);
    QVERIFY(cli.readAllStandardOutput().isEmpty());
    QVERIFY(!cli.readAllStandardError().isEmpty());
}

void TE2eCliTest::interrupt() {
    QProcess cli;
    cli.start(INKRIDER_CLI, {"run", "--folder", FFolder.path(), "--directory", Url("good"),
                             "--directory", Url("refused")});
    QVERIFY(cli.waitForStarted());
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += cli.readAllStandardOutput();
            return output.contains("Login");
        },
        60000));
    ::kill(pid_t(cli.processId()), SIGINT);
    QVERIFY(Finished(cli, 30000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
    output += cli.readAllStandardOutput();
    const QStringList messages = Messages(output);
    QCOMPARE(messages.first(), "NORMAL\tLogin in \"" + Url("good") + "\"");
    QCOMPARE(messages.last(), "NORMAL\tProcess aborted by user in \"" + Url("good") + "\"");
    QVERIFY(!output.contains("refused"));
}

INKRIDER_TEST_MAIN(TE2eCliTest, QCoreApplication)
#include "tst_e2e_cli.moc"
