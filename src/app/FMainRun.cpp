// The main window's submission run: Submit and Stop, the run log, the pending counter, the
// status text and the page-load gauge. The run itself is TSubmitEngine's.
#include "FMain.h"

#include "DirectoryStore.h"
#include "HistoryRecorder.h"
#include "MessageBox.h"
#include "RunSettings.h"
#include "SequenceText.h"
#include "SubmitEngine.h"
#include "WebPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QWebEngineView>
#include <cstdio>

TStepResult TfrmMain::CreateSubmitQueue() {
    OpenHistory();
    FPage = std::make_unique<TWebPage>(FC.wbBrowse);
    TSubmitEngineDeps deps;
    deps.Page = FPage.get();
    // Further pages beside wbBrowse, off-screen as it is, each with cookies of its own.
    deps.NewPage = [this]() -> std::unique_ptr<TPage> {
        auto* view = new QWebEngineView(this);
        view->setGeometry(FC.wbBrowse->geometry());
        view->setFocusPolicy(Qt::NoFocus);
        view->lower();
        view->show();
        return std::make_unique<TWebPage>(view, nullptr, TCookieStore::OwnPage);
    };
    deps.DirectoryRow = [this](const QString& url) {
        if (FStore)
            return FStore->DirectoryRow(url);
        return TDirectoryRowResult{false, {}, tr("The directory database is not open.")};
    };
    deps.Article = [this] { return ArticleFromControls(); };
    deps.Folders = FFolders;
    // The run takes its lock where it writes, so runs of one user's data never overlap.
    deps.LockFolder = FFolders.Data;
    deps.Settings = FInstallation;
    deps.Timings = RunTimingsFor(FInstallation);
    // The user is here: a page that needs a person waits for them.
    deps.Attendance = TAttendance::Attended;
    deps.Recorder = FRecorder.get();
    FEngine = new TSubmitEngine(std::move(deps), this);
    FC.tmrProcessSubmit = &FEngine->tmrProcessSubmit();
    FC.tmrSubmit = &FEngine->tmrSubmit();
    FC.tmrCancel = &FEngine->tmrCancel();
    connect(FEngine, &TSubmitEngine::LogWritten, this, &TfrmMain::WriteLogLine);
    connect(FEngine, &TSubmitEngine::QueueTextChanged, this,
            [this](const QString& text) { ShowStatusText(FC.panQueue, text); });
    connect(FEngine, &TSubmitEngine::StatusTextChanged, this,
            [this](const QString& text) { ShowStatusText(FC.MainStatusPanel, text); });
    connect(FEngine, &TSubmitEngine::GaugeChanged, FC.MainGauge, &QProgressBar::setValue);
    ConnectPersonNeeded();
    ConnectRunOutcome();
    if (FStopBeforeEngine)
        FEngine->RequestStop();
    return {};
}

bool TfrmMain::SubmitRunning() const {
    return FEngine && FEngine->SubmitRunning();
}

bool TfrmMain::StopRequested() const {
    return FEngine ? FEngine->StopRequested() : FStopBeforeEngine;
}

void TfrmMain::RequestStop() {
    if (FEngine)
        FEngine->RequestStop();
    else
        FStopBeforeEngine = true;
}

namespace {
TRunOptions RunOptionsFromControls(const TMainComponents& c) {
    TRunOptions options;
    options.Pace = TRunPace(c.cbxPace->currentData().toInt());
    options.Jobs = c.edtJobs->value();
    return options;
}
} // namespace

void TfrmMain::RestoreRunOptions() {
    const TRunOptions options = LoadRunOptions(RunSettingsFile());
    // Restoring is no change of the user's to write back.
    const QSignalBlocker pace(FC.cbxPace);
    const QSignalBlocker jobs(FC.edtJobs);
    FC.edtJobs->setValue(options.Jobs);
    FC.cbxPace->setCurrentIndex(FC.cbxPace->findData(int(options.Pace)));
}

void TfrmMain::RunOptionsChange() {
    QString error;
    // Only the next start's choice is at stake: the run itself takes the controls' values.
    if (!SaveRunOptions(RunSettingsFile(), RunOptionsFromControls(FC), &error))
        std::fprintf(stderr, "inkrider: %s\n", qPrintable(error));
}

void TfrmMain::btnSubmitClick() {
    if (!FEngine)
        return; // its start-up step failed and was reported
    // A run in progress keeps its directories and the options it started with.
    if (FEngine->SubmitRunning())
        return;
    QStringList selected;
    for (int i = 0; i < FC.lbxDirectories->count(); ++i)
        if (FC.lbxDirectories->item(i)->isSelected())
            selected << FC.lbxDirectories->item(i)->text();
    if (!selected.isEmpty() && (!ConfirmArticleGaps() || !HoldRunLock()))
        return;
    StartRun(GuardDuplicates(selected));
}

bool TfrmMain::ConfirmArticleGaps() {
    const TArticleGaps gaps = ArticleGaps(ArticleFromControls());
    if (!gaps.Any())
        return true;
    const QString text = gaps.NoTitle && gaps.NoBody
                             ? tr("The article has no title and no body. Send it anyway?")
                         : gaps.NoTitle ? tr("The article has no title. Send it anyway?")
                                        : tr("The article has no body. Send it anyway?");
    return FMessageBox->YesNo(text);
}

bool TfrmMain::HoldRunLock() {
    const QString refusal = FEngine->HoldRunLock();
    if (!refusal.isEmpty())
        FC.msgMain->Warning(tr("No run was started and nothing was sent.") +
                            QStringLiteral("\n\n") + refusal);
    return refusal.isEmpty();
}

bool TfrmMain::StartRun(const QStringList& urls) {
    FEngine->SetRunOptions(RunOptionsFromControls(FC));
    // Before the start: a directory can end inside it (one without a site script, say).
    ClearRunMarks(urls.size());
    const TRunStart start = FEngine->StartRun(urls);
    if (!start.Refusal.isEmpty())
        FC.msgMain->Warning(tr("No run was started and nothing was sent.") +
                            QStringLiteral("\n\n") + start.Refusal);
    return start.Started;
}

void TfrmMain::btnStopClick() {
    RequestStop();
    QCoreApplication::processEvents();
}

void TfrmMain::WriteLogLine(const QString& kind, const QString& line) {
    QTextCursor cursor(FC.rchSubLog->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(LogKindColor(kind));
    if (!FC.rchSubLog->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line, format);
    QScrollBar* bar = FC.rchSubLog->verticalScrollBar();
    bar->setValue(bar->maximum());
}
