/*
 * Runs the history window: a list of runs, the directories of the chosen run and the evidence of
 * the chosen directory. FormShow fills FRuns, and from there a selection passes control down from
 * lvwRunsChange to lvwDirectoriesChange to ShowMarkup. Rows are matched to data by position, so
 * both lists must keep the order of FRuns and of the run's Directories. Markup is read and saved
 * on pool threads, with FMarkupRead and FMarkupSave bringing the results back. Retry and Resume
 * start nothing themselves: they fill FRequest and accept the dialog.
 */
#include "FHistory.h"

#include "DocumentText.h"
#include "EvidenceFiles.h"
#include "HistoryExport.h"
#include "HistoryWords.h"
#include "SequenceText.h"
#include "TextHelpers.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order in both enums matches the header labels passed to List in the constructor; a column
// added or moved here has to change there too.
enum TRunColumn { colRun, colStarted, colEnded, colEnd, colSource, colTitle, colAccepted };
enum TDirectoryColumn {
    colPosition,
    colUrl,
    colState,
    colDirStarted,
    colTime,
    colStep,
    colPerson,
    colRate,
    colPageSays
};
// Room for the title bar and borders the desktop puts around the window.
constexpr QMargins FrameAllowance(4, 36, 4, 4);
// Success rates look back over this many of a directory's runs.
constexpr int RateRuns = 10;

// An invalid time, such as the end of a run still going, gives an empty cell.
QString LocalTime(const QDateTime& when) {
    return when.isValid() ? QLocale().toString(when.toLocalTime(), QLocale::ShortFormat)
                          : QString();
}

// Builds a tree widget that serves as a flat table. Sorting is left off, and has to stay off as
// long as ChosenRun and ChosenDirectory take a row number as an index into the data.
QTreeWidget* List(QWidget* parent, const char* name, const QString& accessibleName,
                  const QStringList& headers) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(accessibleName);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption,
                    const QString& accessibleName) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(accessibleName);
    // Push buttons in a dialog are auto-default in Qt, so without this Enter pressed in a list
    // could click one of them.
    button->setAutoDefault(false);
    return button;
}

// A list with its label above it; the label's mnemonic moves the focus to the list.
QWidget* Labelled(QWidget* parent, const QString& caption, QWidget* buddy) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, box);
    label->setBuddy(buddy);
    // The list was created as a child of the dialog; from here on box owns it.
    buddy->setParent(box);
    layout->addWidget(label);
    layout->addWidget(buddy, 1);
    return box;
}
} // namespace

