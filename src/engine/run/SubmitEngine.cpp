#include "SubmitEngine.h"

#include "Delay.h"
#include "DocumentText.h"
#include "FormFiller.h"
#include "SequenceText.h"
#include "TextHelpers.h"

#include <QUrl>

namespace {
const QString KindOk = QStringLiteral("OK");
const QString KindBad = QStringLiteral("BAD");
const QString KindNormal = QStringLiteral("NORMAL");
const QString OutcomeStopped = QStringLiteral("Stopped");
} // namespace

TSubmitEngine::TSubmitEngine(TSubmitEngineDeps deps, QObject* parent)
    : QObject(parent), FDeps(std::move(deps)), FPage(FDeps.Page) {
    // Children by name, so the window's components can be found as the timers they are.
    for (auto [timer, name] :
         {std::pair{&FProcessSubmit, "tmrProcessSubmit"}, std::pair{&FSubmit, "tmrSubmit"},
          std::pair{&FCancel, "tmrCancel"}}) {
        timer->setParent(this);
        timer->setObjectName(QLatin1String(name));
    }
    FProcessSubmit.setInterval(FDeps.Timings.ProcessSubmitMs);
    FSubmit.setInterval(FDeps.Timings.SubmitMs);
    FCancel.setInterval(FDeps.Timings.CancelMs);
    // The sequence's pace is its 1-second tick; a coarse timer may drift by 5% per tick.
    FSubmit.setTimerType(Qt::PreciseTimer);
    FCancel.setTimerType(Qt::PreciseTimer);
    connect(&FProcessSubmit, &QTimer::timeout, this, &TSubmitEngine::tmrProcessSubmitTimer);
    connect(&FSubmit, &QTimer::timeout, this, &TSubmitEngine::tmrSubmitTimer);
    connect(&FCancel, &QTimer::timeout, this, &TSubmitEngine::tmrCancelTimer);
    if (FPage) {
        connect(FPage, &TPage::NavigationStarted, this, [this] { emit GaugeChanged(0); });
        connect(FPage, &TPage::ProgressChanged, this, [this](int progress, int progressMax) {
            emit GaugeChanged(GaugePercent(progress, progressMax));
        });
    }
}

TSubmitEngine::~TSubmitEngine() = default;

void TSubmitEngine::StartRun(const QStringList& selectedUrls) {
    if (FSubmitRunning)
        return;
    FProcessSubmit.stop();
    FStopRequested = false;
    FSubmitQueue = selectedUrls;
    if (FSubmitQueue.isEmpty()) {
        emit QueueTextChanged(QString());
        return;
    }
    emit QueueTextChanged(PendingText(FSubmitQueue.size()));
    FSubmitRunning = true;
    emit StatusTextChanged(QString());
    FProcessSubmit.start(FDeps.Timings.ProcessSubmitMs);
    // While the previous directory's page is still being blanked the run timer starts the first
    // one, so a navigation never overlaps the blank page's wait.
    if (FBlanking && !FOutcome.isEmpty())
        return;
    StartDirectory(FSubmitQueue.takeFirst());
}

void TSubmitEngine::RequestStop() {
    FStopRequested = true;
}

void TSubmitEngine::tmrProcessSubmitTimer() {
    if (FStopRequested) {
        // A step in the middle of a page call or the login wait takes the stop path itself
        // when it resumes; ending the run under it would pull the page from beneath that call.
        if (FInStepTick)
            return;
        RunStopPath();
    }
    if (FSubmitRunning && !FStopRequested)
        TakeNextDirectory();
    if (FSubmitRunning && FSubmitQueue.isEmpty() && !FOutcome.isEmpty()) {
        // Nothing here lets events run, so the end of a run is reported once and a "Submit"
        // pressed meanwhile cannot have its run timer switched off.
        FSubmitRunning = false;
        FProcessSubmit.stop();
        emit QueueTextChanged(QString());
        const bool stopped = FStopRequested;
        if (stopped) {
            emit StatusTextChanged(QStringLiteral("Process aborted by user"));
            WriteLog(KindNormal, QStringLiteral("Process aborted by user"), FSiteScript.accurl);
        } else {
            emit StatusTextChanged(QStringLiteral("Process Completed"));
        }
        emit RunFinished(stopped);
    }
}

