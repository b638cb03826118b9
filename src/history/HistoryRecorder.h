#pragma once
// Keeps a run's record in the history as the engine tells it: the run and its directories, the
// step each reached, its log lines, its outcome and its evidence. Every call is a few small
// writes (and, once per directory, one read of the page and a screenshot), so it never holds up
// a run; an error comes back as text for the engine's one red line.
//
// A directory's start, the moment its article is sent and its end are written at once; its
// steps, lines and the person's answer are kept together and written as one transaction with
// the next of those, when the run ends, or at the first call a second after the oldest. The
// screenshot is encoded and the evidence files written on a thread of their own; the directory's
// row names them at the recorder's next call, at the latest when the run ends. An error of
// either comes back from the call that wrote it.
//
// While its run is open the recorder holds the run's lock file, so other programs reading the
// history see the run as running; a run whose recorder is gone without an end (the program was
// closed or killed) reads as interrupted.

#include "HistoryStore.h"
#include "RunRecorder.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QMutex>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

class THistoryRecorder : public TRunRecorder {
public:
    // store: where to record; null when the history could not be opened, and openError then
    // says why (reported at each run's start). source: RunSourceWindow or RunSourceCommandLine.
    THistoryRecorder(THistoryStore* store, QString openError, QString source);
    ~THistoryRecorder() override;

    // The next run retries or resumes run (RunOriginRetry, RunOriginResume).
    void SetOrigin(qint64 run, const QString& kind);
    // The program goes away during a run: it is recorded as interrupted now, and what the
    // engine still says of it is not recorded.
    void Interrupt();
    // The run being recorded, or the last one; 0 before the first.
    qint64 CurrentRun() const { return FRun; }
    // The clock of the record; the current time when empty.
    std::function<QDateTime()> Now;

    QString RunStarted(const QStringList& urls, const TArticleFields& article) override;
    QString DirectoryStarted(const QString& url) override;
    QString StepReached(const QString& url, int step) override;
    QString ArticleSending(const QString& url) override;
    QString LineWritten(const QString& url, const QString& kind, const QString& line) override;
    QString CaptureEvidence(const QString& url, TPage& page) override;
    QString PersonAnswered(const QString& url, const QString& choice) override;
    QString PageSaid(const QString& url, const QString& text) override;
    QString DirectoryEnded(const QString& url, const QString& outcome) override;
    QString RunEnded(bool stopped) override;

private:
    struct TDirectory {
        qint64 Id = 0;
        QString Url;
        bool Started = false;
    };
    QDateTime Time() const;
    // The started directory of this run with this address (the latest one started, should an
    // address come twice); 0 when there is none.
    qint64 DirectoryOf(const QString& url) const;
    using TWrite = std::function<bool(qint64 directory, QString* error)>;
    enum class TWhen { Soon, Now };
    // Queues a store call for a directory of the open run, and writes the queue when asked to
    // or when it waits too long; errors come back as text.
    QString Write(const QString& url, TWrite call, TWhen when = TWhen::Soon);
    QString WriteQueued();
    void CloseRun(TRunEnd end);
    // Names the evidence files written since the last call in their rows; wait: first let
    // the files being written finish. Returns the first error.
    QString KeepWrittenEvidence(bool wait);
    // The queued writes and all evidence, the evidence thread waited for; the first error.
    QString WriteEverything();

    THistoryStore* FStore;
    QString FOpenError;
    QString FSource;
    qint64 FRun = 0;
    bool FOpen = false; // FRun has not ended
    QList<TDirectory> FDirectories;
    std::unique_ptr<QLockFile> FLock;
    qint64 FNextOrigin = 0;
    QString FNextOriginKind;
    QList<std::pair<qint64, TWrite>> FQueued; // directory and its write, in order
    QElapsedTimer FQueuedSince;
    QThreadPool FEvidenceWriter; // one thread
    // Pictures handed to it and not yet written; each holds a whole frame in memory.
    std::atomic<int> FEvidenceWaiting = 0;
    QMutex FWrittenLock;
    QList<TEvidenceFiles> FWritten; // guarded by FWrittenLock
};
