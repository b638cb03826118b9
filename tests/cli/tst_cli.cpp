// inkrider-cli's command line: help and version on stdout with exit 0, usage errors on stderr
// with exit 2, and the installation each verb works on when no --folder is given.
#include "AppVersion.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using TCliRun = TProgramRun;

// Runs program with its own data folder, so nothing lands in the user's real one.
TCliRun RunCli(const QStringList& args, const QString& program = QStringLiteral(INKRIDER_CLI),
               const QString& workingFolder = QString(), const QString& dataHome = QString()) {
    // Lives until the function returns, and RunProgram waits for the program to end, so the folder
    // is there for the whole run and removed after it. A test that wants to look at the data
    // folder afterwards passes its own dataHome instead.
    QTemporaryDir ownDataHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set only in the copy handed to the child; the test process keeps the value
    // PrepareHeadlessEnvironment gave it.
    environment.insert("XDG_DATA_HOME", dataHome.isEmpty() ? ownDataHome.path() : dataHome);
    return RunProgram(program, args, environment, workingFolder);
}

// The demo's installation files in folder.
bool CopyInstallationFiles(const QString& folder) {
    // Creating folder/DB also creates folder itself, which the second copy needs, because
    // QFile::copy makes no folders. It does not overwrite either, so folder must not hold these
    // files yet. The first step that fails ends the chain and gives false.
    const QString demo = QStringLiteral(INKRIDER_DEMO);
    return QDir().mkpath(folder + "/DB") &&
           QFile::copy(demo + "/DB/directory.sql", folder + "/DB/directory.sql") &&
           QFile::copy(demo + "/categories.dat", folder + "/categories.dat");
}

// Puts a copy of the program into folder, for tests where the place the program is started from
// matters. QFile::copy carries the permissions over, so the copy can be run.
bool CopyProgram(const QString& folder) {
    return QDir().mkpath(folder) &&
           QFile::copy(QStringLiteral(INKRIDER_CLI), folder + "/inkrider-cli");
}
} // namespace

// QTest runs each slot once per row of the _data slot of the same name. Every row starts the real
// program as a separate process, so the tests see just its exit code and its two output streams.
class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void help_data();
    void help();
    void version_data();
    void version();
    void usageErrors_data();
    void usageErrors();
    void defaultInstallation_data();
    void defaultInstallation();
};

void TestCli::help_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QStringList>("mentions");
    const QString top = "Usage: inkrider-cli COMMAND [options] [ARGUMENTS]";
    const QStringList verbs = {"\n  brand ", "\n  check-scripts ", "\n  history ",
                               "\n  learn ", "\n  report ",        "\n  run "};
    QTest::newRow("--help") << QStringList{"--help"} << top << verbs;
    QTest::newRow("-h") << QStringList{"-h"} << top << verbs;
    QTest::newRow("run") << QStringList{"run", "--help"}
                         << "Usage: inkrider-cli run [options] [RUN]"
                         << QStringList{"--directory <URL>", "--folder <DIR>", "--retry-failed",
                                        "--resume",          "--send-again",   "Exit code 0"};
    QTest::newRow("learn") << QStringList{"learn", "--help"}
                           << "Usage: inkrider-cli learn [options]"
                           << QStringList{"--directory <URL>",
                                          "--login <PATH>",
                                          "--submit <PATH>",
                                          "--user <LOGIN>",
                                          "--password <PASSWORD>",
                                          "--send",
                                          "--save",
                                          "--code <NAME>",
                                          "Exit code 0"};
    QTest::newRow("report") << QStringList{"report", "--help"}
                            << "Usage: inkrider-cli report [options] RUN"
                            << QStringList{"--html <FILE>", "--csv <FILE>", "--json <FILE>"};
    QTest::newRow("brand") << QStringList{"brand", "-h"}
                           << "Usage: inkrider-cli brand [options] ACTION [FILE...]"
                           << QStringList{"encrypt PLAIN OUT", "decrypt IN OUT", "check:"};
    // Help answers before the folder is looked at.
    QTest::newRow("check-scripts, missing folder")
        << QStringList{"check-scripts", "--folder", "/nonexistent/inkrider", "--help"}
        << "Usage: inkrider-cli check-scripts [options]"
        << QStringList{"--folder <DIR>", "Exit code 0"};
}

