// bench_run: 20 demo directories (the accepted-article site) in one run, in the real Qt
// WebEngine. Reports seconds per directory against the floor the sequence's own waits set,
// CPU seconds per directory, and the PSS of the whole process tree (this process and its
// QtWebEngineProcess children) after the 5th and the 20th directory.

#include "DemoSites.h"
#include "DirectoryStore.h"
#include "SubmitEngine.h"
#include "WebPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <unistd.h>

namespace {
constexpr int Directories = 20;

// Every process whose ancestry leads to root, root included.
QList<int> ProcessTree(int root) {
    QHash<int, int> parents;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields[1].toInt());
    }
    QList<int> tree{root};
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

qint64 PssKiB(int pid) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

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

bool MakeInstallation(const QString& folder, quint16 port) {
    QFile demo(QStringLiteral(INKRIDER_DEMO_DATA) + "/DB/directory.sql");
    if (!demo.open(QIODevice::ReadOnly) || !QDir(folder).mkpath("DB"))
        return false;
    QByteArray sql;
    for (const QByteArray& line : demo.readAll().split('\n'))
        if (line.startsWith("CREATE") || line.startsWith("INSERT INTO scripts"))
            sql += line + '\n';
    for (int i = 1; i <= Directories; ++i)
        sql += QStringLiteral("INSERT INTO accounts VALUES (%1, 'http://127.0.0.1:%2/good%1', "
                              "'writer@example.org', 'demo-pass', 'general');\n")
                   .arg(i)
                   .arg(port)
                   .toUtf8();
    QFile out(folder + "/DB/directory.sql");
    return out.open(QIODevice::WriteOnly) && out.write(sql) == sql.size();
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-dev-shm-usage");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTextStream out(stdout);

    TDemoSites sites;
    QTemporaryDir folder;
    QString error;
    if (!sites.Listen(0) || !MakeInstallation(folder.path(), sites.Server().Port()))
        return 1;
    const std::unique_ptr<TDirectoryStore> store = TDirectoryStore::Open(folder.path(), &error);
    if (!store) {
        out << error << Qt::endl;
        return 1;
    }
    TWebPage page;
    TArticleFields article;
    article.Title = QStringLiteral("Ten tips");
    article.Author = QStringLiteral("Jo Ann");
    article.Body = QStringLiteral("Body\nsecond line");
    TSubmitEngineDeps deps;
    deps.Page = &page;
    deps.DirectoryRow = [&store](const QString& url) { return store->DirectoryRow(url); };
    deps.Article = [&article] { return article; };
    deps.Folders = TInstallationFolders::Portable(folder.path());
    TSubmitEngine engine(deps);

    const int self = int(getpid());
    QElapsedTimer clock;
    QList<qint64> ends;
    int accepted = 0;
    qint64 pss5 = 0, pss20 = 0;
    QObject::connect(&engine, &TSubmitEngine::DirectoryEnded,
                     [&](const QString&, const QString& outcome) {
                         ends << clock.elapsed();
                         accepted += outcome == QLatin1String("OK");
                         if (ends.size() == 5)
                             pss5 = TreePss(ProcessTree(self));
                         if (ends.size() == Directories)
                             pss20 = TreePss(ProcessTree(self));
                     });
    QObject::connect(&engine, &TSubmitEngine::RunFinished, &app, &QCoreApplication::quit);

    const double cpuBefore = TreeCpu(ProcessTree(self));
    clock.start();
    engine.StartRun(*store->DirectoryUrls(nullptr));
    app.exec();
    const double seconds = clock.elapsed() / 1000.0;
    const double cpu = TreeCpu(ProcessTree(self)) - cpuBefore;

    // Per directory the sequence waits four 1-second ticks (login page, login answer,
    // submission page, answer) and the 2-second wait after the login.
    const double floor = 6.0;
    const double perDirectory = seconds / Directories;
    out << "bench_run: " << Directories << " directories, " << accepted << " accepted\n";
    out << QString::asprintf("  seconds per directory: %.3f (floor %.1f, %+.1f%%)\n", perDirectory,
                             floor, (perDirectory / floor - 1) * 100);
    QStringList each;
    for (int i = 0; i < ends.size(); ++i)
        each << QString::number((ends[i] - (i ? ends[i - 1] : 0)) / 1000.0, 'f', 2);
    out << "  each: " << each.join(' ') << "\n";
    out << QString::asprintf("  CPU seconds per directory (process tree): %.3f\n",
                             cpu / Directories);
    out << QString::asprintf(
        "  PSS of the process tree: %.1f MiB after the 5th, %.1f MiB after the "
        "20th (%+.1f%%)\n",
        pss5 / 1024.0, pss20 / 1024.0, pss5 ? (double(pss20) / double(pss5) - 1) * 100 : 0.0);
    out.flush();
    return accepted == Directories ? 0 : 1;
}
