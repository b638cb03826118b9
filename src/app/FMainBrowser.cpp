// The main window's browser panel: "Show Browser", and a directory that waits for the user
// (its banner, Continue and Skip). The pause itself is TSubmitEngine's.
#include "FBrowser.h"
#include "FMain.h"
#include "SubmitEngine.h"
#include "WebPage.h"

#include <QApplication>
#include <QPushButton>
#include <QSplitter>
#include <QWebEngineView>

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
        return;
    }
    if (show == FC.frmBrowser->isVisible())
        return;
    if (show) {
        FC.frmBrowser->TakeView(view);
        FC.frmBrowser->show();
        if (FBrowserSizes.size() == 2 && FBrowserSizes[0] > 0 && FBrowserSizes[1] > 0)
            FC.splBrowser->setSizes(FBrowserSizes);
        else
            FC.splBrowser->setSizes({FC.splBrowser->width() / 2, FC.splBrowser->width() / 2});
    } else {
        FBrowserSizes = FC.splBrowser->sizes();
        FC.frmBrowser->hide();
        FC.frmBrowser->ReturnView();
    }
}

void TfrmMain::ConnectPersonNeeded() {
    connect(FC.frmBrowser, &TfrmBrowser::ContinueClicked, this, &TfrmMain::btnContinueClick);
    connect(FC.frmBrowser, &TfrmBrowser::SkipClicked, this, &TfrmMain::btnSkipClick);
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