TfrmHistory::TfrmHistory(const THistoryStore& store, bool runInProgress, TUserMessages& messages,
                         QWidget* parent)
    : QDialog(parent), FStore(store), FRunInProgress(runInProgress), FMessages(messages) {
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(tr("History"));
    setSizeGripEnabled(true);
    resize(900, 640);

    lvwRuns = List(this, "lvwRuns", tr("Runs"),
                   {tr("Run"), tr("Started"), tr("Ended"), tr("How it ended"), tr("Started from"),
                    tr("Article"), tr("Accepted")});
    lvwDirectories = List(this, "lvwDirectories", tr("Directories of the run"),
                          {tr("#"), tr("Directory"), tr("Outcome"), tr("Started"), tr("Time"),
                           tr("Step"), tr("Person"), tr("Success rate"), tr("What the page said")});

    pgcEvidence = new QTabWidget(this);
    pgcEvidence->setObjectName(QStringLiteral("pgcEvidence"));
    pgcEvidence->setAccessibleName(tr("Evidence"));
    rchLines = new QTextEdit(pgcEvidence);
    rchLines->setObjectName(QStringLiteral("rchLines"));
    rchLines->setAccessibleName(tr("Log lines"));
    rchLines->setReadOnly(true);
    scbShot = new QScrollArea(pgcEvidence);
    scbShot->setObjectName(QStringLiteral("scbShot"));
    imgShot = new QLabel(scbShot);
    imgShot->setObjectName(QStringLiteral("imgShot"));
    imgShot->setAccessibleName(tr("Screenshot"));
    imgShot->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scbShot->setWidget(imgShot);
    // The label fills the pane while it holds a short text and keeps the full size of a larger
    // screenshot, for which the scroll area then shows its bars.
    scbShot->setWidgetResizable(true);
    // The markup is shown as text: nothing of the page runs or loads here.
    memMarkup = new QPlainTextEdit(pgcEvidence);
    memMarkup->setObjectName(QStringLiteral("memMarkup"));
    memMarkup->setAccessibleName(tr("Markup"));
    memMarkup->setReadOnly(true);
    memMarkup->setLineWrapMode(QPlainTextEdit::NoWrap);
    pgcEvidence->addTab(rchLines, tr("&Log"));
    pgcEvidence->addTab(scbShot, tr("Screens&hot"));
    pgcEvidence->addTab(memMarkup, tr("Mar&kup"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splHistory"));
    // Keeps a pane from being dragged down to nothing, where its list would seem to have vanished.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(Labelled(splitter, tr("R&uns:"), lvwRuns));
    splitter->addWidget(Labelled(splitter, tr("&Directories of the run:"), lvwDirectories));
    splitter->addWidget(pgcEvidence);
    // The three heights add up to the 640 of the initial window; the splitter scales them to the
    // room it really gets.
    splitter->setSizes({180, 200, 260});

    btnRetryFailed = Button(this, "btnRetryFailed", tr("&Retry Failed"), tr("Retry Failed"));
    btnResume = Button(this, "btnResume", tr("Res&ume"), tr("Resume"));
    btnExport = Button(this, "btnExport", tr("&Export..."), tr("Export"));
    btnSaveMarkup = Button(this, "btnSaveMarkup", tr("&Save Markup..."), tr("Save Markup"));
    btnClose = Button(this, "btnClose", tr("&Close"), tr("Close"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnRetryFailed, btnResume, btnExport, btnSaveMarkup})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(lvwRuns, &QTreeWidget::itemSelectionChanged, this, &TfrmHistory::lvwRunsChange);
    connect(lvwDirectories, &QTreeWidget::itemSelectionChanged, this,
            &TfrmHistory::lvwDirectoriesChange);
    connect(btnRetryFailed, &QPushButton::clicked, this, &TfrmHistory::btnRetryFailedClick);
    connect(btnResume, &QPushButton::clicked, this, &TfrmHistory::btnResumeClick);
    connect(btnExport, &QPushButton::clicked, this, &TfrmHistory::btnExportClick);
    connect(btnSaveMarkup, &QPushButton::clicked, this, &TfrmHistory::btnSaveMarkupClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(&FMarkupRead, &QFutureWatcherBase::finished, this, &TfrmHistory::MarkupRead);
    connect(&FMarkupSave, &QFutureWatcherBase::finished, this, &TfrmHistory::MarkupSaved);
    // Has to come last: filling the list runs the handlers connected above, and these touch the
    // buttons and evidence panes.
    FormShow();
}

void TfrmHistory::showEvent(QShowEvent* event) {
    // The exchange returns the old value, so only the first show fits the size and sets the focus;
    // a size the user chose survives hiding and showing again.
    const bool first = !std::exchange(FShown, true);
    if (first) {
        // A small screen gets a smaller window, whole on it (the dialog's own placement keeps
        // it there); its lists and evidence scroll.
        const QWidget* anchor = parentWidget() ? parentWidget() : this;
        // With 800 by 600 available, the allowance takes 4 + 4 from the width and 36 + 4 from the
        // height, so a window of 900 by 640 becomes 792 by 560. The minimum size hint is applied
        // last and wins over the screen limit.
        if (const QScreen* shown = anchor->screen())
            resize(size()
                       .boundedTo(shown->availableGeometry().marginsRemoved(FrameAllowance).size())
                       .expandedTo(minimumSizeHint()));
    }
    // Follows the resize because QDialog places the window here by the size it has at this moment.
    QDialog::showEvent(event);
    if (first)
        lvwRuns->setFocus();
}

void TfrmHistory::FormShow() {
    QString error;
    const std::optional<QList<THistoryRun>> runs = FStore.Runs(&error);
    // No value means the read failed and gives a warning; an empty history is a valid empty list
    // and passes silently. Either way the window goes on with what it has.
    if (!runs)
        FMessages.Warning(error);
    FRuns = runs.value_or(QList<THistoryRun>());
    lvwRuns->clear();
    for (const THistoryRun& run : FRuns) {
        auto* item = new QTreeWidgetItem(lvwRuns);
        item->setText(colRun, QString::number(run.Id));
        item->setText(colStarted, LocalTime(run.Started));
        item->setText(colEnded, LocalTime(run.Ended));
        item->setText(colEnd, run.Incomplete
                                  ? tr("%1 (record incomplete)").arg(RunEndCaption(run.End))
                                  : RunEndCaption(run.End));
        item->setText(colSource, RunSourceCaption(run));
        item->setText(colTitle, run.Title);
        item->setText(colAccepted,
                      tr("%1 of %2").arg(run.AcceptedCount()).arg(run.Directories.size()));
        // SelectRun looks a run up by this number, so it does not depend on the displayed text.
        item->setData(colRun, Qt::UserRole, run.Id);
    }
    if (lvwRuns->topLevelItemCount() > 0)
        lvwRuns->setCurrentItem(lvwRuns->topLevelItem(0));
    // An empty list selects nothing and sends no signal, yet the buttons and the lower panes still
    // have to be set.
    lvwRunsChange();
}

// Returns false and leaves the selection as it was when the run is not in the list. When it is,
// setting the current item brings the lower panes along through the selection signal.
bool TfrmHistory::SelectRun(qint64 run) {
    for (int i = 0; i < lvwRuns->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvwRuns->topLevelItem(i);
        if (item->data(colRun, Qt::UserRole).toLongLong() == run) {
            lvwRuns->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

// With no current item the index is -1 and the result is null. The pointer leads into FRuns, so it
// must not be kept past the next FormShow, which replaces that list.
const THistoryRun* TfrmHistory::ChosenRun() const {
    const int row = lvwRuns->indexOfTopLevelItem(lvwRuns->currentItem());
    return row >= 0 && row < FRuns.size() ? &FRuns.at(row) : nullptr;
}

// The row counts within the chosen run, so this depends on lvwDirectories having been filled from
// that same run. The pointer is as short-lived as the one from ChosenRun.
const THistoryDirectory* TfrmHistory::ChosenDirectory() const {
    const THistoryRun* run = ChosenRun();
    const int row = lvwDirectories->indexOfTopLevelItem(lvwDirectories->currentItem());
    return run && row >= 0 && row < run->Directories.size() ? &run->Directories.at(row) : nullptr;
}

void TfrmHistory::lvwRunsChange() {
    lvwDirectories->clear();
    const THistoryRun* run = ChosenRun();
    btnExport->setEnabled(run != nullptr);
    // A plan of directories that may have the article only still asks whether to send again.
    auto any = [](const TRunPlan& plan) {
        return !plan.Urls.isEmpty() || !plan.MaybeSent.isEmpty();
    };
    // A stopped run whose one directory timed out after sending gives empty Urls and one entry in
    // MaybeSent: Retry Failed is enabled, while Resume stays off because ResumePlan takes
    // interrupted runs only. FRunInProgress disables both whatever the plans hold.
    btnRetryFailed->setEnabled(!FRunInProgress && run && any(RetryPlan(*run)));
    btnResume->setEnabled(!FRunInProgress && run && any(ResumePlan(*run)));
    if (run) {
        QStringList urls;
        for (const THistoryDirectory& directory : run->Directories)
            urls << directory.Url;
        QString error;
        // The rates of all the run's URLs are fetched in one call before the rows are built. If
        // that fails the table is empty, value() yields a rate with zero counts, and the rest of
        // each row is filled all the same.
        const QHash<QString, TSuccessRate> rates =
            FStore.SuccessRates(urls, RateRuns, &error).value_or(QHash<QString, TSuccessRate>());
        for (const THistoryDirectory& directory : run->Directories) {
            auto* item = new QTreeWidgetItem(lvwDirectories);
            item->setText(colPosition, QString::number(directory.Position));
            item->setText(colUrl, directory.Url);
            item->setText(colState, DirectoryStateCaption(directory, run->End));
            item->setText(colDirStarted, LocalTime(directory.Started));
            // A duration needs both times. A start at 12:00:00.000 and an end at 12:00:12.340 are
            // 12340 ms apart and show as "12.3 s"; a directory cut off before its end leaves the
            // cell empty.
            if (directory.Started.isValid() && directory.Ended.isValid())
                item->setText(
                    colTime,
                    tr("%1 s").arg(double(directory.Started.msecsTo(directory.Ended)) / 1000.0, 0,
                                   'f', 1));
            item->setText(colStep,
                          directory.Step > 0 ? QString::number(directory.Step) : QString());
            item->setText(colPerson, PersonCaption(directory.Person));
            item->setText(colRate, SuccessRateCaption(rates.value(directory.Url)));
            item->setText(colPageSays, directory.PageSays);
            item->setToolTip(colPageSays, directory.PageSays);
        }
        if (lvwDirectories->topLevelItemCount() > 0)
            lvwDirectories->setCurrentItem(lvwDirectories->topLevelItem(0));
    }
    // A run without directories selects no row, so this call and not a signal makes sure that the
    // evidence panes and Save Markup match the empty choice.
    lvwDirectoriesChange();
}

void TfrmHistory::lvwDirectoriesChange() {
    // Cleared before anything is looked up, so that the early return below cannot leave the
    // previous directory's evidence on view.
    rchLines->clear();
    memMarkup->clear();
    imgShot->clear();
    EnableSaveMarkup();
    const THistoryDirectory* directory = ChosenDirectory();
    if (!directory)
        return;
    QString error;
    for (const THistoryLine& line :
         FStore.Lines(directory->Id, &error).value_or(QList<THistoryLine>())) {
        // The text goes in through a cursor as plain characters with a colour by kind, so anything
        // in a log line that looks like HTML is shown as it is.
        QTextCharFormat format;
        format.setForeground(LogKindColor(line.Kind));
        QTextCursor cursor(rchLines->document());
        cursor.movePosition(QTextCursor::End);
        // An empty document already has one block, which the first line uses; inserting another
        // for it would leave a blank line at the top.
        if (!rchLines->document()->isEmpty())
            cursor.insertBlock();
        // Lines kept before log lines lost their bidirectional controls lose them here.
        cursor.insertText(SafeQuotedText(line.Text), format);
    }
    // Stays null both when no screenshot is returned and when the bytes do not load as PNG, so
    // both cases end in the same message.
    QPixmap shot;
    if (const std::optional<QByteArray> png = FStore.Screenshot(*directory, &error))
        shot.loadFromData(*png, "PNG");
    if (shot.isNull()) {
        imgShot->setText(tr("No screenshot is kept for this directory."));
    } else {
        imgShot->setPixmap(shot);
    }
    // Gives assistive tools words in place of the picture: the message when there is none,
    // otherwise whose page it shows.
    imgShot->setAccessibleDescription(
        shot.isNull() ? imgShot->text() : tr("The page %1 showed at its end").arg(directory->Url));
    ShowMarkup(*directory);
}

// Puts up a placeholder at once and leaves the reading to a pool thread; MarkupRead fills in the
// text. Choosing another directory does not stop a read under way, it only makes FMarkupRead watch
// the newer one.
void TfrmHistory::ShowMarkup(const THistoryDirectory& directory) {
    if (directory.MarkupFile.isEmpty()) {
        memMarkup->setPlainText(tr("No markup is kept for this directory."));
        return;
    }
    memMarkup->setPlainText(tr("Reading the markup..."));
    auto promise = std::make_shared<QPromise<TMarkupView>>();
    FMarkupRead.setFuture(promise->future());
    promise->start();
    const QString missing = tr("No markup is kept for this directory.");
    const QString cut = tr("[The page's markup is %1 characters long; its first %2 are shown. "
                           "\"Save Markup...\" saves all of it.]");
    // The task captures copies and no pointer to the dialog, so it can finish after the window is
    // gone. The translated texts are prepared beforehand for the same reason, and the shared
    // pointer keeps the promise alive once this method has returned.
    QThreadPool::globalInstance()->start([promise, folder = FStore.EvidenceFolder(),
                                          file = directory.MarkupFile, id = directory.Id, missing,
                                          cut] {
        // The id travels with the text so that MarkupRead can tell whose it is. The "missing" text
        // stands unless the read succeeds.
        TMarkupView view{id, missing};
        if (const std::optional<QByteArray> markup =
                THistoryStore::ReadMarkup(folder, file, nullptr)) {
            view.Text = QString::fromUtf8(*markup);
            if (view.Text.size() > MarkupShown) {
                // Never half a character.
                qsizetype shown = MarkupShown;
                // QString counts UTF-16 units, and some characters take two. If the last unit kept
                // is the first half of such a pair it is dropped: a limit of 1000 would then show
                // 999, and the notice gives that number.
                if (view.Text.at(shown - 1).isHighSurrogate())
                    --shown;
                view.Text =
                    cut.arg(QLocale().toString(view.Text.size()), QLocale().toString(shown)) +
                    QStringLiteral("\n\n") + view.Text.left(shown);
            }
        }
        promise->addResult(std::move(view));
        promise->finish();
    });
}

void TfrmHistory::MarkupRead() {
    const THistoryDirectory* directory = ChosenDirectory();
    // result() needs a result to return, so the count is checked first; the selection may also
    // have become empty while the read was going on.
    if (FMarkupRead.future().resultCount() == 0 || !directory)
        return;
    const TMarkupView view = FMarkupRead.result();
    // A directory chosen meanwhile has its own read under way.
    if (view.Directory == directory->Id)
        memMarkup->setPlainText(view.Text);
}

void TfrmHistory::btnRetryFailedClick() {
    const THistoryRun* run = ChosenRun();
    if (!run || FRunInProgress)
        return;
    // The plan is built with the default No, so directories that may have the article are named in
    // MaybeSent and left out of Urls. Sending them again takes a further decision outside this
    // dialog.
    FRequest = {THistoryRequest::TKind::Retry, run->Id, RetryPlan(*run)};
    accept();
}

void TfrmHistory::btnResumeClick() {
    const THistoryRun* run = ChosenRun();
    if (!run || FRunInProgress)
        return;
    // Narrower than a retry: in an interrupted run of five with two OK, one BAD and two without an
    // outcome, Resume considers the last two and Retry all three that are not OK.
    FRequest = {THistoryRequest::TKind::Resume, run->Id, ResumePlan(*run)};
    accept();
}

// Returns an error text, empty when the file was written. The ending of path alone picks the
// writer, and an ending without one is turned down before anything is loaded.
QString TfrmHistory::ExportRun(const QString& path) const {
    const THistoryRun* run = ChosenRun();
    if (!run)
        return tr("No run is chosen.");
    const TReportWriter writer = ReportWriter(QFileInfo(path).suffix());
    if (!writer)
        return tr("Choose a file ending in .html, .csv or .json.");
    QString error;
    // The run is loaded from the store again and not taken from FRuns, so it may be gone by now;
    // no report and no error text means just that.
    const std::optional<TRunReport> report =
        LoadRunReport(FStore, run->Id, writer == ReportHtml, &error);
    if (!report)
        return error.isEmpty() ? tr("Run %1 is no longer in the history.").arg(run->Id) : error;
    return WriteFileAtomically(path, writer(*report));
}

void TfrmHistory::btnExportClick() {
    const THistoryRun* run = ChosenRun();
    if (!run)
        return;
    QString filter = tr("HTML report (*.html)");
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export Run"), tr("inkrider-run-%1.html").arg(run->Id),
        tr("HTML report (*.html);;CSV (*.csv);;JSON (*.json)"), &filter);
    // An empty path means the user cancelled, which is no error.
    if (path.isEmpty())
        return;
    const QString error = ExportRun(path);
    if (!error.isEmpty())
        FMessages.Warning(error);
}

// The button depends on the chosen directory and on FSavingMarkup, so this has to be called after
// a change to either.
void TfrmHistory::EnableSaveMarkup() {
    const THistoryDirectory* directory = ChosenDirectory();
    btnSaveMarkup->setEnabled(!FSavingMarkup && directory && !directory->MarkupFile.isEmpty());
}

void TfrmHistory::btnSaveMarkupClick() {
    const THistoryDirectory* directory = ChosenDirectory();
    if (!directory || FSavingMarkup)
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save Markup"), tr("inkrider-page-%1.html").arg(directory->Id),
        tr("HTML (*.html)"));
    if (!path.isEmpty())
        SaveMarkup(path);
}

void TfrmHistory::SaveMarkup(const QString& path) {
    // Looked up again and not handed over by the click handler, since the file dialog runs an
    // event loop of its own and the state may have changed while it was open.
    const THistoryDirectory* directory = ChosenDirectory();
    if (!directory || FSavingMarkup)
        return;
    // A page's markup unpacks to up to hundreds of megabytes: read and written beside the
    // window, through the reader that touches only the history's own files.
    FSavingMarkup = true;
    EnableSaveMarkup();
    auto promise = std::make_shared<QPromise<QString>>();
    FMarkupSave.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, folder = FStore.EvidenceFolder(), file = directory->MarkupFile, path] {
            QString error;
            const std::optional<QByteArray> markup = ReadKeptMarkup(folder, file, &error);
            // One string reports both steps: the read error, the write error, or empty when the
            // file is written.
            promise->addResult(markup ? WriteFileAtomically(path, *markup) : error);
            promise->finish();
        });
}

void TfrmHistory::MarkupSaved() {
    // Cleared before EnableSaveMarkup, which reads it. The button then follows the directory
    // chosen now, which need not be the one just saved.
    FSavingMarkup = false;
    EnableSaveMarkup();
    const QString error = FMarkupSave.future().resultCount() > 0 ? FMarkupSave.result() : QString();
    if (!error.isEmpty())
        FMessages.Warning(error);
}
