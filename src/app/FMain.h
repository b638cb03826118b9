#pragma once
// TfrmMain: the main window and composition root. It holds the components, the state the run
// and the publisher's services share, the start-up, show and close steps and the shell's handlers.
// The work itself lives in the core libraries, reached from here.

#include "ArticleFields.h"
#include "BrandSettings.h"
#include "FMainComponents.h"
#include "InstallationFolders.h"
#include "InstallationSettings.h"
#include "StartupSteps.h"
#include "WindowBrand.h"

#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QCloseEvent;
struct TAboutTexts;
class TArticleSaver;
class TDirectoryStore;
class THistoryRecorder;
class THistoryStore;
struct THistoryRequest;
class TNewsNotice;
class TSubmitEngine;
class TWebPage;
class TPublisherServices;

// Calls into modules that plug into the window after it is built.
struct TMainHooks {
    std::function<void()> DisconnectHttp; // closing: end any HTTP request at once
    std::function<void()> StartupCheck;   // Timer1: news check, then silent update check
};

// The program's own help page, among the installation's files.
inline constexpr char HelpFileName[] = "help/index.html";

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // The client area the window asks for when the screen has room for it.
    static constexpr QSize DesignSize = QSize(990, 683);

    // folders: where the installation's files are read and where the window writes.
    explicit TfrmMain(const TInstallationFolders& folders, QWidget* parent = nullptr);
    // A portable installation in folder.
    explicit TfrmMain(const QString& folder, QWidget* parent = nullptr);
    ~TfrmMain() override;

    const TMainComponents& Components() const { return FC; }
    TMainHooks Hooks;

    // Shows the window and runs the event loop until it closes. A close asked for before (an
    // update hand-over during the start-up) ends here at once: the event loop would not see it.
    int ShowAndRun();
    // FormClose has run: the application is ending.
    bool Closing() const { return FClosing; }

    // Run state, owned by the run engine (null only when its start-up step failed).
    TSubmitEngine* Engine() const { return FEngine; }
    bool SubmitRunning() const;
    bool StopRequested() const;

    const TInstallationFolders& Folders() const { return FFolders; }
    QString DatabaseFolder() const { return FDatabaseFolder; }
    QString WelcomeText() const { return FWelcomeText; }
    QStringList FailedStartupSteps() const { return FFailedStartupSteps; }
    const TInstallationSettings& Installation() const { return FInstallation; }
    const TBrandSettings& Brand() const { return FBrand; }
    TPublisherServices* Publisher() const { return FPublisher.get(); }
    // The directory database; null when it could not be opened (reported at start-up).
    TDirectoryStore* Store() const { return FStore.get(); }
    // The run history; null when it could not be opened (each run says so in its log).
    THistoryStore* History() const { return FHistory.get(); }

    // Shows the brand's values; a banner picture that does not load is reported, the rest
    // still applies.
    TStepResult ApplyBrand(const TWindowBrand& brand);
    // The article as the nine controls hold it, and the other way: each control filled in
    // field order, so each change event sees the fields before it already loaded.
    TArticleFields ArticleFromControls() const;
    void ShowArticle(const TArticleFields& article);
    // Appends directory addresses to lbxDirectories, leaving none focused or selected.
    void AddDirectories(const QStringList& urls);
    // The standard error display.
    void ShowError(const QString& text);

    // Where a picture of size picture is placed to be centred in a panel of size panel;
    // negative when the picture is the larger.
    static QPoint BannerTopLeft(QSize panel, QSize picture);
    void CenterBanner();

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose();
    void FormDestroy();
    void bsSkinButton1Click();
    void imgBannerClick();
    void gifBannerClick();
    void btnMakeMoneyClick();
    void btnHelpClick();
    void btnAboutClick();
    // What the about window shows: the brand's texts, or the program's own when unbranded.
    TAboutTexts AboutTexts() const;
    // The help page installed with the program (empty when it is missing).
    QString HelpFile() const;
    void btnSelectAllClick();
    void btnClearClick();
    void ShowApplication1Click();
    void Exit1Click();
    void Timer1Timer();
    void btnNewsClick();
    void btnSubmitClick();
    void btnStopClick();
    // cbxPace and edtJobs changed: remembered for the next start, used from the next run.
    void RunOptionsChange();
    void btnHistoryClick();
    void btnEditAccountsClick();
    // "Add Directory...", "Edit Script", "Check Directories" (FMainLearn.cpp).
    void btnAddDirectoryClick();
    void btnEditScriptClick();
    void btnCheckDirectoriesClick();
    // Opens the learning window, on a listed directory's script when url is given.
    void OpenLearnWindow(const QString& url);
    // "Show Browser", and the browser panel's Continue and Skip (FMainBrowser.cpp).
    void btnShowBrowserClick();
    void btnContinueClick();
    void btnSkipClick();
    // Shows the browser panel while "Show Browser" is on or a directory waits for the user;
    // otherwise the browser goes back to its place out of sight.
    void UpdateBrowserPanel();
    // The narrowest the main page gets beside the browser panel: its content whole.
    int MainPageMinimumWidth() const;
    // The browser as a window of its own, where the main window has no room for the panel.
    void ShowBrowserWindow();
    // Change events of the eight article texts and of cbxCategory: the article is saved.
    void edtTitleChange();
    void cbxCategoryChange();
    void btnUpdateClick();
    // The news notice below-left of btnNews; a new one replaces the one shown.
    void ShowNewsNotice(const QString& text);

    // Start-up steps, in their order.
    TStepResult PlaceGifBanner();
    TStepResult LoadBrandSettings();
    TStepResult EnableTimer1UnlessWelcome();
    TStepResult CreateNewsList();
    TStepResult LoadArticle(const QString& path);
    TStepResult OpenDatabase();
    TStepResult FillDirectoryList();
    TStepResult CreateSubmitQueue();
    // Appends one run log line in its kind's colour and keeps the newest line in view.
    void WriteLogLine(const QString& kind, const QString& line);
    // cbxPace and edtJobs as the user left them last time.
    void RestoreRunOptions();

    // Window geometry and splitter positions, from and to the user's settings
    // (FMainDesktop.cpp); restoring places the window inside the screen.
    void RestoreWindowState();
    void SaveWindowState();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout (FMainLayout.cpp).
    void BuildComponents();
    QWidget* BuildWelcomePage();
    QWidget* BuildMainPage();
    QWidget* BuildToolBar();
    QWidget* BuildBanner();
    QWidget* BuildDirectoryGroup();
    QWidget* BuildArticleGroup();
    QWidget* BuildLogGroup();
    // The log group's height that shows lines lines of the log.
    int LogGroupHeight(int lines) const;
    QWidget* BuildLinkPanel();
    void BuildStatusBar();
    void BuildBrowser();
    void BuildTimers();
    void BuildTray();
    void ConnectHandlers();
    // Keyboard and assistive technology (FMainDesktop.cpp).
    void BuildShortcuts();
    static void ShowStatusText(QLabel* label, const QString& text);

    TStepResult LoadBanner(const TWindowBrand& brand);
    // btnMakeMoney's own caption, until a brand names another.
    static QString MakeMoneyCaption();
    void SetLink(QLabel* label, const QString& caption, const QString& url);
    void OpenLink(const QString& url);
    void MinimiseToTray();
    // Publisher services (FMainPublisher.cpp): news, live update and the HTTP client.
    void CreatePublisherServices();
    void ShowNewsWindow();
    // Article and directory store (FMainStore.cpp).
    void ConnectArticleHandlers();
    void SaveArticleFromControls();
    // Timer1 runs once the window has been shown, never during the start-up's boxes.
    void StartTimer1();
    // Run (FMainRun.cpp).
    void RequestStop();
    void ConnectPersonNeeded();
    // Takes the run lock before what a run sends is decided; another run holding the
    // installation is said in a box. StartRun keeps it, StartRun({}) gives it back.
    bool HoldRunLock();
    // Starts a run over urls; another run holding the installation is said in a box.
    bool StartRun(const QStringList& urls);
    // An article without a title or a body goes out only when the user says so.
    bool ConfirmArticleGaps();
    // Each directory's outcome and the run's summary (FMainOutcome.cpp).
    void ConnectRunOutcome();
    void ClearRunMarks(qsizetype directories);
    void MarkDirectory(const QString& url, const QString& outcome, const QString& reason,
                       const QString& pageSays);
    void ShowRunSummary();

