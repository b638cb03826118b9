#pragma once
// One page of a run and the directory it works: the login and submit sequence, its step timer
// (tmrSubmit) and time-out timer (tmrCancel), its site script, its step and its outcome. The run
// control (TSubmitEngine) hands it one directory at a time; with several workers, each on a page
// with a cookie store of its own, a run works several directories at once. Runs on the UI thread.
//
// A directory gets its outcome in one place (EndDirectory): a marker of its answer page, the
// time-out, a failure to start it, or Stop. From then on nothing more is done to it: a step that
// was inside a page call when the outcome came leaves without filling, clicking, sending or
// writing a line.

#include "FillVerdict.h"
#include "FormFiller.h"
#include "Page.h"
#include "SiteScript.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QEventLoop;
class TSubmitEngine;
struct TRunTimings;

class TDirectoryWorker : public QObject {
    Q_OBJECT
public:
    // Works on page (may be null: nothing is read or sent); owns it when ownedPage is given.
    TDirectoryWorker(TSubmitEngine& run, TPage* page, std::unique_ptr<TPage> ownedPage = {});
    ~TDirectoryWorker() override;

    void StartDirectory(const QString& url);
    void LoadSiteScript(const QString& url);
    void tmrSubmitTimer();
    void tmrCancelTimer();

    // The run control's stop path for this page: the directory in progress ends as "Stopped"
    // and the page is blanked.
    void RunStopPath();
    // Stop was asked for: the login wait and a page call in progress end at once.
    void CutWaits();
    void SetTimings(const TRunTimings& timings);
    // Its directory waits for a person (see TSubmitEngine::ContinueDirectory).
    bool ContinueDirectory();
    bool SkipDirectory();
    bool Paused() const { return FPaused; }
    const QString& PauseWhat() const { return FPauseWhat; }

    // Has been given a directory since it was made.
    bool Started() const { return FGeneration > 0; }
    // Works a directory that has no outcome yet.
    bool Busy() const { return Started() && FOutcome.isEmpty(); }
    // Between page calls of a step, or blanking its page: no new directory may start on it.
    bool InStepTick() const { return FInStepTick; }
    bool Blanking() const { return FBlanking; }
    // Its page is being read for the history: no new directory may start on it either.
    bool Capturing() const { return FCapturing; }
    int GaugePercent() const { return FGauge; }
    // Another page's work holds the event loop (a step's page calls, a blank page, evidence
    // being read): this directory waits for its turn meanwhile, so its time-out stands still.
    void HoldTimeOut(bool hold);

    const QString& Outcome() const { return FOutcome; }
    int SubmitStep() const { return FSubmitStep; }
    const TSiteScript& SiteScript() const { return FSiteScript; }
    QTimer& tmrSubmit() { return FSubmit; }
    QTimer& tmrCancel() { return FCancel; }
    QTimer& tmrPauseLimit() { return FPauseLimit; }
    TPage* Page() const { return FPage; }

private:
    // Next: wait for the next tick. Left: the step has set the timers itself (or another
    // directory owns them now).
    enum class TFlow { Next, Left };
    enum class TPageAfter { Blank, Keep };

