#pragma once
// The submission run: the queue of selected directories, the login and submit sequence that
// drives one directory through the page, the time-out, Stop, and what the user sees of a run
// (log lines, pending counter, status text, page-load gauge). Runs on the UI thread; the window
// and the command line both drive it. Page calls and the login wait let events run, so its owner
// deletes it only with deleteLater (never from inside a handler it called).
//
// A directory gets its outcome in one place (EndDirectory): a marker of its answer page, the
// time-out, a failure to start it, or Stop. From then on nothing more is done to it: a step that
// was inside a page call when the outcome came leaves without filling, clicking, sending or
// writing a line. A run holds the installation's run lock from "Submit" to its end.
//
// A login or submission page that needs a person (a captcha, a question only a person can
// answer) is never filled or sent by the run. Unattended, its directory ends at once; attended,
// the directory pauses (no step, no time-out) until the person continues, skips, or the pause
// limit passes; the run waits for it.

#include "ArticleFields.h"
#include "DirectoryStore.h"
#include "FormFiller.h"
#include "InstallationFolders.h"
#include "InstallationSettings.h"
#include "Page.h"
#include "RunLock.h"
#include "RunOptions.h"
#include "SiteScript.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QEventLoop;

struct TRunTimings {
    int ProcessSubmitMs = 100; // run timer
    int SubmitMs = 1000;       // step timer
    int CancelMs = 30000;      // no step change for this long ends the directory
    int LoginWaitMs = 2000;    // after the login answer, before opening the submission page
    int FastPollMs = 100;      // fast pace: the step timer, for pages that change without loading
    int PauseLimitMs = 600000; // a page that needs a person waits this long for them
};

// The run's waits with what the installation sets (the pause limit).
TRunTimings RunTimingsFor(const TInstallationSettings& settings);

// What a page that needs a person does to its directory.
enum class TAttendance {
    Unattended, // the directory ends at once as failed
    Attended    // the directory pauses until the person continues or skips it
};

// How a pause for a person ended, for the log's readers and the run's history.
namespace PersonChoice {
inline const QString Continued = QStringLiteral("continued");
inline const QString Skipped = QStringLiteral("skipped");
inline const QString Limit = QStringLiteral("limit");
inline const QString Unattended = QStringLiteral("unattended");
inline const QString Stopped = QStringLiteral("stopped");
} // namespace PersonChoice

struct TSubmitEngineDeps {
    TPage* Page = nullptr;
    // The directory's joined row, read afresh for every directory.
    std::function<TDirectoryRowResult(const QString& url)> DirectoryRow;
    // The article as the window's controls hold it now.
    std::function<TArticleFields()> Article;
    TInstallationFolders Folders; // categories.dat read from the installation, salva.html written
    // Where the run lock lives (the folder the run writes to); empty: runs take no lock.
    QString LockFolder;
    TInstallationSettings Settings;
    TRunTimings Timings;
    TRunOptions Options;
    std::function<QDateTime()> Now; // log clock; the current local time when empty
    TAttendance Attendance = TAttendance::Unattended;
};

struct TRunStart {
    bool Started = false;
    QString Refusal; // another run holds the installation: why no run started, for the user
};

class TSubmitEngine : public QObject {
    Q_OBJECT
public:
    explicit TSubmitEngine(TSubmitEngineDeps deps, QObject* parent = nullptr);
    ~TSubmitEngine() override;

    // "Submit": starts a run over the selected directory URLs in list order. Ignored while a
    // run is in progress; with nothing selected it only empties the counter; refused, with
    // nothing sent, while another run holds the installation.
    TRunStart StartRun(const QStringList& selectedUrls);
    // "Stop": a page call or the login wait in progress ends at once; the timers end the run
    // within one run-timer tick.
    void RequestStop();
    // A directory paused for a person: "Continue" works the page again from the step it paused
    // in, leaving what the person typed; "Skip" ends the directory as failed. False when no
    // directory is paused.
    bool ContinueDirectory();
    bool SkipDirectory();
    bool DirectoryPaused() const { return FPaused; }
    // The run's waits, for a run started later (tests shorten them); false during a run.
    bool SetTimings(const TRunTimings& timings);
    // The pace and the pages of a run started later; false during a run.
    bool SetRunOptions(const TRunOptions& options);
    const TRunOptions& RunOptions() const { return FDeps.Options; }

    // Operations of the run, public so the window and the tests can name them.
    void tmrProcessSubmitTimer();
    void TakeNextDirectory();
    void StartDirectory(const QString& url);
    void LoadSiteScript(const QString& url);
    void tmrCancelTimer();
    void tmrSubmitTimer();
    void WriteLog(const QString& kind, const QString& message, const QString& place);

