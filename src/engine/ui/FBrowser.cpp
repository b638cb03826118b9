/*
 * Hosts a web view borrowed from elsewhere, under an address bar and a banner that asks a person
 * to solve the page. TakeView notes where the view lived and moves it in; ReturnView undoes that
 * from the notes, and also runs before another view is taken and in the destructor. While a view
 * is held, its URL, title and load signals lead to ShowPageState, which refreshes the labels and
 * lays a waiting text over a blank page. The buttons only raise signals for whoever connects to
 * them.
 */
#include "FBrowser.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

    panAddress = new QWidget(this);
    panAddress->setObjectName(QStringLiteral("panAddress"));
    auto* address = new QVBoxLayout(panAddress);
    address->setContentsMargins(6, 4, 6, 4);
    address->setSpacing(2);
    lblPageTitle = new QLabel(panAddress);
    lblPageTitle->setObjectName(QStringLiteral("lblPageTitle"));
    // The page's own words: shown as they stand, never as markup; the name follows the text.
    lblPageTitle->setTextFormat(Qt::PlainText);
    lblPageTitle->setAccessibleDescription(tr("Page title"));
    QFont titleFont = lblPageTitle->font();
    titleFont.setBold(true);
    lblPageTitle->setFont(titleFont);
    edtPageAddress = new QLineEdit(panAddress);
    edtPageAddress->setObjectName(QStringLiteral("edtPageAddress"));
    edtPageAddress->setReadOnly(true);
    edtPageAddress->setAccessibleName(tr("Page address"));
    edtPageAddress->setFrame(false);
    address->addWidget(lblPageTitle);
    address->addWidget(edtPageAddress);
    FLayout->addWidget(panAddress);

    panPersonNeeded = new QWidget(this);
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
    panPersonNeeded->hide();

    // Kept out of FLayout because it has to overlap the view; PlaceWaiting gives it its geometry.
    // The filled background keeps the blank page from showing through.
    lblWaiting = new QLabel(tr("Waiting for the next directory"), this);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    lblWaiting->setAlignment(Qt::AlignCenter);
    lblWaiting->setAutoFillBackground(true);
    lblWaiting->setBackgroundRole(QPalette::Window);
    lblWaiting->setForegroundRole(QPalette::PlaceholderText);
    lblWaiting->hide();
    ShowPageState();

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
    ReturnView();
    FView = view;
    // Read before setParent, which changes the parent, the window state and the position:
    // ReturnView can restore only what is noted here.
    FHome = view->parentWidget();
    FHomeWindow = view->isWindow();
    FHomeGeometry = view->geometry();
    FHomeFocus = view->focusPolicy();
    view->setParent(this);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setAccessibleName(tr("Directory page"));
    FLayout->addWidget(view, 1);
    view->show();
    view->installEventFilter(this);
    FViewConnections
        << connect(view, &QWebEngineView::urlChanged, this, &TfrmBrowser::ShowPageState)
        << connect(view, &QWebEngineView::titleChanged, this, &TfrmBrowser::ShowPageState)
        << connect(view, &QWebEngineView::loadFinished, this, &TfrmBrowser::ShowPageState);
    ShowPageState();
}

void TfrmBrowser::ReturnView() {
    // FView is emptied first, so that ShowPageState below finds no view: it writes "No page",
    // clears the address and hides the waiting text. Null here means that nothing is held, or that
    // the view was destroyed elsewhere and QPointer dropped it.
    QWebEngineView* view = FView;
    FView = nullptr;
    if (!view)
        return;
    for (const QMetaObject::Connection& connection : FViewConnections)
        disconnect(connection);
    FViewConnections.clear();
    view->removeEventFilter(this);
    ShowPageState();
    FLayout->removeWidget(view);
    view->setFocusPolicy(FHomeFocus);
    // The parent is set before the geometry, because the noted rectangle is in the old parent's
    // coordinates, or in the screen's for a window of its own.
    if (FHomeWindow) {
        // A window of its own, off-screen, as it was created.
        view->setParent(nullptr, Qt::Tool);
        view->setAttribute(Qt::WA_ShowWithoutActivating);
    } else {
        view->setParent(FHome);
    }
    view->setGeometry(FHomeGeometry);
    // Shown even where nobody sees it: a page without a visible view is throttled.
    view->show();
    if (!FHomeWindow)
        view->lower();
}

void TfrmBrowser::ShowPersonNeeded(const QString& directory, const QString& what) {
    // With directory "example" and what "captcha" the line reads "example: captcha"; without a
    // directory it is just "captcha".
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
    // isHidden rather than isVisible: it answers for the banner alone, so a banner that was shown
    // counts even while the panel itself is off screen.
    return !panPersonNeeded->isHidden();
}

void TfrmBrowser::ShowPageState() {
    // No view gives an empty URL, which counts as blank; this also keeps title() below from being
    // called on a null view.
    const QUrl url = FView ? FView->url() : QUrl();
    // The blank page between directories is no page of the user's: say what happens instead.
    const bool blank = url.isEmpty() || url.toString() == QLatin1String("about:blank");
    const QString title = blank ? QString() : FView->title();
    lblPageTitle->setText(blank ? tr("No page") : title);
    // toDisplayString leaves out a password held in the URL. The cursor then goes to the start,
    // since setText leaves it at the end and a long address would show only its tail.
    edtPageAddress->setText(blank ? QString() : url.toDisplayString());
    edtPageAddress->setCursorPosition(0);
    lblWaiting->setVisible(FView && blank);
    // The view became a child after the label and so lies above it until the label is raised.
    if (lblWaiting->isVisible()) {
        PlaceWaiting();
        lblWaiting->raise();
    }
}

void TfrmBrowser::PlaceWaiting() {
    // Over the view rather than instead of it: a view that is hidden is throttled.
    if (FView)
        lblWaiting->setGeometry(FView->geometry());
}

void TfrmBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceWaiting();
}

bool TfrmBrowser::eventFilter(QObject* watched, QEvent* event) {
    // The view can move while the panel keeps its size, for instance when the banner appears above
    // it, and resizeEvent would not tell. The event is passed on, not consumed.
    if (watched == FView && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        PlaceWaiting();
    return QWidget::eventFilter(watched, event);
}

void TfrmBrowser::closeEvent(QCloseEvent* event) {
    // Closed is emitted before Qt hides the widget. A held view stays held unless a listener calls
    // ReturnView.
    event->accept();
    emit Closed();
}
