/*
 * Runs the dialog in which the user edits the login saved for each directory. Choosing an entry
 * loads its row from the store, unprotects the password into its edit and works out the sign-up
 * address; saving writes both edits back and reports the outcome in the status label. The
 * constructor fills the list and loads the first choice before it connects the signals. FStore and
 * FMessages may be null, and each use tests for that.
 */
#include "FAccounts.h"

#include "Captions.h"
#include "DefaultBrowser.h"
#include "Delay.h"
#include "DirectoryStore.h"
#include "EnterPressesButtons.h"
#include "FontBoundMinimum.h"
#include "PasswordVault.h"
#include "ScriptFlags.h"
#include "TextHelpers.h"
#include "UserMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <utility>

namespace {
// The designed widths, kept unless the font needs more.
constexpr int SiteWidth = 209;
constexpr int LoginWidth = 163;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(PlainCaption(caption));
    // A minimum and not a fixed width, so a longer translated caption can widen the button.
    button->setMinimumWidth(width);
    // Enter in an edit must not save or open anything by surprise: no button is the dialog's
    // default; Enter presses the focused one.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* MakeLoginEdit(QWidget* parent, const char* name, const QString& accessibleName) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessibleName);
    new TFontBoundMinimum(edit, {.Chars = 14, .Extra = 8, .FixedWidth = LoginWidth});
    return edit;
}
} // namespace

// CustomizeWindowHint with only the title hint asks for a title bar without a close button, so
// btnClose is the way out that the window itself offers.
TfrmAccounts::TfrmAccounts(TDirectoryStore* store, const QStringList& directories, int focusedIndex,
                           QString noAccountDirectoryURL, TUserMessages* messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FStore(store),
      FMessages(messages), FNoAccountDirectoryURL(std::move(noAccountDirectoryURL)) {
    setObjectName(QStringLiteral("frmAccounts"));
    setWindowTitle(tr("Edit Accounts"));
    // The main window's font and colours, not the desktop's defaults.
    setAttribute(Qt::WA_WindowPropagation);

    cbxSite = new QComboBox(this);
    cbxSite->setObjectName(QStringLiteral("cbxSite"));
    cbxSite->setEditable(false);
    cbxSite->setAccessibleName(tr("Directory"));
    cbxSite->setMinimumWidth(SiteWidth);
    // The width follows the 20 characters set below and not the longest entry, so a long address
    // does not stretch the dialog.
    cbxSite->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxSite->setMinimumContentsLength(20);
    edtUsername = MakeLoginEdit(this, "edtUsername", tr("Username"));
    edtPassword = MakeLoginEdit(this, "edtPassword", tr("Password"));
    edtPassword->setEchoMode(QLineEdit::Password);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    lblDirectory = label(tr("Directory:"), cbxSite);
    lblUsername = label(tr("Username:"), edtUsername);
    lblPassword = label(tr("Password:"), edtPassword);

    btnSave = MakeButton(this, "btnSave", tr("&Save"), 80);
    btnSignup = MakeButton(this, "btnSignup", tr("Signup &Online"), 94);
    btnClose = MakeButton(this, "btnClose", tr("&Close"), 83);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAccessibleName(tr("Status"));
    lblStatus->setWordWrap(true);

    // Labels in a column of their own: whatever the font, none runs into its field.
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(6);
    fields->addWidget(lblDirectory, 0, 0);
    fields->addWidget(cbxSite, 0, 1);
    fields->addWidget(lblUsername, 1, 0);
    // Left alignment keeps the edits at their own width, while the directory box above fills the
    // whole column.
    fields->addWidget(edtUsername, 1, 1, Qt::AlignLeft);
    fields->addWidget(lblPassword, 2, 0);
    fields->addWidget(edtPassword, 2, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* button : {btnSave, btnSignup, btnClose})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 12, 11, 8);
    layout->addLayout(fields);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus);
    // As large as its contents need, the designed client area at the least, and no resizing.
    setMinimumSize(297, 145);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Works out the size now, so that showEvent has a laid-out rectangle to centre.
    layout->activate();

    // Each call places the second widget right after the first, so the calls must stay in this
    // order to form one chain.
    setTabOrder(cbxSite, edtUsername);
    setTabOrder(edtUsername, edtPassword);
    setTabOrder(edtPassword, btnSave);
    setTabOrder(btnSave, btnSignup);
    setTabOrder(btnSignup, btnClose);
    EnterPressesButtons(this);

    // Must come before the connections below: filling the box changes its index, and a connected
    // cbxSiteChange would run during the filling as well as from FormCreate's own call.
    FormCreate(directories, focusedIndex);

    connect(cbxSite, &QComboBox::currentIndexChanged, this, &TfrmAccounts::cbxSiteChange);
    connect(btnSave, &QPushButton::clicked, this, &TfrmAccounts::btnSaveClick);
    connect(btnSignup, &QPushButton::clicked, this, &TfrmAccounts::btnSignupClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmAccounts::btnCloseClick);
    // A confirmation holds only for what was saved.
    for (QLineEdit* edit : {edtUsername, edtPassword})
        connect(edit, &QLineEdit::textEdited, this, [this] { ShowStatus(QString()); });
}

