/*
 * Builds a panel with a banner on top and, while a view is lent to it, that view filling the space
 * below. TakeView records the view's parent, window state, geometry and focus policy before moving
 * it, and ReturnView undoes the move from those records, so the two work as a pair; the destructor
 * runs the second half too. The buttons and closing only raise signals: acting on them, including
 * hiding the banner, is left to whoever is connected.
 */
#include "FBrowser.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineView>

TfrmBrowser::TfrmBrowser(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(tr("Browser"));
    setAccessibleName(tr("Browser"));
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);

    panPersonNeeded = new QWidget(this);
    // The style sheet below selects the banner by this object name, so the two must change
    // together.
    panPersonNeeded->setObjectName(QStringLiteral("panPersonNeeded"));
    panPersonNeeded->setAttribute(Qt::WA_StyledBackground);
    // Plain colours of its own: it must stand out whatever skin the window wears.
    panPersonNeeded->setStyleSheet(
        QStringLiteral("#panPersonNeeded { background: #fff4c2; border-bottom: 1px solid #c9a400; }"
                       "#panPersonNeeded QLabel { color: #222222; }"));
    auto* banner = new QHBoxLayout(panPersonNeeded);
    banner->setContentsMargins(8, 6, 8, 6);
    auto* texts = new QVBoxLayout;
    lblPersonNeeded =
        new QLabel(tr("This page needs you: solve it, then press Continue"), panPersonNeeded);
    lblPersonNeeded->setObjectName(QStringLiteral("lblPersonNeeded"));
    QFont bold = lblPersonNeeded->font();
    bold.setBold(true);
    lblPersonNeeded->setFont(bold);
    lblPersonWhat = new QLabel(panPersonNeeded);
    lblPersonWhat->setObjectName(QStringLiteral("lblPersonWhat"));
    // Text from the directory and its page: shown as it stands, never as markup.
    lblPersonWhat->setTextFormat(Qt::PlainText);
    lblPersonWhat->setWordWrap(true);
    texts->addWidget(lblPersonNeeded);
    texts->addWidget(lblPersonWhat);
    banner->addLayout(texts, 1);
    btnContinue = new QPushButton(tr("C&ontinue"), panPersonNeeded);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    btnContinue->setAccessibleName(tr("Continue"));
    btnContinue->setAccessibleDescription(
        tr("Go on with this directory once you have solved the page"));
    btnSkip = new QPushButton(tr("S&kip"), panPersonNeeded);
    btnSkip->setObjectName(QStringLiteral("btnSkip"));
    btnSkip->setAccessibleName(tr("Skip"));
    btnSkip->setAccessibleDescription(tr("Leave this directory as failed and go on with the next"));
    banner->addWidget(btnContinue);
    banner->addWidget(btnSkip);
    FLayout->addWidget(panPersonNeeded);
    // Hidden explicitly, so that showing the panel does not bring the banner up with it;
    // PersonNeededShown reads this same state.
    panPersonNeeded->hide();

    connect(btnContinue, &QPushButton::clicked, this, &TfrmBrowser::ContinueClicked);
    connect(btnSkip, &QPushButton::clicked, this, &TfrmBrowser::SkipClicked);
}

TfrmBrowser::~TfrmBrowser() {
    // The view belongs to whoever parked it: it must not go with this panel.
    ReturnView();
}

void TfrmBrowser::TakeView(QWebEngineView* view) {
    if (!view || FView == view)
        return;
    // One view is held at a time: the earlier one goes back while the FHome fields still describe
    // it.
    ReturnView();
    FView = view;
    // Read before setParent, which changes the parent, the window state and the position.
    FHome = view->parentWidget();
    FHomeWindow = view->isWindow();
    FHomeGeometry = view->geometry();
    FHomeFocus = view->focusPolicy();
    view->setParent(this);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setAccessibleName(tr("Directory page"));
    FLayout->addWidget(view, 1);
    // setParent hides a widget, so the view has to be shown again.
    view->show();
}

void TfrmBrowser::ReturnView() {
    QWebEngineView* view = FView;
    // Cleared before the view is moved, so HoldsView is already false and a nested call returns at
    // once. The pointer is also null when the view was destroyed meanwhile.
    FView = nullptr;
    if (!view)
        return;
    FLayout->removeWidget(view);
    view->setFocusPolicy(FHomeFocus);
    if (FHomeWindow) {
        // A window of its own, off-screen, as it was created.
        view->setParent(nullptr, Qt::Tool);
        view->setAttribute(Qt::WA_ShowWithoutActivating);
    } else {
        view->setParent(FHome);
    }
    // Set after the reparenting, because the layout had resized the view to fit this panel.
    view->setGeometry(FHomeGeometry);
    // Shown even where nobody sees it: a page without a visible view is throttled.
    view->show();
    if (!FHomeWindow)
        view->lower();
}

void TfrmBrowser::ShowPersonNeeded(const QString& directory, const QString& what) {
    lblPersonWhat->setText(directory.isEmpty() ? what : directory + QStringLiteral(": ") + what);
    lblPersonWhat->setAccessibleDescription(lblPersonWhat->text());
    panPersonNeeded->show();
    btnContinue->setDefault(true);
}

void TfrmBrowser::HidePersonNeeded() {
    panPersonNeeded->hide();
    lblPersonWhat->clear();
}

bool TfrmBrowser::PersonNeededShown() const {
    // isHidden rather than isVisible: the banner counts as shown even while the panel itself is
    // not on screen.
    return !panPersonNeeded->isHidden();
}

void TfrmBrowser::closeEvent(QCloseEvent* event) {
    event->accept();
    emit Closed();
}
