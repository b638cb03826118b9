/*
 * Takes a directory from its login page to its outcome: step 1 sends the login form, 2 reads the
 * answer and opens the submission page, 3 sends the article, 4 reads the answer to a pen name that
 * had to be added and returns to 3, and 5 reads the answer to the article. A step gives Next while
 * its markers are missing and waits for another tick; Left means the timers are already set or the
 * directory has ended. Page calls can let events run, so the generation a step was given is
 * checked after them before anything else is done.
 */
#include "DirectoryWorker.h"

#include "SequenceText.h"
#include "SubmitEngine.h"

#include <utility>

// The five steps of the login and submit sequence, each on the page a tick has read.
namespace {
const QString KindOk = QStringLiteral("OK");
const QString KindBad = QStringLiteral("BAD");
const QString KindNormal = QStringLiteral("NORMAL");
} // namespace

// Shows finds nothing for a marker that is not listed here for the current step, so a new test in
// a step needs its marker added to this list.
QStringList TDirectoryWorker::StepMarkers() const {
    const TSiteScript& s = FSiteScript;
    switch (FSubmitStep) {
    case 1:
        return {s.flgstartweblog, s.flgendweblog, s.flgcaptchaweblog};
    case 2:
        return {s.flgbadweblog, s.flgokweblog};
    case 3:
        return {s.flgstartwebsubm, s.flgendwebsubm, s.flgcaptchawebsubm};
    case 4:
        return {s.flgaddpenalreadyusedwebsubm, s.flgaddpenokwebsubm};
    case 5:
        return {s.flgartsentokwebsubm, s.flgartsentbadwebsubm};
    default:
        return {};
    }
}

// An empty marker counts as not shown. With an empty flgstartweblog, for example, step 1 gives
// Next on each tick and the form is not filled.
bool TDirectoryWorker::Shows(const QString& marker) const {
    return !marker.isEmpty() && FShown.value(marker);
}

bool TDirectoryWorker::ShowsInFrames(const QString& marker) const {
    return !marker.isEmpty() && FShownInFrames.value(marker);
}

TDirectoryWorker::TFlow TDirectoryWorker::Step1(quint64 generation) {
    const TSiteScript& s = FSiteScript;
    if (!Shows(s.flgstartweblog) || !Shows(s.flgendweblog))
        return TFlow::Next;
    // False has two meanings: the page is still changing, or the directory was left during the
    // question. Interrupted tells them apart.
    if (!PageSettled(generation))
        return Interrupted(generation) ? TFlow::Left : TFlow::Next;
    // Stopped before the fill, because its page calls can let events run and the time-out could
    // otherwise end the directory halfway through sending.
    StopTimeOut();
    QString refusal;
    // The two callbacks leave their reasons outside result: ClearToSend in FPersonBeforeSend,
    // ReviewFill in refusal. EndedAtSend reads both.
    const TPageResult result = SendLoginForm(
        *FPage, s.scrlogfields, s.accemail, s.accpassword, s.flgfrmweblog,
        [this, generation] { return ClearToSend(generation); }, FillFields(),
        [&](const TFillReport& report) {
            return ReviewFill(generation, report, TFillPage::Login, s.flgfrmweblog,
                              TSubmitEngine::tr("Login"), &refusal);
        });
    // Asked before result.Ok, so a send that was held back on purpose is not handled as a page
    // error.
    if (const std::optional<TFlow> ended = EndedAtSend(generation, refusal))
        return *ended;
    if (!result.Ok)
        return StepError(generation);
    GoToStep(2);
    return TFlow::Left;
}

