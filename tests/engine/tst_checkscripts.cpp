// inkrider-cli check-scripts on installation folders: each kind of fault, a sound folder, and
// folders that cannot be read.
#include "DirectoryStore.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Copies the installation files the checker reads into a folder of the test's own, where any
// file the checker wrongly made would show.
bool CopyInstallation(const QString& from, const QString& to) {
    // mkpath makes the target and its DB folder in one call, and succeeds when they already exist.
    // It has to come first, because QFile::copy does not create missing folders.
    if (!QDir().mkpath(to + "/DB"))
        return false;
    for (const char* name : {"DB/directory.sql", "categories.dat"}) {
        const QString source = from + "/" + name;
        // A source file that does not exist is skipped, so an installation without categories.dat
        // can be copied too. QFile::copy refuses to overwrite, so the target must not hold these
        // files yet.
        if (QFile::exists(source) && !QFile::copy(source, to + "/" + name))
            return false;
    }
    return true;
}

struct TRun {
    // Stays at -1 when the process did not start or finish in time, which matches none of the
    // codes 0, 1 and 2 the tests compare with.
    int ExitCode = -1;
    QStringList Lines;
    QString Errors;
};

// Every file below folder with its content, to see that a check changed nothing.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden entries and folders are listed as well, so that a journal file or an empty folder
    // left behind also makes two snapshots differ.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // The key is relative to the folder. A folder cannot be opened as a file, so it gets a
        // fixed marker as its content, and so would a file that cannot be read.
        files.insert(QDir(folder).relativeFilePath(path),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<folder>"));
    }
    return files;
}

TRun CheckScripts(const QString& folder) {
    QProcess process;
    process.start(INKRIDER_CLI, {"check-scripts", "--folder", folder});
    TRun run;
    // After 30 seconds, or when the program cannot be started, the defaults go back: exit code -1
    // and no output. The QProcess destructor then ends a process that is still running.
    if (!process.waitForFinished(30000))
        return run;
    run.ExitCode = process.exitCode();
    // Skipping empty parts drops the piece after the last line break, so the number of lines is
    // the number of lines printed.
    run.Lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.Errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}
} // namespace

class TestCheckScripts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyKindOfFault_data();
    void everyKindOfFault();
    void demoInstallation();
    void unreadableFolder_data();
    void unreadableFolder();
};

// Each row: whether the installation holds its database, or only the seed it is made from.
void TestCheckScripts::everyKindOfFault_data() {
    QTest::addColumn<bool>("database");
    QTest::newRow("seed only") << false;
    QTest::newRow("database") << true;
}

void TestCheckScripts::everyKindOfFault() {
    QFETCH(bool, database);
    QTemporaryDir dir;
    QVERIFY(CopyInstallation(INKRIDER_TEST_DATA "/checkscripts", dir.path()));
    if (database) {
        QString error;
        // Opening the store makes the database in the copied folder. The returned store is not
        // kept, and the snapshot is taken only after this, so the new database belongs to the
        // state that must not change.
        QVERIFY2(TDirectoryStore::Open(dir.path(), &error), qPrintable(error));
    }
    const QMap<QString, QByteArray> before = Snapshot(dir.path());
    const TRun run = CheckScripts(dir.path());
    QCOMPARE(run.ExitCode, 1);
    // The whole list is compared, so the order counts too: six broken entries, six misplaced or
    // unknown names, one account without its script and two category lines, which add up to the 15
    // of the last line.
    const QStringList expected = {
        "broken scrlogfields: empty entry: \"\"",
        "broken scrlogfields: entry without a placeholder: \"password\"",
        "broken scrlogflags: entry without a value: \"flgurlweblog\u00ac\"",
        "broken scrsubmfields: entry without a placeholder: \"title=\"",
        "broken scrsubmflags: empty entry: \"\"",
        "broken scrregflags: entry without a value: \"flgurlwebreg\"",
        "names scrlogfields: placeholder that belongs in scrsubmfields: \"title=%edtarttitle%\"",
        "names scrlogflags: unknown marker: \"flgokwebl0g\u00acWelcome\"",
        "names scrlogflags: marker that belongs in scrsubmflags: "
        "\"flgurlwebsubm\u00ac/submit.php\"",
        "names scrsubmfields: unknown placeholder: \"body=%edtartbdy%\"",
        "names scrsubmfields: placeholder that belongs in scrlogfields: "
        "\"pass=%edtpassword%\"",
        "names scrregflags: marker that belongs in scrlogflags: \"flgurlweblog\u00ac/login.php\"",
        "accounts http://127.0.0.1:11/: no script row for its scrcode: \"retired\"",
        "categories.dat line 2: line with fewer than three fields: "
        "\"http://127.0.0.1:10/\u00a5Arts\"",
        "categories.dat line 3: line with an empty field: \"http://127.0.0.1:9/\u00a5\u00a5Label\"",
        "15 fault(s)"};
    QCOMPARE(run.Lines, expected);
    // A check only looks: no database made from the seed, none changed, no journal left.
    QCOMPARE(Snapshot(dir.path()), before);
}