public:
    // What a directory's mark says: "accepted", or the red line's words, with what its page said.
    static QString OutcomeText(const QString& outcome, const QString& reason,
                               const QString& pageSays);

private:
    // History (FMainHistory.cpp).
    void OpenHistory();
    // urls without the directories that already accepted this article, when the user so chooses.
    QStringList GuardDuplicates(const QStringList& urls);
    void RunFromHistory(const THistoryRequest& request);

    TMainComponents FC;
    std::unique_ptr<TMessageBox> FMessageBox;
    TInstallationFolders FFolders;
    QString FDatabaseFolder;
    QString FWelcomeText;
    QString FAffiliateURL;
    QString FAppHelpURL;
    QString FBannerClickURL;
    QStringList FFailedStartupSteps;
    TInstallationSettings FInstallation;
    TBrandSettings FBrand;
    std::unique_ptr<TPublisherServices> FPublisher;
    TNewsNotice* LMDMessageHint1 = nullptr;
    std::unique_ptr<TArticleSaver> FArticleSaver;
    bool FLoadingArticle = false;
    std::unique_ptr<TDirectoryStore> FStore;
    std::unique_ptr<TWebPage> FPage;
    // The recorder goes before the store it writes to.
    std::unique_ptr<THistoryStore> FHistory;
    std::unique_ptr<THistoryRecorder> FRecorder;
    TSubmitEngine* FEngine = nullptr; // child of the window
    bool FStopBeforeEngine = false;   // closing asked to stop before the engine existed
    bool FClosing = false;
    QList<int> FBrowserSizes;      // splBrowser's sizes while the panel was last shown
    bool FShown = false;           // the window has been shown once
    bool FTimer1Due = false;       // Timer1 starts at the first show
    qsizetype FRunDirectories = 0; // directories of the last run started
    qsizetype FRunAccepted = 0;    // how many of them accepted
};
