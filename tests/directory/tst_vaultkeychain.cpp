// The password vault with the desktop's Secret Service: run by with-secret-service, which
// starts gnome-keyring on a private session bus.
#include "PasswordVault.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <qt6keychain/keychain.h>

namespace {
// Runs a job of the test's own to its end.
bool Finish(QKeychain::Job& job) {
    // The jobs here live on the caller's stack, while a QKeychain job deletes itself after
    // finishing unless told otherwise.
    job.setAutoDelete(false);
    job.setKey(QString::fromLatin1(VaultKeychainKey));
    // The spy is attached before the start so that a job finishing at once is still counted;
    // wait() alone sees only signals that come after it is called.
    QSignalSpy finished(&job, &QKeychain::Job::finished);
    job.start();
    return finished.count() > 0 || finished.wait(10000);
}

// An empty array means no entry, but also an error or no end within 10 seconds.
QByteArray StoredKey() {
    QKeychain::ReadPasswordJob job(QString::fromLatin1(VaultKeychainService));
    return Finish(job) && job.error() == QKeychain::NoError ? job.binaryData() : QByteArray();
}

// Asks the session bus which process owns the service's name; 0 when the bus gives no valid
// answer.
pid_t SecretServicePid() {
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
        QStringLiteral("org.freedesktop.secrets"));
    return pid.isValid() ? pid_t(pid.value()) : 0;
}
} // namespace

class TestVaultKeychain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void keyLivesInTheSecretService();
    void earlierKeyFileKeepsServing();
    void unansweredSecretServiceEnds_data();
    void unansweredSecretServiceEnds();

private:
    std::unique_ptr<QTemporaryDir> FConfig;
    // Non-zero only while a test has the service suspended, so that cleanup() knows whom to wake.
    pid_t FStopped = 0;
};

void TestVaultKeychain::initTestCase() {
    QVERIFY2(VaultUsesSecretService(), "no Secret Service: run under with-secret-service");
}

void TestVaultKeychain::init() {
    FConfig = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig->path()));
    qputenv("INKRIDER_KEYCHAIN", "on");
    ForgetSecretServiceKey();
    QKeychain::DeletePasswordJob remove(QString::fromLatin1(VaultKeychainService));
    // Finish() reports only that the job ended, not that it succeeded, so having no entry to
    // delete passes too.
    QVERIFY(Finish(remove));
}

// A failed check leaves the test function early, but Qt Test still calls this. A service left
// suspended would hold up the delete job in the next init().
void TestVaultKeychain::cleanup() {
    if (FStopped)
        ::kill(FStopped, SIGCONT);
    FStopped = 0;
    SetSecretServiceTimeout(30000);
}

void TestVaultKeychain::keyLivesInTheSecretService() {
    QString error;
    const std::optional<QString> stored = ProtectPassword(QStringLiteral("secret"), &error);
    QVERIFY2(stored, qPrintable(error));
    QVERIFY(!QFileInfo::exists(VaultKeyPath()));
    const QByteArray key = StoredKey();
    QCOMPARE(key.size(), 32);
    // Read back from the Secret Service, not from what this process kept.
    ForgetSecretServiceKey();
    QCOMPARE(UnprotectPassword(*stored, &error), QStringLiteral("secret"));
    QVERIFY(ProtectPassword(QStringLiteral("again")));
    // The second save must reuse the stored key: a replaced one would leave earlier passwords
    // unreadable.
    QCOMPARE(StoredKey(), key);
}

void TestVaultKeychain::earlierKeyFileKeepsServing() {
    qputenv("INKRIDER_KEYCHAIN", "off");
    const std::optional<QString> stored = ProtectPassword(QStringLiteral("from the file"));
    QVERIFY(stored);
    QVERIFY(QFileInfo::exists(VaultKeyPath()));
    qputenv("INKRIDER_KEYCHAIN", "on");
    QString error;
    QCOMPARE(UnprotectPassword(*stored, &error), QStringLiteral("from the file"));
    const std::optional<QString> next = ProtectPassword(QStringLiteral("next"), &error);
    QVERIFY2(next, qPrintable(error));
    // With the keychain off again, this reads back only if the save above used the file's key
    // although the keychain was on.
    qputenv("INKRIDER_KEYCHAIN", "off");
    QCOMPARE(UnprotectPassword(*next, &error), QStringLiteral("next"));
    QCOMPARE(StoredKey(), QByteArray()); // nothing moved behind the user's back
}

void TestVaultKeychain::unansweredSecretServiceEnds_data() {
    QTest::addColumn<bool>("keyBefore"); // the Secret Service holds a key already
    QTest::newRow("key in the keyring") << true;
    QTest::newRow("no key yet") << false;
}

// A keyring that does not answer never stops a save: the key file serves, and the user is told
// once where the key is; every password stays readable once the keyring answers again.
void TestVaultKeychain::unansweredSecretServiceEnds() {
    QFETCH(bool, keyBefore);
    std::optional<QString> before;
    if (keyBefore) {
        // Encrypted while the service still answers, so this password depends on the keyring's key
        // and the one saved later on the file's.
        before = ProtectPassword(QStringLiteral("x"));
        QVERIFY(before);
    }
    // A key still kept in this process would let the save succeed without asking the suspended
    // service.
    ForgetSecretServiceKey();
    FStopped = SecretServicePid();
    // Checked before the signal because kill() with pid 0 would stop the test's own process group.
    QVERIFY(FStopped > 0);
    QCOMPARE(::kill(FStopped, SIGSTOP), 0);
    // 500 ms is the "0.5 seconds" the notice must name below.
    SetSecretServiceTimeout(500);
    QString error;
    QElapsedTimer clock;
    clock.start();
    const std::optional<QString> saved = ProtectPassword(QStringLiteral("y"), &error);
    QVERIFY2(saved, qPrintable(error));
    QVERIFY2(clock.elapsed() < 10000, "the wait had no limit");
    QVERIFY(QFileInfo::exists(VaultKeyPath()));
    // Masks out all but the two read bits: mode 0600 leaves nothing, 0640 would leave ReadGroup
    // and fail.
    QCOMPARE(QFileInfo(VaultKeyPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFileDevice::Permissions());
    const QString notice = TakeVaultNotice();
    QVERIFY2(notice.contains(VaultKeyPath()), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("did not answer within 0.5 seconds")),
             qPrintable(notice));
    // The next save asks no more and says nothing more.
    clock.restart();
    QVERIFY(ProtectPassword(QStringLiteral("z")));
    // The limit lies below the 500 ms time-out, so one more wait for the suspended service would
    // exceed it.
    QVERIFY2(clock.elapsed() < 400, "the keyring was asked again");
    QCOMPARE(TakeVaultNotice(), QString());
    QCOMPARE(UnprotectPassword(*saved, &error), QStringLiteral("y"));

    QCOMPARE(::kill(FStopped, SIGCONT), 0);
    FStopped = 0;
    SetSecretServiceTimeout(10000);
    if (before)
        QCOMPARE(UnprotectPassword(*before, &error), QStringLiteral("x"));
    // Drops what the process kept, so both passwords must be readable from the stored keys alone:
    // "y" with the key file, "x" with the keyring.
    ForgetSecretServiceKey(); // a later start
    QCOMPARE(UnprotectPassword(*saved, &error), QStringLiteral("y"));
    if (before)
        QCOMPARE(UnprotectPassword(*before, &error), QStringLiteral("x"));
}

INKRIDER_TEST_MAIN(TestVaultKeychain, QCoreApplication)
#include "tst_vaultkeychain.moc"
