#include "HistoryRecorder.h"

#include "ArticleHash.h"
#include "Page.h"

#include <QBuffer>

THistoryRecorder::THistoryRecorder(THistoryStore* store, QString openError, QString source)
    : FStore(store), FOpenError(std::move(openError)), FSource(std::move(source)) {}

THistoryRecorder::~THistoryRecorder() {
    if (FOpen)
        CloseRun(TRunEnd::Interrupted);
}

void THistoryRecorder::SetOrigin(qint64 run, const QString& kind) {
    FNextOrigin = run;
    FNextOriginKind = kind;
}

void THistoryRecorder::Interrupt() {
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

template <typename TCall> QString THistoryRecorder::Write(const QString& url, TCall call) {
    const qint64 directory = DirectoryOf(url);
    if (!FStore || directory == 0)
        return {};
    QString error;
    if (!call(directory, &error))
        return error.isEmpty() ? QStringLiteral("the history refused the record") : error;
    return {};
}

void THistoryRecorder::CloseRun(TRunEnd end) {
    FOpen = false;
    QString ignored;
    // Best effort: without the end the run still reads as interrupted once the lock is gone.
    FStore->EndRun(FRun, end, Time(), &ignored);
    FLock.reset();
}

QString THistoryRecorder::RunStarted(const QStringList& urls, const TArticleFields& article) {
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
        return Write(url, [&](qint64 id, QString* error) {
            return FStore->StartDirectory(id, Time(), error);
        });
    }
    return {};
}

QString THistoryRecorder::StepReached(const QString& url, int step) {
    return Write(url, [&](qint64 id, QString* error) { return FStore->SetStep(id, step, error); });
}

QString THistoryRecorder::ArticleSending(const QString& url) {
    return Write(url, [&](qint64 id, QString* error) { return FStore->MarkSending(id, error); });
}

QString THistoryRecorder::LineWritten(const QString& url, const QString& kind,
                                      const QString& line) {
    return Write(url,
                 [&](qint64 id, QString* error) { return FStore->AddLine(id, kind, line, error); });
}

QString THistoryRecorder::CaptureEvidence(const QString& url, TPage& page) {
    if (!FStore || FStore->EvidenceLimit() <= 0 || DirectoryOf(url) == 0)
        return {};
    // The picture first: reading the markup lets events run, and a Stop meanwhile blanks the
    // page.
    const std::optional<QImage> shot = page.Screenshot();
    const std::optional<QString> markup = page.PageMarkup();
    QByteArray markupBytes, png;
    if (markup)
        markupBytes = markup->toUtf8();
    if (shot) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!shot->save(&buffer, "PNG"))
            png.clear();
    }
    return Write(url, [&](qint64 id, QString* error) {
        return FStore->SaveEvidence(id, markup ? &markupBytes : nullptr,
                                    png.isEmpty() ? nullptr : &png, error);
    });
}

QString THistoryRecorder::PersonAnswered(const QString& url, const QString& choice) {
    return Write(url,
                 [&](qint64 id, QString* error) { return FStore->SetPerson(id, choice, error); });
}

QString THistoryRecorder::DirectoryEnded(const QString& url, const QString& outcome) {
    return Write(url, [&](qint64 id, QString* error) {
        return FStore->EndDirectory(id, outcome, Time(), error);
    });
}

QString THistoryRecorder::RunEnded(bool stopped) {
    if (!FOpen || !FStore)
        return {};
    FOpen = false;
    QString error;
    const bool ok =
        FStore->EndRun(FRun, stopped ? TRunEnd::Stopped : TRunEnd::Completed, Time(), &error);
    FLock.reset();
    return ok ? QString() : error;
}
