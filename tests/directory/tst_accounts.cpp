// The accounts window, driven headless on a real directory database.
#include "Captions.h"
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
// The directory that needs no account: the second row made in init, so index 1 in the list. Every
// window is given this address.
const QString FreeDirectory = QStringLiteral("http://free.example");

} // namespace

// Before each test init builds a new database with four directories, and the tests refer to them
// by index. They work the window through its public controls, then check the controls, the
// recorded messages and, for saved values, the database file itself.
class TestAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void controls();
    void layoutAtAnyFont_data();
    void layoutAtAnyFont();
    void labelsNameTheirControls();
    void opensOnFocusedDirectory_data();
    void opensOnFocusedDirectory();
    void noAccountDirectory();
    void saveTrimsAndProtects();
    void saveStatusHoldsOnlyForWhatWasSaved();
    void enterPressesOnlyTheFocusedButton();
    void saveWithoutScriptRow();
    void changeDiscardsUnsavedEdits();
    void signupAddress_data();
    void signupAddress();
    void unreadablePasswordIsReported();
    void databaseErrorsAreShown();
    void closeEndsTheWindow();

private:
    // XDG_CONFIG_HOME points here during a test. What ProtectPassword makes can be read back only
    // while the variable names the same folder, which unreadablePasswordIsReported makes use of.
    std::unique_ptr<QTemporaryDir> FConfig;
    std::unique_ptr<QTemporaryDir> FFolder;
    // Windows get this as a plain pointer, so it must outlive them. Each test's window is a local
    // that is gone before cleanup closes the store.
    std::unique_ptr<TDirectoryStore> FStore;
    QStringList FDirectories;
    TRecordedMessages FMessages;
    // focused is an index into FDirectories; -1 means that no directory is focused.
    std::unique_ptr<TfrmAccounts> NewWindow(int focused = -1);
};

// The config folder is set before the first password is protected, so that the windows opened
// later can read it. If a check fails here, QTest does not run the test itself.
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
    // The list follows the order of the inserts above, and the indexes used in the tests depend on
    // that.
    FDirectories = *FStore->DirectoryUrls(&error);
    FMessages.Warnings.clear();
}

// Runs after a failed test too. The opener set by signupAddress refers to a local of that test, so
// it must not stay in place, and the store is closed before the next init replaces its folder.
void TestAccounts::cleanup() {
    SetBrowserOpenerForTesting({});
    FStore.reset();
}

std::unique_ptr<TfrmAccounts> TestAccounts::NewWindow(int focused) {
    return std::make_unique<TfrmAccounts>(FStore.get(), FDirectories, focused, FreeDirectory,
                                          &FMessages);
}

void TestAccounts::controls() {
    auto frm = NewWindow();
    QCOMPARE(frm->windowTitle(), QStringLiteral("Edit Accounts"));
    const struct {
        QPushButton* Button;
        const char* Plain;
    } buttons[] = {
        {frm->btnSave, "Save"}, {frm->btnSignup, "Signup Online"}, {frm->btnClose, "Close"}};
    for (const auto& [button, plain] : buttons) {
        // A mnemonic letter on screen; the plain caption for assistive tools.
        QVERIFY(button->text().contains(QLatin1Char('&')));
        // PlainCaption gives the caption without its mnemonic mark, so the same word serves for
        // the button's text and its accessible name.
        QCOMPARE(PlainCaption(button->text()), QString::fromLatin1(plain));
        QCOMPARE(button->accessibleName(), QString::fromLatin1(plain));
    }
    // The password is masked on screen, and a directory can only be picked from the list, not
    // typed.
    QCOMPARE(frm->edtPassword->echoMode(), QLineEdit::Password);
    QVERIFY(!frm->cbxSite->isEditable());
}

// Each row: the window's font size in points.
void TestAccounts::layoutAtAnyFont_data() {
    QTest::addColumn<int>("points");
    for (int points : {8, 10, 14, 20})
        QTest::newRow(qPrintable(QStringLiteral("%1 pt").arg(points))) << points;
}

