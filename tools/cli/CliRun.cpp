// inkrider-cli run: the submission run without the window, for unattended runs.

#include "ArticleFile.h"
#include "CliCommand.h"
#include "DirectoryStore.h"
#include "ExeFolder.h"
#include "InstallationSettings.h"
#include "SubmitEngine.h"
#include "WebPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <unistd.h>

namespace {
int InterruptPipe[2] = {-1, -1};

void OnInterrupt(int) {
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = write(InterruptPipe[1], &byte, 1);
}

int Fail(int code, const QString& message) {
    QTextStream(stderr) << "inkrider-cli run: " << message << Qt::endl;
    return code;
}

int RunDirectories(const QStringList& arguments) {
    QStringList args = arguments;
    const QString folder = TakeOption(args, QStringLiteral("--folder"), ExeFolder());
    QStringList wanted;
    for (QString url; !(url = TakeOption(args, QStringLiteral("--directory"))).isEmpty();)
        wanted << url;
    if (!args.isEmpty())
        return Fail(CliUsage, QStringLiteral("unexpected argument \"%1\"").arg(args.first()));
    if (!QDir(folder).exists())
        return Fail(CliUsage, QStringLiteral("no installation folder \"%1\"").arg(folder));

    QString error;
    const std::unique_ptr<TDirectoryStore> store = TDirectoryStore::Open(folder, &error);
    if (!store)
        return Fail(CliUsage, error);
    const std::optional<QStringList> listed = store->DirectoryUrls(&error);
    if (!listed)
        return Fail(CliUsage, error);
    for (const QString& url : wanted)
        if (!listed->contains(url))
            return Fail(CliUsage, QStringLiteral("\"%1\" is not in the directory list").arg(url));
    // The directories run in list order, as the window would run them.
    QStringList directories;
    for (const QString& url : *listed)
        if (wanted.isEmpty() || wanted.contains(url))
            directories << url;

    const TArticleLoad article =
        LoadArticle(InFolder(folder, QString::fromLatin1(ArticleFileName)));
    if (article.Missing)
        return Fail(CliUsage, QStringLiteral("no article: %1 is missing")
                                  .arg(InFolder(folder, QString::fromLatin1(ArticleFileName))));
    if (!article.Ok)
        return Fail(CliUsage, article.Error);

    TWebPage page;
    TSubmitEngineDeps deps;
    deps.Page = &page;
    deps.DirectoryRow = [&store](const QString& url) { return store->DirectoryRow(url); };
    deps.Article = [&article] { return article.Fields; };
    deps.Folder = folder;
    deps.Settings = LoadInstallationSettings(folder);
    TSubmitEngine engine(deps);

    QTextStream out(stdout);
    QObject::connect(&engine, &TSubmitEngine::LogWritten,
                     [&out](const QString& kind, const QString& line) {
                         out << kind << '\t' << line << Qt::endl;
                     });
    qsizetype accepted = 0;
    QObject::connect(&engine, &TSubmitEngine::DirectoryEnded,
                     [&accepted](const QString&, const QString& outcome) {
                         accepted += outcome == QLatin1String("OK");
                     });
    QEventLoop loop;
    bool stopped = false;
    QObject::connect(&engine, &TSubmitEngine::RunFinished, &loop, [&](bool byUser) {
        stopped = byUser;
        loop.quit();
    });

    // Ctrl-C stops the run as "Stop" does: the directory being worked is left, the run ends.
    if (pipe(InterruptPipe) != 0)
        return Fail(CliFault, QStringLiteral("cannot set up the interrupt handler"));
    QSocketNotifier interrupt(InterruptPipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupt, &QSocketNotifier::activated, &engine, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(InterruptPipe[0], &byte, 1);
        engine.RequestStop();
    });
    std::signal(SIGINT, OnInterrupt);

    engine.StartRun(directories);
    loop.exec();
    std::signal(SIGINT, SIG_DFL);
    close(InterruptPipe[0]);
    close(InterruptPipe[1]);
    return !stopped && accepted == directories.size() ? CliOk : CliFault;
}

const bool Registered = RegisterCliCommand(
    {"run", "run [--folder DIR] [--directory URL ...]   submit DIR/article.dat to the directories",
     RunDirectories, true});
} // namespace
