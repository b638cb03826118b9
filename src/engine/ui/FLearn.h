#pragma once
// The window that adds a directory, or mends one's script, on the page the user sees: the
// directory's pages shown beside the proposed script, each field's binding a choice the user
// can change, each marker with whether the page shown has it. "Try Login" logs in and opens the
// submission page, "Send and Learn" sends the article once and learns the answer, "Save" adds
// the directory (asking first when it is already listed). The learning itself is the engine's
// (TLearnSession); this window holds its layout and handlers.

#include "ArticleFields.h"
#include "InstallationFolders.h"
#include "ScriptLearner.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWebEngineView;
class TDirectoryStore;
class TLearnSession;
class TRunRecorder;
class TUserMessages;
class TWebPage;

class TfrmLearn : public QDialog {
    Q_OBJECT
public:
    // store and messages must outlive this window; article gives the article as the main
    // window holds it now.
    TfrmLearn(TDirectoryStore* store, TInstallationFolders folders,
              std::function<TArticleFields()> article, TUserMessages* messages,
              QWidget* parent = nullptr);
    ~TfrmLearn() override;

    // Where "Send and Learn" keeps its send, as a run of one directory (none: not kept).
    void SetRecorderFactory(std::function<std::unique_ptr<TRunRecorder>()> factory) {
        FRecorderFactory = std::move(factory);
    }
    // Why a directory is sent no second copy of the article to learn from (the duplicate
    // guard: it accepted the article, or may have); empty: it may be sent.
    void SetDuplicateCheck(std::function<QString(const QString& url)> why) {
        FDuplicate = std::move(why);
    }
    // "Edit Script": opens on a listed directory's current script (false when it has none).
    bool EditDirectory(const QString& url);
    // Whether a page step is under way (the buttons wait for it).
    bool Busy() const { return FBusy; }

    QWebEngineView* viewPage;
    QLabel *lblAddress, *lblLoginPath, *lblSubmitPath, *lblLogin, *lblPassword, *lblCode;
    QLineEdit *edtAddress, *edtLoginPath, *edtSubmitPath, *edtLogin, *edtPassword, *edtCode;
    QPushButton *btnTryLogin, *btnSendLearn, *btnSave, *btnClose;
    QLabel* lblBindings;
    QTableWidget* tblBindings; // field, its label, the placeholder (a choice), why
    QLabel* lblMarkers;
    QTableWidget* tblMarkers; // marker, its text, whether the page shown has it
    QLabel* lblWhy;
    QPlainTextEdit* memWhy; // every entry with why, and what the script still lacks
    QLabel* lblStatus;

Q_SIGNALS:
    // A directory was saved (added or replaced).
    void DirectorySaved(const QString& url);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void btnTryLoginClick();
    void btnSendLearnClick();
    void btnSaveClick();
    void BindingChange(int row, const QString& placeholder);
    void PageLoaded();
    // The script as the window holds it now: learned, edited, or the stored one being mended.
    TLearnedScript CurrentScript() const;
    void ShowScript();
    void ShowMarkers();
    void ShowStatus(const QString& text);
    void SetBusy(bool busy);
    bool ReadRequestFields(QString* error);

    TDirectoryStore* FStore;
    TInstallationFolders FFolders;
    std::function<TArticleFields()> FArticle;
    TUserMessages* FMessages;
    std::function<std::unique_ptr<TRunRecorder>()> FRecorderFactory;
    std::function<QString(const QString& url)> FDuplicate;
    std::unique_ptr<TWebPage> FPage;
    std::unique_ptr<TLearnSession> FSession;
    // "Edit Script" before anything is learned again: the stored script, with the user's changes.
    std::optional<TLearnedScript> FStored;
    QString FStoredCode;
    bool FBusy = false;
    bool FCloseWanted = false;
};