TDirectoryWorker::TFlow TDirectoryWorker::Step2(quint64 generation, const QString& markup) {
    // The failure marker is tested first: a page that shows both markers counts as a failed login.
    if (Shows(FSiteScript.flgbadweblog)) {
        // The quote has to be read before EndDirectory, which blanks the page.
        if (!QuotePage(generation, FSiteScript.flgbadweblog))
            return TFlow::Left;
        EndDirectory(KindBad, KindBad, TSubmitEngine::tr("Error at login"), TPageAfter::Blank);
        return TFlow::Left;
    }
    if (!Shows(FSiteScript.flgokweblog))
        return TFlow::Next;
    WriteLog(KindNormal, TSubmitEngine::tr("Logued successful"), FSiteScript.accurl);
    LoginWait();
    // The time-out can fall into the wait; whatever started meanwhile (a new directory, a new
    // run) is left alone: the generation tells.
    if (Interrupted(generation))
        return TFlow::Left;
    StopTimeOut();
    // There are three ways to the submission page: the member area's address, a button on the
    // current page, or the directory's own address. Only OpenPage checks the address and may end
    // the directory itself, so its failure leaves without going to step 3.
    if (IsMemberArea()) {
        // The installation's own address, not the directory's: it is opened as it stands.
        FPage->Navigate(QUrl(FRun.FDeps.Settings.MemberAreaSubmitUrl + MemberAreaQuery(markup)));
    } else if (IsButtonEntry()) {
        // StillWorking is asked between finding the button and clicking it and does not take the
        // stop path; Interrupted does that once the call has returned.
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

// Can run more than once for a directory: after step 4 the submission page is opened again and the
// pen name is looked up afresh in its list.
TDirectoryWorker::TFlow TDirectoryWorker::Step3(quint64 generation) {
    const TSiteScript& s = FSiteScript;
    if (!Shows(s.flgstartwebsubm) || !Shows(s.flgendwebsubm))
        return TFlow::Next;
    if (!PageSettled(generation))
        return Interrupted(generation) ? TFlow::Left : TFlow::Next;
    // No value means the page gave no answer or the directory was left, so Interrupted is asked
    // first. A plain false only waits for the next tick, with the step's time-out still running.
    const std::optional<bool> editors = EditorsReady(generation);
    if (Interrupted(generation))
        return TFlow::Left;
    if (!editors)
        return StepError(generation);
    if (!*editors)
        return TFlow::Next;
    // Without a pen name the list is not looked at, and step 4 is not reached.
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
            WriteLog(KindNormal, TSubmitEngine::tr("Missing selected pen name (author name)"),
                     s.accurl);
            StopTimeOut();
            if (!OpenPage(PenNameAddress(s.accurl, s.flgaddpenurlwebsubm, s.PenName)))
                return TFlow::Left;
            GoToStep(4);
            return TFlow::Left;
        }
    }
    StopTimeOut();
    // The article is fetched at the moment of sending; when no source is set, the fields are
    // empty.
    const TArticleFields article = FRun.FDeps.Article ? FRun.FDeps.Article() : TArticleFields{};
    // The member area's page sends itself through its own script, after the fill.
    const QString spec = IsMemberArea() ? QString() : s.flgfrmwebsubm;
    QString refusal;
    const TPageResult result = SendSubmissionForm(
        *FPage, s.PenName, s.scrsubmfields, article, s.DirectoryCategory, spec,
        [this, generation] { return ClearToSend(generation); }, FillFields(),
        [&](const TFillReport& report) {
            // A refused fill returns before the record below, so no sending is noted for an
            // article that was held back here.
            if (!ReviewFill(generation, report, TFillPage::Submission, spec,
                            TSubmitEngine::tr("Preparing submission"), &refusal))
                return false;
            // Before the fill: a page's own handlers may send the form as soon as a value
            // changes.
            FRun.Record(s.accurl,
                        [&](TRunRecorder& recorder) { return recorder.ArticleSending(s.accurl); });
            return true;
        });
    if (const std::optional<TFlow> ended = EndedAtSend(generation, refusal))
        return *ended;
    // An editor that shows something other than the article: nothing was sent, and trying again
    // would type the same into it.
    if (!result.Ok && result.Lasting) {
        EndDirectory(KindBad, KindBad, result.Error, TPageAfter::Blank);
        return TFlow::Left;
    }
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

// Example with EditorStartMs at 2000: if the page last loaded 500 ms ago, Quiet is asked, and a
// yes passes 0 to EditorsStarted instead of 2000. If the last load was 2500 ms ago, Quiet is
// skipped and 2000 is passed on.
std::optional<bool> TDirectoryWorker::EditorsReady(quint64 generation) {
    const TRunTimings& timings = FRun.FDeps.Timings;
    // Once the wait is over the fill goes ahead with whatever the page has; JudgeFill then words
    // the fields that stayed hidden without an editor.
    if (FEditorWait && FEditorWait->hasExpired())
        return true;
    // A quiet page starts no editor later: asked before the page is read, so that what is read
    // is the page as it stays.
    int startMs = timings.EditorStartMs;
    if (startMs > 0 && FPageStill.isValid() && !FPageStill.hasExpired(startMs)) {
        const std::optional<bool> quiet = FPage->Quiet(startMs);
        if (!StillWorking(generation))
            return std::nullopt;
        if (quiet.value_or(false))
            startMs = 0;
    }
    const std::optional<TPageSnapshot> page = FPage->Snapshot();
    if (!page || !StillWorking(generation))
        return std::nullopt;
    if (EditorsStarted(*page, FSiteScript.scrsubmfields, startMs))
        return true;
    // Set once, by the first tick that finds an editor missing. Later ticks keep it, so the limit
    // covers the whole wait and does not start again with each tick.
    if (!FEditorWait)
        FEditorWait = QDeadlineTimer(timings.EditorWaitMs, Qt::PreciseTimer);
    return false;
}

// The refusal is tested first. After a success the submission page is opened from the same address
// parts as in step 2.
TDirectoryWorker::TFlow TDirectoryWorker::Step4() {
    const TSiteScript& s = FSiteScript;
    if (Shows(s.flgaddpenalreadyusedwebsubm)) {
        EndDirectory(KindBad, KindBad,
                     TSubmitEngine::tr("This pen name is already used by other user"),
                     TPageAfter::Blank);
        return TFlow::Left;
    }
    if (!Shows(s.flgaddpenokwebsubm))
        return TFlow::Next;
    WriteLog(KindNormal, TSubmitEngine::tr("Selected pen name added"), s.accurl);
    StopTimeOut();
    if (!OpenPage(s.accurl + s.flgurlwebsubm))
        return TFlow::Left;
    GoToStep(3);
    return TFlow::Left;
}

// Here success is tested first, the other way round from step 2: a page with both markers counts
// as submitted.
TDirectoryWorker::TFlow TDirectoryWorker::Step5() {
    if (Shows(FSiteScript.flgartsentokwebsubm)) {
        EndDirectory(KindOk, KindOk, TSubmitEngine::tr("Article submitted for review"),
                     TPageAfter::Blank);
        return TFlow::Left;
    }
    if (Shows(FSiteScript.flgartsentbadwebsubm)) {
        // This step makes no page call before this one, so it can use the current counter instead
        // of being handed a generation.
        if (!QuotePage(FGeneration, FSiteScript.flgartsentbadwebsubm))
            return TFlow::Left;
        EndDirectory(KindBad, KindBad, TSubmitEngine::tr("Error at submit"), TPageAfter::Blank);
        return TFlow::Left;
    }
    return TFlow::Next;
}

// The order matters: a directory that was left must not be paused or ended again, and a page that
// needs a person pauses before any refusal is allowed to end the directory.
std::optional<TDirectoryWorker::TFlow> TDirectoryWorker::EndedAtSend(quint64 generation,
                                                                     const QString& refusal) {
    if (Interrupted(generation))
        return TFlow::Left;
    // The exchange empties the member, so this reason cannot pause a later send after the person
    // has continued.
    if (!FPersonBeforeSend.isEmpty())
        return NeedPerson(std::exchange(FPersonBeforeSend, {}));
    if (!refusal.isEmpty()) {
        EndDirectory(KindBad, KindBad, refusal, TPageAfter::Blank);
        return TFlow::Left;
    }
    return std::nullopt;
}
