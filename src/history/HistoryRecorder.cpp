#include "HistoryRecorder.h"

#include "ArticleHash.h"
#include "Page.h"
#include "UnrecordedRuns.h"

#include <QBuffer>

namespace {
constexpr int MaxEvidenceWaiting = 4;

QString Refused(const QString& error) {
    return error.isEmpty() ? QStringLiteral("the history refused the record") : error;
}

// The slow half of keeping evidence, on the evidence thread: encodes and writes the files.
TEvidenceFiles EncodeEvidence(const QString& folder, qint64 directory,
                              const std::optional<QImage>& shot,
                              const std::optional<QString>& markup) {
    QByteArray markupBytes, png;
    if (markup)
        markupBytes = markup->toUtf8();
    if (shot) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A page has no transparency. Without it, and at quality 80 (deflate level 1), a frame
        // encodes in 60% of the default's time for some 13% more bytes.
        if (!shot->convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG", 80))
            png.clear();
    }
    return THistoryStore::WriteEvidence(folder, directory, markup ? &markupBytes : nullptr,
                                        png.isEmpty() ? nullptr : &png);
}
} // namespace

THistoryRecorder::THistoryRecorder(THistoryStore* store, QString openError, QString source)
    : FStore(store), FOpenError(std::move(openError)), FSource(std::move(source)) {
    FEvidenceWriter.setMaxThreadCount(1);
    // It takes what the run leaves of the processor, never the run's share.
    FEvidenceWriter.setThreadPriority(QThread::IdlePriority);
}

THistoryRecorder::~THistoryRecorder() {
    if (FOpen)
        CloseRun(TRunEnd::Interrupted);
    // The last chance for what waits; what the database still refuses leaves its runs marked
    // incomplete.
    WriteEverything(TWhen::Last);
}

QString THistoryRecorder::KeepWrittenEvidence(bool wait) {
    if (wait)
        FEvidenceWriter.waitForDone();
    // They wait with the rest while the database refuses writes.
    if (FRefusedSince.isValid())
        return {};
    QList<TEvidenceFiles> written;
    {
        QMutexLocker lock(&FWrittenLock);
        written.swap(FWritten);
    }
    QString first;
    QList<TEvidenceFiles> refused;
    for (const TEvidenceFiles& files : written) {
        QString error;
        if (FStore->KeepEvidence(files, &error))
            continue;
        if (first.isEmpty())
            first = Refused(error);
        // Files that could not be written are gone; files the database did not name yet wait.
        if (files.Error.isEmpty())
            refused << files;
    }
    if (!refused.isEmpty()) {
        QMutexLocker lock(&FWrittenLock);
        FWritten = refused + FWritten;
    }
    return first;
}

QString THistoryRecorder::WriteEverything(TWhen when) {
    if (!FStore)
        return {};
    const QString written = WriteQueued(when);
    const QString kept = KeepWrittenEvidence(true);
    return written.isEmpty() ? kept : written;
}

void THistoryRecorder::SetOrigin(qint64 run, const QString& kind) {
    FNextOrigin = run;
    FNextOriginKind = kind;
}

void THistoryRecorder::Interrupt() {
    if (FOpen)
        CloseRun(TRunEnd::Interrupted);
    // What the engine says of the run from here is not recorded (it is no longer open).
    WriteEverything(TWhen::Last);
}

QDateTime THistoryRecorder::Time() const {
    return Now ? Now() : QDateTime::currentDateTimeUtc();
}

int THistoryRecorder::DirectoryOf(const QString& url) const {
    if (!FCurrent || !FOpen)
        return -1;
    const QList<TDirectory>& directories = FCurrent->Directories;
    for (int i = int(directories.size()) - 1; i >= 0; --i)
        if (directories.at(i).Started && directories.at(i).Url == url)
            return i;
    return -1;
}

void THistoryRecorder::Queue(const TRecordPtr& record, int directory, TWrite call) {
    if (FQueued.isEmpty())
        FQueuedSince.start();
    FQueued.append({record, directory, std::move(call)});
}

QString THistoryRecorder::Write(const QString& url, TWrite call, TWhen when) {
    const int directory = DirectoryOf(url);
    if (!FStore || directory < 0)
        return {};
    Queue(FCurrent, directory, std::move(call));
    if (when == TWhen::Soon && FQueuedSince.elapsed() < 1000)
        return KeepWrittenEvidence(false);
    const QString written = WriteQueued(when);
    const QString kept = KeepWrittenEvidence(false);
    return written.isEmpty() ? kept : written;
}

