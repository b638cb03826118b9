#pragma once
// The main window's components by the names the rest of the system uses. Every widget is owned
// by its Qt parent; these are plain pointers for reaching them. Each widget's objectName is its
// component name as well.

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QSystemTrayIcon;
class QTextEdit;
class QTimer;
class QToolButton;
class QAction;
class QWebEngineView;
class QWidget;
class TMessageBox;
class TOfflineTextBrowser;
class TfrmBrowser;

struct TMainComponents {
    QStackedWidget* pgcPrinc = nullptr;
    // Welcome page; gone (null) once a show finds no welcome text.
    QWidget* stsWelcome = nullptr;
    TOfflineTextBrowser* prfWelcome = nullptr;
    QPushButton* bsSkinButton1 = nullptr;
    QWidget* stsMain = nullptr;
    // The main page's content, scrolled when the window is smaller than it.
    QScrollArea* scbMain = nullptr;
    QWidget* panMain = nullptr;

    // Tool bar.
    QPushButton* btnSubmit = nullptr;
    QPushButton* btnStop = nullptr;
    // How the next run works: its pace and how many directories it works at once.
    QLabel* lblPace = nullptr;
    QComboBox* cbxPace = nullptr;
    QLabel* lblJobs = nullptr;
    QSpinBox* edtJobs = nullptr;
    QPushButton* btnMakeMoney = nullptr;
    QPushButton* btnAbout = nullptr;
    QPushButton* btnHistory = nullptr;
    QToolButton* btnNews = nullptr;
    QToolButton* btnUpdate = nullptr;
    QToolButton* btnHelp = nullptr;

    // Banner.
    QWidget* panBanner = nullptr;
    QLabel* imgBanner = nullptr;
    QLabel* gifBanner = nullptr;

    // Directories.
    QSplitter* splDirectories = nullptr; // between the article and the directory groups
    QGroupBox* grpDirectories = nullptr;
    QListWidget* lbxDirectories = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnEditAccounts = nullptr;
    QPushButton* btnAddDirectory = nullptr;
    QPushButton* btnEditScript = nullptr;
    QPushButton* btnCheckDirectories = nullptr;

    // Article: keyboard order as listed.
    QGroupBox* grpArticle = nullptr;
    QLineEdit* edtTitle = nullptr;
    QLineEdit* edtKeywords = nullptr;
    QLineEdit* edtAuthor = nullptr;
    QLineEdit* edtURL = nullptr;
    QComboBox* cbxCategory = nullptr;
    QPlainTextEdit* memSummary = nullptr;
    QPlainTextEdit* memBody = nullptr;
    QPlainTextEdit* memResourceBox = nullptr;
    QLineEdit* edtEmail = nullptr;
    // Shown while saving the article fails: "Article not saved: <reason>".
    QLabel* lblArticleNotSaved = nullptr;

    // Log.
    QSplitter* splLog = nullptr; // above the log group
    QGroupBox* grpLog = nullptr;
    QTextEdit* rchSubLog = nullptr;

    // Links.
    QWidget* panLinks = nullptr;
    QLabel* lblLink1URL = nullptr;
    QLabel* lblLink2URL = nullptr;

    // Status bar.
    QStatusBar* bsSkinStatusBar1 = nullptr;
    QLabel* MainStatusPanel = nullptr;
    // After a run: "N of M accepted", and the way into the History window.
    QLabel* lblRunSummary = nullptr;
    QPushButton* btnRunHistory = nullptr;
    QLabel* panQueue = nullptr;
    QProgressBar* MainGauge = nullptr;

    // The engine's browser, kept shown but outside the visible area.
    QWebEngineView* wbBrowse = nullptr;
    // The browser panel beside the main page: shows wbBrowse while "Show Browser" is on or a
    // directory waits for the user.
    QSplitter* splBrowser = nullptr;
    TfrmBrowser* frmBrowser = nullptr;
    QPushButton* btnShowBrowser = nullptr;

    QTimer* Timer1 = nullptr;
    QTimer* tmrProcessSubmit = nullptr;
    QTimer* tmrSubmit = nullptr;
    QTimer* tmrCancel = nullptr;

    // Null where the desktop has no notification area.
    QSystemTrayIcon* bsTrayIcon1 = nullptr;
    QMenu* bsSkinPopupMenu1 = nullptr;
    QAction* ShowApplication1 = nullptr;
    QAction* Exit1 = nullptr;

    TMessageBox* msgMain = nullptr;
};