void TestCheckScripts::demoInstallation() {
    QTemporaryDir dir;
    QVERIFY(CopyInstallation(INKRIDER_DEMO, dir.path()));
    const QMap<QString, QByteArray> before = Snapshot(dir.path());
    const TRun run = CheckScripts(dir.path());
    // Its one fault is on purpose: a directory whose script is gone, for the run to refuse.
    QCOMPARE(run.Lines, (QStringList{"accounts http://127.0.0.1:8765/closed: no script row for its "
                                     "scrcode: \"retired\"",
                                     "1 fault(s)"}));
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(Snapshot(dir.path()), before);

    // Without it the installation is sound.
    QFile seed(dir.filePath("DB/directory.sql"));
    QVERIFY(seed.open(QIODevice::ReadOnly));
    QByteArray text = seed.readAll();
    seed.close();
    // Finds the row that ends in the retired code. The check below keeps a missing row (-1) from
    // reaching the arithmetic on positions.
    const qsizetype at = text.indexOf("'retired');\n");
    QVERIFY(at > 0);
    // Cuts out the whole line with its line break. With the match at 30, the line break before it
    // at 10 and its own at 41, this removes 31 bytes from position 11 to 41.
    text.remove(text.lastIndexOf('\n', at) + 1,
                text.indexOf('\n', at) - text.lastIndexOf('\n', at));
    QVERIFY(seed.open(QIODevice::WriteOnly | QIODevice::Truncate));
    seed.write(text);
    // Closing writes the buffered text to disk, which must happen before the other process reads
    // the seed.
    seed.close();
    const TRun sound = CheckScripts(dir.path());
    QVERIFY2(sound.ExitCode == 0, qPrintable(sound.Lines.join('\n') + sound.Errors));
    QCOMPARE(sound.Lines.size(), 1);
    QVERIFY(sound.Lines.first().startsWith("No faults in "));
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
        // The result is not checked here, since the file may not have been copied at all. If it
        // were still there, the mkdir below would fail and stop the test.
        QFile::remove(dir.filePath("categories.dat"));
        QVERIFY(QDir(dir.path()).mkdir("categories.dat"));
    }
    // An empty subfolder checks the temporary folder itself, while "missing" names one that was
    // never made.
    const TRun run = CheckScripts(dir.filePath(subfolder));
    // Code 2 stands apart from 1, which reports faults found. The reason goes to the error output,
    // and the standard output stays empty.
    QCOMPARE(run.ExitCode, 2);
    QVERIFY(run.Lines.isEmpty());
    QVERIFY(!run.Errors.isEmpty());
}

INKRIDER_TEST_MAIN(TestCheckScripts, QCoreApplication)
#include "tst_checkscripts.moc"
