#pragma once
// Keeps a run's record in the history as the engine tells it: the run and its directories, the
// step each reached, its log lines, its outcome and its evidence. Every call is a few small
// writes (and, once per directory, one read of the page and a screenshot), so it never holds up
// a run; an error comes back as text for the engine's one red line.
//
// While its run is open the recorder holds the run's lock file, so other programs reading the
// history see the run as running; a run whose recorder is gone without an end (the program was
// closed or killed) reads as interrupted.

#include "HistoryStore.h"
#include "RunRecorder.h"

#include <QLockFile>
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
    // Runs a store call for a directory of the open run; errors come back as text.
    template <typename TCall> QString Write(const QString& url, TCall call);
    void CloseRun(TRunEnd end);

    THistoryStore* FStore;
    QString FOpenError;
    QString FSource;
    qint64 FRun = 0;
    bool FOpen = false; // FRun has not ended
    QList<TDirectory> FDirectories;
    std::unique_ptr<QLockFile> FLock;
    qint64 FNextOrigin = 0;
    QString FNextOriginKind;
};
