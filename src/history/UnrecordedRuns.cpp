/*
 * Keeps a run as a JSON file in the history folder and later moves it into the database.
 * KeepUnrecordedRun writes the file, and AddUnrecordedRuns passes each one to AddOne, which locks,
 * reads, stores and then removes it. StartedInUnrecordedRuns only looks into the files. ReadRun
 * has to use the same member names and time format that KeepUnrecordedRun writes.
 */
#include "UnrecordedRuns.h"

#include "EvidenceFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QUuid>

namespace {
// Shared by the file names, the search pattern and the cutting out of the key. Lock files have the
// same prefix but another ending, so the pattern passes them over.
const QString Prefix = QStringLiteral("unrecorded-");
const QString Suffix = QStringLiteral(".run");
constexpr qint64 FileLimit = 16 * 1024 * 1024;

QString FileName(const QString& key) {
    return Prefix + key + Suffix;
}

QJsonArray Array(const QStringList& texts) {
    return QJsonArray::fromStringList(texts);
}

QStringList Texts(const QJsonValue& value) {
    QStringList texts;
    for (const QJsonValue& text : value.toArray())
        texts << text.toString();
    return texts;
}

// The run of a file that reads whole; nullopt for anything else.
std::optional<TNewRun> ReadRun(const QJsonObject& object) {
    TNewRun run;
    run.Started =
        QDateTime::fromString(object.value(QLatin1String("started")).toString(), Qt::ISODateWithMs);
    run.Title = object.value(QLatin1String("title")).toString();
    run.Hash = object.value(QLatin1String("hash")).toString();
    run.Source = object.value(QLatin1String("source")).toString();
    run.Origin = object.value(QLatin1String("origin")).toInteger();
    run.OriginKind = object.value(QLatin1String("originkind")).toString();
    run.Urls = Texts(object.value(QLatin1String("urls")));
    // Bytes that are not JSON become an empty object, which has neither a valid start nor URLs and
    // so ends here too.
    if (!run.Started.isValid() || run.Urls.isEmpty())
        return std::nullopt;
    return run;
}

// False when the database refused the run: it takes no other now either.
bool AddOne(THistoryStore& store, const QString& folder, const QString& key) {
    // Held by the program whose run it is while that runs; then by the one adding it.
    QLockFile lock(folder + UnrecordedLockName(key));
    // Zero turns off ageing: a lock held for hours by a running program stays valid, while one
    // whose program is gone can still be taken over.
    lock.setStaleLockTime(0);
    // Does not wait. True here means only that the database refused nothing, so the caller goes on
    // to the next file.
    if (!lock.tryLock(0))
        return true;
    const std::optional<QByteArray> bytes = ReadOwnFile(folder + FileName(key), FileLimit, nullptr);
    if (!bytes)
        return true; // gone: another program added it
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    const std::optional<TNewRun> run = ReadRun(object);
    if (run) {
        const QStringList started = Texts(object.value(QLatin1String("startedurls")));
        // Declared outside the lambda so that the failure branch can tell whether a run number had
        // been given out.
        std::optional<TRunIds> ids;
        // The mark goes with the row: without it the run would read as one that never started.
        const bool added = store.Together(
            [&](QString* error) {
                ids = store.AddRun(*run, error);
                return ids && store.MarkIncomplete(ids->Run, started).isEmpty();
            },
            nullptr);
        if (!added) {
            if (ids)
                store.UnmarkIncomplete(ids->Run); // its number may be given again
            return false;
        }
    }
    // Also reached for a file that ReadRun turned down, which is dropped without a row. For a good
    // one the removal follows the add, because the other order would lose the run if the store
    // refused it.
    QFile::remove(folder + FileName(key));
    return true;
}

QStringList KeptNames(const QString& folder) {
    return QDir(folder).entryList({Prefix + QLatin1Char('*') + Suffix},
                                  QDir::Files | QDir::NoSymLinks, QDir::Name);
}
} // namespace

QString UnrecordedLockName(const QString& key) {
    return Prefix + key + QStringLiteral(".lock");
}

QString NewUnrecordedKey() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString KeepUnrecordedRun(const QString& folder, const QString& key, const TNewRun& run,
                          const QStringList& started) {
    const QJsonObject object{
        {QStringLiteral("started"), run.Started.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("title"), run.Title},
        {QStringLiteral("hash"), run.Hash},
        {QStringLiteral("source"), run.Source},
        {QStringLiteral("origin"), run.Origin},
        {QStringLiteral("originkind"), run.OriginKind},
        {QStringLiteral("urls"), Array(run.Urls)},
        {QStringLiteral("startedurls"), Array(started)},
    };
    return WriteOwnFile(folder, FileName(key), QJsonDocument(object).toJson());
}

void DropUnrecordedRun(const QString& folder, const QString& key) {
    QFile::remove(folder + FileName(key));
}

// Takes no lock, so files of running programs count as well. A file that cannot be read adds
// nothing, and a URL may come back more than once.
QStringList StartedInUnrecordedRuns(const QString& folder, const QStringList& hashes) {
    QStringList started;
    for (const QString& name : KeptNames(folder)) {
        const std::optional<QByteArray> bytes = ReadOwnFile(folder + name, FileLimit, nullptr);
        const QJsonObject object = QJsonDocument::fromJson(bytes.value_or(QByteArray())).object();
        const std::optional<TNewRun> run = ReadRun(object);
        if (run && hashes.contains(run->Hash))
            started << Texts(object.value(QLatin1String("startedurls")));
    }
    return started;
}

void AddUnrecordedRuns(THistoryStore& store) {
    const QString folder = store.Folder();
    const QStringList names = KeptNames(folder);
    for (const QString& name : names) {
        // For "unrecorded-abc.run" the prefix has 11 characters and the suffix 4, so 18 - 11 - 4 =
        // 3 characters are taken from position 11: "abc".
        const QString key = name.mid(Prefix.size(), name.size() - Prefix.size() - Suffix.size());
        // A database that refuses one refuses the rest: each would wait for it again.
        if (!AddOne(store, folder, key))
            return;
    }
}
