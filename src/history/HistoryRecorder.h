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
// A write the database refuses (another program holds it for a while, the disk is full) is not
// dropped: it stays queued, in order, and the queue is tried again at most once a second, with
// a short wait, until the database takes it, at the latest when the recorder goes. While a
// run's writes wait, a mark beside the database (run-N.incomplete) names the directories that
// started; a run whose program ended with writes still waiting reads as incomplete, and retry
// and resume leave out every directory that started. A run whose own row waits is kept whole
// in a file of its own (UnrecordedRuns.h) until the row is in.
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
    // The run being recorded, or the last one; 0 before the first, and while its row waits.
    qint64 CurrentRun() const { return FCurrent ? FCurrent->Id : 0; }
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
        qint64 Id = 0; // 0 until its row is written
        QString Url;
        bool Started = false;
    };
    // One run's record: shared by the queue's writes, which outlive the run when they wait.
    struct TRecord {
        qint64 Id = 0; // 0 until its row is written
        TNewRun New;
        QList<TDirectory> Directories;
        std::unique_ptr<QLockFile> Lock;
        bool Marked = false; // its incomplete mark is written
        // While its row waits: the key of the file that keeps the run beside the database, and
        // that file's lock.
        QString UnrecordedKey;
        std::unique_ptr<QLockFile> UnrecordedLock;
    };
    using TRecordPtr = std::shared_ptr<TRecord>;
    using TWrite = std::function<bool(qint64 directory, QString* error)>;
    struct TQueued {
        TRecordPtr Record;
        int Directory = -1; // index into Record->Directories; -1: the run's own write
        TWrite Call;
    };
    enum class TWhen { Soon, Now, Last };

    QDateTime Time() const;
    // The started directory of the current run with this address (the latest one started,
    // should an address come twice); -1 when there is none.
    int DirectoryOf(const QString& url) const;
    // Queues a store call for a directory of the open run, and writes the queue when asked to
    // or when it waits too long; errors come back as text.
    QString Write(const QString& url, TWrite call, TWhen when = TWhen::Soon);
    void Queue(const TRecordPtr& record, int directory, TWrite call);
    // Writes the queue as one transaction. Soon and Now wait a second after a refusal before
    // trying again; Last tries at once and waits as long as another writer may hold the
    // database.
    QString WriteQueued(TWhen when);
    // The run's incomplete mark, naming the directories that started; removed once its writes
    // are in.
    void Mark(TRecord& record);
    void Unmark(TRecord& record);
    void CloseRun(TRunEnd end);
    // Holds the run's lock file while it is open; an error text when it cannot.
    QString HoldLock(TRecord& record);
    // Names the evidence files written since the last call in their rows; wait: first let
    // the files being written finish. Returns the first error.
    QString KeepWrittenEvidence(bool wait);
    // The queued writes and all evidence, the evidence thread waited for; the first error.
    QString WriteEverything(TWhen when = TWhen::Now);

    THistoryStore* FStore;
    QString FOpenError;
    QString FSource;
    TRecordPtr FCurrent; // the open run, or the last one
    bool FOpen = false;  // FCurrent has not ended
    qint64 FNextOrigin = 0;
    QString FNextOriginKind;
    QList<TQueued> FQueued; // in order
    QElapsedTimer FQueuedSince;
    QElapsedTimer FRefusedSince; // invalid while the database takes writes
    QString FRefusal;            // why it refused them
    QThreadPool FEvidenceWriter; // one thread
    // Pictures handed to it and not yet written; each holds a whole frame in memory.
    std::atomic<int> FEvidenceWaiting = 0;
    QMutex FWrittenLock;
    QList<TEvidenceFiles> FWritten; // guarded by FWrittenLock
};