void TSubmitEngine::RunStopPath() {
    FProcessSubmit.stop();
    FCancel.stop();
    FSubmit.stop();
    if (FOutcome != OutcomeStopped)
        BlankPageOnce();
    FSubmitQueue.clear();
    SetOutcome(OutcomeStopped);
}

void TSubmitEngine::TakeNextDirectory() {
    FProcessSubmit.stop();
    // The next directory waits while the page is being blanked or a step is between page
    // calls, so no navigation starts under either; the next tick tries again.
    if (!FOutcome.isEmpty() && !FSubmitQueue.isEmpty() && !FBlanking && !FInStepTick)
        StartDirectory(FSubmitQueue.takeFirst());
    FProcessSubmit.start(FDeps.Timings.ProcessSubmitMs);
}

void TSubmitEngine::StartDirectory(const QString& url) {
    FOutcome.clear();
    LoadSiteScript(url);
}

void TSubmitEngine::LoadSiteScript(const QString& url) {
    FOutcome.clear();
    ++FGeneration;
    if (!FDeps.DirectoryRow) {
        FailDirectory(url, QStringLiteral("No directory database"));
        return;
    }
    const TArticleFields article = FDeps.Article ? FDeps.Article() : TArticleFields{};
    // A missing script row or malformed script data ends the directory here, with the reason.
    TSiteScriptLoad load = ReadSiteScript(FDeps.DirectoryRow(url), article.Author,
                                          article.CategoryName(), FDeps.Folders.Installation);
    if (!load.Ok) {
        FailDirectory(url, load.Error);
        return;
    }
    FSiteScript = std::move(load.Script);
    const QString address = DirectoryStartAddress(FSiteScript, &FSubmitStep);
    if (FPage)
        FPage->Navigate(QUrl(address));
    FSubmit.start(FDeps.Timings.SubmitMs);
    FCancel.start(FDeps.Timings.CancelMs);
    FStepDeadline = QDeadlineTimer(FDeps.Timings.CancelMs, Qt::PreciseTimer);
}

void TSubmitEngine::FailDirectory(const QString& url, const QString& message) {
    // Never work a directory on the previous directory's script and account.
    FSubmit.stop();
    FCancel.stop();
    FSubmitStep = -1;
    FSiteScript = TSiteScript{};
    FSiteScript.accurl = url;
    WriteLog(KindBad, message, url);
    SetOutcome(KindBad);
    emit QueueTextChanged(PendingText(FSubmitQueue.size()));
}

void TSubmitEngine::tmrCancelTimer() {
    FCancel.stop();
    if (!FOutcome.isEmpty())
        return;
    WriteLog(KindBad, QStringLiteral("Timeout"), FSiteScript.accurl);
    SetOutcome(QStringLiteral("TimeOut"));
    emit QueueTextChanged(PendingText(FSubmitQueue.size()));
}

void TSubmitEngine::WriteLog(const QString& kind, const QString& message, const QString& place) {
    const QDateTime now = FDeps.Now ? FDeps.Now() : QDateTime::currentDateTime();
    emit LogWritten(kind, LogLineText(now, message, place));
}

void TSubmitEngine::SetOutcome(const QString& outcome) {
    const bool ended = FOutcome.isEmpty();
    FOutcome = outcome;
    if (ended)
        emit DirectoryEnded(FSiteScript.accurl, outcome);
}

void TSubmitEngine::BlankPageOnce() {
    if (FBlanking || !FPage)
        return;
    FBlanking = true;
    FPage->BlankPage();
    FBlanking = false;
}

bool TSubmitEngine::Interrupted(quint64 generation) {
    if (generation != FGeneration)
        return true; // another directory started meanwhile; its timers are its own
    if (FStopRequested) {
        StepStopPath();
        return true;
    }
    return false;
}

void TSubmitEngine::StepStopPath() {
    FCancel.stop();
    FSubmit.stop();
    if (FOutcome == OutcomeStopped)
        return; // the run timer has taken its stop path already
    // Before the blank page's wait: a run started during it keeps its queue.
    FSubmitQueue.clear();
    SetOutcome(OutcomeStopped);
    BlankPageOnce();
}

