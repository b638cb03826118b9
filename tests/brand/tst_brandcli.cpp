// inkrider-cli brand, run as the publishers run it: exit codes, the pass phrase from the
// installation's inkrider.ini, no plain output for a refused file, and the check report.
#include "BrandSettings.h"
#include "InstallationSettings.h"
#include "ProgramRun.h"
#include "SettingsFile.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using TCliRun = TProgramRun;

// Puts the word brand before the given arguments, so a test lists just what follows it. An empty
// list runs the program with brand alone, which is the "no action" row of usageErrors.
TCliRun RunCli(const QStringList& args) {
    return RunProgram(QStringLiteral(INKRIDER_CLI), QStringList{QStringLiteral("brand")} + args);
}

// BranderCode has to stay ahead of ApplicationName, because checkReportsValuesAndOrder expects the
// order warning this causes. The single link and the absent banner likewise decide the "one link"
// and "banner: none" lines of that report.
const QByteArray Document = "<%%BranderCode%%>C1<%%/BranderCode%%>\r\n"
                            "<%%ApplicationName%%>Acme<%%/ApplicationName%%>\r\n"
                            "<%%AboutText%%>About Acme<%%/AboutText%%>\r\n"
                            "<%%Link1%%>Blog^http://127.0.0.1:8765/<%%/Link1%%>\r\n";
} // namespace

// The library functions prepare or inspect the encrypted files while the program does the other
// half of the work, so the two must agree on format and pass phrase.
class TestBrandCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripWithInstallationPassPhrase();
    void refusedFileGivesEmptyOutput_data();
    void refusedFileGivesEmptyOutput();
    void checkReportsValuesAndOrder();
    void checkRefusesUntrustedFile();
    void usageErrors_data();
    void usageErrors();
};

void TestBrandCli::roundTripWithInstallationPassPhrase() {
    QTemporaryDir dir;
    WriteFile(dir.filePath("inkrider.ini"), "[Installation]\r\nSettingsPassPhrase=ownphrase\r\n");
    WriteFile(dir.filePath("plain.txt"), Document);
    TCliRun run = RunCli({"encrypt", dir.filePath("plain.txt"), dir.filePath("dbsettings.dat"),
                          "--folder", dir.path()});
    QCOMPARE(run.ExitCode, 0);
    // ownphrase is shorter than 32 bytes, so the file adds 8 salt bytes, 2 verifier bytes and a
    // 10-byte authentication code to the content, 20 in total.
    QCOMPARE(QFileInfo(dir.filePath("dbsettings.dat")).size(), Document.size() + 20);
    // A round trip through the program would also succeed if both actions took the built-in pass
    // phrase. Trying both phrases here shows which one was used.
    QVERIFY(DecryptSettingsData(dir.filePath("dbsettings.dat"), "ownphrase").Verdict);
    QVERIFY(
        !DecryptSettingsData(dir.filePath("dbsettings.dat"), DefaultSettingsPassPhrase).Verdict);

    run = RunCli({"decrypt", dir.filePath("dbsettings.dat"), dir.filePath("back.txt"), "--folder",
                  dir.path()});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(ReadFile(dir.filePath("back.txt")), Document);
}

void TestBrandCli::refusedFileGivesEmptyOutput_data() {
    QTest::addColumn<bool>("damage");
    QTest::newRow("wrong pass phrase") << false;
    QTest::newRow("bad authentication code") << true;
}

void TestBrandCli::refusedFileGivesEmptyOutput() {
    QFETCH(bool, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath("dbsettings.dat");
    // Without an inkrider.ini the built-in pass phrase applies.
    QVERIFY(EncryptSettingsData(Document, path,
                                damage ? QString::fromLatin1(DefaultSettingsPassPhrase)
                                       : QStringLiteral("other"))
                .isEmpty());
    if (damage) {
        QByteArray bytes = ReadFile(path);
        // The longest header, 16 salt bytes and 2 verifier bytes, ends before offset 30, so this
        // changes content. The verifier still matches and the refusal comes from the
        // authentication code.
        bytes[30] ^= 0x01;
        WriteFile(path, bytes);
    }
    const QString out = dir.filePath("out.txt");
    // Old content in the target tells a file that was emptied from one that was left as it was.
    WriteFile(out, "stale plain text");
    const TCliRun run = RunCli({"decrypt", path, out, "--folder", dir.path()});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY(!run.Err.isEmpty());
    QVERIFY(QFileInfo::exists(out));
    QCOMPARE(QFileInfo(out).size(), 0);
}

void TestBrandCli::checkReportsValuesAndOrder() {
    QTemporaryDir dir;
    QVERIFY(EncryptSettingsData(Document, dir.filePath("dbsettings.dat"), DefaultSettingsPassPhrase)
                .isEmpty());
    const TCliRun run = RunCli({"check", "--folder", dir.path()});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Out.contains("  ApplicationName: Acme\n"), qPrintable(run.Out));
    QVERIFY(run.Out.contains("warning: BranderCode stands out of order"));
    // Reading looks for ApplicationName first and goes on from there, so the earlier BranderCode
    // is not found and its value stays out of the report.
    QVERIFY(!run.Out.contains("BranderCode: C1"));
    // The version is written out here, so this text has to follow a change of AppVersion.
    QVERIFY(run.Out.contains("caption: Acme v2.01"));
    QVERIFY(run.Out.contains("link panel: visible, one link"));
    QVERIFY(run.Out.contains("banner: none"));
    // The check decrypts in memory only.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"dbsettings.dat"});
}

void TestBrandCli::checkRefusesUntrustedFile() {
    QTemporaryDir dir;
    TCliRun run = RunCli({"check", "--folder", dir.path()});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY(run.Out.contains("No dbsettings.dat"));

    QVERIFY(EncryptSettingsData(Document, dir.filePath("dbsettings.dat"), "other").isEmpty());
    run = RunCli({"check", "--folder", dir.path()});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY(run.Out.contains("error: Wrong pass phrase"));
    QVERIFY(!run.Out.contains("Acme"));
}

void TestBrandCli::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no action") << QStringList{};
    QTest::newRow("unknown action") << QStringList{"shred"};
    QTest::newRow("encrypt without output") << QStringList{"encrypt", "plain.txt"};
    QTest::newRow("check with extra argument") << QStringList{"check", "x"};
    QTest::newRow("folder without value") << QStringList{"check", "--folder"};
    // A folder that cannot be read counts as a usage error, exit code 2. An existing folder
    // without dbsettings.dat gives 1, as checkRefusesUntrustedFile shows.
    QTest::newRow("unreadable folder") << QStringList{"check", "--folder", "/nonexistent/dir"};
}

void TestBrandCli::usageErrors() {
    QFETCH(QStringList, args);
    const TCliRun run = RunCli(args);
    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(run.Err.contains("\nUsage: inkrider-cli brand [options] ACTION"), qPrintable(run.Err));
}

INKRIDER_TEST_MAIN(TestBrandCli, QCoreApplication)
#include "tst_brandcli.moc"
