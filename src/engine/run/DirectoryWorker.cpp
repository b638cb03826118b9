#include "DirectoryWorker.h"
#include "PageQuote.h"

#include "DocumentText.h"
#include "FillVerdict.h"
#include "FormFiller.h"
#include "SequenceText.h"
#include "SubmitEngine.h"
#include "TextHelpers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QUrl>
#include <utility>

namespace {
const QString KindOk = QStringLiteral("OK");
const QString KindBad = QStringLiteral("BAD");
const QString KindNormal = QStringLiteral("NORMAL");
const QString OutcomeStopped = QStringLiteral("Stopped");

QString DialogMessage(TPageDialog kind, const QString& text) {
    switch (kind) {
    case TPageDialog::Alert:
        return TSubmitEngine::tr("Page alert (dismissed): ") + DialogLineText(text);
    case TPageDialog::Confirm:
        return TSubmitEngine::tr("Page question (accepted): ") + DialogLineText(text);
    case TPageDialog::Prompt:
        return TSubmitEngine::tr("Page prompt (cancelled): ") + DialogLineText(text);
    case TPageDialog::LeavePage:
        return TSubmitEngine::tr("Leave-page question (left the page): ") + DialogLineText(text);
    }
    return DialogLineText(text);
}
} // namespace

TDirectoryWorker::TDirectoryWorker(TSubmitEngine& run, TPage* page,
                                   std::unique_ptr<TPage> ownedPage)
    : QObject(&run), FRun(run), FOwnedPage(std::move(ownedPage)),
      FPage(FOwnedPage ? FOwnedPage.get() : page) {
    // Children by name, so the window's components can be found as the timers they are.
    FSubmit.setParent(this);
    FSubmit.setObjectName(QStringLiteral("tmrSubmit"));
    FCancel.setParent(this);
    FCancel.setObjectName(QStringLiteral("tmrCancel"));
    FPauseLimit.setParent(this);
    FPauseLimit.setObjectName(QStringLiteral("tmrPauseLimit"));
    FPauseLimit.setSingleShot(true);
    // The sequence's pace is its 1-second tick; a coarse timer may drift by 5% per tick.
    FSubmit.setTimerType(Qt::PreciseTimer);
    FCancel.setTimerType(Qt::PreciseTimer);
    connect(&FSubmit, &QTimer::timeout, this, &TDirectoryWorker::tmrSubmitTimer);
    connect(&FCancel, &QTimer::timeout, this, &TDirectoryWorker::tmrCancelTimer);
    connect(&FPauseLimit, &QTimer::timeout, this, &TDirectoryWorker::tmrPauseLimitTimer);
    if (FPage) {
        connect(FPage, &TPage::NavigationStarted, this, [this] {
            FPageStill.start();
            FGauge = 0;
            FRun.ShowGauge();
        });
        connect(FPage, &TPage::ProgressChanged, this, [this](int progress, int progressMax) {
            FGauge = ::GaugePercent(progress, progressMax);
            FRun.ShowGauge();
        });
        connect(FPage, &TPage::LoadFinished, this, [this] {
            FPageStill.start();
            PageLoaded();
        });
        connect(FPage, &TPage::DialogAnswered, this, &TDirectoryWorker::PageDialog);
        connect(FPage, &TPage::AuthenticationCancelled, this, [this](const QUrl& url) {
            WriteDialogLine(TSubmitEngine::tr("HTTP login asked for (cancelled): ") +
                            url.toDisplayString());
        });
    }
}

TDirectoryWorker::~TDirectoryWorker() {
    if (FPage)
        FPage->disconnect(this);
}

void TDirectoryWorker::SetTimings(const TRunTimings& timings) {
    FSubmit.setInterval(timings.SubmitMs);
    FCancel.setInterval(timings.CancelMs);
    FPauseLimit.setInterval(timings.PauseLimitMs);
}

void TDirectoryWorker::CutWaits() {
    // A page call or the login wait of a step would otherwise hold the stop for seconds.
    if (FLoginWait)
        FLoginWait->quit();
    if ((FInStepTick || FCapturing) && FPage)
        FPage->Interrupt();
}

