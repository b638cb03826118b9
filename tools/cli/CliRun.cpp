// inkrider-cli run: the submission run without the window, for unattended runs.

#include "ArticleFile.h"
#include "CliCommand.h"
#include "DirectoryStore.h"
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

// What the command line asks of a run.
struct TRunRequest {
    TInstallationFolders Folders;
    QStringList Directories; // empty: every listed directory
};

int RunDirectories(const TRunRequest& request) {
    const QStringList& wanted = request.Directories;
    const TInstallationFolders& folders = request.Folders;
    QString error;
    if (!folders.MakeDataFolder(&error))
        return Fail(CliUsage, error);
    const std::unique_ptr<TDirectoryStore> store = TDirectoryStore::Open(folders, &error);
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

    const QString articlePath = folders.DataFile(QString::fromLatin1(ArticleFileName));
    const TArticleLoad article = LoadArticle(articlePath);
    if (article.Missing)
        return Fail(CliUsage, QStringLiteral("no article: %1 is missing").arg(articlePath));
    if (!article.Ok)
        return Fail(CliUsage, article.Error);

    TWebPage page;
    TSubmitEngineDeps deps;
    deps.Page = &page;
    deps.DirectoryRow = [&store](const QString& url) { return store->DirectoryRow(url); };
    deps.Article = [&article] { return article.Fields; };
    deps.Folders = folders;
    deps.Settings = LoadInstallationSettings(folders.Installation);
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

const bool Registered = RegisterCliCommand({
    QStringLiteral("run"),
    QStringLiteral("Submit the article to the directories without the window."),
    QStringLiteral("Submits the installation's article.dat to the listed directories, in list "
                   "order, and prints\neach log line as KIND<TAB>line. Ctrl-C stops the run as "
                   "Stop does.\nExit code 0: every directory accepted the article; 1: not "
                   "every one did; 2: usage\nor installation error."),
    {
        {QStringLiteral("directory"),
         QStringLiteral("Submit to this directory of the list only; repeat for several. "
                        "Default: every listed directory."),
         QStringLiteral("URL")},
    },
    {},
    [](const TCliInvocation& cli) {
        if (!cli.Arguments().isEmpty())
            return cli.UsageError(
                QStringLiteral("unexpected argument \"%1\"").arg(cli.Arguments().first()));
        return RunDirectories({cli.Folders(), cli.Values(QStringLiteral("directory"))});
    },
    true,
});
} // namespace
