#include "SubmitEngine.h"

#include "DocumentText.h"
#include "FormFiller.h"
#include "SequenceText.h"
#include "TextHelpers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QUrl>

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

TRunTimings RunTimingsFor(const TInstallationSettings& settings) {
    TRunTimings timings;
    timings.PauseLimitMs = settings.PauseLimitMinutes * 60 * 1000;
    return timings;
}

TSubmitEngine::TSubmitEngine(TSubmitEngineDeps deps, QObject* parent)
    : QObject(parent), FDeps(std::move(deps)), FPage(FDeps.Page) {
    // Children by name, so the window's components can be found as the timers they are.
    for (auto [timer, name] :
         {std::pair{&FProcessSubmit, "tmrProcessSubmit"}, std::pair{&FSubmit, "tmrSubmit"},
          std::pair{&FCancel, "tmrCancel"}, std::pair{&FPauseLimit, "tmrPauseLimit"}}) {
        timer->setParent(this);
        timer->setObjectName(QLatin1String(name));
    }
    SetTimings(FDeps.Timings);
    // The sequence's pace is its 1-second tick; a coarse timer may drift by 5% per tick.
    FSubmit.setTimerType(Qt::PreciseTimer);
    FCancel.setTimerType(Qt::PreciseTimer);
    FPauseLimit.setSingleShot(true);
    connect(&FProcessSubmit, &QTimer::timeout, this, &TSubmitEngine::tmrProcessSubmitTimer);
    connect(&FSubmit, &QTimer::timeout, this, &TSubmitEngine::tmrSubmitTimer);
    connect(&FCancel, &QTimer::timeout, this, &TSubmitEngine::tmrCancelTimer);
    connect(&FPauseLimit, &QTimer::timeout, this, &TSubmitEngine::tmrPauseLimitTimer);
    if (FPage) {
        connect(FPage, &TPage::NavigationStarted, this, [this] { emit GaugeChanged(0); });
        connect(FPage, &TPage::ProgressChanged, this, [this](int progress, int progressMax) {
            emit GaugeChanged(GaugePercent(progress, progressMax));
        });
        connect(FPage, &TPage::LoadFinished, this, &TSubmitEngine::PageLoaded);
        connect(FPage, &TPage::DialogAnswered, this, &TSubmitEngine::PageDialog);
        connect(FPage, &TPage::AuthenticationCancelled, this, [this](const QUrl& url) {
            WriteDialogLine(tr("HTTP login asked for (cancelled): ") + url.toDisplayString());
        });
    }
    if (!FDeps.LockFolder.isEmpty())
        FRunLock = std::make_unique<TRunLock>(FDeps.LockFolder);
}

TSubmitEngine::~TSubmitEngine() = default;

TRunStart TSubmitEngine::StartRun(const QStringList& selectedUrls) {
    if (FSubmitRunning)
        return {};
    if (selectedUrls.isEmpty()) {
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
    FProcessSubmit.start(FDeps.Timings.ProcessSubmitMs);
    // While the previous directory's page is still being blanked the run timer starts the first
    // one, so a navigation never overlaps the blank page's wait.
    if (FBlanking && !FOutcome.isEmpty())
        return {true, {}};
    StartDirectory(FSubmitQueue.takeFirst());
    return {true, {}};
}

bool TSubmitEngine::SetTimings(const TRunTimings& timings) {
    if (FSubmitRunning)
        return false;
    FDeps.Timings = timings;
    FProcessSubmit.setInterval(timings.ProcessSubmitMs);
    FSubmit.setInterval(timings.SubmitMs);
    FCancel.setInterval(timings.CancelMs);
    FPauseLimit.setInterval(timings.PauseLimitMs);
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
    // A page call or the login wait of a step would otherwise hold the stop for seconds.
    if (FLoginWait)
        FLoginWait->quit();
    if (FInStepTick && FPage)
        FPage->Interrupt();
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
            emit StatusTextChanged(tr("Process aborted by user"));
            WriteLog(KindNormal, tr("Process aborted by user"), FSiteScript.accurl);
        } else {
            emit StatusTextChanged(tr("Process Completed"));
        }
        if (FRunLock)
            FRunLock->Release();
        emit RunFinished(stopped);
    }
}