QString THistoryRecorder::WriteQueued(TWhen when) {
    if (FQueued.isEmpty() || !FStore)
        return {};
    // A database that refused is asked again after a second, and then waited for only briefly:
    // the run goes on meanwhile.
    if (FRefusedSince.isValid() && when != TWhen::Last && FRefusedSince.elapsed() < 1000)
        return FRefusal;
    FStore->SetWriteWait(FRefusedSince.isValid() && when != TWhen::Last ? 100 : 1000);
    QList<TRecordPtr> begun; // runs whose rows this attempt writes
    QString error;
    const bool ok = FStore->Together(
        [&](QString* failure) {
            for (const TQueued& queued : FQueued) {
                TRecord& record = *queued.Record;
                // A run whose row waits gets it with its first write that goes in.
                if (record.Id == 0) {
                    const std::optional<TRunIds> ids = FStore->AddRun(record.New, failure);
                    if (!ids)
                        return false;
                    record.Id = ids->Run;
                    for (qsizetype i = 0; i < record.Directories.size(); ++i)
                        record.Directories[i].Id = ids->Directories.value(i);
                    begun << queued.Record;
                }
                const qint64 id =
                    queued.Directory >= 0 ? record.Directories.at(queued.Directory).Id : 0;
                if (!queued.Call(id, failure))
                    return false;
            }
            return true;
        },
        &error);
    FStore->SetWriteWait(1000);
    if (!ok) {
        // Nothing of this attempt is in: the rows it numbered are not there.
        for (const TRecordPtr& record : begun) {
            record->Id = 0;
            for (TDirectory& directory : record->Directories)
                directory.Id = 0;
        }
        FRefusedSince.start();
        FRefusal = Refused(error);
        for (const TQueued& queued : FQueued)
            Mark(*queued.Record);
        return FRefusal;
    }
    QList<TRecordPtr> written;
    for (const TQueued& queued : std::exchange(FQueued, {}))
        if (!written.contains(queued.Record))
            written << queued.Record;
    FRefusedSince.invalidate();
    FRefusal.clear();
    for (const TRecordPtr& record : written) {
        Unmark(*record);
        const bool open = FOpen && record == FCurrent;
        if (!open) {
            record->Lock.reset(); // all of an ended run is in
            FStore->DropMarkReserve(record->Id);
        } else if (!record->Lock) {
            HoldLock(*record); // the open run's row came in late
        }
    }
    return {};
}

void THistoryRecorder::Mark(TRecord& record) {
    // A started directory's mark is kept new.
    QStringList started;
    for (const TDirectory& directory : record.Directories)
        if (directory.Started)
            started << directory.Url;
    if (record.Id != 0) {
        record.Marked = FStore->MarkIncomplete(record.Id, started).isEmpty();
        return;
    }
    // A run without its row yet has no number to mark: the whole run is kept beside the
    // database, so that it is not lost with this program.
    if (record.UnrecordedKey.isEmpty()) {
        record.UnrecordedKey = NewUnrecordedKey();
        record.UnrecordedLock = std::make_unique<QLockFile>(
            FStore->Folder() + UnrecordedLockName(record.UnrecordedKey));
        record.UnrecordedLock->setStaleLockTime(0);
        record.UnrecordedLock->tryLock(0);
    }
    record.Marked =
        KeepUnrecordedRun(FStore->Folder(), record.UnrecordedKey, record.New, started).isEmpty();
}

void THistoryRecorder::Unmark(TRecord& record) {
    if (!record.Marked)
        return;
    if (!record.UnrecordedKey.isEmpty()) {
        DropUnrecordedRun(FStore->Folder(), std::exchange(record.UnrecordedKey, QString()));
        record.UnrecordedLock.reset();
    }
    FStore->UnmarkIncomplete(record.Id);
    record.Marked = false;
}

void THistoryRecorder::CloseRun(TRunEnd end) {
    FOpen = false;
    const TRecordPtr record = FCurrent;
    // Without the end the run still reads as interrupted once the lock is gone.
    Queue(record, -1, [this, record, end, when = Time()](qint64, QString* error) {
        return FStore->EndRun(record->Id, end, when, error);
    });
}

QString THistoryRecorder::RunStarted(const QStringList& urls, const TArticleFields& article) {
    // A run that was never told its end leaves nothing unwritten.
    if (FOpen)
        CloseRun(TRunEnd::Interrupted);
    const QString waiting = WriteEverything();
    const qint64 origin = std::exchange(FNextOrigin, 0);
    const QString originKind = std::exchange(FNextOriginKind, QString());
    if (!FStore) {
        FCurrent.reset();
        return FOpenError;
    }
    auto record = std::make_shared<TRecord>();
    record->New.Started = Time();
    record->New.Title = article.Title;
    record->New.Hash = ArticleHash(article);
    record->New.Source = FSource;
    record->New.Origin = origin;
    record->New.OriginKind = originKind;
    record->New.Urls = urls;
    for (const QString& url : urls)
        record->Directories.append({0, url, false});
    FCurrent = record;
    FOpen = true;
    QString error;
    if (FQueued.isEmpty()) {
        const std::optional<TRunIds> ids = FStore->BeginRun(record->New, &error);
        if (ids) {
            record->Id = ids->Run;
            for (qsizetype i = 0; i < urls.size(); ++i)
                record->Directories[i].Id = ids->Directories.value(i);
        } else {
            FRefusedSince.start();
            FRefusal = Refused(error);
            Mark(*record);
        }
    }
    // The run's row waits with the rest; it is written with the first write that goes in.
    if (record->Id == 0)
        return waiting.isEmpty() ? FRefusal : waiting;
    // A limit lowered since the last run (to 0: keep none) drops what it no longer keeps.
    if (!FStore->TrimEvidence(&error))
        return error;
    const QString locked = HoldLock(*record);
    return waiting.isEmpty() ? locked : waiting;
}