void TSubmitEngine::GoToStep(int step) {
    FSubmitStep = step;
    FSubmit.start(FDeps.Timings.SubmitMs);
    FCancel.start(FDeps.Timings.CancelMs);
    FStepDeadline = QDeadlineTimer(FDeps.Timings.CancelMs, Qt::PreciseTimer);
}

TSubmitEngine::TFlow TSubmitEngine::StepError(quint64 generation) {
    Q_UNUSED(generation);
    // The step is tried again at the next tick; its time-out keeps counting from the last step
    // change, so a page that keeps failing still ends with "Timeout".
    if (!FCancel.isActive())
        FCancel.start(int(std::max<qint64>(0, FStepDeadline.remainingTime())));
    return TFlow::Next;
}

void TSubmitEngine::EndDirectory(const QString& kind, const QString& message,
                                 const QString& outcome) {
    WriteLog(kind, message, FSiteScript.accurl);
    FSubmitStep = -1;
    SetOutcome(outcome);
    emit QueueTextChanged(PendingText(FSubmitQueue.size()));
    FCancel.stop();
    FSubmit.stop();
    // Last: the run may start the next directory once the blank page is shown, so nothing
    // after this touches the timers, the step or the site script.
    BlankPageOnce();
}

bool TSubmitEngine::IsMemberArea() const {
    return !FDeps.Settings.MemberAreaDirectoryUrl.isEmpty() &&
           FSiteScript.accurl == FDeps.Settings.MemberAreaDirectoryUrl;
}

bool TSubmitEngine::IsButtonEntry() const {
    return !FDeps.Settings.ButtonEntryDirectoryUrl.isEmpty() &&
           FSiteScript.accurl == FDeps.Settings.ButtonEntryDirectoryUrl;
}

void TSubmitEngine::SaveSnapshot(const QString& markup) {
    // Nothing reads the snapshot; a failed write must not disturb the run.
    WriteFileAtomically(FDeps.Folders.DataFile(SnapshotFileName()),
                        EncodeDocumentText(NormalizeDocumentText(markup)));
}

void TSubmitEngine::tmrSubmitTimer() {
    FSubmit.stop();
    if (FStopRequested) {
        StepStopPath();
        return;
    }
    if (!FPage) {
        FSubmit.start(FDeps.Timings.SubmitMs);
        return;
    }
    FInStepTick = true;
    const TFlow flow = StepTick();
    FInStepTick = false;
    if (flow == TFlow::Next)
        FSubmit.start(FDeps.Timings.SubmitMs);
}