void TSubmitEngine::RunStopPath() {
    FProcessSubmit.stop();
    FCancel.stop();
    FSubmit.stop();
    FSubmitQueue.clear();
    if (FOutcome.isEmpty()) {
        EndDirectory(OutcomeStopped, {}, {}, TPageAfter::Blank);
    } else if (FOutcome != OutcomeStopped) {
        FOutcome = OutcomeStopped; // the run's end reads it; the directory itself had ended
        BlankPageOnce();
    }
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
    FDialogLines = 0;
    FPersonActed = false;
    if (!FDeps.DirectoryRow) {
        FailDirectory(url, tr("No directory database"));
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
    const std::optional<QUrl> page = DirectoryPageUrl(address);
    if (!page) {
        FailDirectory(url, UnsupportedAddressText(address));
        return;
    }
    FLoadSeen = false;
    if (FPage)
        FPage->Navigate(*page);
    StartStepTimer();
    FCancel.start(FDeps.Timings.CancelMs);
    FStepDeadline = QDeadlineTimer(FDeps.Timings.CancelMs, Qt::PreciseTimer);
}

void TSubmitEngine::FailDirectory(const QString& url, const QString& message) {
    // Never work a directory on the previous directory's script and account.
    FSiteScript = TSiteScript{};
    FSiteScript.accurl = url;
    EndDirectory(KindBad, KindBad, message, TPageAfter::Keep);
}

bool TSubmitEngine::OpenPage(const QString& address) {
    const std::optional<QUrl> page = DirectoryPageUrl(address);
    if (!page) {
        EndDirectory(KindBad, KindBad, UnsupportedAddressText(address), TPageAfter::Blank);
        return false;
    }
    FPage->Navigate(*page);
    return true;
}

void TSubmitEngine::tmrCancelTimer() {
    FCancel.stop();
    if (!FOutcome.isEmpty())
        return;
    // Final: a step inside a page call leaves when it returns. The page stays until the next
    // directory replaces it.
    EndDirectory(QStringLiteral("TimeOut"), KindBad, tr("Timeout"), TPageAfter::Keep);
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
    // Another directory started meanwhile (its timers are its own), or this one has its outcome.
    if (generation != FGeneration || !FOutcome.isEmpty())
        return true;
    if (FStopRequested) {
        StepStopPath();
        return true;
    }
    return false;
}

bool TSubmitEngine::StillWorking(quint64 generation) const {
    return generation == FGeneration && FOutcome.isEmpty() && !FStopRequested;
}

void TSubmitEngine::StepStopPath() {
    FCancel.stop();
    FSubmit.stop();
    if (FOutcome == OutcomeStopped)
        return; // the run timer has taken its stop path already
    // Before the blank page's wait: a run started during it keeps its queue.
    FSubmitQueue.clear();
    if (FOutcome.isEmpty()) {
        EndDirectory(OutcomeStopped, {}, {}, TPageAfter::Blank);
    } else {
        FOutcome = OutcomeStopped;
        BlankPageOnce();
    }
}

void TSubmitEngine::GoToStep(int step) {
    // What a person did was for the page of this step; the next step's page is a new one.
    if (step != FSubmitStep)
        FPersonActed = false;
    FSubmitStep = step;
    StartStepTimer();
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

void TSubmitEngine::EndDirectory(const QString& outcome, const QString& kind,
                                 const QString& message, TPageAfter after) {
    if (!FOutcome.isEmpty())
        return; // it has its outcome already, and keeps it
    // Continue, Skip and the pause limit end their pause themselves: this one is Stop's.
    EndPause(PersonChoice::Stopped);
    if (!message.isEmpty())
        WriteLog(kind, message, FSiteScript.accurl);
    FSubmitStep = -1;
    FCancel.stop();
    FSubmit.stop();
    SetOutcome(outcome);
    // A stopped directory leaves the counter to the end of the run.
    if (outcome != OutcomeStopped)
        emit QueueTextChanged(PendingText(FSubmitQueue.size()));
    // Last: the run may start the next directory once the blank page is shown, so nothing
    // after this touches the timers, the step or the site script.
    if (after == TPageAfter::Blank)
        BlankPageOnce();
    HurryRunTimer();
}

void TSubmitEngine::LoginWait() {
    if (FStopRequested)
        return;
    QEventLoop loop;
    if (Fast()) {
        // The wait is for the page after the login: it ends once that page has loaded.
        if (!FPage || !FPage->Loading())
            return;
        connect(FPage, &TPage::LoadFinished, &loop, &QEventLoop::quit);
    }
    FLoginWait = &loop;
    QTimer::singleShot(FDeps.Timings.LoginWaitMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    loop.exec();
    FLoginWait = nullptr;
}

void TSubmitEngine::PageDialog(TPageDialog kind, const QString& text) {
    WriteDialogLine(DialogMessage(kind, text));
}

void TSubmitEngine::WriteDialogLine(const QString& message) {
    // Only for a directory in progress; a page raising dialogs in a loop gets a few lines.
    if (FSubmitStep < 1 || !FOutcome.isEmpty())
        return;
    ++FDialogLines;
    if (FDialogLines <= DialogLinesPerDirectory)
        WriteLog(KindNormal, message, FSiteScript.accurl);
    else if (FDialogLines == DialogLinesPerDirectory + 1)
        WriteLog(KindNormal, tr("Further page dialogs answered without a line"),
                 FSiteScript.accurl);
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
    if (!FOutcome.isEmpty())
        return; // the directory has its outcome: nothing more is read or done
    if (!FPage) {
        StartStepTimer();
        return;
    }
    FLoadSeen = false;
    FInStepTick = true;
    const TFlow flow = StepTick();
    FInStepTick = false;
    if (flow == TFlow::Next)
        StartStepTimer();
}

void TSubmitEngine::StartStepTimer() {
    if (!Fast())
        FSubmit.start(FDeps.Timings.SubmitMs);
    else
        FSubmit.start(FLoadSeen ? 0 : FDeps.Timings.FastPollMs);
}

void TSubmitEngine::PageLoaded() {
    if (!Fast())
        return;
    FLoadSeen = true;
    // A step waiting for its tick takes it now; a tick in progress re-arms for at once.
    if (FSubmit.isActive())
        FSubmit.start(0);
}

void TSubmitEngine::HurryRunTimer() {
    if (Fast() && FSubmitRunning && FProcessSubmit.isActive())
        FProcessSubmit.start(0);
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
    if (markup && (FSubmitStep == 1 || FSubmitStep == 3)) {
        // Before anything is filled: a page that needs a person gets nothing from the run, and
        // a page that cannot tell is asked again at the next tick.
        const std::optional<QString> what = PersonNeededOn(generation);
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

TSubmitEngine::TFlow TSubmitEngine::Step1(quint64 generation) {
    const TSiteScript& s = FSiteScript;
    if (!ShowsMarker(FLowerMarkup, s.flgstartweblog) || !ShowsMarker(FLowerMarkup, s.flgendweblog))
        return TFlow::Next;
    WriteLog(KindNormal, tr("Login"), s.accurl);
    FCancel.stop();
    const TPageResult result = SendLoginForm(
        *FPage, s.scrlogfields, s.accemail, s.accpassword, s.flgfrmweblog,
        [this, generation] { return StillWorking(generation); }, FillFields());
    if (Interrupted(generation))
        return TFlow::Left;
    if (!result.Ok)
        return StepError(generation);
    GoToStep(2);
    return TFlow::Left;
}

TSubmitEngine::TFlow TSubmitEngine::Step2(quint64 generation, const QString& markup) {
    if (ShowsMarker(FLowerMarkup, FSiteScript.flgbadweblog)) {
        EndDirectory(KindBad, KindBad, tr("Error at login"), TPageAfter::Blank);
        return TFlow::Left;
    }
    if (!ShowsMarker(FLowerMarkup, FSiteScript.flgokweblog))
        return TFlow::Next;
    WriteLog(KindNormal, tr("Logued successful"), FSiteScript.accurl);
    LoginWait();
    // The time-out can fall into the wait; whatever started meanwhile (a new directory, a new
    // run) is left alone: the generation tells.
    if (Interrupted(generation))
        return TFlow::Left;
    FCancel.stop();
    if (IsMemberArea()) {
        // The installation's own address, not the directory's: it is opened as it stands.
        FPage->Navigate(QUrl(FDeps.Settings.MemberAreaSubmitUrl + MemberAreaQuery(markup)));
    } else if (IsButtonEntry()) {
        const TPageResult result =
            ClickInput(*FPage, QStringLiteral("add_new"),
                       [this, generation] { return StillWorking(generation); });
        if (Interrupted(generation))
            return TFlow::Left;
        if (!result.Ok)
            return StepError(generation);
    } else if (!OpenPage(FSiteScript.accurl + FSiteScript.flgurlwebsubm)) {
        return TFlow::Left;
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
        const TSelectResult pen = SelectOption(
            *FPage, listName, s.PenName, [this, generation] { return StillWorking(generation); });
        if (Interrupted(generation))
            return TFlow::Left;
        // A page that did not answer says nothing about the list: look again next tick rather
        // than add a pen name the directory may already have.
        if (!pen.Page.Ok)
            return StepError(generation);
        if (!pen.Selected) {
            WriteLog(KindNormal, tr("Missing selected pen name (author name)"), s.accurl);
            FCancel.stop();
            if (!OpenPage(PenNameAddress(s.accurl, s.flgaddpenurlwebsubm, s.PenName)))
                return TFlow::Left;
            GoToStep(4);
            return TFlow::Left;
        }
    }
    WriteLog(KindNormal, tr("Preparing submission"), s.accurl);
    FCancel.stop();
    const TArticleFields article = FDeps.Article ? FDeps.Article() : TArticleFields{};
    // The member area's page sends itself through its own script, after the fill.
    const TPageResult result = SendSubmissionForm(
        *FPage, s.PenName, s.scrsubmfields, article, s.DirectoryCategory,
        IsMemberArea() ? QString() : s.flgfrmwebsubm,
        [this, generation] { return StillWorking(generation); }, FillFields());
    if (Interrupted(generation))
        return TFlow::Left;
    if (!result.Ok)
        return StepError(generation);
    if (IsMemberArea()) {
        // Its errors are ignored.
        FPage->RunScript(QStringLiteral("submitArticle();"));
        if (Interrupted(generation))
            return TFlow::Left;
    }
    GoToStep(5);
    return TFlow::Left;
}

TSubmitEngine::TFlow TSubmitEngine::Step4() {
    const TSiteScript& s = FSiteScript;
    if (ShowsMarker(FLowerMarkup, s.flgaddpenalreadyusedwebsubm)) {
        EndDirectory(KindBad, KindBad, tr("This pen name is already used by other user"),
                     TPageAfter::Blank);
        return TFlow::Left;
    }
    if (!ShowsMarker(FLowerMarkup, s.flgaddpenokwebsubm))
        return TFlow::Next;
    WriteLog(KindNormal, tr("Selected pen name added"), s.accurl);
    FCancel.stop();
    if (!OpenPage(s.accurl + s.flgurlwebsubm))
        return TFlow::Left;
    GoToStep(3);
    return TFlow::Left;
}

TSubmitEngine::TFlow TSubmitEngine::Step5() {
    if (ShowsMarker(FLowerMarkup, FSiteScript.flgartsentokwebsubm)) {
        EndDirectory(KindOk, KindOk, tr("Article submitted for review"), TPageAfter::Blank);
        return TFlow::Left;
    }
    if (ShowsMarker(FLowerMarkup, FSiteScript.flgartsentbadwebsubm)) {
        EndDirectory(KindBad, KindBad, tr("Error at submit"), TPageAfter::Blank);
        return TFlow::Left;
    }
    return TFlow::Next;
}

std::optional<QString> TSubmitEngine::PersonNeededOn(quint64 generation) {
    if (FPersonActed)
        return QString();
    const QString& marker =
        FSubmitStep == 1 ? FSiteScript.flgcaptchaweblog : FSiteScript.flgcaptchawebsubm;
    if (ShowsMarker(FLowerMarkup, marker))
        return PersonMarkerText(marker);
    const std::optional<QString> widget = FPage->CaptchaWidget();
    if (!widget || !StillWorking(generation))
        return std::nullopt;
    return widget->isEmpty() ? QString() : CaptchaWidgetText(*widget);
}

TSubmitEngine::TFlow TSubmitEngine::NeedPerson(const QString& what) {
    const QString url = FSiteScript.accurl;
    if (FDeps.Attendance == TAttendance::Unattended) {
        emit PersonNeeded(url, what);
        emit PersonAnswered(url, PersonChoice::Unattended);
        EndDirectory(KindBad, KindBad, tr("A person is needed: ") + what, TPageAfter::Blank);
        return TFlow::Left;
    }
    // The directory's waits stop while the person works; the pause has its own limit.
    FSubmit.stop();
    FCancel.stop();
    FPaused = true;
    FPauseLimit.start(FDeps.Timings.PauseLimitMs);
    WriteLog(KindNormal, tr("Waiting for you: ") + what, url);
    emit PersonNeeded(url, what);
    return TFlow::Left;
}

void TSubmitEngine::EndPause(const QString& choice) {
    if (!FPaused)
        return;
    FPaused = false;
    FPauseLimit.stop();
    emit PersonAnswered(FSiteScript.accurl, choice);
}

bool TSubmitEngine::ContinueDirectory() {
    if (!FPaused)
        return false;
    EndPause(PersonChoice::Continued);
    FPersonActed = true;
    WriteLog(KindNormal, tr("Continued by you"), FSiteScript.accurl);
    // The same step again, on the page as the person left it; its time-out starts afresh.
    GoToStep(FSubmitStep);
    return true;
}

bool TSubmitEngine::SkipDirectory() {
    if (!FPaused)
        return false;
    EndPause(PersonChoice::Skipped);
    EndDirectory(KindBad, KindBad, tr("Skipped by you: the page needed a person"),
                 TPageAfter::Blank);
    return true;
}

void TSubmitEngine::tmrPauseLimitTimer() {
    if (!FPaused)
        return;
    EndPause(PersonChoice::Limit);
    EndDirectory(KindBad, KindBad, tr("Nobody took over the page within the pause limit"),
                 TPageAfter::Blank);
}

TFillFields TSubmitEngine::FillFields() const {
    return FPersonActed ? TFillFields::KeepEdited : TFillFields::All;
}
