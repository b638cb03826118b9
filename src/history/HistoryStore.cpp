/*
 * Keeps runs, their directories and their lines as SQLite rows, and the bulky evidence as files
 * beside the database. Open prepares one connection, migrates the schema and, with create, tidies
 * up after programs that are gone; the row reads and updates that follow go through TImpl::Exec on
 * that connection. A recorder adds its run first and uses the row ids it gets back for the later
 * updates. Reading a run combines its rows with its lock file, which tells a live run from an
 * interrupted one, and with its mark file, which tells what the rows may have missed.
 */
#include "HistoryStore.h"

#include "DocumentText.h"
#include "EvidenceFiles.h"
#include "Gzip.h"
#include "HistorySchema.h"
#include "RunSelection.h"
#include "SqlConnection.h"
#include "UnrecordedRuns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>

namespace {
// Both names are appended straight to TImpl::Folder, which ends in a slash.
const QString DatabaseName = QStringLiteral("history.db");
const QString EvidenceName = QStringLiteral("evidence");
// A file this young may belong to a directory whose row is being written by another program.
constexpr qint64 OrphanAgeSeconds = 3600;

// Times are stored as UTC text with milliseconds: 14:30:00.250 at +02:00 is written as
// 12:30:00.250Z. An invalid time is bound as NULL, which ReadTime turns back into an invalid one.
QVariant Time(const QDateTime& when) {
    return when.isValid() ? QVariant(when.toUTC().toString(Qt::ISODateWithMs))
                          : QVariant(QMetaType(QMetaType::QString));
}

// Text that does not parse reads like a missing time, so one bad value does not fail the reading
// of its row.
QDateTime ReadTime(const QVariant& value) {
    if (value.isNull())
        return {};
    QDateTime when = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return when.isValid() ? when.toUTC() : QDateTime();
}

// These are the words EndOf matches, so the two must change together. Running has no word: an open
// run is recognised by its lock and not by its row.
QString EndWord(TRunEnd end) {
    switch (end) {
    case TRunEnd::Completed:
        return QStringLiteral("completed");
    case TRunEnd::Stopped:
        return QStringLiteral("stopped");
    case TRunEnd::Interrupted:
        return QStringLiteral("interrupted");
    case TRunEnd::Running:
        break;
    }
    return {};
}

// The run's recorder holds its lock while the run is open.
bool RunIsLive(const QString& lockPath) {
    // Settled without touching the lock: tryLock would create a file that is not there.
    if (!QFileInfo::exists(lockPath))
        return false;
    QLockFile lock(lockPath);
    // Zero turns off staleness by age. A run may stay open far longer than QLockFile's default
    // limit, and this probe must not take the lock from it; a lock whose process is gone can still
    // be taken.
    lock.setStaleLockTime(0);
    // Getting the lock without waiting proves that no recorder holds it. It is given back at once,
    // and unlock deletes the leftover file, so the next probe ends at the test above.
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    // Held (by another program, or by this one: then no error is set); a lock that cannot be
    // checked for want of rights is not taken for a live run.
    return lock.error() != QLockFile::PermissionError && lock.error() != QLockFile::UnknownError;
}

// Needs a query that stands on a row after next(). Columns are read by name because the callers
// select *, so a schema step may add columns without shifting anything here.
THistoryDirectory ReadDirectory(const QSqlQuery& q) {
    THistoryDirectory d;
    d.Id = q.value(QStringLiteral("dirid")).toLongLong();
    d.RunId = q.value(QStringLiteral("runid")).toLongLong();
    d.Position = q.value(QStringLiteral("dirposition")).toInt();
    d.Url = q.value(QStringLiteral("dirurl")).toString();
    d.Outcome = q.value(QStringLiteral("diroutcome")).toString();
    d.Started = ReadTime(q.value(QStringLiteral("dirstarted")));
    d.Ended = ReadTime(q.value(QStringLiteral("dirended")));
    d.Step = q.value(QStringLiteral("dirstep")).toInt();
    d.Sending = q.value(QStringLiteral("dirsending")).toInt() != 0;
    d.Person = q.value(QStringLiteral("dirperson")).toString();
    d.PageSays = q.value(QStringLiteral("dirpagesays")).toString();
    d.MarkupFile = q.value(QStringLiteral("dirmarkupfile")).toString();
    d.ShotFile = q.value(QStringLiteral("dirshotfile")).toString();
    d.EvidenceBytes = q.value(QStringLiteral("direvidencebytes")).toLongLong();
    return d;
}

} // namespace

