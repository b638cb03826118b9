#include "SubmitEngine.h"

#include "DirectoryWorker.h"
#include "SequenceText.h"

#include <algorithm>
#include <utility>

namespace {
const QString KindBad = QStringLiteral("BAD");
const QString KindNormal = QStringLiteral("NORMAL");
} // namespace

TRunTimings RunTimingsFor(const TInstallationSettings& settings) {
    TRunTimings timings;
    timings.PauseLimitMs = settings.PauseLimitMinutes * 60 * 1000;
    return timings;
}

TSubmitEngine::TSubmitEngine(TSubmitEngineDeps deps, QObject* parent)
    : QObject(parent), FDeps(std::move(deps)) {
    // A child by name, so the window's component can be found as the timer it is.
    FProcessSubmit.setParent(this);
    FProcessSubmit.setObjectName(QStringLiteral("tmrProcessSubmit"));
    FWorkers.push_back(new TDirectoryWorker(*this, FDeps.Page));
    SetTimings(FDeps.Timings);
    connect(&FProcessSubmit, &QTimer::timeout, this, &TSubmitEngine::tmrProcessSubmitTimer);
    if (!FDeps.LockFolder.isEmpty())
        FRunLock = std::make_unique<TRunLock>(FDeps.LockFolder);
}

TSubmitEngine::~TSubmitEngine() {
    // The workers first: their pages' signals must not reach a half-destroyed engine.
    for (TDirectoryWorker* worker : FWorkers)
        delete worker;
}

TRunStart TSubmitEngine::StartRun(const QStringList& selectedUrls) {
    if (FSubmitRunning)
        return {};
    if (selectedUrls.isEmpty()) {
        ReleaseRunLock();
        FProcessSubmit.stop();
        FStopRequested = false;
        FSubmitQueue.clear();
        emit QueueTextChanged(QString());
        return {};
    }
    // Before anything is touched: a refused run leaves the state of the last run as it was.
    if (FRunLock) {
        const QString refusal = FRunLock->Acquire();
        if (!refusal.isEmpty())
            return {false, refusal};
    }
    FProcessSubmit.stop();
    FStopRequested = false;
    FSubmitQueue = selectedUrls;
    emit QueueTextChanged(PendingText(FSubmitQueue.size()));
    FSubmitRunning = true;
    emit StatusTextChanged(QString());
    FRecordErrorShown = false;
    if (FDeps.Recorder) {
        const TArticleFields article = FDeps.Article ? FDeps.Article() : TArticleFields{};
        Record(FSubmitQueue.first(),
               [&](TRunRecorder& recorder) { return recorder.RunStarted(FSubmitQueue, article); });
    }
    FPages = PreparePages();
    FProcessSubmit.start(FDeps.Timings.ProcessSubmitMs);
    for (int i = 0; i < FPages && !FSubmitQueue.isEmpty(); ++i) {
        TDirectoryWorker& worker = *FWorkers[size_t(i)];
        // While a page's previous directory is still being blanked or read for the history the
        // run timer starts its next one, so a navigation never overlaps either wait.
        if ((worker.Blanking() || worker.Capturing()) && !worker.Outcome().isEmpty())
            continue;
        StartDirectory(worker, FSubmitQueue.takeFirst());
    }
    return {true, {}};
}

QString TSubmitEngine::HoldRunLock() {
    return FRunLock ? FRunLock->Acquire() : QString();
}

void TSubmitEngine::ReleaseRunLock() {
    if (FRunLock && !FSubmitRunning)
        FRunLock->Release();
}

int TSubmitEngine::PreparePages() {
    const int wanted = std::clamp(FDeps.Options.Jobs, 1, TRunOptions::MaxJobs);
    while (int(FWorkers.size()) < wanted && FDeps.NewPage) {
        std::unique_ptr<TPage> page = FDeps.NewPage();
        if (!page)
            break;
        TPage* shown = page.get();
        FWorkers.push_back(new TDirectoryWorker(*this, shown, std::move(page)));
        FWorkers.back()->SetTimings(FDeps.Timings);
    }
    return std::min(wanted, int(FWorkers.size()));
}

