// The main window's start-up, show, close and tray steps and the shell's handlers.
#include "FMain.h"

#include "FBrowser.h"

#include "Accessibility.h"
#include "ArticleFile.h"
#include "BannerPicture.h"
#include "Captions.h"
#include "DefaultBrowser.h"
#include "DirectoryStore.h"
#include "HistoryRecorder.h"
#include "MessageBox.h"
#include "OfflineTextBrowser.h"
#include "PublisherServices.h"
#include "SubmitEngine.h"
#include "WebPage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineView>
#include <type_traits>

namespace {
// The memo's text as typed: its plain text would turn non-breaking spaces into blanks.
QString MemoText(const QPlainTextEdit* memo) {
    // The raw text still has Qt's own paragraph separators in place of line feeds, so it goes
    // through TextFromEditor before use.
    return TextFromEditor(memo->document()->toRawText());
}
} // namespace

TfrmMain::TfrmMain(const QString& folder, QWidget* parent)
    : TfrmMain(TInstallationFolders::Portable(folder), parent) {}

TfrmMain::TfrmMain(const TInstallationFolders& folders, QWidget* parent)
    : QWidget(parent), FFolders(folders),
      FInstallation(LoadInstallationSettings(folders.Installation)) {
    // The program installs it before its application object; other hosts get it here.
    InstallAccessibility();
    // The order matters: FormCreate reaches through FC to the controls, so the components have to
    // be built before it runs.
    BuildComponents();
    RestoreWindowState();
    RestoreRunOptions();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // Runs in the destructor's body, while the child widgets still exist; QWidget's own destructor
    // deletes them afterwards.
    FormDestroy();
}

void TfrmMain::ConnectHandlers() {
    connect(FC.bsSkinButton1, &QPushButton::clicked, this, &TfrmMain::bsSkinButton1Click);
    connect(FC.btnMakeMoney, &QPushButton::clicked, this, &TfrmMain::btnMakeMoneyClick);
    connect(FC.btnHelp, &QToolButton::clicked, this, &TfrmMain::btnHelpClick);
    connect(FC.btnAbout, &QPushButton::clicked, this, &TfrmMain::btnAboutClick);
    connect(FC.btnHistory, &QPushButton::clicked, this, &TfrmMain::btnHistoryClick);
    connect(FC.btnSubmit, &QPushButton::clicked, this, &TfrmMain::btnSubmitClick);
    connect(FC.btnStop, &QPushButton::clicked, this, &TfrmMain::btnStopClick);
    connect(FC.cbxPace, &QComboBox::currentIndexChanged, this, &TfrmMain::RunOptionsChange);
    connect(FC.edtJobs, &QSpinBox::valueChanged, this, &TfrmMain::RunOptionsChange);
    connect(FC.btnEditAccounts, &QPushButton::clicked, this, &TfrmMain::btnEditAccountsClick);
    connect(FC.btnAddDirectory, &QPushButton::clicked, this, &TfrmMain::btnAddDirectoryClick);
    connect(FC.btnEditScript, &QPushButton::clicked, this, &TfrmMain::btnEditScriptClick);
    connect(FC.btnCheckDirectories, &QPushButton::clicked, this,
            &TfrmMain::btnCheckDirectoriesClick);
    connect(FC.btnShowBrowser, &QPushButton::toggled, this, &TfrmMain::btnShowBrowserClick);
    ConnectArticleHandlers();
    connect(FC.btnNews, &QToolButton::clicked, this, &TfrmMain::btnNewsClick);
    connect(FC.btnUpdate, &QToolButton::clicked, this, &TfrmMain::btnUpdateClick);
    connect(FC.btnSelectAll, &QPushButton::clicked, this, &TfrmMain::btnSelectAllClick);
    connect(FC.btnClear, &QPushButton::clicked, this, &TfrmMain::btnClearClick);
    connect(FC.lblLink1URL, &QLabel::linkActivated, this, &TfrmMain::OpenLink);
    connect(FC.lblLink2URL, &QLabel::linkActivated, this, &TfrmMain::OpenLink);
    connect(FC.Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    connect(FC.ShowApplication1, &QAction::triggered, this, &TfrmMain::ShowApplication1Click);
    connect(FC.Exit1, &QAction::triggered, this, &TfrmMain::Exit1Click);
    BuildShortcuts();
    if (FC.bsTrayIcon1)
        connect(FC.bsTrayIcon1, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick)
                        ShowApplication1Click();
                });
}

