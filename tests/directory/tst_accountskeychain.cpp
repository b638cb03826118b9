// The accounts window with the desktop's Secret Service: run by with-secret-service, which
// starts gnome-keyring on a private session bus.
#include "DirectoryFixture.h"
#include "DirectoryStore.h"
#include "FAccounts.h"
#include "PasswordVault.h"
#include "RecordedMessages.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

class TestAccountsKeychain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void unansweredKeyringStillSavesTheLogin();

private:
    pid_t FStopped = 0;
};

void TestAccountsKeychain::initTestCase() {
    QVERIFY2(VaultUsesSecretService(), "no Secret Service: run under with-secret-service");
}

void TestAccountsKeychain::cleanup() {
    if (FStopped)
        ::kill(FStopped, SIGCONT);
    FStopped = 0;
    SetSecretServiceTimeout(30000);
}

// A keyring that does not answer (locked, its prompt left open or cancelled) never makes "Save"
// fail: the login is saved with the key file, and the user is told once where the key is.
void TestAccountsKeychain::unansweredKeyringStillSavesTheLogin() {
    QTemporaryDir folder;
    const QString url = QStringLiteral("http://one.example");
    QCOMPARE(
        MakeDirectoryDatabase(
            folder.path(),
            {QStringLiteral("INSERT INTO scripts VALUES ('S1', '', '', '', '', '')"),
             QStringLiteral("INSERT INTO accounts VALUES ('1', '%1', '', '', 'S1')").arg(url)}),
        QString());
    QString error;
    const std::unique_ptr<TDirectoryStore> store = TDirectoryStore::Open(folder.path(), &error);
    QVERIFY2(store, qPrintable(error));
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
        QStringLiteral("org.freedesktop.secrets"));
    QVERIFY(pid.isValid());
    FStopped = pid_t(pid.value());
    QCOMPARE(::kill(FStopped, SIGSTOP), 0);
    SetSecretServiceTimeout(500);

    TRecordedMessages messages;
    TfrmAccounts window(store.get(), {url}, 0, QString(), &messages);
    window.edtUsername->setText(QStringLiteral("me@example.org"));
    window.edtPassword->setText(QStringLiteral("s3cret"));
    window.btnSave->click();
    QCOMPARE(window.lblStatus->text(), QStringLiteral("Login saved."));
    QCOMPARE(messages.Warnings.size(), 1);
    QVERIFY2(messages.Warnings.first().contains(VaultKeyPath()),
             qPrintable(messages.Warnings.first()));
    const TDirectoryRowResult saved = store->DirectoryRow(url);
    QVERIFY(IsProtectedPassword(saved.Row.accpassword));
    QCOMPARE(UnprotectPassword(saved.Row.accpassword), QStringLiteral("s3cret"));
    // Saved again: no second notice, no second wait.
    window.edtPassword->setText(QStringLiteral("n3w"));
    window.btnSave->click();
    QCOMPARE(window.lblStatus->text(), QStringLiteral("Login saved."));
    QCOMPARE(messages.Warnings.size(), 1);
    QCOMPARE(UnprotectPassword(store->DirectoryRow(url).Row.accpassword), QStringLiteral("n3w"));
}

INKRIDER_TEST_MAIN(TestAccountsKeychain, QApplication)
#include "tst_accountskeychain.moc"
