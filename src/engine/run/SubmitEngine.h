#pragma once
// The submission run: the queue of selected directories, the run timer that starts each one on
// a free page, the end of the run, Stop, and what the user sees of a run (log lines, pending
// counter, status text, page-load gauge). Each page's directory is worked by its
// TDirectoryWorker (the login and submit sequence, its step and time-out timers, its outcome).
// Runs on the UI thread; the window and the command line both drive it. Page calls and the login
// wait let events run, so its owner deletes it only with deleteLater (never from inside a
// handler it called).
//
// With one page a run works one directory after the other; with several (TRunOptions::Jobs),
// each on a page with a cookie store of its own, up to that many at once. Either way the end of
// the run is reported once, after every page's directory has its outcome. A run holds the
// installation's run lock from "Submit" to its end.
//
// A login or submission page that needs a person (a captcha, a question only a person can
// answer) is never filled or sent by the run. Unattended, its directory ends at once; attended,
// the directory pauses (no step, no time-out) until the person continues, skips, or the pause
// limit passes; the run waits for it, and the other pages go on meanwhile.

#include "ArticleFields.h"
#include "DirectoryStore.h"
#include "FormFiller.h"
#include "InstallationFolders.h"
#include "InstallationSettings.h"
#include "Page.h"
#include "RunLock.h"
#include "RunOptions.h"
#include "RunRecorder.h"
#include "SiteScript.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class TDirectoryWorker;

struct TRunTimings {
    int ProcessSubmitMs = 100; // run timer
    int SubmitMs = 1000;       // step timer
    int CancelMs = 30000;      // no step change for this long ends the directory
    int LoginWaitMs = 2000;    // after the login answer, before opening the submission page
    int FastPollMs = 100;      // fast pace: the step timer, for pages that change without loading
    int PauseLimitMs = 600000; // a page that needs a person waits this long for them
    // The submission page is filled once its load ended this long ago, or sooner once it is
    // quiet (editors start after the load, some after a timer or a request), and every editor
    // over a field to fill has started; a page whose editor has not started after EditorWaitMs
    // is filled as it stands, except a title or body that only such hidden fields would take:
    // then nothing is sent.
    int EditorStartMs = 1000;
    int EditorWaitMs = 10000;
    // A login or submission page stands still this long (no load starting or ending), or until
    // it is quiet, before it is filled: a captcha a page puts up after loading shows by then.
    // A page that never gets quiet (an animation, a recurring timer) waits it out.
    int PersonSettleMs = 2000;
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
    TPage* Page = nullptr; // the first page
    // Makes each further page of a run of several at once, with a cookie store of its own; the
    // engine keeps it for later runs. Without it, or when it gives none, a run has fewer pages.
    std::function<std::unique_ptr<TPage>()> NewPage;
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
    // Told what happens in a run (the history); may be null. Not owned: it outlives the engine.
    TRunRecorder* Recorder = nullptr;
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
    // Takes the installation's run lock ahead of StartRun, so what a run is to send (the
    // duplicate guard, a retry's or a resume's directories) is decided while no other run can
    // start: empty when held now, otherwise why not. StartRun keeps it for its run; StartRun
    // with nothing selected, or ReleaseRunLock, gives it back.
    QString HoldRunLock();
    // Gives back a lock HoldRunLock took; nothing during a run.
    void ReleaseRunLock();
    // "Stop": page calls and login waits in progress end at once; the timers end the run
    // within one run-timer tick.
    void RequestStop();
    // The directory paused for a person (the first page's that paused, when several have):
    // "Continue" works its page again from the step it paused in, leaving what the person typed;
    // "Skip" ends it as failed. False when no directory is paused.
    bool ContinueDirectory();
    bool SkipDirectory();
    bool DirectoryPaused() const { return PausedWorker() != nullptr; }
    // The paused directory's page, address and what it needs; null and empty when none is.
    TPage* PausedPage() const;
    QString PausedDirectory() const;
    QString PausedWhat() const;
    // The run's waits, for a run started later (tests shorten them); false during a run.
    bool SetTimings(const TRunTimings& timings);
    // The pace and the pages of a run started later; false during a run.
    bool SetRunOptions(const TRunOptions& options);
    const TRunOptions& RunOptions() const { return FDeps.Options; }