void TestCli::help() {
    QFETCH(QStringList, args);
    QFETCH(QString, usage);
    QFETCH(QStringList, mentions);
    const TCliRun run = RunCli(args);
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QString());
    // Field 0 of the text split at line breaks: all that comes before the first one.
    QCOMPARE(run.Out.section('\n', 0, 0), usage);
    for (const QString& mention : mentions)
        QVERIFY2(run.Out.contains(mention), qPrintable(mention + " missing in:\n" + run.Out));
}

// The option is accepted before and after a verb, and both rows expect the same text, without the
// verb's name in it.
void TestCli::version_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("program") << QStringList{"--version"};
    QTest::newRow("verb") << QStringList{"check-scripts", "--version"};
}

void TestCli::version() {
    QFETCH(QStringList, args);
    const TCliRun run = RunCli(args);
    QCOMPARE(run.ExitCode, 0);
    // The whole output is compared, line break included, so one more line would fail the test.
    QCOMPARE(run.Out, QStringLiteral("inkrider-cli %1\n").arg(AppVersion));
    QCOMPARE(run.Err, QString());
}

void TestCli::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("usage");
    const QString top = "Usage: inkrider-cli COMMAND [options] [ARGUMENTS]";
    QTest::newRow("no command") << QStringList{} << "inkrider-cli: missing command" << top;
    QTest::newRow("unknown command")
        << QStringList{"publish"} << "inkrider-cli: unknown command \"publish\"" << top;
    QTest::newRow("unknown option")
        << QStringList{"--fast"} << "inkrider-cli: Unknown option 'fast'." << top;
    const QString checkUsage = "Usage: inkrider-cli check-scripts [options]";
    QTest::newRow("unknown verb option")
        << QStringList{"check-scripts", "--fast"}
        << "inkrider-cli check-scripts: Unknown option 'fast'." << checkUsage;
    QTest::newRow("extra argument")
        << QStringList{"check-scripts", "extra"}
        << "inkrider-cli check-scripts: unexpected argument \"extra\"" << checkUsage;
    QTest::newRow("folder without value")
        << QStringList{"check-scripts", "--folder"}
        << "inkrider-cli check-scripts: Missing value after '--folder'." << checkUsage;
    QTest::newRow("empty folder") << QStringList{"check-scripts", "--folder", ""}
                                  << "inkrider-cli check-scripts: --folder needs a folder"
                                  << checkUsage;
    QTest::newRow("missing folder")
        << QStringList{"check-scripts", "--folder", "/nonexistent/inkrider"}
        << "inkrider-cli check-scripts: cannot read the installation folder "
           "\"/nonexistent/inkrider\""
        << checkUsage;
    QTest::newRow("check-scripts, a directory without --live")
        << QStringList{"check-scripts", "--directory", "http://127.0.0.1:1/site"}
        << "inkrider-cli check-scripts: --directory needs --live" << checkUsage;
    const QString learnUsage = "Usage: inkrider-cli learn [options]";
    QTest::newRow("learn without a directory")
        << QStringList{"learn", "--submit", "/submit.php"}
        << "inkrider-cli learn: --directory URL is needed" << learnUsage;
    QTest::newRow("learn without a submission page")
        << QStringList{"learn", "--directory", "http://127.0.0.1:1/site"}
        << "inkrider-cli learn: --submit PATH is needed" << learnUsage;
    QTest::newRow("learn, an address with a trailing slash")
        << QStringList{"learn", "--directory", "http://127.0.0.1:1/site/", "--submit", "/s"}
        << "inkrider-cli learn: --directory must be the address without blanks around it or a "
           "trailing slash"
        << learnUsage;
    QTest::newRow("learn, not a web address")
        << QStringList{"learn", "--directory", "ftp://127.0.0.1/site", "--submit", "/s"}
        << "inkrider-cli learn: Not an http or https address: \"ftp://127.0.0.1/site\""
        << learnUsage;
    QTest::newRow("learn, a login page without an account")
        << QStringList{"learn",    "--directory", "http://127.0.0.1:1/site", "--login", "/l",
                       "--submit", "/s"}
        << "inkrider-cli learn: --login needs --user and --password-stdin (or --password)"
        << learnUsage;
    QTest::newRow("learn, a login name without its password")
        << QStringList{"learn",  "--directory", "http://127.0.0.1:1/site", "--submit", "/s",
                       "--user", "me"}
        << "inkrider-cli learn: --user and --password-stdin (or --password) go together"
        << learnUsage;
    QTest::newRow("learn, a password read from standard input without a login name")
        << QStringList{"learn",    "--directory", "http://127.0.0.1:1/site",
                       "--submit", "/s",          "--password-stdin"}
        << "inkrider-cli learn: --user and --password-stdin (or --password) go together"
        << learnUsage;
    QTest::newRow("learn, the password given twice")
        << QStringList{"learn",
                       "--directory",
                       "http://127.0.0.1:1/site",
                       "--submit",
                       "/s",
                       "--user",
                       "me",
                       "--password",
                       "secret",
                       "--password-stdin"}
        << "inkrider-cli learn: --password and --password-stdin exclude each other" << learnUsage;
    QTest::newRow("run, extra argument")
        << QStringList{"run", "now"} << "inkrider-cli run: unexpected argument \"now\""
        << "Usage: inkrider-cli run [options] [RUN]";
}

