// bench_run: 20 demo directories (the accepted-article site) in one run, in the real Qt
// WebEngine, once per row: the classic pace on one page, the fast pace on one page and on four,
// and a hand-written Playwright program (Node's playwright-core driving Debian's chromium) doing
// the same login and submission on the same sites. Prints every row side by side: seconds per
// directory, CPU seconds per directory, and the PSS of the process tree (this process and its
// QtWebEngineProcess children) after the 5th and the 20th directory; then the ratios the pace
// targets name and the memory each further page costs.
//
// The Playwright row runs when INKRIDER_PLAYWRIGHT_DIR (default: beside this program) holds
// node_modules/playwright-core and /usr/bin/chromium exists; `./dev bench` installs both.

#include "BenchInstallation.h"
#include "SubmitEngine.h"
#include "TestEnvironment.h"
#include "WebPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Collects one TRow per way of running the same directories and prints them as a table with
// ratios. RunEngine drives the submit engine in this process and samples memory and CPU time by
// walking /proc from its own process id; RunPlaywright starts an external program and reads its
// figures from its output. Both return a row even when nothing ran, so main can address the rows
// by position. The order in which main adds them is therefore fixed.
constexpr int Directories = 20;

// Every process whose ancestry leads to root, root included.
QList<int> ProcessTree(int root) {
    // Maps each process to its parent. Processes can come and go while /proc is read, so this is a
    // near picture of one moment, not an exact one.
    QHash<int, int> parents;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        // Only the entries with a numeric name are processes; the rest of /proc is passed over.
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        // A process may have ended since the folder was listed; it is then left out.
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The program name stands in brackets and may itself hold spaces or brackets, so the split
        // starts after the last ')'. For "42 (a b) S 7 1" this leaves "S 7 1", where index 0 is
        // the state and index 1 the parent, 7.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields[1].toInt());
    }
    QList<int> tree{root};
    // The hash has no useful order, so a grandchild may be visited before its parent is in the
    // tree. Passes repeat until one adds nothing; as no process is added twice, this ends.
    for (bool grown = true; grown;) {
        grown = false;
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (tree.contains(it.value()) && !tree.contains(it.key())) {
                tree << it.key();
                grown = true;
            }
    }
    return tree;
}