void TDirectoryWorker::RunStopPath() {
    StopTimeOut();
    FSubmit.stop();
    if (!Started())
        return;
    if (FOutcome.isEmpty()) {
        EndDirectory(OutcomeStopped, {}, {}, TPageAfter::Blank);
    } else if (FOutcome != OutcomeStopped) {
        FOutcome = OutcomeStopped; // the run's end reads it; the directory itself had ended
        BlankPageOnce();
    }
}

void TDirectoryWorker::StartDirectory(const QString& url) {
    FOutcome.clear();
    LoadSiteScript(url);
}

void TDirectoryWorker::LoadSiteScript(const QString& url) {
    const TSubmitEngineDeps& deps = FRun.FDeps;
    FOutcome.clear();
    FReason.clear();
    FPageSays.clear();
    ++FGeneration;
    FDialogLines = 0;
    FUnmatchedSaid.clear();
    FPersonActed = false;
    FEditorWait.reset();
    FRun.Record(url, [&](TRunRecorder& recorder) { return recorder.DirectoryStarted(url); });
    if (!deps.DirectoryRow) {
        FailDirectory(url, TSubmitEngine::tr("No directory database"));
        return;
    }
    const TArticleFields article = deps.Article ? deps.Article() : TArticleFields{};
    // A missing script row or malformed script data ends the directory here, with the reason.
    TSiteScriptLoad load = ReadSiteScript(deps.DirectoryRow(url), article.Author,
                                          article.CategoryName(), deps.Folders.Installation);
    if (!load.Ok) {
        FailDirectory(url, load.Error);
        return;
    }
    FSiteScript = std::move(load.Script);
    // A directory the user added keeps its category lines with the user's data.
    FSiteScript.DirectoryCategory =
        LookupDirectoryCategory(deps.Folders, url, article.CategoryName());
    const QString address = DirectoryStartAddress(FSiteScript, &FSubmitStep);
    const std::optional<QUrl> page = DirectoryPageUrl(address);
    if (!page) {
        FailDirectory(url, UnsupportedAddressText(address));
        return;
    }
    FLoadSeen = false;
    RecordStep(FSubmitStep);
    if (FPage) {
        // Side by side, each directory starts with cookies of its own, so which directories
        // happen to share a page never matters; one page keeps the browser's shared cookies.
        FPage->UseCookieStore(FRun.FPages > 1 ? TCookieStore::OwnPage : TCookieStore::Shared);
        FPage->Navigate(*page);
    }
    StartStepTimer();
    StartTimeOut(deps.Timings.CancelMs);
}

void TDirectoryWorker::FailDirectory(const QString& url, const QString& message) {
    // Never work a directory on the previous directory's script and account.
    FSiteScript = TSiteScript{};
    FSiteScript.accurl = url;
    FCapturedGeneration = FGeneration; // the page shown is not this directory's
    EndDirectory(KindBad, KindBad, message, TPageAfter::Keep);
}

bool TDirectoryWorker::OpenPage(const QString& address) {
    const std::optional<QUrl> page = DirectoryPageUrl(address);
    if (!page) {
        EndDirectory(KindBad, KindBad, UnsupportedAddressText(address), TPageAfter::Blank);
        return false;
    }
    FPage->Navigate(*page);
    return true;
}

void TDirectoryWorker::tmrCancelTimer() {
    StopTimeOut();
    if (!FOutcome.isEmpty())
        return;
    // Final: a step inside a page call leaves when it returns. The page stays until the next
    // directory replaces it.
    EndDirectory(QStringLiteral("TimeOut"), KindBad, TSubmitEngine::tr("Timeout"),
                 TPageAfter::Keep);
    // A step inside a page call reads the page itself once it returns (see tmrSubmitTimer), so
    // page calls never nest.
    if (!FInStepTick)
        CaptureEvidence();
}

void TDirectoryWorker::WriteLog(const QString& kind, const QString& message, const QString& place) {
    FRun.WriteLog(kind, message, place);
}