void TfrmAccounts::showEvent(QShowEvent* event) {
    // Centred in the part of the screen that panels leave free. With 1920 x 1040 free from 0,0 and
    // a dialog of 297 x 145, the centres 959,519 and 148,72 put it at 811,447. With no screen it
    // stays where it is.
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen())
        move(shown->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfrmAccounts::FormCreate(const QStringList& directories, int focusedIndex) {
    cbxSite->addItems(directories);
    int chosen = -1;
    // An index outside the list falls back to the first entry: 5 in a list of three selects 0. If
    // the same text is listed twice, findText gives the first. An empty list keeps -1, which
    // cbxSiteChange handles.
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
    ShowStatus(QString());
    // Everything of the previous entry is cleared before the first return, so no early exit leaves
    // an old login or sign-up address behind.
    FSignupURL.clear();
    edtUsername->clear();
    edtPassword->clear();
    if (cbxSite->currentIndex() < 0) { // an empty directory list: nothing to edit
        btnSave->setEnabled(false);
        return;
    }
    // This entry takes no login: both edits show a fixed text, saving is off, and the sign-up
    // address stays empty, so btnSignupClick does nothing.
    if (url == FNoAccountDirectoryURL) {
        edtUsername->setText(tr("No Apply"));
        edtPassword->setText(tr("No Apply"));
        btnSave->setEnabled(false);
        return;
    }
    // The entry chosen before may have switched saving off.
    btnSave->setEnabled(true);
    // Set before the store is asked, so signing up still works with the plain address when the
    // database is closed, fails or has no row.
    FSignupURL = url;
    if (!FStore) {
        ShowError(tr("The directory database is not open."));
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
        // A password stored in clear comes back unchanged. One that cannot be opened gives an
        // empty edit and a reason in vaultError, while the username stays filled in.
        edtPassword->setText(UnprotectPassword(result.Row.accpassword, &vaultError));
        if (!vaultError.isEmpty())
            ShowError(tr("The saved password for %1 cannot be read for this user (%2). Please "
                         "type it again and save it.")
                          .arg(url, vaultError));
        // The flag's value is added to the directory's address; without the flag it is empty and
        // the plain address remains.
        FSignupURL = url + GetScriptFlag(result.Row.scrregflags, QStringLiteral("flgurlwebreg"));
    }
    DelayWithMessages(0);
}

void TfrmAccounts::btnSaveClick() {
    if (!FStore) {
        ShowError(tr("The directory database is not open."));
        ShowStatus(tr("Not saved."));
        return;
    }
    // The row is found by the entry exactly as listed; the values are stored trimmed, and the
    // window shows them as they are now stored.
    const QString username = TrimText(edtUsername->text());
    const QString password = TrimText(edtPassword->text());
    bool found = false;
    QString error;
    // There are three outcomes: false is a failure with its reason in error, true without found
    // means there was no row to update, and only true with found counts as saved.
    if (!FStore->UpdateAccount(cbxSite->currentText(), username, password, &found, &error)) {
        ShowError(error);
        ShowStatus(tr("Not saved."));
        return;
    }
    if (!found) {
        ShowStatus(tr("Not saved: this directory has no account entry."));
        return;
    }
    edtUsername->setText(username);
    edtPassword->setText(password);
    ShowStatus(tr("Login saved."));
    // The keyring would not keep the key: the login is saved all the same, and the user learns
    // once where its key is.
    const QString notice = TakeVaultNotice();
    if (!notice.isEmpty() && FMessages)
        FMessages->Information(notice);
}

void TfrmAccounts::btnSignupClick() {
    // Empty for an empty directory list and for the entry that takes no login.
    if (FSignupURL.isEmpty())
        return;
    if (!OpenInDefaultBrowser(FSignupURL))
        ShowError(tr("Cannot open %1 in the web browser.").arg(FSignupURL));
}

// Nothing is written here, so edits that were not saved are dropped.
void TfrmAccounts::btnCloseClick() {
    DelayWithMessages(0);
    accept();
}

// An empty text clears the line.
void TfrmAccounts::ShowStatus(const QString& text) {
    lblStatus->setText(text);
    // Read out as the status's current text, not only its name.
    lblStatus->setAccessibleDescription(text);
}

// Shows a warning only and leaves the status line alone, so btnSaveClick sets that as well.
void TfrmAccounts::ShowError(const QString& text) {
    if (FMessages)
        FMessages->Warning(text);
}
