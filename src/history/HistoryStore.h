#pragma once
// The run history on SQLite: history.db in the history folder, with the evidence files of each
// directory (the answer page's markup, gzipped, and a PNG screenshot) in its "evidence" folder.
//
// Every write is one transaction and the database runs in write-ahead-log mode, so a crash or a
// kill leaves it as it was after the last whole event. A run that never got its end shows as
// running while the process that records it holds the run's lock file, and as interrupted once
// it does not. Statements use bound parameters only. Calls return at once or after at most a
// second's wait for another program writing the same history.

#include "HistoryTypes.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct TNewRun {
    QDateTime Started;
    QString Title, Hash, Source;
    qint64 Origin = 0;
    QString OriginKind;
    QStringList Urls; // in run order
};

struct TRunIds {
    qint64 Run = 0;
    QList<qint64> Directories; // one per url, in order
};

// A directory's evidence files, written but not yet named in its row.
struct TEvidenceFiles {
    qint64 Directory = 0;
    QString MarkupFile, ShotFile; // empty: none written
    qint64 Bytes = 0;
    QString Error; // why they could not be written; then nothing is kept
};

class THistoryStore;

struct THistoryOpen {
    std::unique_ptr<THistoryStore> Store;
    QString Error;
    bool Missing = false; // there is no history yet (and none was to be made)
};

class THistoryStore {
public:
    ~THistoryStore();
    // Opens folder/history.db, bringing its schema up to date. create: make the folder and the
    // database when they are missing; otherwise a missing database gives Missing.
    static THistoryOpen Open(const QString& folder, bool create);

    QString Folder() const;
    QString EvidenceFolder() const;
    // Evidence beyond this many bytes is dropped, oldest first (see TrimEvidence). 0 keeps none.
    void SetEvidenceLimit(qint64 bytes);
    qint64 EvidenceLimit() const;

    // Writing. Each returns false with *error when the database refused.
    // Runs writes as one transaction: all of them are kept, or none when one fails.
    bool Together(const std::function<bool(QString* error)>& writes, QString* error);
    std::optional<TRunIds> BeginRun(const TNewRun& run, QString* error);
    // BeginRun's writes without a transaction of their own, for inside Together.
    std::optional<TRunIds> AddRun(const TNewRun& run, QString* error);
    // How long a write waits for another program writing the same history (1000 ms at first).
    void SetWriteWait(int ms);
    // The mark of a run whose writes wait (run-N.incomplete beside the database), naming the
    // directories that started; an error text, empty when written. A run that reads as
    // interrupted with its mark there reads as incomplete (THistoryRun::Incomplete).
    QString MarkIncomplete(qint64 run, const QStringList& started);
    void UnmarkIncomplete(qint64 run);
    // Room for the run's mark, taken while there is some (run-N.reserve): a disk that fills
    // during the run still takes the mark. Dropped with the mark, or once the run is all in.
    QString ReserveMark(qint64 run);
    void DropMarkReserve(qint64 run);
    bool StartDirectory(qint64 directory, const QDateTime& when, QString* error);
    bool SetStep(qint64 directory, int step, QString* error);
    bool MarkSending(qint64 directory, QString* error);
    // How a pause for a person on the directory's page ended; the last one counts.
    bool SetPerson(qint64 directory, const QString& choice, QString* error);
    bool SetPageSays(qint64 directory, const QString& text, QString* error);
    bool AddLine(qint64 directory, const QString& kind, const QString& text, QString* error);
    bool EndDirectory(qint64 directory, const QString& outcome, const QDateTime& when,
                      QString* error);
    bool EndRun(qint64 run, TRunEnd end, const QDateTime& when, QString* error);
    // Keeps the markup (UTF-8, stored gzipped) and the PNG of a directory, either may be null;
    // then drops the oldest evidence beyond the limit.
    bool SaveEvidence(qint64 directory, const QByteArray* markup, const QByteArray* png,
                      QString* error);
    // SaveEvidence in two halves, so the slow one can run on another thread. The first writes
    // the files into evidenceFolder (EvidenceFolder()) and touches no database; the second names
    // them in the directory's row, on the store's thread, and drops the oldest evidence.
    static TEvidenceFiles WriteEvidence(const QString& evidenceFolder, qint64 directory,
                                        const QByteArray* markup, const QByteArray* png);
    bool KeepEvidence(const TEvidenceFiles& files, QString* error);
    // Drops the oldest evidence beyond the limit now (all of it when the limit is 0), as a
    // lowered limit asks.
    bool TrimEvidence(QString* error);
    // The lock file the recording process holds while a run is open.
    QString RunLockPath(qint64 run) const;

    // Reading.
    // Every run, newest first, with its directories.
    std::optional<QList<THistoryRun>> Runs(QString* error) const;
    // One run with its directories; nullopt with an empty *error when there is no such run.
    std::optional<THistoryRun> Run(qint64 id, QString* error) const;
    // The newest run's id; 0 when the history is empty.
    std::optional<qint64> LatestRun(QString* error) const;
    std::optional<QList<THistoryLine>> Lines(qint64 directory, QString* error) const;
    // The kept markup as it was read from the page, and the screenshot's PNG bytes; nullopt
    // with *error when none is kept or the file is gone or damaged.
    std::optional<QByteArray> Markup(const THistoryDirectory& directory, QString* error) const;
    // Markup() without the store: it reads files only, so it may run on any thread.
    static std::optional<QByteArray> ReadMarkup(const QString& evidenceFolder,
                                                const QString& markupFile, QString* error);
    std::optional<QByteArray> Screenshot(const THistoryDirectory& directory, QString* error) const;
    // Those of urls that may have an article with one of these hashes in some run: its form
    // was sent and no answer was read, or its run's record is incomplete (MayHaveArticle), or
    // it started in a run kept beside the database without its row.
    std::optional<QStringList> MayHaveBefore(const QStringList& hashes, const QStringList& urls,
                                             QString* error) const;
    // Those of urls that accepted an article with one of these hashes (ArticleHashes) in any
    // run, in the order of urls; with them those that started in a run whose record is
    // incomplete and whose outcome it lost, or in a run kept beside the database without its
    // row (UnrecordedRuns.h), since they may have accepted it. maybeSent: those of them that
    // only may have it, for the guard to name as such.
    std::optional<QStringList> AcceptedBefore(const QStringList& hashes, const QStringList& urls,
                                              QString* error,
                                              QStringList* maybeSent = nullptr) const;
    // Per url, its outcomes in the last lastRuns runs that reached one.
    std::optional<QHash<QString, TSuccessRate>> SuccessRates(const QStringList& urls, int lastRuns,
                                                             QString* error) const;
    // The bytes of evidence kept now.
    std::optional<qint64> EvidenceBytes(QString* error) const;

private:
    THistoryStore();
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
