// bench_history: the same 20 demo directories (the accepted-article site) run in the real Qt
// WebEngine without and with the run history (evidence kept), at each pace: paced once each,
// fast three times each, without and with taking turns. Reports, per pace, the seconds per
// directory and the ratio of the median runs (target <= 1.05), the time the recorder itself took
// per directory (all its calls, and the longest single call: the evidence), and the size of the
// history database and of the evidence per recorded directory.

#include "BenchInstallation.h"
#include "HistoryRecorder.h"
#include "SubmitEngine.h"
#include "TestEnvironment.h"
#include "WebPage.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {
// Compares runs of the submit engine with a null recorder against runs with TTimedRecorder, a
// wrapper that passes each call on to the real history recorder and adds up its time. Run drives
// one complete run on a shared page and returns its timings; main alternates both kinds per pace
// and prints medians. The wrapper's figures build up over all recorded runs, so main takes
// differences for a per-pace value. The history is closed before its files are measured, and the
// exit code is 0 only if all directories accepted and no recorder call returned an error.
constexpr int Directories = 20;

// Times every call the engine makes into the history's recorder.
class TTimedRecorder : public TRunRecorder {
public:
    // Keeps a reference and does not own the recorder, which must stay alive for as long as calls
    // are made through this object.
    explicit TTimedRecorder(TRunRecorder& inner) : FInner(inner) {}
    // Grows over all paces and is not reset; main notes its value before a pace and subtracts it
    // afterwards.
    qint64 TotalNs = 0;
    qint64 LongestNs = 0;
    // The error texts of all calls joined together; it stays empty as long as every call
    // succeeded.
    QString Errors;

    // Like the other overrides, passes its arguments on unchanged under a fixed label. That label
    // is the key in Calls, so two methods sharing one would have their figures merged.
    QString RunStarted(const QStringList& urls, const TArticleFields& article) override {
        return Time("run started", [&] { return FInner.RunStarted(urls, article); });
    }
    QString DirectoryStarted(const QString& url) override {
        return Time("directory started", [&] { return FInner.DirectoryStarted(url); });
    }
    QString StepReached(const QString& url, int step) override {
        return Time("step reached", [&] { return FInner.StepReached(url, step); });
    }
    QString ArticleSending(const QString& url) override {
        return Time("article sending", [&] { return FInner.ArticleSending(url); });
    }
    QString LineWritten(const QString& url, const QString& kind, const QString& line) override {
        return Time("log line", [&] { return FInner.LineWritten(url, kind, line); });
    }
    QString CaptureEvidence(const QString& url, TPage& page) override {
        return Time("evidence", [&] { return FInner.CaptureEvidence(url, page); });
    }
    QString PersonAnswered(const QString& url, const QString& choice) override {
        return Time("person answered", [&] { return FInner.PersonAnswered(url, choice); });
    }
    QString DirectoryEnded(const QString& url, const QString& outcome) override {
        return Time("directory ended", [&] { return FInner.DirectoryEnded(url, outcome); });
    }
    QString RunEnded(bool stopped) override {
        return Time("run ended", [&] { return FInner.RunEnded(stopped); });
    }

    // Per kind of call: its count and its nanoseconds, in the order first seen.
    QList<std::tuple<QString, int, qint64>> Calls;

private:
    // Runs the call at once, which is why the lambdas may capture their arguments by reference.
    // The inner recorder's error is returned untouched, so the engine gets the same answer as
    // without the wrapper.
    template <typename TCall> QString Time(const char* name, TCall call) {
        QElapsedTimer clock;
        clock.start();
        const QString error = call();
        const qint64 ns = clock.nsecsElapsed();
        TotalNs += ns;
        LongestNs = std::max(LongestNs, ns);
        // A linear search is enough, as there are only nine labels. It runs after the clock has
        // been read, so the bookkeeping is not charged to the recorder.
        auto kind = std::find_if(Calls.begin(), Calls.end(), [name](const auto& entry) {
            return std::get<0>(entry) == QLatin1String(name);
        });
        if (kind == Calls.end())
            kind = Calls.insert(Calls.end(), {QString::fromLatin1(name), 0, 0});
        // The iterator is valid on both paths: it is either the entry found or the one just
        // inserted with zeros, so a first call ends with a count of 1.
        ++std::get<1>(*kind);
        std::get<2>(*kind) += ns;
        Errors += error;
        return error;
    }
    TRunRecorder& FInner;
};

struct TRunResult {
    double Seconds = 0;
    int Accepted = 0;
    QList<double> Each; // seconds per directory
};

// Builds a fresh engine for the given urls and blocks until the run is over. The page and store
// are shared between calls; a null recorder means that no history is kept.
TRunResult Run(TWebPage& page, TDirectoryStore& store, const TInstallationFolders& folders,
               const QStringList& urls, TRunPace pace, TRunRecorder* recorder) {
    TArticleFields article;
    article.Title = QStringLiteral("Ten tips");
    article.Author = QStringLiteral("Jo Ann");
    article.Body = QStringLiteral("Body\nsecond line");
    TSubmitEngineDeps deps;
    deps.Page = &page;
    deps.DirectoryRow = [&store](const QString& url) { return store.DirectoryRow(url); };
    deps.Article = [article] { return article; };
    deps.Folders = folders;
    deps.Recorder = recorder;
    deps.Options.Pace = pace;
    TSubmitEngine engine(deps);
    TRunResult result;
    QElapsedTimer clock, directory;
    QEventLoop loop;
    QObject::connect(&engine, &TSubmitEngine::DirectoryEnded,
                     [&](const QString&, const QString& outcome) {
                         // The comparison adds 1 for "OK" and 0 for any other outcome.
                         result.Accepted += outcome == QLatin1String("OK");
                         // restart() returns the time since the previous directory ended and
                         // begins the next span. Ends at 1500 ms and 3200 ms give 1.5 and 1.7
                         // seconds; the first span counts from just before StartRun.
                         result.Each << directory.restart() / 1000.0;
                     });
    QObject::connect(&engine, &TSubmitEngine::RunFinished, &loop, &QEventLoop::quit);
    clock.start();
    directory.start();
    engine.StartRun(urls);
    // Events must be processed while the engine works, so the wait is an event loop, which
    // RunFinished quits.
    loop.exec();
    result.Seconds = clock.elapsed() / 1000.0;
    return result;
}

