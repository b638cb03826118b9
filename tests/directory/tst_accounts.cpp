// The accounts window, driven headless on a real directory database.
#include "DefaultBrowser.h"
#include "DirectoryFixture.h"
#include "DirectoryStore.h"
#include "FAccounts.h"
#include "PasswordVault.h"
#include "RecordedMessages.h"
#include "TestEnvironment.h"
#include "UserMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString FreeDirectory = QStringLiteral("http://free.example");

} // namespace

class TestAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void labelsNameTheirControls();
    void opensOnFocusedDirectory_data();
    void opensOnFocusedDirectory();
    void noAccountDirectory();
    void saveTrimsAndProtects();
    void saveWithoutScriptRow();
    void changeDiscardsUnsavedEdits();
    void signupAddress_data();
    void signupAddress();
    void unreadablePasswordIsReported();
    void databaseErrorsAreShown();
    void closeEndsTheWindow();

private:
    std::unique_ptr<QTemporaryDir> FConfig;
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TDirectoryStore> FStore;
    QStringList FDirectories;
    TRecordedMessages FMessages;
    std::unique_ptr<TfrmAccounts> NewWindow(int focused = -1);
};

void TestAccounts::init() {
    FConfig = std::make_unique<QTemporaryDir>();
    FFolder = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig->path()));
    const std::optional<QString> protectedOne = ProtectPassword(QStringLiteral("one-pass"));
    QVERIFY(protectedOne);
    const QString made = MakeDirectoryDatabase(
        FFolder->path(),
        {QStringLiteral("INSERT INTO scripts VALUES ('S1', '', '', '', '', "
                        "'flgokwebreg\u00acThanks\u00a7flgurlwebreg\u00ac/register.php?step=1')"),
         QStringLiteral("INSERT INTO scripts VALUES ('S2', '', '', '', '', '')"),
         QStringLiteral("INSERT INTO accounts VALUES ('1', 'http://one.example', 'one@x', '%1', "
                        "'S2')")
             .arg(*protectedOne),
         QStringLiteral("INSERT INTO accounts VALUES ('2', 'http://free.example', '', '', 'S2')"),
         QStringLiteral("INSERT INTO accounts VALUES ('3', 'http://three.example', 'three@x', "
                        "'clear3', 'S1')"),
         QStringLiteral("INSERT INTO accounts VALUES ('4', 'http://orphan.example', 'o@x', 'o', "
                        "'S9')")});
    QVERIFY2(made.isEmpty(), qPrintable(made));
    QString error;
    FStore = TDirectoryStore::Open(FFolder->path(), &error);
    QVERIFY2(FStore, qPrintable(error));
    FDirectories = *FStore->DirectoryUrls(&error);
    FMessages.Warnings.clear();
}

void TestAccounts::cleanup() {
    SetBrowserOpenerForTesting({});
    FStore.reset();
}

std::unique_ptr<TfrmAccounts> TestAccounts::NewWindow(int focused) {
    return std::make_unique<TfrmAccounts>(FStore.get(), FDirectories, focused, FreeDirectory,
                                          &FMessages);
}

// Each row: control, left, top, width (-1: not fixed), text.
void TestAccounts::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("cbxSite") << "cbxSite" << QRect(69, 12, 209, -1) << "";
    QTest::newRow("edtUsername") << "edtUsername" << QRect(69, 39, 163, -1) << "";
    QTest::newRow("edtPassword") << "edtPassword" << QRect(69, 67, 163, -1) << "";
    QTest::newRow("btnSave") << "btnSave" << QRect(19, 105, 80, -1) << "Save";
    QTest::newRow("btnSignup") << "btnSignup" << QRect(103, 105, 94, -1) << "Signup Online";
    QTest::newRow("btnClose") << "btnClose" << QRect(199, 105, 83, -1) << "Close";
}

void TestAccounts::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto frm = NewWindow();
    QCOMPARE(frm->windowTitle(), QStringLiteral("Edit Accounts"));
    QCOMPARE(frm->size(), QSize(297, 145));
    auto* control = frm->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->pos(), geometry.topLeft());
    QCOMPARE(control->width(), geometry.width());
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        QCOMPARE(button->accessibleName(), text);
    }
    QCOMPARE(frm->edtPassword->echoMode(), QLineEdit::Password);
    QVERIFY(!frm->cbxSite->isEditable());
}