    // Operations of the run, public so the window and the tests can name them.
    void tmrProcessSubmitTimer();
    void TakeNextDirectory();
    void WriteLog(const QString& kind, const QString& message, const QString& place);
    // The first page's step and time-out ticks (with one page: the directory being worked).
    void tmrSubmitTimer();
    void tmrCancelTimer();

    // Run state.
    const QStringList& SubmitQueue() const { return FSubmitQueue; }
    bool SubmitRunning() const { return FSubmitRunning; }
    bool StopRequested() const { return FStopRequested; }
    QTimer& tmrProcessSubmit() { return FProcessSubmit; }
    // The first page's directory (with one page: the directory being worked).
    const QString& Outcome() const;
    int SubmitStep() const;
    const TSiteScript& SiteScript() const;
    QTimer& tmrSubmit();
    QTimer& tmrCancel();
    QTimer& tmrPauseLimit();
    // Every page's worker, the first page's first.
    const std::vector<TDirectoryWorker*>& Workers() const { return FWorkers; }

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
    // Right after DirectoryEnded: reason is the red line's words it ended on (empty when it
    // accepted or was stopped without one), pageSays what its page said around the failure
    // marker at login or submission (one line, at most 200 characters; else empty).
    void DirectoryOutcome(const QString& url, const QString& outcome, const QString& reason,
                          const QString& pageSays);
    void RunFinished(bool stopped);
    // A directory's page needs a person (what: a few words for the log); attended, the run
    // waits for ContinueDirectory or SkipDirectory.
    void PersonNeeded(const QString& url, const QString& what);
    // How it ended: one of PersonChoice.
    void PersonAnswered(const QString& url, const QString& choice);

private:
    friend class TDirectoryWorker;

    void RunStopPath();
    TDirectoryWorker* PausedWorker() const;
    void StartDirectory(TDirectoryWorker& worker, const QString& url);
    // The pages of this run: as many as the options ask for and the page maker gives.
    int PreparePages();
    // The mean load progress of this run's pages.
    void ShowGauge();
    // Fast pace: the run timer looks for the next directory at once.
    void HurryRunTimer();
    // One page's step tick at a time. A page call waits in a local event loop, so a tick that
    // began inside another page's call could not return before that call did; with pages
    // polling side by side the first tick would wait for ever. A page whose tick is refused
    // here is queued, and takes it at once when the tick in progress ends (or waits after the
    // login, which reads no page).
    bool TakeTick(TDirectoryWorker& worker);
    void ReleaseTick(TDirectoryWorker& worker);
    // A page's work (a step's page calls, its blank page, its evidence) waits in a local event
    // loop, and whatever starts inside it must end before it can return. So while one page's
    // work is the innermost, every other page only waits: their time-outs are held, and each
    // measures the time of its own page alone.
    void PageWorkBegins(TDirectoryWorker& worker);
    void PageWorkEnds(TDirectoryWorker& worker);
    void HoldTimeOuts();
    // Hands the recorder one event; a failure becomes one red line per run.
    void Record(const QString& url, const std::function<QString(TRunRecorder&)>& call);

    TSubmitEngineDeps FDeps;
    QTimer FProcessSubmit;
    std::vector<TDirectoryWorker*> FWorkers;  // children of the engine
    int FPages = 1;                           // pages of the current (or last) run
    TDirectoryWorker* FLastStarted = nullptr; // its address ends a stopped run's line
    TDirectoryWorker* FTickOwner = nullptr;
    QList<TDirectoryWorker*> FWaitingTicks;
    QList<TDirectoryWorker*> FPageWork; // page work in progress, the innermost last

    QStringList FSubmitQueue;
    bool FSubmitRunning = false;
    bool FStopRequested = false;
    std::unique_ptr<TRunLock> FRunLock;
    bool FRecordErrorShown = false; // this run has reported its history error
};