    // Run state.
    const QStringList& SubmitQueue() const { return FSubmitQueue; }
    bool SubmitRunning() const { return FSubmitRunning; }
    bool StopRequested() const { return FStopRequested; }
    const QString& Outcome() const { return FOutcome; }
    int SubmitStep() const { return FSubmitStep; }
    const TSiteScript& SiteScript() const { return FSiteScript; }
    QTimer& tmrProcessSubmit() { return FProcessSubmit; }
    QTimer& tmrSubmit() { return FSubmit; }
    QTimer& tmrCancel() { return FCancel; }
    QTimer& tmrPauseLimit() { return FPauseLimit; }

    static QString SnapshotFileName() { return QStringLiteral("salva.html"); }
    // Page dialogs and HTTP logins written to the log per directory; the rest are counted in
    // one line.
    static constexpr int DialogLinesPerDirectory = 10;

Q_SIGNALS:
    // One log line as the log shows it; kind is "OK", "BAD" or "NORMAL" (see LogKindColor).
    void LogWritten(const QString& kind, const QString& line);
    void QueueTextChanged(const QString& text);  // panQueue
    void StatusTextChanged(const QString& text); // MainStatusPanel
    void GaugeChanged(int percent);              // MainGauge
    // A directory got its result word: "OK", "BAD", "TimeOut" or "Stopped".
    void DirectoryEnded(const QString& url, const QString& outcome);
    void RunFinished(bool stopped);
    // The directory's page needs a person (what: a few words for the log); attended, the run
    // waits for ContinueDirectory or SkipDirectory.
    void PersonNeeded(const QString& url, const QString& what);
    // How it ended: one of PersonChoice.
    void PersonAnswered(const QString& url, const QString& choice);

private:
    // Next: wait for the next tick. Left: the step has set the timers itself (or another
    // directory owns them now).
    enum class TFlow { Next, Left };
    enum class TPageAfter { Blank, Keep };

    void RunStopPath();
    void StepStopPath();
    // The one place a directory gets its outcome: its line (none when message is empty), the
    // step, the timers, the counter, DirectoryEnded; then the page is blanked or kept.
    void EndDirectory(const QString& outcome, const QString& kind, const QString& message,
                      TPageAfter after);
    void FailDirectory(const QString& url, const QString& message);
    void GoToStep(int step);
    // Opens a page of the directory; a page that is not an http or https address ends the
    // directory with its red line and gives false.
    bool OpenPage(const QString& address);
    void BlankPageOnce();
    void SetOutcome(const QString& outcome);
    // The 2-second wait after the login; Stop ends it at once.
    void LoginWait();
    // Fast pace: a load of the page takes the step at once.
    void PageLoaded();
    bool Fast() const { return FDeps.Options.Pace == TRunPace::Fast; }
    // Arms the step timer for the next tick: a tick later, or at once when the page has loaded
    // since this tick read it (fast pace).
    void StartStepTimer();
    // Fast pace: the run timer looks for the next directory at once.
    void HurryRunTimer();
    void PageDialog(TPageDialog kind, const QString& text);
    void WriteDialogLine(const QString& message);
    // The directory has its outcome, another directory started, or Stop (whose path it takes):
    // the step must do nothing more.
    bool Interrupted(quint64 generation);
    // The same, without taking the stop path: asked between a page read and a page change.
    bool StillWorking(quint64 generation) const;
    bool IsMemberArea() const;
    bool IsButtonEntry() const;
    void SaveSnapshot(const QString& markup);
    TFlow StepError(quint64 generation);
    // Steps 1 and 3: what on the shown page asks for a person; empty when nothing does (or the
    // person has already acted on this step); nullopt when the page could not tell.
    std::optional<QString> PersonNeededOn(quint64 generation);
    TFlow NeedPerson(const QString& what);
    // Ends a pause, if there is one, with the choice.
    void EndPause(const QString& choice);
    void tmrPauseLimitTimer();
    TFillFields FillFields() const;
    TFlow StepTick();

    TFlow Step1(quint64 generation);
    TFlow Step2(quint64 generation, const QString& markup);
    TFlow Step3(quint64 generation);
    TFlow Step4();
    TFlow Step5();

    TSubmitEngineDeps FDeps;
    QPointer<TPage> FPage;
    QTimer FProcessSubmit, FSubmit, FCancel, FPauseLimit;

    QStringList FSubmitQueue;
    bool FSubmitRunning = false;
    bool FStopRequested = false;
    QString FOutcome;
    int FSubmitStep = 0;
    TSiteScript FSiteScript;

    // Counts started directories: a tick that let events run checks it afterwards, so it never
    // acts on a directory that started meanwhile.
    quint64 FGeneration = 0;
    // The time-out of the current step; a failed step re-arms the timer for what is left.
    QDeadlineTimer FStepDeadline;
    bool FBlanking = false;
    bool FInStepTick = false;
    bool FLoadSeen = false; // fast pace: the page loaded since the current tick began
    QString FLowerMarkup;   // this tick's markup, lower-cased for the marker tests
    QEventLoop* FLoginWait = nullptr;
    int FDialogLines = 0; // of the directory in progress
    bool FPaused = false;
    bool FPersonActed = false; // on the page of the current step: it is worked as it stands
    std::unique_ptr<TRunLock> FRunLock;
};