// ---- Start-up -----------------------------------------------------------------------------

void TfrmMain::FormCreate() {
    const QList<TStartupStep> steps = {
        {QStringLiteral("PlaceGifBanner"), [this] { return PlaceGifBanner(); }},
        {QStringLiteral("LoadBrandSettings"), [this] { return LoadBrandSettings(); }},
        {QStringLiteral("EnableTimer1UnlessWelcome"),
         [this] { return EnableTimer1UnlessWelcome(); }},
        {QStringLiteral("CreateNewsList"), [this] { return CreateNewsList(); }},
        {QStringLiteral("LoadArticle"),
         [this] { return LoadArticle(ArticleFileToRead(FFolders)); }},
        {QStringLiteral("OpenDatabase"), [this] { return OpenDatabase(); }},
        {QStringLiteral("FillDirectoryList"), [this] { return FillDirectoryList(); }},
        {QStringLiteral("CreateSubmitQueue"), [this] { return CreateSubmitQueue(); }},
    };
    FFailedStartupSteps =
        RunStartupSteps(steps, [this](const QString& error) { ShowError(error); });
}

TStepResult TfrmMain::PlaceGifBanner() {
    // Both banner labels share one rectangle, so either can stand in for the other.
    FC.gifBanner->setGeometry(FC.imgBanner->geometry());
    return {};
}

TStepResult TfrmMain::EnableTimer1UnlessWelcome() {
    // With a welcome text the timer is left alone here; bsSkinButton1Click starts it when the user
    // leaves the welcome page.
    if (FWelcomeText.isEmpty())
        StartTimer1();
    return {};
}

// Before the first show this merely sets FTimer1Due, which showEvent turns into the actual start.
void TfrmMain::StartTimer1() {
    // The check may end the application (the update hand-over). Before the first show it could
    // only run inside a box of the start-up, ahead of the event loop, and ending there is lost.
    if (FShown)
        FC.Timer1->start();
    else
        FTimer1Due = true;
}

TStepResult TfrmMain::CreateNewsList() {
    // The publisher's services own NewsList, created empty with them.
    CreatePublisherServices();
    return {};
}

void TfrmMain::ShowError(const QString& text) {
    FMessageBox->Error(text);
}

