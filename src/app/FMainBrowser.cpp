// The main window's browser panel: "Show Browser", and a directory that waits for the user
// (its banner, Continue and Skip). The pause itself is TSubmitEngine's.
#include "FBrowser.h"
#include "FMain.h"
#include "SubmitEngine.h"
#include "WebPage.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>

void TfrmMain::btnShowBrowserClick() {
    UpdateBrowserPanel();
}

void TfrmMain::btnContinueClick() {
    if (FEngine)
        FEngine->ContinueDirectory();
}

void TfrmMain::btnSkipClick() {
    if (FEngine)
        FEngine->SkipDirectory();
}

namespace {
// Below this the page is of little use in a panel: it gets a window of its own instead.
constexpr int BrowserPanelMinWidth = 420;
} // namespace

int TfrmMain::MainPageMinimumWidth() const {
    // The main page's content whole, with room for its vertical scroll bar.
    return FC.panMain->minimumSizeHint().width() +
           FC.scbMain->verticalScrollBar()->sizeHint().width() + 2 * FC.scbMain->frameWidth();
}

void TfrmMain::UpdateBrowserPanel() {
    const bool paused = FEngine && FEngine->DirectoryPaused();
    const bool show = FC.btnShowBrowser->isChecked() || paused;
    // With several pages, the page of the directory that waits; otherwise the first.
    const auto* pausedPage = paused ? qobject_cast<TWebPage*>(FEngine->PausedPage()) : nullptr;
    QWebEngineView* view = pausedPage ? pausedPage->View() : FC.wbBrowse;
    if (show && FC.frmBrowser->isVisible()) {
        FC.frmBrowser->TakeView(view);
        if (paused)
            FC.frmBrowser->ShowPersonNeeded(FEngine->PausedDirectory(), FEngine->PausedWhat());
        if (FC.frmBrowser->isWindow())
            FC.frmBrowser->raise();
        return;
    }
    if (show == FC.frmBrowser->isVisible())
        return;
    if (show) {
        FC.frmBrowser->TakeView(view);
        // The article, the directories and the tool bar keep their whole width; the page takes
        // the rest, or a window of its own where the rest is too narrow for it.
        const int mainWidth = MainPageMinimumWidth();
        const int room = FC.splBrowser->width() - mainWidth - FC.splBrowser->handleWidth();
        if (room >= BrowserPanelMinWidth) {
            FC.scbMain->setMinimumWidth(mainWidth);
            FC.frmBrowser->show();
            const bool remembered =
                FBrowserSizes.size() == 2 && FBrowserSizes[0] >= mainWidth && FBrowserSizes[1] > 0;
            FC.splBrowser->setSizes(remembered ? FBrowserSizes : QList<int>{mainWidth, room});
        } else {
            ShowBrowserWindow();
        }
    } else {
        if (FC.frmBrowser->isWindow()) {
            FC.frmBrowser->hide();
            FC.splBrowser->addWidget(FC.frmBrowser); // back into the window, hidden
        } else {
            FBrowserSizes = FC.splBrowser->sizes();
        }
        FC.frmBrowser->hide();
        FC.frmBrowser->ReturnView();
        FC.scbMain->setMinimumWidth(0);
    }
}

void TfrmMain::ShowBrowserWindow() {
    // A window of the main window's: it goes with it, and closing it turns "Show Browser" off.
    FC.frmBrowser->setParent(this, Qt::Window);
    FC.frmBrowser->setWindowTitle(tr("Browser") + QStringLiteral(" \u2014 ") + windowTitle());
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    FC.frmBrowser->resize(std::min(1024, area.width() * 3 / 4),
                          std::min(768, area.height() * 3 / 4));
    FC.frmBrowser->move(area.center() - FC.frmBrowser->rect().center());
    FC.frmBrowser->show();
    FC.frmBrowser->raise();
}

void TfrmMain::ConnectPersonNeeded() {
    connect(FC.frmBrowser, &TfrmBrowser::ContinueClicked, this, &TfrmMain::btnContinueClick);
    connect(FC.frmBrowser, &TfrmBrowser::SkipClicked, this, &TfrmMain::btnSkipClick);
    connect(FC.frmBrowser, &TfrmBrowser::Closed, this, [this] {
        // Its own window closed: back into the main window (after the close has run), and
        // "Show Browser" is off. A directory that waits for the user still needs the page.
        QTimer::singleShot(0, this, [this] {
            if (FClosing || !FC.frmBrowser->isWindow())
                return;
            FC.splBrowser->addWidget(FC.frmBrowser);
            FC.frmBrowser->hide();
            FC.frmBrowser->ReturnView();
            const QSignalBlocker blocker(FC.btnShowBrowser);
            FC.btnShowBrowser->setChecked(false);
            UpdateBrowserPanel();
        });
    });
    connect(FEngine, &TSubmitEngine::PersonNeeded, this,
            [this](const QString& url, const QString& what) {
                // Another page's directory may be waiting already: it is shown first.
                if (FEngine->DirectoryPaused())
                    FC.frmBrowser->ShowPersonNeeded(FEngine->PausedDirectory(),
                                                    FEngine->PausedWhat());
                else
                    FC.frmBrowser->ShowPersonNeeded(url, what);
                UpdateBrowserPanel();
                FC.frmBrowser->btnContinue->setFocus(Qt::OtherFocusReason);
                // The user may be elsewhere: the desktop marks the window as wanting attention.
                QApplication::alert(this);
            });
    connect(FEngine, &TSubmitEngine::PersonAnswered, this, [this] {
        // The next waiting directory, if another page has one, takes the panel.
        if (!FEngine->DirectoryPaused())
            FC.frmBrowser->HidePersonNeeded();
        UpdateBrowserPanel();
    });
}