TSubmitEngine::TFlow TSubmitEngine::StepTick() {
    const quint64 generation = FGeneration;
    const std::optional<QString> markup = FPage->PageMarkup();
    if (Interrupted(generation))
        return TFlow::Left;
    if (markup)
        SaveSnapshot(*markup);
    const QString text = markup.value_or(QString());
    FLowerMarkup = AsciiLower(text);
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

TSubmitEngine::TFlow TSubmitEngine::Step1(quint64 generation) {
    const TSiteScript& s = FSiteScript;
    if (!ShowsMarker(FLowerMarkup, s.flgstartweblog) || !ShowsMarker(FLowerMarkup, s.flgendweblog))
        return TFlow::Next;
    WriteLog(KindNormal, QStringLiteral("Login"), s.accurl);
    FCancel.stop();
    TPageResult result = FillLoginForm(*FPage, s.scrlogfields, s.accemail, s.accpassword);
    if (Interrupted(generation))
        return TFlow::Left;
    if (!result.Ok)
        return StepError(generation);
    result = SubmitForm(*FPage, FSiteScript.flgfrmweblog);
    if (Interrupted(generation))
        return TFlow::Left;
    if (!result.Ok)
        return StepError(generation);
    GoToStep(2);
    return TFlow::Left;
}

TSubmitEngine::TFlow TSubmitEngine::Step2(quint64 generation, const QString& markup) {
    if (ShowsMarker(FLowerMarkup, FSiteScript.flgbadweblog)) {
        EndDirectory(KindBad, QStringLiteral("Error at login"), KindBad);
        return TFlow::Left;
    }
    if (!ShowsMarker(FLowerMarkup, FSiteScript.flgokweblog))
        return TFlow::Next;
    WriteLog(KindNormal, QStringLiteral("Logued successful"), FSiteScript.accurl);
    DelayWithMessages(FDeps.Timings.LoginWaitMs);
    // The time-out can fall into the wait; whatever started meanwhile (a new directory, a new
    // run) is left alone: the generation tells.
    if (Interrupted(generation))
        return TFlow::Left;
    FCancel.stop();
    if (IsMemberArea()) {
        FPage->Navigate(QUrl(FDeps.Settings.MemberAreaSubmitUrl + MemberAreaQuery(markup)));
    } else if (IsButtonEntry()) {
        const TPageResult result = ClickInput(*FPage, QStringLiteral("add_new"));
        if (Interrupted(generation))
            return TFlow::Left;
        if (!result.Ok)
            return StepError(generation);
    } else {
        FPage->Navigate(QUrl(FSiteScript.accurl + FSiteScript.flgurlwebsubm));
    }
    GoToStep(3);
    return TFlow::Left;
}

TSubmitEngine::TFlow TSubmitEngine::Step3(quint64 generation) {
    const TSiteScript& s = FSiteScript;
    if (!ShowsMarker(FLowerMarkup, s.flgstartwebsubm) ||
        !ShowsMarker(FLowerMarkup, s.flgendwebsubm))
        return TFlow::Next;
    if (s.HavePenName) {
        const QString listName =
            FieldForPlaceholder(s.scrsubmfields, QStringLiteral("%cbxpenname%"));
        const TSelectResult pen = SelectOption(*FPage, listName, s.PenName);
        if (Interrupted(generation))
            return TFlow::Left;
        // A page that did not answer says nothing about the list: look again next tick rather
        // than add a pen name the directory may already have.
        if (!pen.Page.Ok)
            return StepError(generation);
        if (!pen.Selected) {
            WriteLog(KindNormal, QStringLiteral("Missing selected pen name (author name)"),
                     s.accurl);
            FCancel.stop();
            FPage->Navigate(QUrl(PenNameAddress(s.accurl, s.flgaddpenurlwebsubm, s.PenName)));
            GoToStep(4);
            return TFlow::Left;
        }
    }
    WriteLog(KindNormal, QStringLiteral("Preparing submission"), s.accurl);
    FCancel.stop();
    const TArticleFields article = FDeps.Article ? FDeps.Article() : TArticleFields{};
    TPageResult result =
        FillSubmissionForm(*FPage, s.PenName, s.scrsubmfields, article, s.DirectoryCategory);
    if (Interrupted(generation))
        return TFlow::Left;
    if (!result.Ok)
        return StepError(generation);
    if (IsMemberArea()) {
        // The page's own script sends the form; its errors are ignored.
        FPage->RunScript(QStringLiteral("submitArticle();"));
        if (Interrupted(generation))
            return TFlow::Left;
    } else {
        result = SubmitForm(*FPage, FSiteScript.flgfrmwebsubm);
        if (Interrupted(generation))
            return TFlow::Left;
        if (!result.Ok)
            return StepError(generation);
    }
    GoToStep(5);
    return TFlow::Left;
}

TSubmitEngine::TFlow TSubmitEngine::Step4() {
    const TSiteScript& s = FSiteScript;
    if (ShowsMarker(FLowerMarkup, s.flgaddpenalreadyusedwebsubm)) {
        EndDirectory(KindBad, QStringLiteral("This pen name is already used by other user"),
                     KindBad);
        return TFlow::Left;
    }
    if (!ShowsMarker(FLowerMarkup, s.flgaddpenokwebsubm))
        return TFlow::Next;
    WriteLog(KindNormal, QStringLiteral("Selected pen name added"), s.accurl);
    FCancel.stop();
    FPage->Navigate(QUrl(s.accurl + s.flgurlwebsubm));
    GoToStep(3);
    return TFlow::Left;
}

TSubmitEngine::TFlow TSubmitEngine::Step5() {
    if (ShowsMarker(FLowerMarkup, FSiteScript.flgartsentokwebsubm)) {
        EndDirectory(KindOk, QStringLiteral("Article submitted for review"), KindOk);
        return TFlow::Left;
    }
    if (ShowsMarker(FLowerMarkup, FSiteScript.flgartsentbadwebsubm)) {
        EndDirectory(KindBad, QStringLiteral("Error at submit"), KindBad);
        return TFlow::Left;
    }
    return TFlow::Next;
}