void TestAccounts::layoutAtAnyFont() {
    QFETCH(int, points);
    // A directory with a stored login, so the fields are measured with text in them.
    auto frm = NewWindow(2);
    QFont font = frm->font();
    font.setPointSize(points);
    frm->setFont(font);
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    // Lets layout work still waiting in the event queue finish before any geometry is read.
    QApplication::processEvents();
    // The designed client area at the least, and room for everything in it.
    QVERIFY(frm->width() >= 297 && frm->height() >= 145);
    QVERIFY(frm->cbxSite->width() >= 209);
    QVERIFY(frm->edtUsername->width() >= 163 && frm->edtPassword->width() >= 163);
    QList<QWidget*> all{frm->lblDirectory, frm->lblUsername, frm->lblPassword, frm->cbxSite,
                        frm->edtUsername,  frm->edtPassword, frm->btnSave,     frm->btnSignup,
                        frm->btnClose,     frm->lblStatus};
    for (QWidget* w : all) {
        // A widget's geometry is in its parent's coordinates, so this and the overlap check below
        // count on all ten widgets being direct children of the window.
        QVERIFY2(frm->rect().contains(w->geometry()), qPrintable(w->objectName()));
        // The status line is left out because its text comes and goes; the other labels and the
        // buttons must show their captions uncut.
        if (w != frm->lblStatus && (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)))
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
    }
    // b starts after a, so each pair is compared once and no widget with itself: 45 pairs for ten
    // widgets.
    for (qsizetype a = 0; a < all.size(); ++a)
        for (qsizetype b = a + 1; b < all.size(); ++b)
            QVERIFY2(!all[a]->geometry().intersects(all[b]->geometry()),
                     qPrintable(all[a]->objectName() + " overlaps " + all[b]->objectName()));
    // Each label at the left of its field, on its row.
    for (QLabel* label : {frm->lblDirectory, frm->lblUsername, frm->lblPassword}) {
        // The buddy is the field the label belongs to. The label's middle must lie within the
        // field's height, so the two may differ in height and still count as one row.
        const QRect field = label->buddy()->geometry();
        QVERIFY(label->geometry().right() < field.left());
        QVERIFY(label->geometry().center().y() >= field.top() &&
                label->geometry().center().y() <= field.bottom());
    }
}

void TestAccounts::labelsNameTheirControls() {
    auto frm = NewWindow();
    const struct {
        QLabel* Label;
        QWidget* Control;
        const char* Text;
    } labels[] = {{frm->lblDirectory, frm->cbxSite, "Directory:"},
                  {frm->lblUsername, frm->edtUsername, "Username:"},
                  {frm->lblPassword, frm->edtPassword, "Password:"}};
    for (const auto& entry : labels) {
        QCOMPARE(entry.Label->text(), QString::fromLatin1(entry.Text));
        QCOMPARE(entry.Label->buddy(), entry.Control);
        // The accessible name is the label without its colon: "Username" for "Username:".
        QCOMPARE(entry.Control->accessibleName() + QLatin1Char(':'), entry.Label->text());
    }
}

// Each row: the main list's focused index, the directory shown and its stored login.
void TestAccounts::opensOnFocusedDirectory_data() {
    QTest::addColumn<int>("focused");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    // With no index, as with 9 in a list of four, the window falls back to the first directory.
    // Its password is stored protected and shown readable.
    QTest::newRow("none focused") << -1 << "http://one.example"
                                  << "one@x"
                                  << "one-pass";
    // This password was stored as clear text and is shown as it is.
    QTest::newRow("third focused") << 2 << "http://three.example"
                                   << "three@x"
                                   << "clear3";
    QTest::newRow("out of range") << 9 << "http://one.example"
                                  << "one@x"
                                  << "one-pass";
    // The accounts row holds "o@x" and "o", but without a row for its script the window shows no
    // login at all.
    QTest::newRow("no script row") << 3 << "http://orphan.example"
                                   << ""
                                   << "";
}

void TestAccounts::opensOnFocusedDirectory() {
    QFETCH(int, focused);
    auto frm = NewWindow(focused);
    QCOMPARE(frm->cbxSite->count(), 4);
    QCOMPARE(frm->cbxSite->itemText(1), FreeDirectory);
    // QTEST compares with the named column of the current row.
    QTEST(frm->cbxSite->currentText(), "shown");
    QTEST(frm->edtUsername->text(), "username");
    QTEST(frm->edtPassword->text(), "password");
    QVERIFY(frm->btnSave->isEnabled());
    // Neither the fallback to the first directory nor the missing script row brings up a message.
    QVERIFY(FMessages.Warnings.isEmpty());
}

void TestAccounts::noAccountDirectory() {
    auto frm = NewWindow(1);
    QCOMPARE(frm->edtUsername->text(), QStringLiteral("No Apply"));
    QCOMPARE(frm->edtPassword->text(), QStringLiteral("No Apply"));
    QVERIFY(!frm->btnSave->isEnabled());
    QCOMPARE(frm->SignupURL(), QString());

    // Leaving the directory and coming back shows that the Save button follows the choice both
    // ways and that "No Apply" does not stay in the fields.
    frm->cbxSite->setCurrentIndex(2);
    QVERIFY(frm->btnSave->isEnabled());
    QCOMPARE(frm->edtUsername->text(), QStringLiteral("three@x"));
    QCOMPARE(frm->edtPassword->text(), QStringLiteral("clear3"));

    frm->cbxSite->setCurrentIndex(1);
    QVERIFY(!frm->btnSave->isEnabled());
    // "No Apply" is only shown; the stored address is still empty after the directory was left and
    // chosen again.
    QCOMPARE(ReadAccountColumn(FFolder->path(), FreeDirectory, QStringLiteral("accemail")),
             QString());
}