void TestCli::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(QString, usage);
    // Given to rows that name a verb but no folder: "run now" becomes "run now --folder <temporary
    // folder>". The rows without arguments, with "--fast" first or with their own --folder go out
    // unchanged, so "--folder" without a value really stays the last argument.
    QTemporaryDir installation;
    QVERIFY(CopyInstallationFiles(installation.path()));
    // A sound installation, so only the command line can be at fault.
    if (!args.contains("--folder") && !args.isEmpty() && !args.first().startsWith('-'))
        args << "--folder" << installation.path();
    const TCliRun run = RunCli(args);
    QCOMPARE(run.ExitCode, 2);
    QCOMPARE(run.Out, QString());
    // Splitting gives at least one element even for empty text, so the size check below is what
    // makes at(1) valid. Lines after the second are not compared.
    const QStringList lines = run.Err.split('\n');
    QVERIFY2(lines.size() >= 2, qPrintable(run.Err));
    QCOMPARE(lines.at(0), message);
    QCOMPARE(lines.at(1), usage);
}

// In the portable layout the data files lie beside the program; in the installed one they are at
// ../share/inkrider as seen from the program's folder.
void TestCli::defaultInstallation_data() {
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("filesFolder");
    QTest::newRow("portable") << "inkrider"
                              << "inkrider";
    QTest::newRow("installed") << "usr/bin"
                               << "usr/share/inkrider";
}

// Without --folder every verb works on the installation the program belongs to, wherever the
// tree lies and whatever the current folder holds.
void TestCli::defaultInstallation() {
    QFETCH(QString, programFolder);
    QFETCH(QString, filesFolder);
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    QTemporaryDir dataHome;
    QVERIFY(CopyProgram(root.filePath(programFolder)));
    QVERIFY(CopyInstallationFiles(root.filePath(filesFolder)));
    // Files in the current folder that a verb must not take for the installation's.
    QVERIFY(CopyInstallationFiles(elsewhere.path()));
    // Comes after the copying, because it replaces the directory.sql just copied. The installation
    // gets no dbsettings.dat, so a verb that looked in the current folder would find this one and
    // print something else below.
    WriteFile(elsewhere.filePath("dbsettings.dat"), "not the installation's");
    WriteFile(elsewhere.filePath("DB/directory.sql"), "not SQL");
    const QString program = root.filePath(programFolder + "/inkrider-cli");

    TCliRun run = RunCli({"check-scripts"}, program, elsewhere.path(), dataHome.path());
    // The installation's own seed was read: its one fault is the demo's directory whose script
    // is gone, on purpose.
    QVERIFY2(run.ExitCode == 1, qPrintable(run.Out + run.Err));
    // The fault count at the very end shows that the demo's known fault is the only one.
    QVERIFY2(run.Out.contains("/closed: no script row for its scrcode") &&
                 run.Out.endsWith("1 fault(s)\n"),
             qPrintable(run.Out));
    // A check only reads: no database made beside the installation or in the data folder.
    const QString made = "/DB/directory.db";
    QVERIFY(!QFileInfo::exists(root.filePath(filesFolder) + made));
    QVERIFY(!QFileInfo::exists(dataHome.filePath("inkrider") + made));

    // Exit code 1 here stands for the absent dbsettings.dat.
    run = RunCli({"brand", "check"}, program, elsewhere.path(), dataHome.path());
    QCOMPARE(run.ExitCode, 1);
    // The program prints the folder with symbolic links resolved, and the temporary folder may be
    // reached through one, so the expected text is resolved the same way.
    const QString files = QDir(root.filePath(filesFolder)).canonicalPath() + "/";
    QCOMPARE(run.Out, "No dbsettings.dat in " + files + ": the window keeps its built-in look.\n");
}

INKRIDER_TEST_MAIN(TestCli, QCoreApplication)
#include "tst_cli.moc"
