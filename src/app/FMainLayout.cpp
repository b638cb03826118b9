// The main window's components: what they are, where they sit and how big they are.
#include "ArticleFields.h"
#include "CaptionButton.h"
#include "Captions.h"
#include "FBrowser.h"
#include "FMain.h"
#include "FontBoundMinimum.h"
#include "Glyphs.h"
#include "MessageBox.h"
#include "OfflineTextBrowser.h"
#include "RunOptions.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <algorithm>
#include <limits>

// The resources live in a static library: register them before the first use.
static void RegisterResources() {
    Q_INIT_RESOURCE(inkrider);
}

namespace {
// The article group as designed, and the designed sizes of its fixed parts.
constexpr QSize ArticleDesignSize(685, 395);
constexpr int AuthorWidth = 243;
constexpr int CategoryWidth = 318;
constexpr int SummaryHeight = 57;
constexpr int ResourceBoxHeight = 52;
constexpr int DirectoryGroupWidth = 288;
constexpr int ToolBarButtonWidth = 96;
// The log shows this many lines unless the user moves its splitter.
constexpr int LogLines = 10;

QString BuiltInStyleSheet() {
    RegisterResources();
    QFile file(QStringLiteral(":/inkrider/inkrider.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

template <typename T> T* Named(T* widget, const char* name, const QString& accessibleName = {}) {
    widget->setObjectName(QLatin1String(name));
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

// caption may mark a mnemonic letter with "&"; assistive tools read it without.
// designedWidth: the button's least width, widened for a longer caption; 0: the caption's.
QPushButton* Button(const char* name, const QString& caption, QWidget* parent,
                    int designedWidth = 0) {
    QPushButton* button = designedWidth > 0 ? new TCaptionButton(caption, designedWidth, parent)
                                            : new QPushButton(caption, parent);
    return Named(button, name, PlainCaption(caption));
}

QToolButton* PictureButton(const char* name, const QString& hint, const QIcon& icon,
                           QWidget* parent) {
    auto* button = Named(new QToolButton(parent), name, hint);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

QPlainTextEdit* Memo(const char* name, const QString& caption, QWidget* parent) {
    auto* memo = Named(new QPlainTextEdit(parent), name, caption);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    return memo;
}
} // namespace

void TfrmMain::BuildComponents() {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Inkrider"));
    setWindowIcon(AppGlyph());
    resize(DesignSize);
    // The form was designed for a small face; its fixed places assume it.
    QFont face = font();
    face.setPointSize(8);
    setFont(face);
    setStyleSheet(BuiltInStyleSheet());

    FMessageBox = std::make_unique<TMessageBox>(this);
    FC.msgMain = FMessageBox.get();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    FC.pgcPrinc = Named(new QStackedWidget(this), "pgcPrinc");
    FC.pgcPrinc->addWidget(BuildWelcomePage());
    FC.pgcPrinc->addWidget(BuildMainPage());
    root->addWidget(FC.pgcPrinc, 1);
    BuildStatusBar();
    root->addWidget(FC.bsSkinStatusBar1);

    BuildBrowser();
    BuildTimers();
    BuildTray();
    ConnectHandlers();
}

QWidget* TfrmMain::BuildWelcomePage() {
    FC.stsWelcome = Named(new QWidget(this), "stsWelcome");
    FC.stsWelcome->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(FC.stsWelcome);
    // The brand's page loads nothing, local or remote; its links go to the user's browser.
    FC.prfWelcome = Named(new TOfflineTextBrowser(FC.stsWelcome), "prfWelcome", tr("Welcome"));
    layout->addWidget(FC.prfWelcome, 1);
    FC.bsSkinButton1 =
        Button("bsSkinButton1", tr("Thanks, just show me the main application"), FC.stsWelcome);
    FC.bsSkinButton1->setDefault(true);
    FC.bsSkinButton1->setAutoDefault(true);
    layout->addWidget(FC.bsSkinButton1, 0, Qt::AlignHCenter);
    return FC.stsWelcome;
}

QWidget* TfrmMain::BuildMainPage() {
    FC.stsMain = Named(new QWidget(this), "stsMain");
    FC.stsMain->setAttribute(Qt::WA_StyledBackground);
    auto* page = new QVBoxLayout(FC.stsMain);
    page->setContentsMargins(0, 0, 0, 0);
    // Below the page's smallest size (a small screen, a large scaling) the page scrolls
    // instead of squeezing its fields, so the window itself fits any screen.
    FC.scbMain = Named(new QScrollArea(FC.stsMain), "scbMain");
    FC.scbMain->setWidgetResizable(true);
    FC.scbMain->setFrameShape(QFrame::NoFrame);
    // It scrolls to whatever Tab reaches; a stop of its own would show nothing.
    FC.scbMain->setFocusPolicy(Qt::NoFocus);
    FC.panMain = Named(new QWidget(FC.scbMain), "panMain");
    FC.panMain->setAttribute(Qt::WA_StyledBackground);
    FC.splBrowser = Named(new QSplitter(Qt::Horizontal, FC.stsMain), "splBrowser");
    FC.splBrowser->addWidget(FC.scbMain);
    FC.frmBrowser = new TfrmBrowser(FC.splBrowser);
    FC.splBrowser->addWidget(FC.frmBrowser);
    FC.splBrowser->setStretchFactor(0, 1);
    FC.splBrowser->setStretchFactor(1, 1);
    FC.splBrowser->setChildrenCollapsible(false);
    FC.frmBrowser->hide();
    page->addWidget(FC.splBrowser);

    auto* layout = new QVBoxLayout(FC.panMain);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(BuildToolBar());
    layout->addWidget(BuildBanner());

    FC.splDirectories = Named(new QSplitter(Qt::Horizontal, FC.panMain), "splDirectories");
    FC.splDirectories->addWidget(BuildArticleGroup());
    FC.splDirectories->addWidget(BuildDirectoryGroup());
    FC.splDirectories->setStretchFactor(0, 1);
    FC.splDirectories->setStretchFactor(1, 0);
    FC.splDirectories->setChildrenCollapsible(false);
    FC.splDirectories->setSizes({ArticleDesignSize.width(), DirectoryGroupWidth});

    FC.splLog = Named(new QSplitter(Qt::Vertical, FC.panMain), "splLog");
    FC.splLog->addWidget(FC.splDirectories);
    FC.splLog->addWidget(BuildLogGroup());
    FC.splLog->setStretchFactor(0, 1);
    FC.splLog->setStretchFactor(1, 0);
    FC.splLog->setChildrenCollapsible(false);
    FC.splLog->setSizes({ArticleDesignSize.height(), LogGroupHeight(LogLines)});
    layout->addWidget(FC.splLog, 1);

    layout->addWidget(BuildLinkPanel());
    FC.scbMain->setWidget(FC.panMain);
    return FC.stsMain;
}

QWidget* TfrmMain::BuildToolBar() {
    auto* bar = Named(new QWidget(FC.panMain), "tlbMain");
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    FC.btnSubmit = Button("btnSubmit", tr("&Submit"), bar, ToolBarButtonWidth);
    FC.btnStop = Button("btnStop", tr("S&top"), bar, ToolBarButtonWidth);
    FC.btnMakeMoney = Button("btnMakeMoney", MakeMoneyCaption(), bar, ToolBarButtonWidth);
    FC.btnAbout = Button("btnAbout", tr("&About"), bar, ToolBarButtonWidth);
    FC.btnHistory = Button("btnHistory", tr("&History"), bar, ToolBarButtonWidth);
    FC.btnHistory->setToolTip(tr("Earlier runs: outcomes, evidence, retry and reports"));
    for (QPushButton* button :
         {FC.btnSubmit, FC.btnStop, FC.btnMakeMoney, FC.btnAbout, FC.btnHistory})
        layout->addWidget(button);
    FC.btnSubmit->setIcon(ThemeIcon("mail-send"));
    FC.btnStop->setIcon(ThemeIcon("process-stop"));
    FC.btnAbout->setIcon(ThemeIcon("help-about"));
    FC.btnHistory->setIcon(ThemeIcon("document-open-recent"));
    // Shows the page being worked; off, the browser stays out of sight as it always has.
    FC.btnShowBrowser = Button("btnShowBrowser", tr("Show &Browser"), bar);
    FC.btnShowBrowser->setCheckable(true);
    FC.btnShowBrowser->setIcon(ThemeIcon("internet-web-browser"));
    layout->addWidget(FC.btnShowBrowser);
    layout->addSpacing(12);
    FC.cbxPace = Named(new QComboBox(bar), "cbxPace", tr("Pace:"));
    FC.cbxPace->addItem(tr("Paced"), int(TRunPace::Paced));
    FC.cbxPace->addItem(tr("Fast"), int(TRunPace::Fast));
    FC.cbxPace->setToolTip(tr("Paced: one step a second, as directories expect. Fast: each step "
                              "as soon as its page has loaded."));
    FC.lblPace = Named(new QLabel(tr("&Pace:"), bar), "lblPace");
    FC.lblPace->setBuddy(FC.cbxPace);
    FC.edtJobs = Named(new QSpinBox(bar), "edtJobs", tr("Pages at once:"));
    FC.edtJobs->setRange(1, TRunOptions::MaxJobs);
    FC.edtJobs->setToolTip(tr("How many directories a run works at the same time, each in a "
                              "page of its own."));
    FC.lblJobs = Named(new QLabel(tr("Pa&ges at once:"), bar), "lblJobs");
    FC.lblJobs->setBuddy(FC.edtJobs);
    layout->addWidget(FC.lblPace);
    layout->addWidget(FC.cbxPace);
    layout->addWidget(FC.lblJobs);
    layout->addWidget(FC.edtJobs);
    layout->addStretch(1);
    // The desktop's own icons where its theme names the action; drawn ones otherwise.
    FC.btnNews =
        PictureButton("btnNews", tr("Check News"), ThemeIcon("mail-unread", NewsGlyph()), bar);
    FC.btnUpdate = PictureButton("btnUpdate", tr("Check Updates"),
                                 ThemeIcon("system-software-update", UpdateGlyph()), bar);
    FC.btnHelp = PictureButton("btnHelp", tr("Help"), ThemeIcon("help-contents", HelpGlyph()), bar);
    layout->addWidget(FC.btnNews);
    layout->addWidget(FC.btnUpdate);
    layout->addWidget(FC.btnHelp);
    return bar;
}

QWidget* TfrmMain::BuildBanner() {
    // No layout: the pictures are centred by hand, and may stand out past the edges.
    FC.panBanner = Named(new QWidget(FC.panMain), "panBanner");
    FC.panBanner->setFixedHeight(65);
    FC.panBanner->setAttribute(Qt::WA_StyledBackground);
    FC.panBanner->installEventFilter(this);
    FC.imgBanner = Named(new QLabel(FC.panBanner), "imgBanner", tr("Banner"));
    FC.imgBanner->setGeometry(0, 0, 468, 60);
    FC.imgBanner->installEventFilter(this);
    FC.gifBanner = Named(new QLabel(FC.panBanner), "gifBanner", tr("Banner"));
    FC.gifBanner->installEventFilter(this);
    FC.gifBanner->hide();
    return FC.panBanner;
}

QWidget* TfrmMain::BuildDirectoryGroup() {
    FC.grpDirectories =
        Named(new QGroupBox(tr("Top Article Directories"), FC.panMain), "grpDirectories");
    auto* layout = new QVBoxLayout(FC.grpDirectories);
    FC.lbxDirectories =
        Named(new QListWidget(FC.grpDirectories), "lbxDirectories", tr("Top Article Directories"));
    // The list's own least width; the group is never narrower than its buttons' captions either,
    // and below that the page scrolls (with the browser panel beside it, say).
    FC.lbxDirectories->setMinimumWidth(180);
    FC.lbxDirectories->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FC.lbxDirectories->setSortingEnabled(false);
    layout->addWidget(FC.lbxDirectories, 1);
    auto* buttons = new QHBoxLayout;
    FC.btnSelectAll = Button("btnSelectAll", tr("Select A&ll"), FC.grpDirectories);
    FC.btnClear = Button("btnClear", tr("&Clear Selection"), FC.grpDirectories);
    FC.btnEditAccounts = Button("btnEditAccounts", tr("&Edit Accounts"), FC.grpDirectories);
    for (QPushButton* button : {FC.btnSelectAll, FC.btnClear, FC.btnEditAccounts})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    // Adding a directory, mending its script, checking scripts against the live sites.
    auto* scripts = new QHBoxLayout;
    FC.btnAddDirectory = Button("btnAddDirectory", tr("Add Di&rectory..."), FC.grpDirectories);
    FC.btnEditScript = Button("btnEditScript", tr("Edit Scr&ipt"), FC.grpDirectories);
    FC.btnCheckDirectories =
        Button("btnCheckDirectories", tr("Chec&k Directories"), FC.grpDirectories);
    // Two rows, so the group keeps its designed width.
    scripts->addWidget(FC.btnAddDirectory);
    scripts->addWidget(FC.btnEditScript);
    layout->addLayout(scripts);
    auto* check = new QHBoxLayout;
    check->addWidget(FC.btnCheckDirectories);
    check->addStretch();
    layout->addLayout(check);
    return FC.grpDirectories;
}

QWidget* TfrmMain::BuildArticleGroup() {
    FC.grpArticle = Named(new QGroupBox(tr("Article Details"), FC.panMain), "grpArticle");
    QGroupBox* group = FC.grpArticle;

    // A dozen characters at the least; Author keeps its designed width.
    auto edit = [&](const char* name, const QString& caption, int fixedWidth = 0) {
        auto* e = Named(new QLineEdit(group), name, caption);
        new TFontBoundMinimum(e, {.Chars = 12, .Extra = 8, .FixedWidth = fixedWidth});
        // No field has a length limit; the edit's own would cut a longer text as it loads.
        e->setMaxLength(std::numeric_limits<int>::max());
        return e;
    };
    FC.edtTitle = edit("edtTitle", tr("ArticleTitle:"));
    FC.edtKeywords = edit("edtKeywords", tr("Keywords:"));
    FC.edtAuthor = edit("edtAuthor", tr("Author:"), AuthorWidth);
    FC.edtURL = edit("edtURL", tr("URL:"));
    FC.edtEmail = edit("edtEmail", tr("Email:"));
    FC.cbxCategory = Named(new QComboBox(group), "cbxCategory", tr("Category:"));
    FC.cbxCategory->setEditable(false);
    FC.cbxCategory->setMaxVisibleItems(8);
    // Styles that open the list as a menu over the box show every entry whatever the setting
    // says; a plain list keeps to eight. On the box itself, so a brand's skin cannot undo it.
    FC.cbxCategory->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    FC.cbxCategory->addItems(ArticleCategories());
    FC.cbxCategory->setCurrentIndex(0);
    FC.memSummary = Memo("memSummary", tr("Summary:"), group);
    FC.memBody = Memo("memBody", tr("Body:"), group);
    FC.memResourceBox = Memo("memResourceBox", tr("Resource Box:"), group);

    // Qt's layouts keep every label readable and every field usable at any size the window
    // or the splitters allow; the designed sizes are what each part asks for.
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(11, 12, 11, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    auto label = [&](const char* name, const QString& caption, QWidget* buddy) {
        auto* l = Named(new QLabel(caption, group), name);
        l->setBuddy(buddy);
        return l;
    };
    int row = 0;
    auto field = [&](const char* name, const QString& caption, QWidget* input) {
        grid->addWidget(label(name, caption, input), row, 0);
        grid->addWidget(input, row++, 1);
    };
    field("lblTitle", tr("ArticleTitle:"), FC.edtTitle);
    field("lblKeywords", tr("Keywords:"), FC.edtKeywords);

    // Email takes the rest of Author's row.
    auto* authorRow = new QHBoxLayout;
    authorRow->setSpacing(6);
    authorRow->addWidget(FC.edtAuthor);
    authorRow->addSpacing(13);
    authorRow->addWidget(label("lblEmail", tr("Email:"), FC.edtEmail));
    authorRow->addWidget(FC.edtEmail, 1);
    grid->addWidget(label("lblAuthor", tr("Author:"), FC.edtAuthor), row, 0);
    grid->addLayout(authorRow, row++, 1);

    field("lblURL", tr("URL:"), FC.edtURL);
    // Up to its designed width, never narrower than its longest entry.
    FC.cbxCategory->setMaximumWidth(CategoryWidth);
    FC.cbxCategory->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // While saving fails, the reason stays in view beside the category.
    FC.lblArticleNotSaved = Named(new QLabel(group), "lblArticleNotSaved");
    FC.lblArticleNotSaved->setTextFormat(Qt::PlainText);
    FC.lblArticleNotSaved->setWordWrap(true);
    FC.lblArticleNotSaved->hide();
    auto* categoryRow = new QHBoxLayout;
    categoryRow->setSpacing(6);
    categoryRow->addWidget(FC.cbxCategory, 1);
    categoryRow->addWidget(FC.lblArticleNotSaved, 1);
    grid->addWidget(label("lblCategory", tr("Category:"), FC.cbxCategory), row, 0);
    grid->addLayout(categoryRow, row++, 1);

    // The memos: the body grows with the group, summary and resource box keep their height
    // while there is room and give way down to a couple of lines when there is none.
    auto memo = [&](const char* name, const QString& caption, QPlainTextEdit* input, int lines,
                    int height) {
        grid->addWidget(label(name, caption, input), row++, 0, 1, 2);
        new TFontBoundMinimum(input, {.Chars = 20,
                                      .Lines = lines,
                                      .Extra = 2 * input->frameWidth() + 8,
                                      .MaxHeight = height});
        grid->addWidget(input, row++, 0, 1, 2);
    };
    memo("lblSummary", tr("Summary:"), FC.memSummary, 2, SummaryHeight);
    memo("lblBody", tr("Body:"), FC.memBody, 3, 0);
    grid->setRowStretch(row - 1, 1);
    memo("lblResourceBox", tr("Resource Box:"), FC.memResourceBox, 2, ResourceBoxHeight);

    // Keyboard order follows the article, not the screen: e-mail comes last.
    QWidget* order[] = {FC.edtTitle, FC.edtKeywords,    FC.edtAuthor,
                        FC.edtURL,   FC.cbxCategory,    FC.memSummary,
                        FC.memBody,  FC.memResourceBox, FC.edtEmail};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return group;
}

QWidget* TfrmMain::BuildLogGroup() {
    FC.grpLog = Named(new QGroupBox(tr("Log"), FC.panMain), "grpLog");
    auto* layout = new QVBoxLayout(FC.grpLog);
    layout->setContentsMargins(6, 4, 6, 6);
    FC.rchSubLog = Named(new QTextEdit(FC.grpLog), "rchSubLog", tr("Log"));
    FC.rchSubLog->setReadOnly(true);
    // Read-only, yet reachable by keyboard with a caret, so the focus shows and lines can be
    // selected and copied.
    FC.rchSubLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FC.rchSubLog->setAcceptRichText(true);
    layout->addWidget(FC.rchSubLog);
    FC.grpLog->setMinimumHeight(60);
    return FC.grpLog;
}

int TfrmMain::LogGroupHeight(int lines) const {
    // Measured in the log's own face, as the style sheet gives it.
    FC.grpLog->ensurePolished();
    FC.rchSubLog->ensurePolished();
    const int text = FC.rchSubLog->fontMetrics().lineSpacing() * lines +
                     2 * FC.rchSubLog->frameWidth() +
                     2 * int(FC.rchSubLog->document()->documentMargin()) + 2;
    const int chrome = FC.grpLog->sizeHint().height() - FC.rchSubLog->sizeHint().height();
    return text + std::max(chrome, 0);
}

QWidget* TfrmMain::BuildLinkPanel() {
    FC.panLinks = Named(new QWidget(FC.panMain), "panLinks");
    FC.panLinks->setFixedHeight(36);
    FC.panLinks->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(FC.panLinks);
    layout->setContentsMargins(8, 0, 8, 0);
    FC.lblLink1URL = Named(new QLabel(FC.panLinks), "lblLink1URL");
    FC.lblLink2URL = Named(new QLabel(FC.panLinks), "lblLink2URL");
    FC.lblLink2URL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* link : {FC.lblLink1URL, FC.lblLink2URL}) {
        link->setTextFormat(Qt::RichText);
        link->setOpenExternalLinks(false);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    }
    // Placeholders until a brand names its own links.
    SetLink(FC.lblLink1URL, tr("Inkrider home page"),
            QStringLiteral("https://www.example.com/inkrider/"));
    SetLink(FC.lblLink2URL, tr("Article writing tips"),
            QStringLiteral("https://www.example.com/inkrider/tips/"));
    layout->addWidget(FC.lblLink1URL);
    layout->addStretch(1);
    layout->addWidget(FC.lblLink2URL);
    return FC.panLinks;
}

void TfrmMain::BuildStatusBar() {
    FC.bsSkinStatusBar1 = Named(new QStatusBar(this), "bsSkinStatusBar1");
    FC.bsSkinStatusBar1->setSizeGripEnabled(false);
    // A screen reader speaks a label's name: these keep their shown text as their name (no
    // fixed name), and say what they are in their description.
    FC.MainStatusPanel = Named(new QLabel(FC.bsSkinStatusBar1), "MainStatusPanel");
    FC.MainStatusPanel->setAccessibleDescription(tr("Status"));
    FC.panQueue = Named(new QLabel(FC.bsSkinStatusBar1), "panQueue");
    FC.panQueue->setAccessibleDescription(tr("Pending items"));
    FC.panQueue->setFixedWidth(162);
    FC.MainGauge = Named(new QProgressBar(FC.bsSkinStatusBar1), "MainGauge", tr("Page loading"));
    FC.MainGauge->setFixedWidth(130);
    FC.MainGauge->setRange(0, 100);
    FC.MainGauge->setValue(0);
    FC.MainGauge->setTextVisible(true);
    FC.MainGauge->setFormat(QStringLiteral("%p%"));
    FC.lblRunSummary = Named(new QLabel(FC.bsSkinStatusBar1), "lblRunSummary");
    FC.lblRunSummary->setAccessibleDescription(tr("Directories that accepted the article"));
    FC.lblRunSummary->hide();
    FC.btnRunHistory = Button("btnRunHistory", tr("Show in History"), FC.bsSkinStatusBar1);
    FC.btnRunHistory->setFlat(true);
    FC.btnRunHistory->setToolTip(tr("Each directory's outcome, what its page said, and retry"));
    FC.btnRunHistory->hide();
    FC.bsSkinStatusBar1->addWidget(FC.MainStatusPanel, 1);
    FC.bsSkinStatusBar1->addWidget(FC.lblRunSummary);
    FC.bsSkinStatusBar1->addWidget(FC.btnRunHistory);
    FC.bsSkinStatusBar1->addPermanentWidget(FC.panQueue);
    FC.bsSkinStatusBar1->addPermanentWidget(FC.MainGauge);
}

void TfrmMain::BuildBrowser() {
    // Off-screen but shown: a page without a visible view is throttled.
    FC.wbBrowse = Named(new QWebEngineView(this), "wbBrowse");
    FC.wbBrowse->setGeometry(-1044, 0, 1024, 683);
    FC.wbBrowse->setFocusPolicy(Qt::NoFocus);
    // Its rendering child takes focus on its own; Tab must never lead into the hidden page.
    FC.wbBrowse->installEventFilter(this);
    FC.wbBrowse->lower();
}

void TfrmMain::BuildTimers() {
    auto timer = [this](const char* name, int interval) {
        auto* t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        return t;
    };
    FC.Timer1 = timer("Timer1", 2000);
    FC.Timer1->setSingleShot(true);
    // tmrProcessSubmit, tmrSubmit and tmrCancel belong to the run engine (FMainRun.cpp).
}

void TfrmMain::BuildTray() {
    FC.ShowApplication1 = new QAction(tr("Show Application"), this);
    FC.ShowApplication1->setObjectName(QStringLiteral("ShowApplication1"));
    FC.Exit1 = new QAction(tr("Exit"), this);
    FC.Exit1->setObjectName(QStringLiteral("Exit1"));
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    FC.bsSkinPopupMenu1 = Named(new QMenu(this), "bsSkinPopupMenu1");
    FC.bsSkinPopupMenu1->addAction(FC.ShowApplication1);
    FC.bsSkinPopupMenu1->addAction(FC.Exit1);
    FC.bsTrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
    FC.bsTrayIcon1->setObjectName(QStringLiteral("bsTrayIcon1"));
    FC.bsTrayIcon1->setContextMenu(FC.bsSkinPopupMenu1);
    FC.bsTrayIcon1->setToolTip(windowTitle());
}