void TestAccounts::labelsNameTheirControls() {
    auto frm = NewWindow();
    const struct {
        QLabel* Label;
        QWidget* Control;
        QPoint Pos;
        const char* Text;
    } labels[] = {{frm->lblDirectory, frm->cbxSite, {11, 15}, "Directory:"},
                  {frm->lblUsername, frm->edtUsername, {12, 42}, "Username:"},
                  {frm->lblPassword, frm->edtPassword, {12, 69}, "Password:"}};
    for (const auto& entry : labels) {
        QCOMPARE(entry.Label->text(), QString::fromLatin1(entry.Text));
        QCOMPARE(entry.Label->pos(), entry.Pos);
        QCOMPARE(entry.Label->buddy(), entry.Control);
        QCOMPARE(entry.Control->accessibleName() + QLatin1Char(':'), entry.Label->text());
    }
}

// Each row: the main list's focused index, the directory shown and its stored login.
void TestAccounts::opensOnFocusedDirectory_data() {
    QTest::addColumn<int>("focused");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::newRow("none focused") << -1 << "http://one.example"
                                  << "one@x"
                                  << "one-pass";
    QTest::newRow("third focused") << 2 << "http://three.example"
                                   << "three@x"
                                   << "clear3";
    QTest::newRow("out of range") << 9 << "http://one.example"
                                  << "one@x"
                                  << "one-pass";
    QTest::newRow("no script row") << 3 << "http://orphan.example"
                                   << ""
                                   << "";
}

void TestAccounts::opensOnFocusedDirectory() {
    QFETCH(int, focused);
    auto frm = NewWindow(focused);
    QCOMPARE(frm->cbxSite->count(), 4);
    QCOMPARE(frm->cbxSite->itemText(1), FreeDirectory);
    QTEST(frm->cbxSite->currentText(), "shown");
    QTEST(frm->edtUsername->text(), "username");
    QTEST(frm->edtPassword->text(), "password");
    QVERIFY(frm->btnSave->isEnabled());
    QVERIFY(FMessages.Warnings.isEmpty());
}

void TestAccounts::noAccountDirectory() {
    auto frm = NewWindow(1);
    QCOMPARE(frm->edtUsername->text(), QStringLiteral("No Apply"));
    QCOMPARE(frm->edtPassword->text(), QStringLiteral("No Apply"));
    QVERIFY(!frm->btnSave->isEnabled());
    QCOMPARE(frm->SignupURL(), QString());

    frm->cbxSite->setCurrentIndex(2);
    QVERIFY(frm->btnSave->isEnabled());
    QCOMPARE(frm->edtUsername->text(), QStringLiteral("three@x"));
    QCOMPARE(frm->edtPassword->text(), QStringLiteral("clear3"));

    frm->cbxSite->setCurrentIndex(1);
    QVERIFY(!frm->btnSave->isEnabled());
    QCOMPARE(ReadAccountColumn(FFolder->path(), FreeDirectory, QStringLiteral("accemail")),
             QString());
}

void TestAccounts::saveTrimsAndProtects() {
    auto frm = NewWindow(2);
    frm->edtUsername->setText(QStringLiteral("  new@x \t"));
    frm->edtPassword->setText(QStringLiteral(" n3w pass  "));
    QTest::mouseClick(frm->btnSave, Qt::LeftButton);
    QVERIFY(FMessages.Warnings.isEmpty());
    QCOMPARE(ReadAccountColumn(FFolder->path(), QStringLiteral("http://three.example"),
                               QStringLiteral("accemail")),
             QStringLiteral("new@x"));
    const QString stored = ReadAccountColumn(
        FFolder->path(), QStringLiteral("http://three.example"), QStringLiteral("accpassword"));
    QVERIFY(IsProtectedPassword(stored));
    QCOMPARE(UnprotectPassword(stored), QStringLiteral("n3w pass"));
    // The window stays on the directory; a fresh one reads the saved login back.
    QCOMPARE(frm->cbxSite->currentIndex(), 2);
    frm = NewWindow(2);
    QCOMPARE(frm->edtUsername->text(), QStringLiteral("new@x"));
    QCOMPARE(frm->edtPassword->text(), QStringLiteral("n3w pass"));
}

void TestAccounts::saveWithoutScriptRow() {
    auto frm = NewWindow(3);
    frm->edtUsername->setText(QStringLiteral("orphan-login"));
    QTest::mouseClick(frm->btnSave, Qt::LeftButton);
    QCOMPARE(ReadAccountColumn(FFolder->path(), QStringLiteral("http://orphan.example"),
                               QStringLiteral("accemail")),
             QStringLiteral("orphan-login"));
    QVERIFY(FMessages.Warnings.isEmpty());
}

