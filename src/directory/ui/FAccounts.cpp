#include "FAccounts.h"

#include "DefaultBrowser.h"
#include "Delay.h"
#include "DirectoryStore.h"
#include "PasswordVault.h"
#include "ScriptFlags.h"
#include "TextHelpers.h"
#include "UserMessages.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <utility>

namespace {
constexpr int EditHeight = 21;
constexpr int ButtonHeight = 25;
const QString NoApplyText = QStringLiteral("No Apply");

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    label->setBuddy(buddy);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int left,
                        int width) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(text);
    button->setGeometry(left, 105, width, ButtonHeight);
    // Enter in an edit must not save or open anything by surprise.
    button->setAutoDefault(false);
    return button;
}
} // namespace

TfrmAccounts::TfrmAccounts(TDirectoryStore* store, const QStringList& directories, int focusedIndex,
                           QString noAccountDirectoryURL, TUserMessages* messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FStore(store),
      FMessages(messages), FNoAccountDirectoryURL(std::move(noAccountDirectoryURL)) {
    setObjectName(QStringLiteral("frmAccounts"));
    setWindowTitle(QStringLiteral("Edit Accounts"));
    setFixedSize(297, 145);

    cbxSite = new QComboBox(this);
    cbxSite->setObjectName(QStringLiteral("cbxSite"));
    cbxSite->setEditable(false);
    cbxSite->setGeometry(69, 12, 209, EditHeight);
    cbxSite->setAccessibleName(QStringLiteral("Directory"));

    edtUsername = new QLineEdit(this);
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    edtUsername->setGeometry(69, 39, 163, EditHeight);
    edtUsername->setAccessibleName(QStringLiteral("Username"));

    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setGeometry(69, 67, 163, EditHeight);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setAccessibleName(QStringLiteral("Password"));

    lblDirectory = MakeLabel(this, QStringLiteral("Directory:"), 11, 15, cbxSite);
    lblUsername = MakeLabel(this, QStringLiteral("Username:"), 12, 42, edtUsername);
    lblPassword = MakeLabel(this, QStringLiteral("Password:"), 12, 69, edtPassword);

    btnSave = MakeButton(this, "btnSave", QStringLiteral("Save"), 19, 80);
    btnSignup = MakeButton(this, "btnSignup", QStringLiteral("Signup Online"), 103, 94);
    btnClose = MakeButton(this, "btnClose", QStringLiteral("Close"), 199, 83);

    setTabOrder(cbxSite, edtUsername);
    setTabOrder(edtUsername, edtPassword);
    setTabOrder(edtPassword, btnSave);
    setTabOrder(btnSave, btnSignup);
    setTabOrder(btnSignup, btnClose);

    FormCreate(directories, focusedIndex);

    connect(cbxSite, &QComboBox::currentIndexChanged, this, &TfrmAccounts::cbxSiteChange);
    connect(btnSave, &QPushButton::clicked, this, &TfrmAccounts::btnSaveClick);
    connect(btnSignup, &QPushButton::clicked, this, &TfrmAccounts::btnSignupClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmAccounts::btnCloseClick);
}

void TfrmAccounts::showEvent(QShowEvent* event) {
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen())
        move(shown->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfrmAccounts::FormCreate(const QStringList& directories, int focusedIndex) {
    cbxSite->addItems(directories);
    int chosen = -1;
    if (focusedIndex >= 0 && focusedIndex < directories.size())
        chosen = cbxSite->findText(directories.at(focusedIndex),
                                   Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (chosen < 0 && cbxSite->count() > 0)
        chosen = 0;
    cbxSite->setCurrentIndex(chosen);
    cbxSiteChange();
}

void TfrmAccounts::cbxSiteChange() {
    const QString url = TrimText(cbxSite->currentText());
    FSignupURL.clear();
    edtUsername->clear();
    edtPassword->clear();
    if (cbxSite->currentIndex() < 0) { // an empty directory list: nothing to edit
        btnSave->setEnabled(false);
        return;
    }
    if (url == FNoAccountDirectoryURL) {
        edtUsername->setText(NoApplyText);
        edtPassword->setText(NoApplyText);
        btnSave->setEnabled(false);
        return;
    }
    btnSave->setEnabled(true);
    FSignupURL = url;
    if (!FStore) {
        ShowError(QStringLiteral("The directory database is not open."));
        return;
    }
    const TDirectoryRowResult result = FStore->DirectoryRow(url);
    if (!result.Error.isEmpty()) {
        ShowError(result.Error);
        return;
    }
    if (result.Found) {
        edtUsername->setText(result.Row.accemail);
        QString vaultError;
        edtPassword->setText(UnprotectPassword(result.Row.accpassword, &vaultError));
        if (!vaultError.isEmpty())
            ShowError(QStringLiteral("The saved password for %1 cannot be read for this user "
                                     "(%2). Please type it again and save it.")
                          .arg(url, vaultError));
        FSignupURL = url + GetScriptFlag(result.Row.scrregflags, QStringLiteral("flgurlwebreg"));
    }
    DelayWithMessages(0);
}

void TfrmAccounts::btnSaveClick() {
    if (!FStore) {
        ShowError(QStringLiteral("The directory database is not open."));
        return;
    }
    bool found = false;
    QString error;
    // The row is found by the entry exactly as listed; the values are stored trimmed.
    if (!FStore->UpdateAccount(cbxSite->currentText(), TrimText(edtUsername->text()),
                               TrimText(edtPassword->text()), &found, &error))
        ShowError(error);
}

void TfrmAccounts::btnSignupClick() {
    if (FSignupURL.isEmpty())
        return;
    if (!OpenInDefaultBrowser(FSignupURL))
        ShowError(QStringLiteral("Cannot open %1 in the web browser.").arg(FSignupURL));
}

void TfrmAccounts::btnCloseClick() {
    DelayWithMessages(0);
    accept();
}

void TfrmAccounts::ShowError(const QString& text) {
    if (FMessages)
        FMessages->Warning(text);
}