void TestAccounts::saveTrimsAndProtects() {
    auto frm = NewWindow(2);
    // Blanks and tabs around the values go, while the space inside "n3w pass" must survive.
    frm->edtUsername->setText(QStringLiteral("  new@x \t"));
    frm->edtPassword->setText(QStringLiteral(" n3w pass  "));
    QTest::mouseClick(frm->btnSave, Qt::LeftButton);
    QVERIFY(FMessages.Warnings.isEmpty());
    // Confirmed in the window, which shows the values as they were stored.
    QCOMPARE(frm->lblStatus->text(), QStringLiteral("Login saved."));
    QCOMPARE(frm->lblStatus->accessibleDescription(), frm->lblStatus->text());
    QCOMPARE(frm->edtUsername->text(), QStringLiteral("new@x"));
    QCOMPARE(frm->edtPassword->text(), QStringLiteral("n3w pass"));
    QCOMPARE(ReadAccountColumn(FFolder->path(), QStringLiteral("http://three.example"),
                               QStringLiteral("accemail")),
             QStringLiteral("new@x"));
    const QString stored = ReadAccountColumn(
        FFolder->path(), QStringLiteral("http://three.example"), QStringLiteral("accpassword"));
    // This row began as the clear text "clear3", so saving has also turned it into a protected
    // one.
    QVERIFY(IsProtectedPassword(stored));
    QCOMPARE(UnprotectPassword(stored), QStringLiteral("n3w pass"));
    // The window stays on the directory; a fresh one reads the saved login back.
    QCOMPARE(frm->cbxSite->currentIndex(), 2);
    frm = NewWindow(2);
    QCOMPARE(frm->edtUsername->text(), QStringLiteral("new@x"));
    QCOMPARE(frm->edtPassword->text(), QStringLiteral("n3w pass"));
}

void TestAccounts::saveStatusHoldsOnlyForWhatWasSaved() {
    // Added to the list only, behind the four of init, so it is index 4 and has no row in
    // accounts.
    FDirectories.append(QStringLiteral("http://unlisted.example"));
    auto frm = NewWindow(4);
    frm->edtUsername->setText(QStringLiteral("someone"));
    QTest::mouseClick(frm->btnSave, Qt::LeftButton);
    // No account row: nothing written, and the window says so instead of confirming.
    QCOMPARE(frm->lblStatus->text(),
             QStringLiteral("Not saved: this directory has no account entry."));
    QVERIFY(FMessages.Warnings.isEmpty());

    // Choosing another directory clears the message, which spoke of the one before. The save that
    // follows writes the loaded login unchanged and is still confirmed.
    frm->cbxSite->setCurrentIndex(0);
    QCOMPARE(frm->lblStatus->text(), QString());
    QTest::mouseClick(frm->btnSave, Qt::LeftButton);
    QCOMPARE(frm->lblStatus->text(), QStringLiteral("Login saved."));
    // Typing again takes the confirmation back.
    QTest::keyClick(frm->edtUsername, Qt::Key_A);
    QCOMPARE(frm->lblStatus->text(), QString());
    QCOMPARE(frm->lblStatus->accessibleDescription(), QString());
}

void TestAccounts::enterPressesOnlyTheFocusedButton() {
    auto frm = NewWindow(2);
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    // A widget gets the keyboard focus only in an active window. The system may deliver the focus
    // later, so the QTRY_COMPARE lines wait for it before a key is sent.
    QApplication::setActiveWindow(frm.get());
    // In an edit, Enter saves nothing: no button is the dialog's default.
    frm->edtUsername->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), frm->edtUsername);
    QTest::keyClick(frm->edtUsername, Qt::Key_Return);
    // An empty status line shows that nothing was saved, and the window being visible that Enter
    // did not close it either.
    QCOMPARE(frm->lblStatus->text(), QString());
    QVERIFY(frm->isVisible());
    // On a button, Enter presses it.
    frm->btnSave->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), frm->btnSave);
    QTest::keyClick(frm->btnSave, Qt::Key_Return);
    QCOMPARE(frm->lblStatus->text(), QStringLiteral("Login saved."));
    frm->btnClose->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), frm->btnClose);
    // Key_Enter with the keypad modifier is the Enter key of the number pad; the presses above
    // used the main one, so both are covered.
    QTest::keyClick(frm->btnClose, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!frm->isVisible());
    QCOMPARE(frm->result(), int(QDialog::Accepted));
}