void TDirectoryWorker::SetOutcome(const QString& outcome) {
    const bool ended = FOutcome.isEmpty();
    FOutcome = outcome;
    if (!ended)
        return;
    const QString url = FSiteScript.accurl;
    FRun.Record(url, [&](TRunRecorder& recorder) { return recorder.DirectoryEnded(url, outcome); });
    emit FRun.DirectoryEnded(url, outcome);
    emit FRun.DirectoryOutcome(url, outcome, outcome == KindOk ? QString() : FReason, FPageSays);
}

bool TDirectoryWorker::QuotePage(quint64 generation, const QString& marker) {
    // A reading of its own, while the page still shows the answer; the log keeps its line.
    if (FPage)
        FPageSays = PageQuote(*FPage, marker);
    if (Interrupted(generation))
        return false;
    if (!FPageSays.isEmpty()) {
        const QString url = FSiteScript.accurl;
        FRun.Record(url, [&](TRunRecorder& recorder) { return recorder.PageSaid(url, FPageSays); });
    }
    return true;
}

void TDirectoryWorker::RecordStep(int step) {
    const QString& url = FSiteScript.accurl;
    FRun.Record(url, [&](TRunRecorder& recorder) { return recorder.StepReached(url, step); });
}

void TDirectoryWorker::CaptureEvidence() {
    if (!FRun.FDeps.Recorder || !FPage || FCapturing || FCapturedGeneration == FGeneration)
        return;
    FCapturedGeneration = FGeneration;
    FCapturing = true;
    FRun.PageWorkBegins(*this);
    const QString url = FSiteScript.accurl;
    FRun.Record(url, [&](TRunRecorder& recorder) { return recorder.CaptureEvidence(url, *FPage); });
    FRun.PageWorkEnds(*this);
    FCapturing = false;
}

void TDirectoryWorker::BlankPageOnce() {
    if (FBlanking || !FPage)
        return;
    CaptureEvidence();
    FBlanking = true;
    FRun.PageWorkBegins(*this);
    FPage->BlankPage();
    FRun.PageWorkEnds(*this);
    FBlanking = false;
}

bool TDirectoryWorker::Interrupted(quint64 generation) {
    // Another directory started meanwhile (its timers are its own), or this one has its outcome.
    if (generation != FGeneration || !FOutcome.isEmpty())
        return true;
    if (FRun.FStopRequested) {
        StepStopPath();
        return true;
    }
    return false;
}

bool TDirectoryWorker::StillWorking(quint64 generation) const {
    return generation == FGeneration && FOutcome.isEmpty() && !FRun.FStopRequested;
}

void TDirectoryWorker::StepStopPath() {
    StopTimeOut();
    FSubmit.stop();
    if (FOutcome == OutcomeStopped)
        return; // the run timer has taken its stop path already
    // Before the blank page's wait: a run started during it keeps its queue.
    FRun.FSubmitQueue.clear();
    if (FOutcome.isEmpty()) {
        EndDirectory(OutcomeStopped, {}, {}, TPageAfter::Blank);
    } else {
        FOutcome = OutcomeStopped;
        BlankPageOnce();
    }
}

void TDirectoryWorker::GoToStep(int step) {
    // What a person did was for the page of this step; the next step's page is a new one.
    if (step != FSubmitStep)
        FPersonActed = false;
    FEditorWait.reset();
    FSubmitStep = step;
    RecordStep(step);
    StartStepTimer();
    StartTimeOut(FRun.FDeps.Timings.CancelMs);
}

TDirectoryWorker::TFlow TDirectoryWorker::StepError(quint64 generation) {
    Q_UNUSED(generation);
    // The step is tried again at the next tick; its time-out keeps counting from the last step
    // change, so a page that keeps failing still ends with "Timeout".
    if (!TimeOutArmed())
        StartTimeOut(int(std::max<qint64>(0, FStepDeadline.remainingTime())));
    return TFlow::Next;
}

bool TDirectoryWorker::TimeOutArmed() const {
    return FHeld ? FHeldTimeOutMs >= 0 : FCancel.isActive();
}

void TDirectoryWorker::StartTimeOut(int ms) {
    FStepDeadline = QDeadlineTimer(ms, Qt::PreciseTimer);
    if (FHeld)
        FHeldTimeOutMs = ms;
    else
        FCancel.start(ms);
}