bool TSubmitEngine::SetTimings(const TRunTimings& timings) {
    if (FSubmitRunning)
        return false;
    FDeps.Timings = timings;
    FProcessSubmit.setInterval(timings.ProcessSubmitMs);
    for (TDirectoryWorker* worker : FWorkers)
        worker->SetTimings(timings);
    return true;
}

bool TSubmitEngine::SetRunOptions(const TRunOptions& options) {
    if (FSubmitRunning)
        return false;
    FDeps.Options = options;
    return true;
}

void TSubmitEngine::RequestStop() {
    FStopRequested = true;
    for (TDirectoryWorker* worker : FWorkers)
        worker->CutWaits();
}

void TSubmitEngine::tmrProcessSubmitTimer() {
    if (FStopRequested) {
        // A step in the middle of a page call or the login wait takes the stop path itself
        // when it resumes; ending the run under it, or under the history reading a page, would
        // pull the page from beneath that call.
        for (const TDirectoryWorker* worker : FWorkers)
            if (worker->InStepTick() || worker->Capturing())
                return;
        RunStopPath();
    }
    if (FSubmitRunning && !FStopRequested)
        TakeNextDirectory();
    const bool pagesDone =
        std::none_of(FWorkers.begin(), FWorkers.end(),
                     [](const TDirectoryWorker* w) { return w->Busy() || w->Capturing(); });
    if (FSubmitRunning && FSubmitQueue.isEmpty() && pagesDone) {
        // Nothing here lets events run, so the end of a run is reported once and a "Submit"
        // pressed meanwhile cannot have its run timer switched off.
        FSubmitRunning = false;
        FProcessSubmit.stop();
        emit QueueTextChanged(QString());
        const bool stopped = FStopRequested;
        if (stopped) {
            emit StatusTextChanged(tr("Process aborted by user"));
            WriteLog(KindNormal, tr("Process aborted by user"),
                     FLastStarted ? FLastStarted->SiteScript().accurl : QString());
        } else {
            emit StatusTextChanged(tr("Process Completed"));
        }
        Record(FLastStarted ? FLastStarted->SiteScript().accurl : QString(),
               [&](TRunRecorder& recorder) { return recorder.RunEnded(stopped); });
        if (FRunLock)
            FRunLock->Release();
        emit RunFinished(stopped);
    }
}

void TSubmitEngine::RunStopPath() {
    FProcessSubmit.stop();
    for (TDirectoryWorker* worker : FWorkers) {
        worker->tmrCancel().stop();
        worker->tmrSubmit().stop();
    }
    FSubmitQueue.clear();
    for (TDirectoryWorker* worker : FWorkers)
        worker->RunStopPath();
}

void TSubmitEngine::TakeNextDirectory() {
    FProcessSubmit.stop();
    // A page takes the next directory once its own has an outcome; it waits while it is being
    // blanked or read for the history, or a step is between page calls, so no navigation starts
    // under any; the next tick tries again.
    for (int i = 0; i < FPages && !FSubmitQueue.isEmpty(); ++i) {
        TDirectoryWorker& worker = *FWorkers[size_t(i)];
        if (worker.Started() && worker.Outcome().isEmpty())
            continue;
        if (!worker.Blanking() && !worker.Capturing() && !worker.InStepTick())
            StartDirectory(worker, FSubmitQueue.takeFirst());
    }
    FProcessSubmit.start(FDeps.Timings.ProcessSubmitMs);
}

void TSubmitEngine::StartDirectory(TDirectoryWorker& worker, const QString& url) {
    FLastStarted = &worker;
    worker.StartDirectory(url);
}

void TSubmitEngine::WriteLog(const QString& kind, const QString& message, const QString& place) {
    const QDateTime now = FDeps.Now ? FDeps.Now() : QDateTime::currentDateTime();
    const QString line = LogLineText(now, message, place);
    emit LogWritten(kind, line);
    Record(place, [&](TRunRecorder& recorder) { return recorder.LineWritten(place, kind, line); });
}

