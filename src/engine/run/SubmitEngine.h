#pragma once
// The submission run: the queue of selected directories, the login and submit sequence that
// drives one directory through the page, the time-out, Stop, and what the user sees of a run
// (log lines, pending counter, status text, page-load gauge). Runs on the UI thread; the window
// and the command line both drive it. Page calls and the login wait let events run, so its owner
// deletes it only with deleteLater (never from inside a handler it called).

#include "ArticleFields.h"
#include "DirectoryStore.h"
#include "InstallationFolders.h"
#include "InstallationSettings.h"
#include "Page.h"
#include "SiteScript.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

struct TRunTimings {
    int ProcessSubmitMs = 100; // run timer
    int SubmitMs = 1000;       // step timer
    int CancelMs = 30000;      // no step change for this long ends the directory
    int LoginWaitMs = 2000;    // after the login answer, before opening the submission page
};

struct TSubmitEngineDeps {
    TPage* Page = nullptr;
    // The directory's joined row, read afresh for every directory.
    std::function<TDirectoryRowResult(const QString& url)> DirectoryRow;
    // The article as the window's controls hold it now.
    std::function<TArticleFields()> Article;
    TInstallationFolders Folders; // categories.dat read from the installation, salva.html written
    TInstallationSettings Settings;
    TRunTimings Timings;
    std::function<QDateTime()> Now; // log clock; the current local time when empty
};

class TSubmitEngine : public QObject {
    Q_OBJECT
public:
    explicit TSubmitEngine(TSubmitEngineDeps deps, QObject* parent = nullptr);
    ~TSubmitEngine() override;

    // "Submit": starts a run over the selected directory URLs in list order. Ignored while a
    // run is in progress; with nothing selected it only empties the counter.
    void StartRun(const QStringList& selectedUrls);
    // "Stop": the timers end the run within one run-timer tick.
    void RequestStop();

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

    static QString SnapshotFileName() { return QStringLiteral("salva.html"); }

Q_SIGNALS:
    // One log line as the log shows it; kind is "OK", "BAD" or "NORMAL" (see LogKindColor).
    void LogWritten(const QString& kind, const QString& line);
    void QueueTextChanged(const QString& text);  // panQueue
    void StatusTextChanged(const QString& text); // MainStatusPanel
    void GaugeChanged(int percent);              // MainGauge
    // A directory got its result word: "OK", "BAD", "TimeOut" or "Stopped".
    void DirectoryEnded(const QString& url, const QString& outcome);
    void RunFinished(bool stopped);

private:
    // Next: wait for the next tick. Left: the step has set the timers itself (or another
    // directory owns them now).
    enum class TFlow { Next, Left };

    void RunStopPath();
    void StepStopPath();
    void EndDirectory(const QString& kind, const QString& message, const QString& outcome);
    void FailDirectory(const QString& url, const QString& message);
    void GoToStep(int step);
    void BlankPageOnce();
    void SetOutcome(const QString& outcome);
    bool Interrupted(quint64 generation);
    bool IsMemberArea() const;
    bool IsButtonEntry() const;
    void SaveSnapshot(const QString& markup);
    TFlow StepError(quint64 generation);
    TFlow StepTick();

    TFlow Step1(quint64 generation);
    TFlow Step2(quint64 generation, const QString& markup);
    TFlow Step3(quint64 generation);
    TFlow Step4();
    TFlow Step5();

    TSubmitEngineDeps FDeps;
    QPointer<TPage> FPage;
    QTimer FProcessSubmit, FSubmit, FCancel;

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
    QString FLowerMarkup; // this tick's markup, lower-cased for the marker tests
};