// PSS divides shared memory among the processes using it, so values can be added over a tree
// without counting shared pages several times. The colon in the prefix keeps out longer names such
// as Pss_Anon. A process that is gone or cannot be read gives 0.
qint64 PssKiB(int pid) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The kernel counts in clock ticks: with 100 ticks per second, 150 user and 100 system ticks give
// 2.5 seconds. A vanished process or a missing field counts as 0.
double CpuSeconds(int pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line (11 and 12 after the name).
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

// The sum runs from each process's own start, so a caller needs the difference between two
// readings to get the cost of one row.
double TreeCpu(const QList<int>& tree) {
    double sum = 0;
    for (int pid : tree)
        sum += CpuSeconds(pid);
    return sum;
}

qint64 TreePss(const QList<int>& tree) {
    qint64 sum = 0;
    for (int pid : tree)
        sum += PssKiB(pid);
    return sum;
}

// When Ran is false, Why holds the reason and the figures keep their zero defaults, so check Ran
// before using them.
struct TRow {
    QString Name;
    bool Ran = false;
    QString Why; // not run: the reason
    double Seconds = 0;
    double Cpu = 0;
    int Accepted = 0;
    qint64 Pss5 = 0, Pss20 = 0; // KiB; 0: not measured
};

// Builds a page and an engine for this row alone and blocks until the run is over. The options set
// the pace and the number of pages.
TRow RunEngine(const QString& name, TRunOptions options, TDirectoryStore& store,
               const QString& folder) {
    TRow row{name};
    const int self = int(getpid());
    TWebPage page;
    TArticleFields article;
    article.Title = QStringLiteral("Ten tips");
    article.Author = QStringLiteral("Jo Ann");
    article.Body = QStringLiteral("Body\nsecond line");
    TSubmitEngineDeps deps;
    deps.Page = &page;
    // Makes the pages beyond the first, with TCookieStore::OwnPage in place of the default; the
    // unique_ptr hands ownership to whoever calls it.
    deps.NewPage = [] { return std::make_unique<TWebPage>(nullptr, TCookieStore::OwnPage); };
    deps.DirectoryRow = [&store](const QString& url) { return store.DirectoryRow(url); };
    deps.Article = [&article] { return article; };
    deps.Folders = TInstallationFolders::Portable(folder);
    deps.Options = options;
    TSubmitEngine engine(deps);

    QElapsedTimer clock;
    int ended = 0;
    QObject::connect(&engine, &TSubmitEngine::DirectoryEnded,
                     [&](const QString&, const QString& outcome) {
                         ++ended;
                         row.Accepted += outcome == QLatin1String("OK");
                         // Memory is sampled as the 5th and the last directory end. If a run never
                         // gets that far, the field stays 0 and prints as "-".
                         if (ended == 5)
                             row.Pss5 = TreePss(ProcessTree(self));
                         if (ended == Directories)
                             row.Pss20 = TreePss(ProcessTree(self));
                     });
    QEventLoop loop;
    QObject::connect(&engine, &TSubmitEngine::RunFinished, &loop, &QEventLoop::quit);
    // The totals already hold the work of start-up and earlier rows, so this baseline is
    // subtracted after the run. The demo sites answer from this process, so their CPU time is part
    // of an engine row.
    const double cpuBefore = TreeCpu(ProcessTree(self));
    clock.start();
    engine.StartRun(*store.DirectoryUrls(nullptr));
    loop.exec();
    row.Seconds = clock.elapsed() / 1000.0;
    row.Cpu = TreeCpu(ProcessTree(self)) - cpuBefore;
    row.Ran = true;
    return row;
}

// RUSAGE_CHILDREN covers only children that have ended and been waited for, so a program's time
// shows up here after it finishes. 3 s and 500000 microseconds make 3.5.
double ChildrenCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Returns early with Ran false and a reason if a requirement is missing or the program fails. PSS
// is not measured for this row.
TRow RunPlaywright(const QString& baseUrl) {
    TRow row{QStringLiteral("playwright, 1 page")};
    const QString modules = qEnvironmentVariableIsSet("INKRIDER_PLAYWRIGHT_DIR")
                                ? qEnvironmentVariable("INKRIDER_PLAYWRIGHT_DIR")
                                : QCoreApplication::applicationDirPath() + "/playwright";
    if (!QFileInfo::exists(modules + "/node_modules/playwright-core/package.json")) {
        row.Why = "no playwright-core in " + modules;
        return row;
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/chromium"))) {
        row.Why = QStringLiteral("no /usr/bin/chromium");
        return row;
    }
    QProcess node;
    // Error output goes straight to this program's own, while standard output stays captured for
    // the answer read below.
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuBefore = ChildrenCpu();
    node.start(QStringLiteral("node"), {QStringLiteral(INKRIDER_PLAYWRIGHT_SCRIPT), modules,
                                        baseUrl, QString::number(Directories)});
    // The demo sites answer from this process: its events must run while the program works.
    QEventLoop loop;
    QObject::connect(&node, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&node, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // Ends the wait after ten minutes if the program neither finishes nor reports an error.
    QTimer::singleShot(10 * 60 * 1000, &loop, &QEventLoop::quit);
    // If the start has already failed, the signals may have come before they were connected;
    // waiting would then last until the timer.
    if (node.state() != QProcess::NotRunning)
        loop.exec();
    // Still running here means that the time ran out. The kill makes the exit status abnormal, so
    // the next check reports a failure.
    if (node.state() != QProcess::NotRunning) {
        node.kill();
        node.waitForFinished(5000);
    }
    if (node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) {
        row.Why = QStringLiteral("the Playwright program failed");
        return row;
    }
    // Node and the browser it started, from launch to close.
    row.Cpu = ChildrenCpu() - cpuBefore;
    // Only the last output line is parsed. Trimming comes first, as a final newline would
    // otherwise make that line empty. Text that is not JSON gives an empty object, and so zeros.
    const QJsonObject answer =
        QJsonDocument::fromJson(node.readAllStandardOutput().trimmed().split('\n').last()).object();
    row.Seconds = answer.value(QStringLiteral("seconds")).toDouble();
    row.Accepted = answer.value(QStringLiteral("accepted")).toInt();
    row.Ran = true;
    return row;
}

// Turns KiB into MiB with one decimal, 1536 into "1.5"; 0 stands for not measured and becomes "-".
QString Mib(qint64 kib) {
    return kib ? QString::number(kib / 1024.0, 'f', 1) : QStringLiteral("-");
}
} // namespace

int main(int argc, char** argv) {
    PrepareHeadlessEnvironment();
    // Has to precede the QApplication, as Qt WebEngine relies on contexts shared from the start.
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
    const TDemoSites& sites = installation.Sites;

    QList<TRow> rows;
    rows << RunEngine(QStringLiteral("paced, 1 page"), {TRunPace::Paced, 1}, *store, folder.path());
    rows << RunEngine(QStringLiteral("fast, 1 page"), {TRunPace::Fast, 1}, *store, folder.path());
    rows << RunEngine(QStringLiteral("fast, 4 pages"), {TRunPace::Fast, 4}, *store, folder.path());
    rows << RunPlaywright(sites.BaseUrl());

    out << "bench_run: " << Directories << " demo directories per row\n";
    out << QString::asprintf("  %-20s %9s %9s %11s %9s %17s\n", "row", "total s", "s/dir",
                             "CPU s/dir", "accepted", "PSS 5th/20th MiB");
    bool allAccepted = true;
    for (const TRow& row : rows) {
        // A skipped row is listed with its reason and leaves the exit code alone; a row that ran
        // with too few acceptances makes it 1.
        if (!row.Ran) {
            out << QString::asprintf("  %-20s not run: %s\n", qPrintable(row.Name),
                                     qPrintable(row.Why));
            continue;
        }
        allAccepted &= row.Accepted == Directories;
        out << QString::asprintf("  %-20s %9.2f %9.3f %11.3f %9d %17s\n", qPrintable(row.Name),
                                 row.Seconds, row.Seconds / Directories, row.Cpu / Directories,
                                 row.Accepted, qPrintable(Mib(row.Pss5) + " / " + Mib(row.Pss20)));
    }
    // Positions follow the order of the four additions above; inserting a row there means changing
    // these indexes.
    const TRow &paced = rows[0], &fast = rows[1], &fast4 = rows[2], &playwright = rows[3];
    // The second condition avoids a division by zero when the answer held no seconds.
    if (playwright.Ran && playwright.Seconds > 0)
        out << QString::asprintf("  fast, 1 page / playwright, time per directory: %.2fx "
                                 "(target at most 0.5x)\n",
                                 fast.Seconds / playwright.Seconds);
    out << QString::asprintf("  fast, 4 pages / paced, 1 page, time for %d directories: %.3fx "
                             "(target at most 0.15x)\n",
                             Directories, fast4.Seconds / paced.Seconds);
    // Four pages are three more than one, hence the 3. A rise from 614400 to 921600 KiB is 300
    // MiB, or 100.0 per page.
    out << QString::asprintf("  memory per further page (fast: 4 pages against 1, after the "
                             "20th): %.1f MiB\n",
                             (fast4.Pss20 - fast.Pss20) / 1024.0 / 3);
    // Growth in percent: 500 MiB rising to 550 prints +10.0%. Without a first sample it prints 0.0
    // and does not divide by zero.
    out << QString::asprintf("  fast, 4 pages, PSS from the 5th to the 20th directory: %+.1f%%\n",
                             fast4.Pss5 ? (double(fast4.Pss20) / double(fast4.Pss5) - 1) * 100
                                        : 0.0);
    // 126 s for 20 directories is 6.3 s each, which prints as +5.0% over the 6 s of waits.
    out << QString::asprintf("  paced, 1 page, seconds per directory against the sequence's own "
                             "waits (6 s): %+.1f%%\n",
                             (paced.Seconds / Directories / 6.0 - 1) * 100);
    out.flush();
    return allAccepted ? 0 : 1;
}