// The missing script row leaves the fields blank on opening, but the accounts row exists, so the
// save does go through, unlike the one for a directory without an accounts row.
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
    // Going to another directory and back loads the stored login again. The check of the file
    // shows that the switch did not save the typed text on the way.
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
    // Script S2 has a row, but its flags are empty.
    QTest::newRow("no marker: bare address") << 0 << "http://one.example";
    QTest::newRow("no script row: bare address") << 3 << "http://orphan.example";
    QTest::newRow("no-account directory: nothing") << 1 << "";
}

void TestAccounts::signupAddress() {
    QFETCH(int, index);
    QFETCH(QString, address);
    QStringList opened;
    // Stands in for the browser: it notes the address and reports success, so no browser starts.
    // cleanup takes it out again.
    SetBrowserOpenerForTesting([&opened](const QString& url) {
        opened.append(url);
        return true;
    });
    auto frm = NewWindow(index);
    QCOMPARE(frm->SignupURL(), address);
    QTest::mouseClick(frm->btnSignup, Qt::LeftButton);
    // For an empty address the opener must not be called at all, so the expected list is empty
    // rather than holding an empty text.
    QCOMPARE(opened, address.isEmpty() ? QStringList() : QStringList{address});
    QVERIFY(FMessages.Warnings.isEmpty());
}

void TestAccounts::unreadablePasswordIsReported() {
    // Another user's key: the stored password of the first directory cannot be opened.
    QTemporaryDir other;
    // init protected the password under the first config folder, so it has to be switched before
    // the window loads it. The next init sets the variable again.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    // Makes sure that protecting works in the new folder, so the warning below can only come from
    // the old password.
    QVERIFY(ProtectPassword(QStringLiteral("x")));
    auto frm = NewWindow(0);
    // Only the password is lost: the username still appears, and the single warning names the
    // directory concerned.
    QCOMPARE(frm->edtUsername->text(), QStringLiteral("one@x"));
    QCOMPARE(frm->edtPassword->text(), QString());
    QCOMPARE(FMessages.Warnings.size(), 1);
    QVERIFY(FMessages.Warnings.first().contains(QStringLiteral("http://one.example")));
    // Typing it again and saving makes it readable for this user.
    frm->edtPassword->setText(QStringLiteral("again"));
    QTest::mouseClick(frm->btnSave, Qt::LeftButton);
    frm = NewWindow(0);
    QCOMPARE(frm->edtPassword->text(), QStringLiteral("again"));
    // Still the one warning from the first window: neither the save nor the second window added
    // any.
    QCOMPARE(FMessages.Warnings.size(), 1);
}

void TestAccounts::databaseErrorsAreShown() {
    // The tables vanish behind the window's back.
    QCOMPARE(MakeDirectoryDatabase(FFolder->path(),
                                   {QStringLiteral("DROP TABLE scripts"),
                                    QStringLiteral("ALTER TABLE accounts RENAME TO gone")},
                                   false),
             QString());
    // The count shows where each message comes from: one for loading the login, a second for the
    // failed save, a third for the window without a store.
    auto frm = NewWindow(2);
    QCOMPARE(FMessages.Warnings.size(), 1);
    QCOMPARE(frm->edtUsername->text(), QString());
    QTest::mouseClick(frm->btnSave, Qt::LeftButton);
    QCOMPARE(FMessages.Warnings.size(), 2);
    QCOMPARE(frm->lblStatus->text(), QStringLiteral("Not saved."));

    // Without a database at all the window still opens and says why.
    TfrmAccounts closed(nullptr, FDirectories, 0, FreeDirectory, &FMessages);
    QCOMPARE(FMessages.Warnings.size(), 3);
    // With no directories there is no login to load, so the missing store is not reported and the
    // count stays at three.
    TfrmAccounts empty(nullptr, {}, -1, FreeDirectory, &FMessages);
    QVERIFY(!empty.btnSave->isEnabled());
    QCOMPARE(FMessages.Warnings.size(), 3);
}

void TestAccounts::closeEndsTheWindow() {
    auto frm = NewWindow(0);
    // exec does not return until the window closes, so the click is queued first and happens once
    // exec runs its event loop. Started after exec, it would never be reached.
    QTimer::singleShot(0, frm.get(), [&frm] { QTest::mouseClick(frm->btnClose, Qt::LeftButton); });
    QCOMPARE(frm->exec(), int(QDialog::Accepted));
    QVERIFY(!frm->isVisible());
}

// The windows need a QApplication. With neither QT_QPA_PLATFORM nor DISPLAY set, the macro picks
// the offscreen platform before creating it.
INKRIDER_TEST_MAIN(TestAccounts, QApplication)
#include "tst_accounts.moc"
