#include "HistoryRecorder.h"

#include "ArticleHash.h"
#include "Page.h"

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
    WriteEverything();
    if (FOpen)
        CloseRun(TRunEnd::Interrupted);
}

QString THistoryRecorder::KeepWrittenEvidence(bool wait) {
    if (wait)
        FEvidenceWriter.waitForDone();
    QList<TEvidenceFiles> written;
    {
        QMutexLocker lock(&FWrittenLock);
        written.swap(FWritten);
    }
    QString first;
    for (const TEvidenceFiles& files : written) {
        QString error;
        if (!FStore->KeepEvidence(files, &error) && first.isEmpty())
            first = Refused(error);
    }
    return first;
}

QString THistoryRecorder::WriteEverything() {
    if (!FStore)
        return {};
    const QString written = WriteQueued();
    const QString kept = KeepWrittenEvidence(true);
    return written.isEmpty() ? kept : written;
}

void THistoryRecorder::SetOrigin(qint64 run, const QString& kind) {
    FNextOrigin = run;
    FNextOriginKind = kind;
}

void THistoryRecorder::Interrupt() {
    WriteEverything();
    if (FOpen)
        CloseRun(TRunEnd::Interrupted);
    // What the engine says of the run from here is not recorded.
    FDirectories.clear();
}

QDateTime THistoryRecorder::Time() const {
    return Now ? Now() : QDateTime::currentDateTimeUtc();
}

qint64 THistoryRecorder::DirectoryOf(const QString& url) const {
    for (auto it = FDirectories.crbegin(); it != FDirectories.crend(); ++it)
        if (it->Started && it->Url == url)
            return it->Id;
    return 0;
}

QString THistoryRecorder::Write(const QString& url, TWrite call, TWhen when) {
    const qint64 directory = DirectoryOf(url);
    if (!FStore || directory == 0)
        return {};
    if (FQueued.isEmpty())
        FQueuedSince.start();
    FQueued.append({directory, std::move(call)});
    const QString kept = KeepWrittenEvidence(false);
    if (when == TWhen::Soon && FQueuedSince.elapsed() < 1000)
        return kept;
    const QString written = WriteQueued();
    return written.isEmpty() ? kept : written;
}

QString THistoryRecorder::WriteQueued() {
    if (FQueued.isEmpty() || !FStore)
        return {};
    const QList<std::pair<qint64, TWrite>> queued = std::exchange(FQueued, {});
    QString error;
    const bool ok = FStore->Together(
        [&](QString* failure) {
            for (const auto& [directory, call] : queued)
                if (!call(directory, failure))
                    return false;
            return true;
        },
        &error);
    return ok ? QString() : Refused(error);
}

void THistoryRecorder::CloseRun(TRunEnd end) {
    FOpen = false;
    QString ignored;
    // Best effort: without the end the run still reads as interrupted once the lock is gone.
    FStore->EndRun(FRun, end, Time(), &ignored);
    FLock.reset();
}

QString THistoryRecorder::RunStarted(const QStringList& urls, const TArticleFields& article) {
    // A run that was never told its end leaves nothing unwritten.
    WriteEverything();
    if (FOpen)
        CloseRun(TRunEnd::Interrupted);
    FDirectories.clear();
    const qint64 origin = std::exchange(FNextOrigin, 0);
    const QString originKind = std::exchange(FNextOriginKind, QString());
    if (!FStore)
        return FOpenError;
    TNewRun run;
    run.Started = Time();
    run.Title = article.Title;
    run.Hash = ArticleHash(article);
    run.Source = FSource;
    run.Origin = origin;
    run.OriginKind = originKind;
    run.Urls = urls;
    QString error;
    const std::optional<TRunIds> ids = FStore->BeginRun(run, &error);
    if (!ids)
        return error;
    // A limit lowered since the last run (to 0: keep none) drops what it no longer keeps.
    if (!FStore->TrimEvidence(&error))
        return error;
    FRun = ids->Run;
    FOpen = true;
    for (qsizetype i = 0; i < urls.size(); ++i)
        FDirectories.append({ids->Directories.value(i), urls.at(i), false});
    FLock = std::make_unique<QLockFile>(FStore->RunLockPath(FRun));
    FLock->setStaleLockTime(0);
    if (!FLock->tryLock(0)) {
        FLock.reset();
        return QStringLiteral("cannot hold the run's lock file \"%1\"")
            .arg(FStore->RunLockPath(FRun));
    }
    return {};
}

QString THistoryRecorder::DirectoryStarted(const QString& url) {
    for (TDirectory& directory : FDirectories) {
        if (directory.Started || directory.Url != url)
            continue;
        directory.Started = true;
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
    const qint64 directory = DirectoryOf(url);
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
    const QString written = WriteEverything();
    FOpen = false;
    QString error;
    const bool ok =
        FStore->EndRun(FRun, stopped ? TRunEnd::Stopped : TRunEnd::Completed, Time(), &error);
    FLock.reset();
    return ok ? written : error;
}