QString THistoryRecorder::HoldLock(TRecord& record) {
    record.Lock = std::make_unique<QLockFile>(FStore->RunLockPath(record.Id));
    record.Lock->setStaleLockTime(0);
    if (record.Lock->tryLock(0)) {
        // Taken while the disk has room; a failure shows once the mark is needed.
        FStore->ReserveMark(record.Id);
        return {};
    }
    record.Lock.reset();
    return QStringLiteral("cannot hold the run's lock file \"%1\"")
        .arg(FStore->RunLockPath(record.Id));
}

QString THistoryRecorder::DirectoryStarted(const QString& url) {
    if (!FCurrent || !FOpen)
        return {};
    for (TDirectory& directory : FCurrent->Directories) {
        if (directory.Started || directory.Url != url)
            continue;
        directory.Started = true;
        // A run whose writes wait names it at once beside the database.
        if (FCurrent->Marked)
            Mark(*FCurrent);
        // Kept at once: a run cut off from here shows the directory as reached.
        return Write(
            url,
            [this, when = Time()](qint64 id, QString* error) {
                return FStore->StartDirectory(id, when, error);
            },
            TWhen::Now);
    }
    return {};
}

QString THistoryRecorder::StepReached(const QString& url, int step) {
    return Write(
        url, [this, step](qint64 id, QString* error) { return FStore->SetStep(id, step, error); });
}

QString THistoryRecorder::ArticleSending(const QString& url) {
    // Kept before the form goes: a resumed run never sends it twice.
    return Write(
        url, [this](qint64 id, QString* error) { return FStore->MarkSending(id, error); },
        TWhen::Now);
}

QString THistoryRecorder::LineWritten(const QString& url, const QString& kind,
                                      const QString& line) {
    return Write(url, [this, kind, line](qint64 id, QString* error) {
        return FStore->AddLine(id, kind, line, error);
    });
}

QString THistoryRecorder::CaptureEvidence(const QString& url, TPage& page) {
    const int index = DirectoryOf(url);
    // The files are named after the directory's row: none while that waits.
    const qint64 directory = index >= 0 ? FCurrent->Directories.at(index).Id : 0;
    if (!FStore || FStore->EvidenceLimit() <= 0 || directory == 0)
        return {};
    // The picture first: reading the markup lets events run, and a Stop meanwhile blanks the
    // page.
    const std::optional<QImage> shot = page.Screenshot();
    const std::optional<QString> markup = page.PageMarkup();
    if (!shot && !markup)
        return KeepWrittenEvidence(false);
    // Encoding the picture takes far longer than taking it: it is done beside the run.
    // A run that leaves the thread no time waits for it now and then, so frames never pile up.
    if (FEvidenceWaiting.load() >= MaxEvidenceWaiting)
        FEvidenceWriter.waitForDone();
    ++FEvidenceWaiting;
    FEvidenceWriter.start([this, folder = FStore->EvidenceFolder(), directory, shot, markup] {
        TEvidenceFiles files = EncodeEvidence(folder, directory, shot, markup);
        QMutexLocker lock(&FWrittenLock);
        FWritten.append(std::move(files));
        --FEvidenceWaiting;
    });
    return KeepWrittenEvidence(false);
}

QString THistoryRecorder::PersonAnswered(const QString& url, const QString& choice) {
    return Write(url, [this, choice](qint64 id, QString* error) {
        return FStore->SetPerson(id, choice, error);
    });
}

QString THistoryRecorder::PageSaid(const QString& url, const QString& text) {
    return Write(url, [this, text](qint64 id, QString* error) {
        return FStore->SetPageSays(id, text, error);
    });
}

QString THistoryRecorder::DirectoryEnded(const QString& url, const QString& outcome) {
    return Write(
        url,
        [this, outcome, when = Time()](qint64 id, QString* error) {
            return FStore->EndDirectory(id, outcome, when, error);
        },
        TWhen::Now);
}

QString THistoryRecorder::RunEnded(bool stopped) {
    if (!FOpen || !FStore)
        return {};
    // The run's record and evidence are in its rows before the run reads as ended.
    CloseRun(stopped ? TRunEnd::Stopped : TRunEnd::Completed);
    const QString written = WriteEverything(TWhen::Now);
    // Its lock went with its end (in WriteQueued); a run whose writes wait keeps it until they
    // are in or the recorder goes.
    return written;
}