void TSubmitEngine::Record(const QString& url, const std::function<QString(TRunRecorder&)>& call) {
    if (!FDeps.Recorder)
        return;
    const QString error = call(*FDeps.Recorder);
    if (error.isEmpty() || FRecordErrorShown)
        return;
    // Set first: the line itself goes to the recorder, which may fail again.
    FRecordErrorShown = true;
    WriteLog(KindBad, tr("History not recorded: ") + error, url);
}

void TSubmitEngine::ShowGauge() {
    const int pages = std::clamp(FPages, 1, int(FWorkers.size()));
    int sum = 0;
    for (int i = 0; i < pages; ++i)
        sum += FWorkers[size_t(i)]->GaugePercent();
    emit GaugeChanged(sum / pages);
}

void TSubmitEngine::HurryRunTimer() {
    if (FDeps.Options.Pace == TRunPace::Fast && FSubmitRunning && FProcessSubmit.isActive())
        FProcessSubmit.start(0);
}

bool TSubmitEngine::TakeTick(TDirectoryWorker& worker) {
    if (FTickOwner && FTickOwner != &worker) {
        if (!FWaitingTicks.contains(&worker))
            FWaitingTicks << &worker;
        return false;
    }
    FTickOwner = &worker;
    return true;
}

void TSubmitEngine::ReleaseTick(TDirectoryWorker& worker) {
    if (FTickOwner != &worker)
        return;
    FTickOwner = nullptr;
    for (TDirectoryWorker* waiting : std::exchange(FWaitingTicks, {}))
        waiting->tmrSubmit().start(0);
}

void TSubmitEngine::PageWorkBegins(TDirectoryWorker& worker) {
    FPageWork << &worker;
    HoldTimeOuts();
}

void TSubmitEngine::PageWorkEnds(TDirectoryWorker& worker) {
    const qsizetype at = FPageWork.lastIndexOf(&worker);
    if (at >= 0)
        FPageWork.remove(at);
    HoldTimeOuts();
}

void TSubmitEngine::HoldTimeOuts() {
    const TDirectoryWorker* working = FPageWork.isEmpty() ? nullptr : FPageWork.last();
    for (TDirectoryWorker* worker : FWorkers)
        worker->HoldTimeOut(working && working != worker);
}

TDirectoryWorker* TSubmitEngine::PausedWorker() const {
    for (TDirectoryWorker* worker : FWorkers)
        if (worker->Paused())
            return worker;
    return nullptr;
}

bool TSubmitEngine::ContinueDirectory() {
    TDirectoryWorker* worker = PausedWorker();
    return worker && worker->ContinueDirectory();
}

bool TSubmitEngine::SkipDirectory() {
    TDirectoryWorker* worker = PausedWorker();
    return worker && worker->SkipDirectory();
}

TPage* TSubmitEngine::PausedPage() const {
    const TDirectoryWorker* worker = PausedWorker();
    return worker ? worker->Page() : nullptr;
}

QString TSubmitEngine::PausedDirectory() const {
    const TDirectoryWorker* worker = PausedWorker();
    return worker ? worker->SiteScript().accurl : QString();
}

QString TSubmitEngine::PausedWhat() const {
    const TDirectoryWorker* worker = PausedWorker();
    return worker ? worker->PauseWhat() : QString();
}

QTimer& TSubmitEngine::tmrPauseLimit() {
    return FWorkers.front()->tmrPauseLimit();
}

void TSubmitEngine::tmrSubmitTimer() {
    FWorkers.front()->tmrSubmitTimer();
}

void TSubmitEngine::tmrCancelTimer() {
    FWorkers.front()->tmrCancelTimer();
}

const QString& TSubmitEngine::Outcome() const {
    return FWorkers.front()->Outcome();
}

int TSubmitEngine::SubmitStep() const {
    return FWorkers.front()->SubmitStep();
}

const TSiteScript& TSubmitEngine::SiteScript() const {
    return FWorkers.front()->SiteScript();
}

QTimer& TSubmitEngine::tmrSubmit() {
    return FWorkers.front()->tmrSubmit();
}

QTimer& TSubmitEngine::tmrCancel() {
    return FWorkers.front()->tmrCancel();
}
