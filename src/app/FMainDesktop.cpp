// The main window on the desktop: where it opens, what it keeps for the next start, the
// keyboard, and what assistive technology reads of it.
#include "FMain.h"

#include "EnterPressesButtons.h"
#include "FBrowser.h"
#include "NewsNotice.h"
#include "WindowPlacement.h"
#include "WindowState.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QWindow>
#include <cstdio>

namespace {
// The splitter's sizes, when they are as many as its panes; the splitter keeps every pane at
// its minimum whatever the numbers say.
void RestoreSizes(QSplitter* splitter, const QList<int>& sizes) {
    if (sizes.size() == splitter->count())
        splitter->setSizes(sizes);
}
} // namespace

void TfrmMain::RestoreWindowState() {
    const TWindowState state = LoadWindowState(WindowStateFile());
    RestoreSizes(FC.splDirectories, state.DirectorySizes);
    RestoreSizes(FC.splLog, state.LogSizes);
    FBrowserSizes = state.BrowserSizes;
    FC.btnShowBrowser->setChecked(state.ShowBrowser);

    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    setGeometry(RestoredOrPlaced(state.Geometry, areas, primary->availableGeometry(), DesignSize,
                                 minimumSizeHint(), AssumedWindowFrame));
    if (state.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::SaveWindowState() {
    TWindowState state;
    const bool maximized = windowState() & Qt::WindowMaximized;
    state.Geometry = maximized ? normalGeometry() : geometry();
    state.Maximized = maximized;
    state.DirectorySizes = FC.splDirectories->sizes();
    state.LogSizes = FC.splLog->sizes();
    state.ShowBrowser = FC.btnShowBrowser->isChecked();
    // Sizes with the panel shown: a hidden panel's size is zero.
    if (FC.frmBrowser->isVisible() && !FC.frmBrowser->isWindow())
        FBrowserSizes = FC.splBrowser->sizes();
    state.BrowserSizes = FBrowserSizes;
    QString error;
    // Only the next start's comfort is at stake: say so, but do not hold up closing.
    if (!::SaveWindowState(WindowStateFile(), state, &error))
        std::fprintf(stderr, "inkrider: %s\n", qPrintable(error));
}

void TfrmMain::BuildShortcuts() {
    // A shortcut does what its button does, and only when that button could be pressed.
    auto press = [](QAbstractButton* button) {
        if (button->isVisible() && button->isEnabled())
            button->click();
    };
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this, press] { press(FC.btnSubmit); });
    // Escape closes the news notice first, if one is up; otherwise it is Stop.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            [this, press] {
                if (!LMDMessageHint1 || !LMDMessageHint1->Dismiss())
                    press(FC.btnStop);
            });
    // Help is there on the welcome page too, where its button is not.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &TfrmMain::btnHelpClick);

    EnterPressesButtons(this);
}

void TfrmMain::ShowStatusText(QLabel* label, const QString& text) {
    // Its text is its accessible name, announced to assistive tools as it changes.
    label->setText(text);
}