// The state the store's methods share. Open fills Folder and Connection before any query runs;
// Folder is absolute.
struct THistoryStore::TImpl {
    QString Folder;
    std::unique_ptr<TSqlConnection> Connection;
    // Zero until SetEvidenceLimit is called. On a store where it was not, SaveEvidence keeps
    // nothing and TrimEvidence drops all the evidence there is, so the limit has to be set first.
    qint64 EvidenceLimit = 0;

    QSqlDatabase Database() const { return Connection->Database(); }
    // Returns false in every case, so that callers can report and leave in one expression. error
    // may be null.
    bool Fail(const QSqlQuery& query, QString* error) const {
        if (error)
            *error =
                QStringLiteral("History database error (%1): %2")
                    .arg(QDir::toNativeSeparators(Folder + DatabaseName), query.lastError().text());
        return false;
    }
    // Prepares, binds in order and runs one statement.
    bool Exec(QSqlQuery& query, const QString& sql, const QVariantList& values,
              QString* error) const {
        // Has to be set before the statement is prepared. Rows are read once with next(), so Qt
        // need not cache them.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            return Fail(query, error);
        // Binding is by position: values must have one entry per question mark, in the order of
        // the SQL text.
        for (const QVariant& value : values)
            query.addBindValue(value);
        return query.exec() || Fail(query, error);
    }
    // For statements that give no rows; the query ends with this call, so nothing stays open on
    // the connection.
    bool Exec(const QString& sql, const QVariantList& values, QString* error) const {
        QSqlQuery query(Database());
        return Exec(query, sql, values, error);
    }
    // A stored word decides. Without one the lock does, so a run whose program was killed reads as
    // interrupted with no write to its row. An unknown word is treated like an empty one.
    TRunEnd EndOf(qint64 run, const QString& word) const {
        if (word == QLatin1String("completed"))
            return TRunEnd::Completed;
        if (word == QLatin1String("stopped"))
            return TRunEnd::Stopped;
        if (word == QLatin1String("interrupted"))
            return TRunEnd::Interrupted;
        return RunIsLive(LockPath(run)) ? TRunEnd::Running : TRunEnd::Interrupted;
    }
    // The file names are built from the run's row id: run 12 has run-12.lock, run-12.incomplete
    // and run-12.reserve. RemoveStaleReserves parses the id back out, so it depends on this
    // pattern.
    QString LockPath(qint64 run) const { return Folder + QStringLiteral("run-%1.lock").arg(run); }
    QString MarkName(qint64 run) const { return QStringLiteral("run-%1.incomplete").arg(run); }
    QString ReserveName(qint64 run) const { return QStringLiteral("run-%1.reserve").arg(run); }
    // An interrupted run's incomplete mark: the directories its recorder saw start.
    std::optional<QStringList> IncompleteMark(qint64 run) const {
        // exists() follows links and is false for one whose target is gone; the second test makes
        // such a link count as a mark too.
        if (!QFileInfo::exists(Folder + MarkName(run)) &&
            !QFileInfo(Folder + MarkName(run)).isSymLink())
            return std::nullopt;
        // A mark that cannot be read still marks the run.
        const std::optional<QByteArray> text =
            ReadOwnFile(Folder + MarkName(run), 16 * 1024 * 1024, nullptr);
        // An unreadable mark gives an empty list and not nullopt: the run is incomplete, but no
        // start is known. Skipping empty parts also drops the newlines that fill a mark made from
        // a reserve.
        return QString::fromUtf8(text.value_or(QByteArray()))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool ReadRuns(const QString& where, const QVariantList& values, QList<THistoryRun>* runs,
                  QString* error) const;
    std::optional<qint64> EvidenceBytes(QString* error) const;
    bool DropOldestEvidence(QString* error) const;
    void RemoveOrphanEvidence() const;
    // The mark reserves of runs whose program is gone.
    void RemoveStaleReserves() const {
        const QStringList names = QDir(Folder).entryList({QStringLiteral("run-*.reserve")},
                                                         QDir::Files | QDir::NoSymLinks);
        for (const QString& name : names) {
            bool ok = false;
            // For "run-12.reserve" the first section gives "12.reserve" and the second "12". A
            // name without a number there fails the conversion and its file is left alone.
            const qint64 run =
                name.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
            // A live run may still need its reserve for MarkIncomplete.
            if (ok && !RunIsLive(LockPath(run)))
                QFile::remove(Folder + name);
        }
    }
};

THistoryStore::THistoryStore() : FImpl(std::make_unique<TImpl>()) {}
THistoryStore::~THistoryStore() = default;

// Store is handed over only at the very end, so a result with Missing or an Error has no store,
// and what was opened until then goes with the local pointer.
THistoryOpen THistoryStore::Open(const QString& folder, bool create) {
    THistoryOpen result;
    const QString base = QDir(folder).absolutePath() + QLatin1Char('/');
    const QString path = base + DatabaseName;
    // Tested before connecting, because SQLite creates an absent database file when it opens it.
    if (!create && !QFileInfo::exists(path)) {
        result.Missing = true;
        return result;
    }
    // Making the evidence folder makes the history folder above it as well.
    if (create && !QDir().mkpath(base + EvidenceName)) {
        result.Error = QStringLiteral("Cannot make the history folder \"%1\".")
                           .arg(QDir::toNativeSeparators(base + EvidenceName));
        return result;
    }
    // make_unique cannot reach the private constructor.
    std::unique_ptr<THistoryStore> store(new THistoryStore());
    TImpl& impl = *store->FImpl;
    impl.Folder = base;
    // Another program writing the same history holds its lock for a moment at most.
    impl.Connection = std::make_unique<TSqlConnection>(
        path, QStringLiteral("Cannot open the history \"%1\": %2"), &result.Error,
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
    if (!result.Error.isEmpty())
        return result;
    QSqlDatabase db = impl.Database();
    // The log keeps every committed event through a crash; NORMAL syncs at checkpoints only.
    for (const QString& pragma : {QStringLiteral("PRAGMA journal_mode = WAL"),
                                  QStringLiteral("PRAGMA synchronous = NORMAL"),
                                  QStringLiteral("PRAGMA foreign_keys = ON")}) {
        // These run before MigrateHistory because SQLite does not change the journal mode or
        // foreign key checking inside a transaction, and each migration step is one. Foreign key
        // checking belongs to the connection, so it is asked for at each opening.
        QSqlQuery query(db);
        if (!query.exec(pragma)) {
            impl.Fail(query, &result.Error);
            return result;
        }
    }
    if (!MigrateHistory(db, &result.Error))
        return result;
    // Needs the migrated schema, since the steps below read or write its tables. Their outcome is
    // not tested: leftovers that cannot be cleared or added now do not keep the history from
    // opening. An opening without create leaves all of this alone.
    if (create) {
        impl.RemoveOrphanEvidence();
        impl.RemoveStaleReserves();
        AddUnrecordedRuns(*store);
    }
    result.Store = std::move(store);
    return result;
}

QString THistoryStore::Folder() const {
    return FImpl->Folder;
}

QString THistoryStore::EvidenceFolder() const {
    return FImpl->Folder + EvidenceName + QLatin1Char('/');
}

// A negative limit counts as 0. Only the number changes here; evidence already kept stays until
// KeepEvidence or TrimEvidence next drops some.
void THistoryStore::SetEvidenceLimit(qint64 bytes) {
    FImpl->EvidenceLimit = std::max<qint64>(0, bytes);
}

qint64 THistoryStore::EvidenceLimit() const {
    return FImpl->EvidenceLimit;
}

// EndOf probes this same path. A recorder that locked any other file would read as interrupted
// while it runs.
QString THistoryStore::RunLockPath(qint64 run) const {
    return FImpl->LockPath(run);
}

// SQLite does not nest BEGIN, so calling Together from inside writes fails at transaction(). That
// is why AddRun exists apart from BeginRun.
bool THistoryStore::Together(const std::function<bool(QString* error)>& writes, QString* error) {
    QSqlDatabase db = FImpl->Database();
    if (!db.transaction()) {
        if (error)
            *error = QStringLiteral("History database error: %1").arg(db.lastError().text());
        return false;
    }
    // writes has to return false when one of its statements fails. A failure it swallows would be
    // committed along with the rest.
    const bool ok = writes(error);
    // A failed commit can leave the transaction open, so it is rolled back as well; otherwise the
    // next Together could not begin. The error text is set here only for the commit, since writes
    // has already reported its own failure.
    if (!ok || !db.commit()) {
        if (ok && error)
            *error = QStringLiteral("History database error: %1").arg(db.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

std::optional<TRunIds> THistoryStore::BeginRun(const TNewRun& run, QString* error) {
    // May hold ids even when the commit failed. The result of Together decides and not ids, as the
    // rows behind them are gone after the rollback.
    std::optional<TRunIds> ids;
    // The run and all its directories, or nothing: resuming relies on knowing every directory.
    if (!Together([&](QString* failure) { return (ids = AddRun(run, failure)).has_value(); },
                  error))
        return std::nullopt;
    return ids;
}

// A failure halfway leaves the rows inserted so far in the open transaction, so the caller must
// let that transaction fail.
std::optional<TRunIds> THistoryStore::AddRun(const TNewRun& run, QString* error) {
    TRunIds ids;
    QSqlQuery query(FImpl->Database());
    // A null QString is bound as NULL, and COALESCE stores it as ''. The start and the origin may
    // stay NULL: an origin of 0 or less is written as NULL, which ReadRuns reads back as 0.
    if (!FImpl->Exec(
            query,
            QStringLiteral("INSERT INTO runs (runstarted, runtitle, runhash, "
                           "runsource, runorigin, runoriginkind) "
                           "VALUES (?, COALESCE(?, ''), COALESCE(?, ''), COALESCE(?, ''), "
                           "?, COALESCE(?, ''))"),
            {Time(run.Started), run.Title, run.Hash, run.Source,
             run.Origin > 0 ? QVariant(run.Origin) : QVariant(QMetaType(QMetaType::LongLong)),
             run.OriginKind},
            error))
        return std::nullopt;
    // Read before the loop reuses the query, whose last id is then a directory's.
    ids.Run = query.lastInsertId().toLongLong();
    for (qsizetype i = 0; i < run.Urls.size(); ++i) {
        // Positions count from 1: urls a and b get 1 and 2, and ReadRuns sorts by them. An id is
        // appended per url, so Directories.at(i) is the row of Urls.at(i).
        if (!FImpl->Exec(query,
                         QStringLiteral("INSERT INTO directories (runid, dirposition, "
                                        "dirurl) VALUES (?, ?, COALESCE(?, ''))"),
                         {ids.Run, int(i + 1), run.Urls.at(i)}, error))
            return std::nullopt;
        ids.Directories << query.lastInsertId().toLongLong();
    }
    return ids;
}

void THistoryStore::SetWriteWait(int ms) {
    QSqlQuery query(FImpl->Database());
    query.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(std::max(0, ms)));
}

QString THistoryStore::MarkIncomplete(qint64 run, const QStringList& started) {
    // One url per line: a and b become "a\nb\n". An empty list gives a lone newline, which still
    // marks the run but names no directory.
    const QByteArray text = (started.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    const QString error = WriteOwnFile(FImpl->Folder, FImpl->MarkName(run), text);
    if (error.isEmpty())
        return {};
    // No room for a new file: the reserve becomes the mark, or the mark takes what fits.
    const QString mark = FImpl->Folder + FImpl->MarkName(run);
    // The result of the rename is not needed: without a reserve, a mark written earlier may still
    // be there to take the text.
    if (!QFileInfo(mark).isSymLink())
        // rename(2) replaces a smaller mark written while there was room; QFile::rename would not.
        ::rename(QFile::encodeName(FImpl->Folder + FImpl->ReserveName(run)).constData(),
                 QFile::encodeName(mark).constData());
    // The error handed back is the one from writing a new file, and only when overwriting failed
    // too.
    return OverwriteOwnFile(mark, text, '\n').isEmpty() ? QString() : error;
}

// If MarkIncomplete turned the reserve into the mark, there is no reserve left; removing an absent
// file does no harm.
void THistoryStore::UnmarkIncomplete(qint64 run) {
    QFile::remove(FImpl->Folder + FImpl->MarkName(run));
    DropMarkReserve(run);
}

// 16 KiB of newlines already form a valid mark. A crash between the rename and the overwriting in
// MarkIncomplete therefore still leaves the run marked.
QString THistoryStore::ReserveMark(qint64 run) {
    // Empty lines: a reserve read as a mark names no directory.
    return WriteOwnFile(FImpl->Folder, FImpl->ReserveName(run), QByteArray(16 * 1024, '\n'));
}

void THistoryStore::DropMarkReserve(qint64 run) {
    QFile::remove(FImpl->Folder + FImpl->ReserveName(run));
}

// True means that the database took the statement and not that the directory exists: an UPDATE
// that matches no row succeeds. The same holds for the other updates by id below.
bool THistoryStore::StartDirectory(qint64 directory, const QDateTime& when, QString* error) {
    return FImpl->Exec(QStringLiteral("UPDATE directories SET dirstarted = ? WHERE dirid = ?"),
                       {Time(when), directory}, error);
}

bool THistoryStore::SetStep(qint64 directory, int step, QString* error) {
    return FImpl->Exec(QStringLiteral("UPDATE directories SET dirstep = ? WHERE dirid = ?"),
                       {step, directory}, error);
}

// No method sets this back to 0, so once written it stays with the directory.
bool THistoryStore::MarkSending(qint64 directory, QString* error) {
    return FImpl->Exec(QStringLiteral("UPDATE directories SET dirsending = 1 WHERE dirid = ?"),
                       {directory}, error);
}

bool THistoryStore::SetPerson(qint64 directory, const QString& choice, QString* error) {
    return FImpl->Exec(QStringLiteral("UPDATE directories SET dirperson = ? WHERE dirid = ?"),
                       {choice, directory}, error);
}

bool THistoryStore::SetPageSays(qint64 directory, const QString& text, QString* error) {
    return FImpl->Exec(QStringLiteral("UPDATE directories SET dirpagesays = ? WHERE dirid = ?"),
                       {text, directory}, error);
}

// No position is stored. Lines sorts by lineid, so lines have to be added in the order they are to
// be read.
bool THistoryStore::AddLine(qint64 directory, const QString& kind, const QString& text,
                            QString* error) {
    return FImpl->Exec(QStringLiteral("INSERT INTO lines (dirid, linekind, linetext) "
                                      "VALUES (?, COALESCE(?, ''), COALESCE(?, ''))"),
                       {directory, kind, text}, error);
}

// Once the outcome is 'OK', a second call matches no row, changes nothing and still returns true.
// An empty outcome sets the time but leaves the directory open for a later one.
bool THistoryStore::EndDirectory(qint64 directory, const QString& outcome, const QDateTime& when,
                                 QString* error) {
    // The first outcome is the directory's; a later one (its page read on after a time-out)
    // does not rewrite what the run reported.
    return FImpl->Exec(
        QStringLiteral("UPDATE directories SET diroutcome = COALESCE(?, ''), dirended = ? "
                       "WHERE dirid = ? AND diroutcome = ''"),
        {outcome, Time(when), directory}, error);
}

// The first end stays, as with directories. It should be written while the run's lock is still
// held: between a released lock and a stored end, EndOf reads the run as interrupted.
bool THistoryStore::EndRun(qint64 run, TRunEnd end, const QDateTime& when, QString* error) {
    return FImpl->Exec(
        QStringLiteral("UPDATE runs SET runend = ?, runended = ? WHERE runid = ? AND runend = ''"),
        {EndWord(end), Time(when), run}, error);
}

bool THistoryStore::SaveEvidence(qint64 directory, const QByteArray* markup, const QByteArray* png,
                                 QString* error) {
    // Nothing to keep counts as success. Leaving here also saves the compression and the writing
    // when the limit is 0.
    if (FImpl->EvidenceLimit <= 0 || (!markup && !png))
        return true;
    return KeepEvidence(WriteEvidence(EvidenceFolder(), directory, markup, png), error);
}

// Uses nothing but its arguments, which is what lets it run off the store's thread. Files are
// named after the directory's id: 42 gives 42.html.gz and 42.png, so a second save for a directory
// uses the same names.
TEvidenceFiles THistoryStore::WriteEvidence(const QString& evidenceFolder, qint64 directory,
                                            const QByteArray* markup, const QByteArray* png) {
    TEvidenceFiles files;
    files.Directory = directory;
    const QString base = QString::number(directory);
    // Bytes adds up stored sizes, with the markup counted after compression: 30000 bytes of gzip
    // and a PNG of 500000 make 530000. A failed file is added too, but KeepEvidence turns away a
    // result with an Error before it looks at Bytes.
    auto write = [&](const QString& name, const QByteArray& data) {
        files.Error = WriteEvidenceFile(evidenceFolder, name, data);
        files.Bytes += data.size();
        return files.Error.isEmpty();
    };
    if (markup) {
        files.MarkupFile = base + QStringLiteral(".html.gz");
        if (!write(files.MarkupFile, GzipCompress(*markup)))
            return files;
    }
    if (png) {
        files.ShotFile = base + QStringLiteral(".png");
        // If this fails, the markup file may already be on disk. No row comes to name it, so it is
        // left to RemoveOrphanEvidence.
        if (!write(files.ShotFile, *png))
            return files;
    }
    return files;
}

// The row takes both names and the size in one update, replacing what it had: a later call with
// only a PNG clears the markup's name. Markup and screenshot of a directory therefore belong in
// one call.
bool THistoryStore::KeepEvidence(const TEvidenceFiles& files, QString* error) {
    if (!files.Error.isEmpty()) {
        if (error)
            *error = files.Error;
        return false;
    }
    // The limit is tested again because it may have become 0 since the files were written. They
    // then stay unnamed, for the orphan sweep.
    if (FImpl->EvidenceLimit <= 0 || (files.MarkupFile.isEmpty() && files.ShotFile.isEmpty()))
        return true;
    // Files first: a row never names a file that is not there yet.
    if (!FImpl->Exec(QStringLiteral("UPDATE directories SET dirmarkupfile = COALESCE(?, ''), "
                                    "dirshotfile = COALESCE(?, ''), "
                                    "direvidencebytes = ? WHERE dirid = ?"),
                     {files.MarkupFile, files.ShotFile, files.Bytes, files.Directory}, error))
        return false;
    // False here means that the trimming failed; the row already names the new files.
    return FImpl->DropOldestEvidence(error);
}

bool THistoryStore::TrimEvidence(QString* error) {
    return FImpl->DropOldestEvidence(error);
}

// Adds up what the rows say and not what is on disk, so files no row names are not counted. SUM
// over no rows is NULL, hence the COALESCE.
std::optional<qint64> THistoryStore::TImpl::EvidenceBytes(QString* error) const {
    QSqlQuery query(Database());
    if (!Exec(query, QStringLiteral("SELECT COALESCE(SUM(direvidencebytes), 0) FROM directories"),
              {}, error) ||
        !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// Oldest means the lowest dirid. With a limit of 100 and evidence of 40, 50 and 30, the total is
// 120: the first is dropped, 80 remain and the other two stay. A single piece larger than the
// limit is dropped as well, even when it was only just kept.
bool THistoryStore::TImpl::DropOldestEvidence(QString* error) const {
    const std::optional<qint64> total = EvidenceBytes(error);
    if (!total)
        return false;
    qint64 kept = *total;
    // Works in batches of up to 32 rows. Emptied rows have 0 bytes and no longer match the SELECT,
    // so each round starts at the next oldest.
    while (kept > EvidenceLimit) {
        QSqlQuery oldest(Database());
        if (!Exec(oldest,
                  QStringLiteral("SELECT dirid, dirmarkupfile, dirshotfile, direvidencebytes "
                                 "FROM directories WHERE direvidencebytes > 0 ORDER BY dirid "
                                 "LIMIT 32"),
                  {}, error))
            return false;
        struct TDrop {
            qint64 Id, Bytes;
            QStringList Files;
        };
        QList<TDrop> drops;
        // Runs ahead of kept to choose the rows of this batch; kept itself goes down only once a
        // row has been updated.
        qint64 left = kept;
        while (left > EvidenceLimit && oldest.next()) {
            TDrop drop{oldest.value(0).toLongLong(),
                       oldest.value(3).toLongLong(),
                       {oldest.value(1).toString(), oldest.value(2).toString()}};
            left -= drop.Bytes;
            drops << drop;
        }
        // Ends the SELECT before the updates below write to the table it reads.
        oldest.finish();
        // The total was read earlier, and another program may have dropped evidence since. With no
        // row left to empty, the loop would otherwise never end.
        if (drops.isEmpty())
            break;
        for (const TDrop& drop : drops) {
            // The row forgets the files before they go: a crash between leaves a spare file
            // (swept later), never a row naming a missing one.
            if (!Exec(QStringLiteral("UPDATE directories SET dirmarkupfile = '', dirshotfile = '', "
                                     "direvidencebytes = 0 WHERE dirid = ?"),
                      {drop.Id}, error))
                return false;
            for (const QString& file : drop.Files)
                RemoveEvidenceFile(Folder + EvidenceName + QLatin1Char('/'), file);
            kept -= drop.Bytes;
        }
    }
    return true;
}

void THistoryStore::TImpl::RemoveOrphanEvidence() const {
    QSqlQuery query(Database());
    QSet<QString> named;
    // A failed query must end the sweep here: with an empty set of names, every kept file would
    // look like an orphan.
    if (!Exec(query,
              QStringLiteral("SELECT dirmarkupfile, dirshotfile FROM directories "
                             "WHERE direvidencebytes > 0"),
              {}, nullptr))
        return;
    while (query.next())
        named << query.value(0).toString() << query.value(1).toString();
    RemoveOrphanEvidenceFiles(Folder + EvidenceName + QLatin1Char('/'), named,
                              QDateTime::currentDateTimeUtc().addSecs(-OrphanAgeSeconds));
}

// where becomes part of the SQL text, so it must be a fixed clause, with its values passed
// separately. Two queries serve any number of runs: one for the runs, newest first, and one for
// all their directories.
bool THistoryStore::TImpl::ReadRuns(const QString& where, const QVariantList& values,
                                    QList<THistoryRun>* runs, QString* error) const {
    QSqlQuery query(Database());
    if (!Exec(query,
              QStringLiteral("SELECT * FROM runs ") + where +
                  QStringLiteral(" ORDER BY runid DESC"),
              values, error))
        return false;
    // Maps a run's id to its position in *runs; a pointer would not survive the list growing.
    QHash<qint64, qsizetype> index;
    while (query.next()) {
        THistoryRun run;
        run.Id = query.value(QStringLiteral("runid")).toLongLong();
        run.Started = ReadTime(query.value(QStringLiteral("runstarted")));
        run.Ended = ReadTime(query.value(QStringLiteral("runended")));
        run.End = EndOf(run.Id, query.value(QStringLiteral("runend")).toString());
        run.Title = query.value(QStringLiteral("runtitle")).toString();
        run.Hash = query.value(QStringLiteral("runhash")).toString();
        run.Source = query.value(QStringLiteral("runsource")).toString();
        run.Origin = query.value(QStringLiteral("runorigin")).toLongLong();
        run.OriginKind = query.value(QStringLiteral("runoriginkind")).toString();
        index.insert(run.Id, runs->size());
        runs->append(run);
    }
    query.finish();
    if (runs->isEmpty())
        return true;
    QSqlQuery dirs(Database());
    // The same filter picks the directories through a subquery, for example WHERE runid IN (SELECT
    // runid FROM runs WHERE runid = ?). It has the same question marks, so the same values are
    // bound again.
    const QString dirWhere = where.isEmpty()
                                 ? QString()
                                 : QStringLiteral("WHERE runid IN (SELECT runid FROM runs ") +
                                       where + QStringLiteral(")");
    if (!Exec(dirs,
              QStringLiteral("SELECT * FROM directories ") + dirWhere +
                  QStringLiteral(" ORDER BY runid, dirposition"),
              values, error))
        return false;
    while (dirs.next()) {
        const THistoryDirectory directory = ReadDirectory(dirs);
        // A run added by another program between the two queries has directories here but no entry
        // in the index; they are passed over.
        const auto at = index.constFind(directory.RunId);
        if (at != index.cend())
            (*runs)[*at].Directories.append(directory);
    }
    // A run whose program ended with writes still waiting: its rows may say less than it did.
    for (THistoryRun& run : *runs) {
        // Marks are looked up for interrupted runs only, so Incomplete stays unset on a live run
        // even if its mark file exists.
        if (run.End != TRunEnd::Interrupted)
            continue;
        const std::optional<QStringList> started = IncompleteMark(run.Id);
        if (!started)
            continue;
        run.Incomplete = true;
        // If the mark names a and b and the row of a already shows it as reached, only b gets the
        // flag. The match is by url, the only thing the mark holds.
        for (THistoryDirectory& directory : run.Directories)
            directory.StartUnrecorded = !directory.Reached() && started->contains(directory.Url);
    }
    return true;
}

std::optional<QList<THistoryRun>> THistoryStore::Runs(QString* error) const {
    QList<THistoryRun> runs;
    if (!FImpl->ReadRuns({}, {}, &runs, error))
        return std::nullopt;
    return runs;
}

std::optional<THistoryRun> THistoryStore::Run(qint64 id, QString* error) const {
    QList<THistoryRun> runs;
    // ReadRuns sets the text only on failure. Old text left in *error would make an unknown id
    // look like a database error.
    if (error)
        error->clear();
    if (!FImpl->ReadRuns(QStringLiteral("WHERE runid = ?"), {id}, &runs, error) || runs.isEmpty())
        return std::nullopt;
    return runs.first();
}

std::optional<qint64> THistoryStore::LatestRun(QString* error) const {
    QSqlQuery query(FImpl->Database());
    if (!FImpl->Exec(query, QStringLiteral("SELECT COALESCE(MAX(runid), 0) FROM runs"), {},
                     error) ||
        !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

std::optional<QList<THistoryLine>> THistoryStore::Lines(qint64 directory, QString* error) const {
    QSqlQuery query(FImpl->Database());
    if (!FImpl->Exec(query,
                     QStringLiteral("SELECT linekind, linetext FROM lines WHERE dirid = ? "
                                    "ORDER BY lineid"),
                     {directory}, error))
        return std::nullopt;
    QList<THistoryLine> lines;
    while (query.next())
        lines.append({query.value(0).toString(), query.value(1).toString()});
    return lines;
}

std::optional<QByteArray> THistoryStore::Markup(const THistoryDirectory& directory,
                                                QString* error) const {
    return ReadMarkup(EvidenceFolder(), directory.MarkupFile, error);
}

std::optional<QByteArray> THistoryStore::ReadMarkup(const QString& evidenceFolder,
                                                    const QString& markupFile, QString* error) {
    return ReadKeptMarkup(evidenceFolder, markupFile, error);
}

std::optional<QByteArray> THistoryStore::Screenshot(const THistoryDirectory& directory,
                                                    QString* error) const {
    return ReadKeptEvidence(EvidenceFolder(), directory.ShotFile, error);
}

std::optional<QStringList> THistoryStore::AcceptedBefore(const QStringList& hashes,
                                                         const QStringList& urls, QString* error,
                                                         QStringList* maybeSent) const {
    QSet<QString> accepted, maybe;
    for (const QString& hash : hashes) {
        QSqlQuery query(FImpl->Database());
        if (!FImpl->Exec(query,
                         QStringLiteral("SELECT DISTINCT d.dirurl FROM directories d "
                                        "JOIN runs r ON r.runid = d.runid "
                                        "WHERE r.runhash = ? AND d.diroutcome = 'OK'"),
                         {hash}, error))
            return std::nullopt;
        while (query.next())
            accepted << query.value(0).toString();
        QList<THistoryRun> cut;
        // An empty runend covers live runs too, but ReadRuns sets Incomplete only on interrupted
        // ones, so the test in the loop leaves live runs out.
        if (!FImpl->ReadRuns(QStringLiteral("WHERE runhash = ? AND runend = ''"), {hash}, &cut,
                             error))
            return std::nullopt;
        for (const THistoryRun& run : cut)
            for (const THistoryDirectory& directory : run.Directories)
                if (run.Incomplete && directory.Outcome.isEmpty() &&
                    (directory.Reached() || directory.StartUnrecorded))
                    maybe << directory.Url;
    }
    // Runs kept beside the database until it takes them, as it may still refuse to.
    for (const QString& url : StartedInUnrecordedRuns(FImpl->Folder, hashes))
        maybe << url;
    QStringList result;
    if (maybeSent)
        maybeSent->clear();
    // With urls a, b, c, where a is accepted and a and b are in maybe, the result is a, b and
    // maybeSent gets b alone: a known acceptance outweighs a possible one. A url given twice is
    // listed once, at its first place.
    for (const QString& url : urls) {
        if (result.contains(url) || (!accepted.contains(url) && !maybe.contains(url)))
            continue;
        result << url;
        if (maybeSent && !accepted.contains(url))
            *maybeSent << url;
    }
    return result;
}

// Reads every run with the hash, whatever its end, and lets MayHaveArticle judge each directory
// together with its run, whose Incomplete flag ReadRuns has set by then. A failed read gives
// nullopt, so it cannot pass for an empty answer.
std::optional<QStringList> THistoryStore::MayHaveBefore(const QStringList& hashes,
                                                        const QStringList& urls,
                                                        QString* error) const {
    QSet<QString> found;
    for (const QString& hash : hashes) {
        QList<THistoryRun> runs;
        if (!FImpl->ReadRuns(QStringLiteral("WHERE runhash = ?"), {hash}, &runs, error))
            return std::nullopt;
        for (const THistoryRun& run : runs)
            for (const THistoryDirectory& directory : run.Directories)
                if (MayHaveArticle(directory, run))
                    found << directory.Url;
    }
    for (const QString& url : StartedInUnrecordedRuns(FImpl->Folder, hashes))
        found << url;
    QStringList result;
    for (const QString& url : urls)
        if (found.contains(url) && !result.contains(url))
            result << url;
    return result;
}

std::optional<QHash<QString, TSuccessRate>>
THistoryStore::SuccessRates(const QStringList& urls, int lastRuns, QString* error) const {
    QHash<QString, TSuccessRate> rates;
    for (const QString& url : urls) {
        if (rates.contains(url))
            continue;
        QSqlQuery query(FImpl->Database());
        // Counts outcomes and not runs: a directory that never ended takes no place among the
        // lastRuns. With lastRuns 10 and three outcomes on record, Ended is 3. SQLite takes a
        // negative LIMIT as no limit.
        if (!FImpl->Exec(query,
                         QStringLiteral("SELECT diroutcome FROM directories WHERE dirurl = ? AND "
                                        "diroutcome <> '' ORDER BY dirid DESC LIMIT ?"),
                         {url, lastRuns}, error))
            return std::nullopt;
        TSuccessRate rate;
        while (query.next()) {
            ++rate.Ended;
            // The comparison adds 1 or 0, and only the exact word OK counts: OK, a failure and OK
            // give 2 accepted of 3 ended.
            rate.Accepted += query.value(0).toString() == QLatin1String("OK");
        }
        // A url without any outcome gets an entry too, so callers find every url they asked for.
        rates.insert(url, rate);
    }
    return rates;
}

std::optional<qint64> THistoryStore::EvidenceBytes(QString* error) const {
    return FImpl->EvidenceBytes(error);
}