void TfrmMain::AddDirectories(const QStringList& urls) {
    FC.lbxDirectories->addItems(urls);
    // Newly added rows leave nothing selected. Row -1 also drops the current item, and NoUpdate
    // keeps that change away from the selection.
    FC.lbxDirectories->clearSelection();
    FC.lbxDirectories->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

TArticleFields TfrmMain::ArticleFromControls() const {
    TArticleFields article;
    article.Title = FC.edtTitle->text();
    article.Keywords = FC.edtKeywords->text();
    article.Author = FC.edtAuthor->text();
    article.URL = FC.edtURL->text();
    article.Category = FC.cbxCategory->currentIndex();
    article.Summary = MemoText(FC.memSummary);
    article.Body = MemoText(FC.memBody);
    article.ResourceBox = MemoText(FC.memResourceBox);
    article.Email = FC.edtEmail->text();
    return article;
}

void TfrmMain::ShowArticle(const TArticleFields& article) {
    // Unchanged texts are left alone so they raise no change event, as a plain edit would.
    auto put = [](auto* control, const QString& text) {
        // The control's type is settled at compile time, since the two kinds have different
        // setters. Memos are compared through MemoText, the same way ArticleFromControls reads
        // them, so a non-breaking space counts as a difference from a blank.
        if constexpr (std::is_same_v<decltype(control), QLineEdit*>) {
            if (control->text() != text)
                control->setText(text);
        } else if (MemoText(control) != text) {
            control->setPlainText(text);
        }
    };
    put(FC.edtTitle, article.Title);
    put(FC.edtKeywords, article.Keywords);
    put(FC.edtAuthor, article.Author);
    put(FC.edtURL, article.URL);
    // A category outside the list falls back to the first entry: with 10 entries both -1 and 10
    // select 0.
    const bool known = article.Category >= 0 && article.Category < FC.cbxCategory->count();
    FC.cbxCategory->setCurrentIndex(known ? article.Category : 0);
    put(FC.memSummary, article.Summary);
    put(FC.memBody, article.Body);
    put(FC.memResourceBox, article.ResourceBox);
    put(FC.edtEmail, article.Email);
}

// ---- Brand --------------------------------------------------------------------------------

TStepResult TfrmMain::ApplyBrand(const TWindowBrand& brand) {
    // An empty caption keeps the present title and tooltip. The addresses and the welcome text
    // further down are taken over even when empty, and empty then means there is none.
    if (!brand.Caption.isEmpty()) {
        setWindowTitle(brand.Caption);
        if (FC.bsTrayIcon1)
            FC.bsTrayIcon1->setToolTip(brand.Caption);
    }
    FC.btnNews->setVisible(brand.NewsButtonVisible);
    // A brand's caption is shown as written: an "&" in it marks no mnemonic.
    FC.btnMakeMoney->setText(brand.MakeMoneyCaption.isEmpty()
                                 ? MakeMoneyCaption()
                                 : LiteralCaption(brand.MakeMoneyCaption));
    // Taken from the button's final text, so the default and a brand's caption are both covered.
    FC.btnMakeMoney->setAccessibleName(PlainCaption(FC.btnMakeMoney->text()));
    FAffiliateURL = brand.AffiliateURL;
    FAppHelpURL = brand.AppHelpURL;
    FWelcomeText = brand.WelcomeText;

    FBannerClickURL = brand.BannerClickURL;
    const Qt::CursorShape cursor =
        FBannerClickURL.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor;
    // A banner that leads somewhere is reached by the keyboard too: Tab, then Enter or Space.
    for (QLabel* banner : {FC.imgBanner, FC.gifBanner}) {
        banner->setCursor(cursor);
        banner->setFocusPolicy(FBannerClickURL.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
        // A screen reader says where Enter leads, not just that a picture has the focus.
        banner->setAccessibleDescription(
            FBannerClickURL.isEmpty() ? QString()
                                      : tr("Opens %1 in the web browser").arg(FBannerClickURL));
    }
    // The result is kept until the end, so a banner that cannot be loaded does not stop the links,
    // style sheet and icon from being applied.
    const TStepResult banner = LoadBanner(brand);

    FC.panLinks->setVisible(brand.LinkPanelVisible);
    SetLink(FC.lblLink1URL, brand.Link1Caption, brand.Link1URL);
    SetLink(FC.lblLink2URL, brand.Link2Caption, brand.Link2URL);

    if (!brand.StyleSheet.isEmpty())
        setStyleSheet(brand.StyleSheet);
    if (!brand.IconPath.isEmpty()) {
        const QIcon icon(brand.IconPath);
        if (!icon.isNull()) {
            setWindowIcon(icon);
            if (FC.bsTrayIcon1)
                FC.bsTrayIcon1->setIcon(icon);
        }
    }
    return banner;
}

QString TfrmMain::MakeMoneyCaption() {
    return tr("&Make Money");
}

TStepResult TfrmMain::LoadBanner(const TWindowBrand& brand) {
    // Having no banner is a valid brand, not a failure: the panel is hidden and the step succeeds.
    if (!brand.BannerPanelVisible || brand.BannerPicturePath.isEmpty()) {
        FC.panBanner->setVisible(false);
        return {};
    }
    const TBannerShown shown = ShowBannerPicture(
        {brand.BannerPicturePath, brand.BannerPictureFormat, brand.BannerAnimated}, FC.panBanner,
        FC.imgBanner, FC.gifBanner);
    if (!shown.Ok)
        return TStepResult::Failed(shown.Error);
    // The labels may have a new size now, so the offsets computed for the old one no longer fit.
    CenterBanner();
    return {};
}

void TfrmMain::SetLink(QLabel* label, const QString& caption, const QString& url) {
    // The property keeps the address as given, while the href below needs it escaped.
    // linkActivated hands OpenLink the decoded address again, so "a?x=1&y=2" arrives unchanged.
    label->setProperty("url", url);
    label->setAccessibleName(caption);
    // The caption is the brand's text as written: escaped, its blanks and line breaks kept.
    label->setText(caption.isEmpty()
                       ? QString()
                       : QStringLiteral("<a href=\"%1\" style=\"white-space: pre\">%2</a>")
                             .arg(url.toHtmlEscaped(), caption.toHtmlEscaped()));
}

// ---- Show and banner ----------------------------------------------------------------------

void TfrmMain::FormShow() {
    if (FWelcomeText.isEmpty()) {
        // The welcome page is gone for good; the main page is the only one.
        if (FC.stsWelcome) {
            FC.pgcPrinc->removeWidget(FC.stsWelcome);
            delete FC.stsWelcome;
            FC.stsWelcome = nullptr;
            FC.prfWelcome = nullptr;
            FC.bsSkinButton1 = nullptr;
        }
        // Typing at start-up goes into the article, never into a button a blank would press.
        if (!FShown)
            FC.edtTitle->setFocus(Qt::OtherFocusReason);
    } else if (FC.prfWelcome) {
        FC.prfWelcome->ShowHtml(FWelcomeText);
        FC.bsSkinButton1->setFocus();
    }
    FC.pgcPrinc->setCurrentIndex(0);
    CenterBanner();
}

QPoint TfrmMain::BannerTopLeft(QSize panel, QSize picture) {
    // A picture of 468x60 in a panel of 500x80 lands at (250 - 234, 40 - 30) = (16, 10). A picture
    // wider than its panel gets a negative offset, -34 for a panel of 400, and is cut evenly on
    // both sides.
    return {panel.width() / 2 - picture.width() / 2, panel.height() / 2 - picture.height() / 2};
}

void TfrmMain::CenterBanner() {
    FC.imgBanner->move(BannerTopLeft(FC.panBanner->size(), FC.imgBanner->size()));
    FC.gifBanner->move(BannerTopLeft(FC.panBanner->size(), FC.gifBanner->size()));
}

void TfrmMain::FormResize() {
    CenterBanner();
}

// ---- Handlers -----------------------------------------------------------------------------

void TfrmMain::bsSkinButton1Click() {
    FC.pgcPrinc->setCurrentWidget(FC.stsMain);
    FC.edtTitle->setFocus(Qt::OtherFocusReason);
    if (!FWelcomeText.isEmpty() && !FC.Timer1->isActive())
        StartTimer1();
}

void TfrmMain::imgBannerClick() {
    if (!FBannerClickURL.isEmpty())
        OpenInDefaultBrowser(FBannerClickURL);
}

void TfrmMain::gifBannerClick() {
    imgBannerClick();
}

void TfrmMain::btnMakeMoneyClick() {
    // An empty or non-web address is refused there: nothing starts.
    OpenInDefaultBrowser(FAffiliateURL);
}

void TfrmMain::btnHelpClick() {
    // A brand's help page, as the brand gives it; otherwise the program's own.
    if (!FAppHelpURL.isEmpty()) {
        OpenInDefaultBrowser(FAppHelpURL);
        return;
    }
    const QString help = HelpFile();
    if (help.isEmpty())
        ShowError(tr("The help page is missing from this installation (%1).")
                      .arg(FFolders.InstallationFile(QString::fromLatin1(HelpFileName))));
    else if (!OpenLocalFile(help))
        ShowError(tr("Cannot open the help page %1.").arg(help));
}

QString TfrmMain::HelpFile() const {
    const QString path = FFolders.InstallationFile(QString::fromLatin1(HelpFileName));
    return QFileInfo(path).isFile() ? path : QString();
}

void TfrmMain::btnSelectAllClick() {
    FC.lbxDirectories->selectAll();
}

void TfrmMain::btnClearClick() {
    FC.lbxDirectories->clearSelection();
    // clearSelection leaves the current item in place, so it is dropped separately.
    FC.lbxDirectories->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

void TfrmMain::OpenLink(const QString& url) {
    OpenInDefaultBrowser(url);
}

void TfrmMain::Timer1Timer() {
    // Stopped before the hook runs: a repeating timer could otherwise fire again while the hook
    // waits in an event loop of its own.
    FC.Timer1->stop();
    if (Hooks.StartupCheck)
        Hooks.StartupCheck();
}

// ---- Tray and closing ---------------------------------------------------------------------

void TfrmMain::MinimiseToTray() {
    // Needs a tray icon, which changeEvent checks before it schedules this call.
    hide();
    FC.bsTrayIcon1->show();
}

void TfrmMain::ShowApplication1Click() {
    if (FC.bsTrayIcon1)
        FC.bsTrayIcon1->hide();
    // Clears just the minimised bit, so a window that was maximised comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // A hidden window reaches FormShow through showEvent; a visible one gets no show event from
    // show(), so FormShow is called directly.
    if (isVisible())
        FormShow(); // shown already: a restore all the same
    else
        show();
    raise();
    activateWindow();
}

void TfrmMain::Exit1Click() {
    // The stop is requested before pending events are handled, so handlers that run in
    // processEvents already find it set. close() then leads to FormClose, which requests it again
    // for the other ways of closing.
    RequestStop();
    QCoreApplication::processEvents();
    close();
}

void TfrmMain::FormClose() {
    // The flag is set before any other step, so a second close, even one arriving while a step
    // below runs, does not save or disconnect twice.
    if (FClosing)
        return;
    FClosing = true;
    // First, so a handler waiting inside a run notices as soon as it resumes.
    RequestStop();
    // A run the window leaves is interrupted, not stopped: it can be resumed.
    if (FRecorder)
        FRecorder->Interrupt();
    SaveWindowState();
    if (Hooks.DisconnectHttp)
        Hooks.DisconnectHttp();
    if (FC.bsTrayIcon1)
        FC.bsTrayIcon1->hide();
    // Quits explicitly instead of waiting for Qt to notice the last window closing. Without a
    // running event loop the call has no effect, which is why ShowAndRun looks at FClosing.
    QCoreApplication::quit();
}

void TfrmMain::FormDestroy() {
    // The browser back in its place first: the panel goes among the window's children, and
    // must not hand the view to a window already taking its children down.
    FC.frmBrowser->ReturnView();
    // The engine goes before the page and the store it uses.
    delete FEngine;
    // Cleared so that whatever still runs during the rest of the destruction finds null instead of
    // a dangling pointer.
    FEngine = nullptr;
}

// ---- Events -------------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window
    // returns; changeEvent deals with that restore.
    if (event->spontaneous())
        return;
    FormShow();
    // Holds for the first show alone. A timer requested during start-up is started now, and
    // StartTimer1 starts it directly from here on.
    if (!FShown) {
        FShown = true;
        if (FTimer1Due)
            FC.Timer1->start();
    }
}

int TfrmMain::ShowAndRun() {
    // A message box during start-up runs its own event loop, so the window may have been closed
    // before it was ever shown.
    if (FClosing)
        return 0;
    show();
    // Closing may also happen while show() runs. Its quit would then be lost, and exec() would go
    // on with no window left to end it.
    return FClosing ? 0 : QApplication::exec();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // The old state is compared with the new one because this event also reports other changes,
    // such as maximising; only entering or leaving the minimised state matters here.
    const bool wasMinimised = change->oldState() & Qt::WindowMinimized;
    const bool isMinimised = windowState() & Qt::WindowMinimized;
    if (isMinimised && !wasMinimised && FC.bsTrayIcon1 && isVisible()) {
        // Hiding inside the state change confuses some window managers: do it next.
        QTimer::singleShot(0, this, [this] {
            // Asked again, since the window may have been restored before the timer fired. With
            // this as context the call is dropped if the window is destroyed first.
            if (windowState() & Qt::WindowMinimized)
                MinimiseToTray();
        });
    } else if (wasMinimised && !isMinimised && isVisible()) {
        FormShow();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Closing is not refused: FormClose winds things up and the event is accepted whether or not a
    // run is under way.
    FormClose();
    event->accept();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // The panel can change size without the window doing so, and FormResize would miss that.
    if (watched == FC.panBanner && event->type() == QEvent::Resize)
        CenterBanner();
    else if (watched == FC.wbBrowse && event->type() == QEvent::ChildPolished) {
        // The web view adds child widgets after it is built itself, so each is caught as it is
        // polished and barred from taking the keyboard focus. Children that are not widgets give
        // null and are skipped.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->setFocusPolicy(Qt::NoFocus);
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A release is passed on to the label after the click is handled, unlike the keys further
        // down.
        if (watched == FC.imgBanner)
            imgBannerClick();
        else if (watched == FC.gifBanner)
            gifBannerClick();
    } else if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
               (watched == FC.imgBanner || watched == FC.gifBanner)) {
        // The panel around the picture shows the focus (the picture fills its own label); a
        // style sheet reads a changed property only when applied anew.
        FC.panBanner->setProperty("bannerFocus", event->type() == QEvent::FocusIn);
        // Dropping the style and applying it again makes the rules that depend on bannerFocus
        // count anew.
        FC.panBanner->style()->unpolish(FC.panBanner);
        FC.panBanner->style()->polish(FC.panBanner);
        FC.panBanner->update();
    } else if (event->type() == QEvent::KeyPress &&
               (watched == FC.imgBanner || watched == FC.gifBanner)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Space) {
            watched == FC.imgBanner ? imgBannerClick() : gifBannerClick();
            // The key is used up here so that nothing else acts on it; other keys, Tab among them,
            // go on as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
