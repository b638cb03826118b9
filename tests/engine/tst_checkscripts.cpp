// inkrider-cli check-scripts on installation folders: each kind of fault, a sound folder, and
// folders that cannot be read.
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Copies the installation files the checker reads into a folder of the test's own, since
// opening the store makes the database from its seed next to it.
bool CopyInstallation(const QString& from, const QString& to) {
    if (!QDir().mkpath(to + "/DB"))
        return false;
    for (const char* name : {"DB/directory.sql", "categories.dat"}) {
        const QString source = from + "/" + name;
        if (QFile::exists(source) && !QFile::copy(source, to + "/" + name))
            return false;
    }
    return true;
}

struct TRun {
    int ExitCode = -1;
    QStringList Lines;
    QString Errors;
};

TRun CheckScripts(const QString& folder) {
    QProcess process;
    process.start(INKRIDER_CLI, {"check-scripts", "--folder", folder});
    TRun run;
    if (!process.waitForFinished(30000))
        return run;
    run.ExitCode = process.exitCode();
    run.Lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.Errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}
} // namespace

class TestCheckScripts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyKindOfFault();
    void soundInstallation();
    void unreadableFolder_data();
    void unreadableFolder();
};

void TestCheckScripts::everyKindOfFault() {
    QTemporaryDir dir;
    QVERIFY(CopyInstallation(INKRIDER_TEST_DATA "/checkscripts", dir.path()));
    const TRun run = CheckScripts(dir.path());
    QCOMPARE(run.ExitCode, 1);
    const QStringList expected = {
        "broken scrlogfields: empty entry: \"\"",
        "broken scrlogfields: entry without a placeholder: \"password\"",
        "broken scrlogflags: entry without a value: \"flgurlweblog\u00ac\"",
        "broken scrsubmfields: entry without a placeholder: \"title=\"",
        "broken scrsubmflags: empty entry: \"\"",
        "broken scrregflags: entry without a value: \"flgurlwebreg\"",
        "categories.dat line 2: line with fewer than three fields: "
        "\"http://127.0.0.1:10/\u00a5Arts\"",
        "categories.dat line 3: line with an empty field: \"http://127.0.0.1:9/\u00a5\u00a5Label\"",
        "8 fault(s)"};
    QCOMPARE(run.Lines, expected);
}

void TestCheckScripts::soundInstallation() {
    QTemporaryDir dir;
    QVERIFY(CopyInstallation(INKRIDER_DEMO, dir.path()));
    const TRun run = CheckScripts(dir.path());
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Lines.join('\n') + run.Errors));
    QCOMPARE(run.Lines.size(), 1);
    QVERIFY(run.Lines.first().startsWith("No faults in "));
}

void TestCheckScripts::unreadableFolder_data() {
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<bool>("withDatabase");
    QTest::newRow("no such folder") << "missing" << false;
    QTest::newRow("folder without a database") << "" << false;
    QTest::newRow("categories.dat is a folder") << "" << true;
}

void TestCheckScripts::unreadableFolder() {
    QFETCH(QString, subfolder);
    QFETCH(bool, withDatabase);
    QTemporaryDir dir;
    if (withDatabase) {
        QVERIFY(CopyInstallation(INKRIDER_DEMO, dir.path()));
        QFile::remove(dir.filePath("categories.dat"));
        QVERIFY(QDir(dir.path()).mkdir("categories.dat"));
    }
    const TRun run = CheckScripts(dir.filePath(subfolder));
    QCOMPARE(run.ExitCode, 2);
    QVERIFY(run.Lines.isEmpty());
    QVERIFY(!run.Errors.isEmpty());
}

INKRIDER_TEST_MAIN(TestCheckScripts, QCoreApplication)
#include "tst_checkscripts.moc"
