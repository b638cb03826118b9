#pragma once
// The accounts window: the user's login for each directory, and a way to its sign-up page.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDirectoryStore;
class TUserMessages;

class TfrmAccounts : public QDialog {
    Q_OBJECT
public:
    // directories: the main list's entries in its order; focusedIndex: its current entry (-1 for
    // none). store and messages are the main window's and must outlive this window.
    TfrmAccounts(TDirectoryStore* store, const QStringList& directories, int focusedIndex,
                 QString noAccountDirectoryURL, TUserMessages* messages, QWidget* parent = nullptr);

    const QString& SignupURL() const { return FSignupURL; }

    QLabel* lblDirectory;
    QLabel* lblUsername;
    QLabel* lblPassword;
    QComboBox* cbxSite;
    QLineEdit* edtUsername;
    QLineEdit* edtPassword;
    QPushButton* btnSave;
    QPushButton* btnSignup;
    QPushButton* btnClose;
    QLabel* lblStatus; // what the last "Save" did

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const QStringList& directories, int focusedIndex);
    void cbxSiteChange();
    void btnSaveClick();
    void btnSignupClick();
    void btnCloseClick();
    void ShowStatus(const QString& text);
    void ShowError(const QString& text);

    TDirectoryStore* FStore;
    TUserMessages* FMessages;
    QString FNoAccountDirectoryURL;
    QString FSignupURL;
};
