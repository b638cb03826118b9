#pragma once
// A history in a temporary folder, and runs written into it the way the recorder writes them.

#include "HistoryStore.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// A small picture as a screenshot's evidence is kept.
inline QByteArray Png(const QColor& colour, QSize size = {8, 6}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// One directory of a fixture run: its outcome ("OK", "BAD", ...), or "" for a directory the run
// never reached, "~" for one it was at when it was cut off, "~sent" when its article was being
// sent then; an outcome ending in "/sent" ("TimeOut/sent") came after its article was sent, and
// one ending in "/person" after a pause for a person (skipped).
struct TFixtureDirectory {
    QString Url;
    QString Outcome;
};
using TFixtureDirectories = QList<TFixtureDirectory>;
Q_DECLARE_METATYPE(TFixtureDirectories)
Q_DECLARE_METATYPE(TRunEnd)

class THistoryFixture {
public:
    QTemporaryDir Folder;
    std::unique_ptr<THistoryStore> Store;
    QDateTime Clock = QDateTime(QDate(2024, 3, 5), QTime(14, 0), Qt::UTC);

    THistoryFixture() {
        THistoryOpen open = THistoryStore::Open(Folder.path(), true);
        if (!open.Store)
            qFatal("cannot open a history: %s", qPrintable(open.Error));
        Store = std::move(open.Store);
        Store->SetEvidenceLimit(1024 * 1024);
    }

    QDateTime Tick() { return Clock = Clock.addSecs(1); }

    qint64 AddRun(const QList<TFixtureDirectory>& directories, TRunEnd end = TRunEnd::Completed,
                  const QString& hash = QStringLiteral("hash-1")) {
        TNewRun run;
        run.Started = Tick();
        run.Title = QStringLiteral("Ten tips");
        run.Hash = hash;
        run.Source = RunSourceWindow;
        for (const TFixtureDirectory& directory : directories)
            run.Urls << directory.Url;
        QString error;
        const std::optional<TRunIds> ids = Store->BeginRun(run, &error);
        if (!ids)
            qFatal("BeginRun: %s", qPrintable(error));
        for (qsizetype i = 0; i < directories.size(); ++i) {
            QString outcome = directories.at(i).Outcome;
            const qint64 id = ids->Directories.at(i);
            if (outcome.isEmpty())
                continue;
            Check(Store->StartDirectory(id, Tick(), &error), error);
            Check(Store->SetStep(id, 1, &error), error);
            const bool person = outcome.endsWith(QLatin1String("/person"));
            if (person) {
                outcome.chop(7);
                Check(Store->SetPerson(id, QStringLiteral("skipped"), &error), error);
            }
            const bool sentFirst = outcome.endsWith(QLatin1String("/sent"));
            if (sentFirst)
                outcome.chop(5);
            if (sentFirst || outcome == QLatin1String("~sent") || outcome == QLatin1String("OK"))
                Check(Store->MarkSending(id, &error), error);
            if (!outcome.startsWith(QLatin1Char('~')))
                Check(Store->EndDirectory(id, outcome, Tick(), &error), error);
        }
        // An interrupted run has no end of its own and nobody holds its lock.
        if (end != TRunEnd::Interrupted && end != TRunEnd::Running)
            Check(Store->EndRun(ids->Run, end, Tick(), &error), error);
        return ids->Run;
    }

    THistoryRun Run(qint64 id) const {
        QString error;
        const std::optional<THistoryRun> run = Store->Run(id, &error);
        if (!run)
            qFatal("Run %lld: %s", id, qPrintable(error));
        return *run;
    }

private:
    static void Check(bool ok, const QString& error) {
        if (!ok)
            qFatal("history write: %s", qPrintable(error));
    }
};