void TDirectoryWorker::StopTimeOut() {
    FCancel.stop();
    FHeldTimeOutMs = -1;
}

void TDirectoryWorker::HoldTimeOut(bool hold) {
    if (hold == FHeld)
        return;
    FHeld = hold;
    if (hold) {
        FHeldTimeOutMs = FCancel.isActive() ? int(FCancel.remainingTime()) : -1;
        FCancel.stop();
    } else if (FHeldTimeOutMs >= 0) {
        StartTimeOut(std::exchange(FHeldTimeOutMs, -1));
    }
}

void TDirectoryWorker::EndDirectory(const QString& outcome, const QString& kind,
                                    const QString& message, TPageAfter after) {
    if (!FOutcome.isEmpty())
        return; // it has its outcome already, and keeps it
    // Continue, Skip and the pause limit end their pause themselves: this one is Stop's.
    EndPause(PersonChoice::Stopped);
    if (!message.isEmpty())
        WriteLog(kind, message, FSiteScript.accurl);
    FReason = kind == KindBad ? message : QString();
    FSubmitStep = -1;
    StopTimeOut();
    FSubmit.stop();
    SetOutcome(outcome);
    // A stopped directory leaves the counter to the end of the run.
    if (outcome != OutcomeStopped)
        emit FRun.QueueTextChanged(PendingText(FRun.FSubmitQueue.size()));
    // Last: the run may start the next directory once the blank page is shown, so nothing
    // after this touches the timers, the step or the site script.
    if (after == TPageAfter::Blank)
        BlankPageOnce();
    FRun.HurryRunTimer();
}

bool TDirectoryWorker::Fast() const {
    return FRun.FDeps.Options.Pace == TRunPace::Fast;
}

void TDirectoryWorker::StartStepTimer() {
    if (!Fast())
        FSubmit.start(FRun.FDeps.Timings.SubmitMs);
    else
        FSubmit.start(FLoadSeen ? 0 : FRun.FDeps.Timings.FastPollMs);
}

void TDirectoryWorker::PageLoaded() {
    if (!Fast())
        return;
    FLoadSeen = true;
    // A step waiting for its tick takes it now; a tick in progress re-arms for at once.
    if (FSubmit.isActive())
        FSubmit.start(0);
}

