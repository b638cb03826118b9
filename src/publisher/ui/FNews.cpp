/*
 * Lets the user pick a news item from a list and shows its text in the pane below. Showing the
 * window fills the list from the stored records. Selecting a row passes the selection guard and
 * reaches lvwItemsChange, which requests the item's HTML from TNewsClient, displays it and hands
 * the id to the save callback. FBusy ties these steps together: while it is set the guard refuses
 * selection changes and FormShow leaves the list alone.
 */
#include "FNews.h"

#include "GuardedSelectionModel.h"
#include "NewsClient.h"
#include "NewsProtocol.h"
#include "OfflineTextBrowser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum TNewsColumn { colTitle = 0, colPublished = 1, colNewsId = 2 };
}

TfrmNews::TfrmNews(const QStringList& newsList, TNewsClient& news, TSaveLastNewsId saveLastNewsId,
                   QWidget* parent)
    : QDialog(parent), FNewsList(newsList), FNews(news),
      FSaveLastNewsId(std::move(saveLastNewsId)) {
    setObjectName(QStringLiteral("frmNews"));
    setWindowTitle(tr("News"));
    setSizeGripEnabled(true);
    resize(682, 411);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setHandleWidth(10);
    splitter->setChildrenCollapsible(false);

    auto* panTop = new QWidget(splitter);
    panTop->setMinimumHeight(10);
    auto* topLayout = new QVBoxLayout(panTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    lvwItems = new QTreeWidget(panTop);
    lvwItems->setObjectName(QStringLiteral("lvwItems"));
    lvwItems->setAccessibleName(tr("News"));
    lvwItems->setColumnCount(3);
    lvwItems->setHeaderLabels({tr("News Title"), tr("Published"), QString()});
    // The hidden column carries each item's id, which lvwItemsChange reads back to request the
    // text.
    lvwItems->setColumnHidden(colNewsId, true);
    lvwItems->setRootIsDecorated(false);
    lvwItems->setItemsExpandable(false);
    lvwItems->setSortingEnabled(false);
    lvwItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwItems->header()->setStretchLastSection(false);
    lvwItems->header()->setSectionResizeMode(colTitle, QHeaderView::Stretch);
    lvwItems->header()->setSectionResizeMode(colPublished, QHeaderView::Interactive);
    lvwItems->header()->resizeSection(colPublished, 160);
    // Keep the selection visible when the list loses focus.
    QPalette palette = lvwItems->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    lvwItems->setPalette(palette);
    // setSelectionModel does not delete the model it replaces, so the old one is remembered here
    // and deleted once the guard is in its place.
    QItemSelectionModel* previous = lvwItems->selectionModel();
    FSelectionGuard = new TGuardedSelectionModel(
        lvwItems->model(), [this] { return lvwItemsChanging(); }, lvwItems);
    lvwItems->setSelectionModel(FSelectionGuard);
    delete previous;
    connect(FSelectionGuard, &QItemSelectionModel::selectionChanged, this,
            &TfrmNews::lvwItemsChange);
    topLayout->addWidget(lvwItems);

    prfEditorNews = new TOfflineTextBrowser(splitter);
    prfEditorNews->setObjectName(QStringLiteral("prfEditorNews"));
    prfEditorNews->setAccessibleName(tr("News text"));
    prfEditorNews->setMinimumHeight(10);
    // The order matters: the list becomes index 0 and the text index 1, which the stretch factor
    // and the sizes below rely on.
    splitter->addWidget(panTop);
    splitter->addWidget(prfEditorNews);
    splitter->setStretchFactor(1, 1);
    // The text gets what the other parts leave of the initial height: 411 less 105 for the list,
    // 41 for the button panel and 10 for the handle is 255.
    splitter->setSizes({105, 411 - 105 - 41 - 10});

    auto* panBottom = new QWidget(this);
    panBottom->setFixedHeight(41);
    auto* bottomLayout = new QHBoxLayout(panBottom);
    btnExit = new QPushButton(tr("Close"), panBottom);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setAccessibleName(tr("Close"));
    btnExit->setFixedSize(97, 20);
    // Enter presses an auto-default button of a QDialog, so without this Enter in the list could
    // close the window.
    btnExit->setAutoDefault(false);
    connect(btnExit, &QPushButton::clicked, this, &TfrmNews::btnExitClick);
    // Centred, so the button keeps its relative place as the window is resized.
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(btnExit);
    bottomLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(panBottom);
}

// QWidget deletes lvwItems only after this class's members are gone. The empty guard no longer
// calls lvwItemsChanging, and the disconnect keeps lvwItemsChange from running on members that no
// longer exist.
TfrmNews::~TfrmNews() {
    // The list outlives this part of the window while the base class tears it down.
    FSelectionGuard->SetAllowChange({});
    disconnect(FSelectionGuard, nullptr, this, nullptr);
}

void TfrmNews::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmNews::FormShow() {
    // A show event during a request must not delete the row whose text is being fetched.
    if (FBusy)
        return;
    // Qt can send more than one show event to the same window; clearing first keeps the records
    // from being listed twice.
    lvwItems->clear();
    for (const QString& record : FNewsList) {
        const TNewsRecord news = SplitNewsRecord(record);
        auto* item = new QTreeWidgetItem(lvwItems);
        item->setText(colTitle, news.Title);
        item->setText(colPublished, news.Published);
        item->setText(colNewsId, news.NewsId);
    }
}

bool TfrmNews::lvwItemsChanging() const {
    return !FBusy;
}

void TfrmNews::lvwItemsChange() {
    // A cleared selection also arrives here; it requests nothing and leaves the last text on
    // display.
    const QList<QTreeWidgetItem*> selected = lvwItems->selectedItems();
    if (selected.isEmpty())
        return;
    const QString newsId = selected.first()->text(colNewsId);
    // Set before the request and reset after it on success and failure alike; left set, it would
    // freeze the selection for good.
    FBusy = true;
    SetWaitCursor(true);
    QString html;
    // The id is reported only once its text has been shown. After a failed request the pane keeps
    // the earlier text and nothing is saved.
    if (FNews.GetBrandNewsDetails(newsId, html)) {
        prfEditorNews->ShowHtml(html);
        if (FSaveLastNewsId)
            FSaveLastNewsId(newsId);
    }
    SetWaitCursor(false);
    FBusy = false;
}

// Calls do not nest: unsetCursor drops the widget's own cursor instead of restoring one it had
// before.
void TfrmNews::SetWaitCursor(bool wait) {
    for (QWidget* widget : {static_cast<QWidget*>(lvwItems), static_cast<QWidget*>(prfEditorNews),
                            static_cast<QWidget*>(this)}) {
        if (wait)
            widget->setCursor(Qt::WaitCursor);
        else
            widget->unsetCursor();
    }
}

void TfrmNews::btnExitClick() {
    accept();
}