// Takes a copy, so sorting leaves the caller's list in its order. Three values give index 1; an
// even count gives the upper middle, index 10 of 20; an empty list gives 0.
double Median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Adds up the matching files in the folder and its subfolders. A name that does not exist adds
// nothing, so a missing file is no error.
qint64 FolderBytes(const QString& folder, const QStringList& filters) {
    qint64 bytes = 0;
    QDirIterator it(folder, filters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}
} // namespace

int main(int argc, char** argv) {
    PrepareHeadlessEnvironment();
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has to be set before the
    // application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTextStream out(stdout);

    TBenchInstallation installation;
    QString error;
    if (!installation.Make(Directories, &error)) {
        out << error << Qt::endl;
        return 1;
    }
    TDirectoryStore* store = installation.Store.get();
    const QTemporaryDir& folder = installation.Folder;
    const TInstallationFolders folders = TInstallationFolders::Portable(folder.path());
    const QStringList urls = *store->DirectoryUrls(nullptr);
    TWebPage page;
    // One directory first, so no measured run pays for the browser's start.
    Run(page, *store, folders, urls.mid(0, 1), TRunPace::Fast, nullptr);

    // Lies inside the installation's temporary folder, so it is removed together with it.
    const QString historyFolder = folder.filePath(QStringLiteral("history"));
    THistoryOpen open = THistoryStore::Open(historyFolder, true);
    if (!open.Store) {
        out << open.Error << Qt::endl;
        return 1;
    }
    open.Store->SetEvidenceLimit(500LL * 1024 * 1024);
    auto history =
        std::make_unique<THistoryRecorder>(open.Store.get(), QString(), RunSourceCommandLine);
    TTimedRecorder timed(*history);

    bool allAccepted = true;
    int recorded = 0;
    out << "bench_history: " << Directories << " directories\n";
    for (const auto& [pace, repeats] : {std::pair{TRunPace::Paced, 1}, {TRunPace::Fast, 3}}) {
        QList<double> without, with, eachWithout, eachWith;
        const qint64 recorderNsBefore = timed.TotalNs;
        for (int i = 0; i < repeats; ++i) {
            const TRunResult plain = Run(page, *store, folders, urls, pace, nullptr);
            const TRunResult kept = Run(page, *store, folders, urls, pace, &timed);
            // One run short of 20 acceptances, of either kind, makes this false for good and the
            // exit code 1.
            allAccepted =
                allAccepted && plain.Accepted == Directories && kept.Accepted == Directories;
            without << plain.Seconds;
            with << kept.Seconds;
            eachWithout << plain.Each;
            eachWith << kept.Each;
            // Added once per pair, since only the second run writes history: 20 paced and 3 x 20
            // fast make 80 by the end.
            recorded += Directories;
        }
        const double ratio = Median(with) / Median(without);
        out << QString::asprintf(
            "  %s, %d run(s) each: seconds per directory %.3f without, %.3f "
            "with (median directory %.3f, %.3f); ratio %.3f (target <= 1.05)\n",
            qPrintable(RunPaceName(pace)), repeats, Median(without) / Directories,
            Median(with) / Directories, Median(eachWithout), Median(eachWith), ratio);
        // Nanoseconds become milliseconds and are shared among this pace's recorded directories:
        // 120000000 ns over 60 directories is 2.0 ms.
        out << QString::asprintf("    recorder's own time per directory: %.1f ms\n",
                                 (timed.TotalNs - recorderNsBefore) / 1e6 /
                                     (Directories * repeats));
    }
    out << QString::asprintf("  longest recorder call: %.1f ms; per call kind:",
                             timed.LongestNs / 1e6);
    // Prints the mean per call. The count is at least 1, because an entry is made only when a call
    // happens.
    for (const auto& [name, count, ns] : timed.Calls)
        out << QString::asprintf(" %s %d x %.2f ms;", qPrintable(name), count, ns / 1e6 / count);
    out << "\n";
    // The recorder was given a plain pointer to the store, so it has to go before the store does.
    // After this, timed may be read for its figures but must not be called.
    history.reset();
    // Closing the last connection moves the write-ahead log into the database.
    open.Store.reset();
    // The log file is included, so data still in it would be counted; if it is gone it adds
    // nothing.
    const qint64 database = FolderBytes(historyFolder, {"history.db", "history.db-wal"});
    const qint64 evidence = FolderBytes(historyFolder + "/evidence", {"*"});
    out << QString::asprintf("  history per directory (%d recorded): database %.1f KiB, "
                             "evidence %.1f KiB\n",
                             recorded, database / 1024.0 / recorded, evidence / 1024.0 / recorded);
    if (!allAccepted)
        out << "  not every directory accepted the article\n";
    if (!timed.Errors.isEmpty())
        out << "  history errors: " << timed.Errors << "\n";
    out.flush();
    return allAccepted && timed.Errors.isEmpty() ? 0 : 1;
}