void TDirectoryWorker::LoginWait() {
    if (FRun.FStopRequested)
        return;
    QEventLoop loop;
    if (Fast()) {
        // The wait is for the page after the login: it ends once that page has loaded.
        if (!FPage || !FPage->Loading())
            return;
        connect(FPage, &TPage::LoadFinished, &loop, &QEventLoop::quit);
    }
    FLoginWait = &loop;
    QTimer::singleShot(FRun.FDeps.Timings.LoginWaitMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // The wait reads no page: the other pages' ticks go on meanwhile, and have ended when it
    // returns (they ran inside it).
    FRun.ReleaseTick(*this);
    FRun.PageWorkEnds(*this);
    loop.exec();
    FRun.PageWorkBegins(*this);
    FRun.TakeTick(*this);
    FLoginWait = nullptr;
}

void TDirectoryWorker::PageDialog(TPageDialog kind, const QString& text) {
    WriteDialogLine(DialogMessage(kind, text));
}

void TDirectoryWorker::WriteDialogLine(const QString& message) {
    // Only for a directory in progress; a page raising dialogs in a loop gets a few lines.
    if (FSubmitStep < 1 || !FOutcome.isEmpty())
        return;
    ++FDialogLines;
    if (FDialogLines <= TSubmitEngine::DialogLinesPerDirectory)
        WriteLog(KindNormal, message, FSiteScript.accurl);
    else if (FDialogLines == TSubmitEngine::DialogLinesPerDirectory + 1)
        WriteLog(KindNormal, TSubmitEngine::tr("Further page dialogs answered without a line"),
                 FSiteScript.accurl);
}

bool TDirectoryWorker::IsMemberArea() const {
    const QString& url = FRun.FDeps.Settings.MemberAreaDirectoryUrl;
    return !url.isEmpty() && FSiteScript.accurl == url;
}

bool TDirectoryWorker::IsButtonEntry() const {
    const QString& url = FRun.FDeps.Settings.ButtonEntryDirectoryUrl;
    return !url.isEmpty() && FSiteScript.accurl == url;
}

void TDirectoryWorker::SaveSnapshot(const QString& markup) {
    // Nothing reads the snapshot; a failed write must not disturb the run.
    WriteFileAtomically(FRun.FDeps.Folders.DataFile(TSubmitEngine::SnapshotFileName()),
                        EncodeDocumentText(NormalizeDocumentText(markup)));
}

void TDirectoryWorker::tmrSubmitTimer() {
    FSubmit.stop();
    if (FRun.FStopRequested) {
        StepStopPath();
        return;
    }
    if (!FOutcome.isEmpty())
        return; // the directory has its outcome: nothing more is read or done
    if (!FPage) {
        StartStepTimer();
        return;
    }
    // One page's tick at a time (see TSubmitEngine::TakeTick); this one is taken when the
    // other ends.
    if (!FRun.TakeTick(*this))
        return;
    FLoadSeen = false;
    FInStepTick = true;
    FRun.PageWorkBegins(*this);
    const TFlow flow = StepTick();
    FInStepTick = false;
    // An outcome that came while the step waited for the page (the time-out) left the page as
    // it was: the history reads it now, before anything replaces it, and before another page's
    // tick may start a page call.
    if (!FOutcome.isEmpty())
        CaptureEvidence();
    FRun.PageWorkEnds(*this);
    FRun.ReleaseTick(*this);
    if (flow == TFlow::Next)
        StartStepTimer();
}

TDirectoryWorker::TFlow TDirectoryWorker::StepTick() {
    const quint64 generation = FGeneration;
    const QStringList markers = StepMarkers();
    const std::optional<TPageText> page = FPage->PageText(markers);
    if (Interrupted(generation))
        return TFlow::Left;
    if (page)
        SaveSnapshot(page->Markup);
    const QString text = page ? page->Markup : QString();
    FShown.clear();
    FShownInFrames.clear();
    for (qsizetype i = 0; page && i < markers.size(); ++i) {
        FShown[markers[i]] |= page->Shown.value(i);
        FShownInFrames[markers[i]] |= page->ShownInFrames.value(i);
    }
    if (page && (FSubmitStep == 1 || FSubmitStep == 3)) {
        // Before anything is filled: a page that needs a person gets nothing from the run, and
        // a page that cannot tell is asked again at the next tick.
        const std::optional<QString> what =
            PersonNeededOn(generation, Shows(PersonMarker()) || ShowsInFrames(PersonMarker()));
        if (Interrupted(generation))
            return TFlow::Left;
        if (!what)
            return StepError(generation);
        if (!what->isEmpty())
            return NeedPerson(*what);
    }
    switch (FSubmitStep) {
    case 1:
        return Step1(generation);
    case 2:
        return Step2(generation, text);
    case 3:
        return Step3(generation);
    case 4:
        return Step4();
    case 5:
        return Step5();
    default:
        return TFlow::Next;
    }
}
bool TDirectoryWorker::ReviewFill(quint64 generation, const TFillReport& report, TFillPage page,
                                  const QString& submitSpec, const QString& stepLine,
                                  QString* refusal) {
    if (!StillWorking(generation))
        return false;
    // Written once the page has been read for the fill: a page that could not be read (still
    // loading behind a dialog, replaced meanwhile) is tried at the next tick without a line.
    WriteLog(KindNormal, stepLine, FSiteScript.accurl);
    const TFillVerdict verdict = JudgeFill(report, page, submitSpec);
    for (const QString& line : verdict.Lines) {
        // A step tried again says it once.
        if (FUnmatchedSaid.contains(line))
            continue;
        FUnmatchedSaid << line;
        WriteLog(KindNormal, line, FSiteScript.accurl);
    }
    *refusal = verdict.Refusal;
    return refusal->isEmpty();
}

TFillFields TDirectoryWorker::FillFields() const {
    return FPersonActed ? TFillFields::KeepEdited : TFillFields::All;
}