void TestAccounts::changeDiscardsUnsavedEdits() {
    auto frm = NewWindow(0);
    frm->edtUsername->setText(QStringLiteral("typed"));
    frm->edtPassword->setText(QStringLiteral("typed"));
    frm->cbxSite->setCurrentIndex(2);
    frm->cbxSite->setCurrentIndex(0);
    QCOMPARE(frm->edtUsername->text(), QStringLiteral("one@x"));
    QCOMPARE(frm->edtPassword->text(), QStringLiteral("one-pass"));
    QCOMPARE(ReadAccountColumn(FFolder->path(), QStringLiteral("http://one.example"),
                               QStringLiteral("accemail")),
             QStringLiteral("one@x"));
}

// Each row: the directory chosen and the address "Signup Online" opens (empty: none).
void TestAccounts::signupAddress_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("address");
    QTest::newRow("marker appended directly") << 2 << "http://three.example/register.php?step=1";
    QTest::newRow("no marker: bare address") << 0 << "http://one.example";
    QTest::newRow("no script row: bare address") << 3 << "http://orphan.example";
    QTest::newRow("no-account directory: nothing") << 1 << "";
}

void TestAccounts::signupAddress() {
    QFETCH(int, index);
    QFETCH(QString, address);
    QStringList opened;
    SetBrowserOpenerForTesting([&opened](const QString& url) {
        opened.append(url);
        return true;
    });
    auto frm = NewWindow(index);
    QCOMPARE(frm->SignupURL(), address);
    QTest::mouseClick(frm->btnSignup, Qt::LeftButton);
    QCOMPARE(opened, address.isEmpty() ? QStringList() : QStringList{address});
    QVERIFY(FMessages.Warnings.isEmpty());
}

void TestAccounts::unreadablePasswordIsReported() {
    // Another user's key: the stored password of the first directory cannot be opened.
    QTemporaryDir other;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    QVERIFY(ProtectPassword(QStringLiteral("x")));
    auto frm = NewWindow(0);
    QCOMPARE(frm->edtUsername->text(), QStringLiteral("one@x"));
    QCOMPARE(frm->edtPassword->text(), QString());
    QCOMPARE(FMessages.Warnings.size(), 1);
    QVERIFY(FMessages.Warnings.first().contains(QStringLiteral("http://one.example")));
    // Typing it again and saving makes it readable for this user.
    frm->edtPassword->setText(QStringLiteral("again"));
    QTest::mouseClick(frm->btnSave, Qt::LeftButton);
    frm = NewWindow(0);
    QCOMPARE(frm->edtPassword->text(), QStringLiteral("again"));
    QCOMPARE(FMessages.Warnings.size(), 1);
}

void TestAccounts::databaseErrorsAreShown() {
    // The tables vanish behind the window's back.
    QCOMPARE(MakeDirectoryDatabase(FFolder->path(),
                                   {QStringLiteral("DROP TABLE scripts"),
                                    QStringLiteral("ALTER TABLE accounts RENAME TO gone")},
                                   false),
             QString());
    auto frm = NewWindow(2);
    QCOMPARE(FMessages.Warnings.size(), 1);
    QCOMPARE(frm->edtUsername->text(), QString());
    QTest::mouseClick(frm->btnSave, Qt::LeftButton);
    QCOMPARE(FMessages.Warnings.size(), 2);

    // Without a database at all the window still opens and says why.
    TfrmAccounts closed(nullptr, FDirectories, 0, FreeDirectory, &FMessages);
    QCOMPARE(FMessages.Warnings.size(), 3);
    TfrmAccounts empty(nullptr, {}, -1, FreeDirectory, &FMessages);
    QVERIFY(!empty.btnSave->isEnabled());
    QCOMPARE(FMessages.Warnings.size(), 3);
}

void TestAccounts::closeEndsTheWindow() {
    auto frm = NewWindow(0);
    QTimer::singleShot(0, frm.get(), [&frm] { QTest::mouseClick(frm->btnClose, Qt::LeftButton); });
    QCOMPARE(frm->exec(), int(QDialog::Accepted));
    QVERIFY(!frm->isVisible());
}

INKRIDER_TEST_MAIN(TestAccounts, QApplication)
#include "tst_accounts.moc"