    void StepStopPath();
    // The one place a directory gets its outcome: its line (none when message is empty), the
    // step, the timers, the counter, DirectoryEnded; then the page is blanked or kept.
    void EndDirectory(const QString& outcome, const QString& kind, const QString& message,
                      TPageAfter after);
    void FailDirectory(const QString& url, const QString& message);
    void GoToStep(int step);
    // The step's time-out (tmrCancel); while it is held, what it will start with.
    void StartTimeOut(int ms);
    void StopTimeOut();
    bool TimeOutArmed() const;
    // Opens a page of the directory; a page that is not an http or https address ends the
    // directory with its red line and gives false.
    bool OpenPage(const QString& address);
    void BlankPageOnce();
    void SetOutcome(const QString& outcome);
    // Lets the recorder read the page the directory ended on, once, before it is blanked.
    void CaptureEvidence();
    void RecordStep(int step);
    void WriteLog(const QString& kind, const QString& message, const QString& place);
    // The wait after the login; Stop ends it at once.
    void LoginWait();
    // Fast pace: a load of the page takes the step at once.
    void PageLoaded();
    bool Fast() const;
    // Arms the step timer for the next tick: a tick later, or at once when the page has loaded
    // since this tick read it (fast pace).
    void StartStepTimer();
    void PageDialog(TPageDialog kind, const QString& text);
    void WriteDialogLine(const QString& message);
    // The directory has its outcome, another directory started, or Stop (whose path it takes):
    // the step must do nothing more.
    bool Interrupted(quint64 generation);
    // Reads what the page says around marker into FPageSays; false when the directory was left
    // meanwhile.
    bool QuotePage(quint64 generation, const QString& marker);
    // The same, without taking the stop path: asked between a page read and a page change.
    bool StillWorking(quint64 generation) const;
    bool IsMemberArea() const;
    bool IsButtonEntry() const;
    void SaveSnapshot(const QString& markup);
    TFlow StepError(quint64 generation);
    // What ends a step after its form was filled (or held back): Stop or a new directory, a
    // person needed, a fill the step refused. Nothing when the step goes on.
    std::optional<TFlow> EndedAtSend(quint64 generation, const QString& refusal);
    // The markers the current step tests, and whether this tick's page shows one.
    QStringList StepMarkers() const;
    bool Shows(const QString& marker) const;
    bool ShowsInFrames(const QString& marker) const;
    // Steps 1 and 3: the site script's marker of a page that needs a person.
    const QString& PersonMarker() const;
    // Steps 1 and 3: what on the shown page asks for a person (markerShown: the page or one of
    // its frames shows PersonMarker()); empty when nothing does (or the person has already
    // acted on this step); nullopt when the page could not tell.
    std::optional<QString> PersonNeededOn(quint64 generation, bool markerShown);
    // Asked right before a fill is applied (and so sent): the page is looked at once more, and
    // one that needs a person now gets nothing (FPersonBeforeSend says what it needs).
    bool ClearToSend(quint64 generation);
    // A login or submission page is filled once it has stood still (no load starting or ending)
    // for the settle time: a captcha that a page's script puts up after loading is there by
    // then.
    bool PageSettled(quint64 generation);
    TFlow NeedPerson(const QString& what);
    // Ends a pause, if there is one, with the choice.
    void EndPause(const QString& choice);
    // Records and announces how a pause for a person ended (one of PersonChoice).
    void AnswerPerson(const QString& choice);
    void tmrPauseLimitTimer();
    TFillFields FillFields() const;
    // Before a fill changes the page: writes the step's line ("Login", "Preparing submission")
    // and what did not match, and gives false with the red line in refusal when the page cannot
    // take what the script sends.
    bool ReviewFill(quint64 generation, const TFillReport& report, TFillPage page,
                    const QString& submitSpec, const QString& stepLine, QString* refusal);
    TFlow StepTick();

    TFlow Step1(quint64 generation);
    TFlow Step2(quint64 generation, const QString& markup);
    TFlow Step3(quint64 generation);
    // Step 3: the editors over the fields to fill have started, or the wait for them is over;
    // nullopt when the page could not tell.
    std::optional<bool> EditorsReady(quint64 generation);
    TFlow Step4();
    TFlow Step5();

    TSubmitEngine& FRun;
    std::unique_ptr<TPage> FOwnedPage;
    QPointer<TPage> FPage;
    QTimer FSubmit, FCancel, FPauseLimit;

    QString FOutcome;
    QString FReason;   // the red line's words the directory ended on
    QString FPageSays; // what the page said around the failure marker
    int FSubmitStep = 0;
    TSiteScript FSiteScript;

    // Counts started directories: a tick that let events run checks it afterwards, so it never
    // acts on a directory that started meanwhile.
    quint64 FGeneration = 0;
    // The time-out of the current step; a failed step re-arms the timer for what is left.
    QDeadlineTimer FStepDeadline;
    bool FHeld = false;      // see HoldTimeOut
    int FHeldTimeOutMs = -1; // while held: what was left of the time-out; -1: none was armed
    bool FBlanking = false;
    bool FCapturing = false;
    quint64 FCapturedGeneration = 0; // the directory whose page was last handed to the recorder
    bool FInStepTick = false;
    bool FLoadSeen = false; // fast pace: the page loaded since the current tick began
    QHash<QString, bool> FShown, FShownInFrames; // this tick's page: the step's markers
    QElapsedTimer FPageStill;                    // since a load of the page last started or ended
    QString FPersonBeforeSend;                   // what the page needed when a send was held back
    QEventLoop* FLoginWait = nullptr;
    int FDialogLines = 0;       // of the directory in progress
    QStringList FUnmatchedSaid; // the directory's lines about fields that did not match
    int FGauge = 0;             // the page's load progress in percent
    bool FPaused = false;
    QString FPauseWhat;
    bool FPersonActed = false; // on the page of the current step: it is worked as it stands
    std::optional<QDeadlineTimer> FEditorWait; // the current step's wait for editors to start
};
