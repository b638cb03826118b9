// inkrider-cli run: the submission run without the window, for unattended runs.
//
// The contract: exit 0 when every directory accepted the article (or none was left to run), 1
// when one did not (or the run was stopped), 2 for a usage or installation error or an unknown
// RUN, with a one-line reason on stderr and nothing sent. Ctrl-C and SIGTERM stop the run at any
// moment as "Stop" does.

#include "ArticleFile.h"
#include "CliBrowser.h"
#include "CliCommand.h"
#include "CliRunHistory.h"
#include "CliSignals.h"
#include "DirectoryStore.h"
#include "FBrowser.h"
#include "InstallationSettings.h"
#include "SubmitEngine.h"
#include "WebPage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QTextStream>
#include <optional>

namespace {
// Where a person can see a window: not on the platforms that draw nowhere.
bool HasDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The browser window of --interactive: shown while a directory waits for the user. Closing it
// then ends the run as Stop does.
void ConnectBrowserWindow(TSubmitEngine& engine, TfrmBrowser& window) {
    window.resize(1024, 768);
    // The page of the directory that waits (with several pages, the first that paused).
    const auto showPaused = [&engine, &window] {
        const auto* page = qobject_cast<TWebPage*>(engine.PausedPage());
        if (!page)
            return false;
        window.TakeView(page->View());
        window.ShowPersonNeeded(engine.PausedDirectory(), engine.PausedWhat());
        return true;
    };
    QObject::connect(&engine, &TSubmitEngine::PersonNeeded, &window, [&window, showPaused] {
        if (!showPaused())
            return;
        window.show();
        window.raise();
        window.activateWindow();
        window.btnContinue->setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(&engine, &TSubmitEngine::PersonAnswered, &window, [&window, showPaused] {
        if (showPaused())
            return;
        window.HidePersonNeeded();
        window.hide();
        window.ReturnView();
    });
    QObject::connect(&window, &TfrmBrowser::ContinueClicked, &engine,
                     &TSubmitEngine::ContinueDirectory);
    QObject::connect(&window, &TfrmBrowser::SkipClicked, &engine, &TSubmitEngine::SkipDirectory);
    QObject::connect(&window, &TfrmBrowser::Closed, &engine, [&engine] {
        if (engine.DirectoryPaused())
            engine.RequestStop();
    });
}

int Fail(int code, QString message) {
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "inkrider-cli run: " << message << Qt::endl;
    return code;
}

// The directories of the request in list order, as the window would run them.
std::optional<QStringList> DirectoriesToRun(const QStringList& listed, const QStringList& wanted,
                                            QString* error) {
    if (listed.isEmpty()) {
        *error = QStringLiteral("the installation has no directories");
        return std::nullopt;
    }
    for (const QString& url : wanted) {
        if (!listed.contains(url)) {
            *error = QStringLiteral("\"%1\" is not in the directory list").arg(url);
            return std::nullopt;
        }
    }
    QStringList directories;
    for (const QString& url : listed)
        if (wanted.isEmpty() || wanted.contains(url))
            directories << url;
    return directories;
}

// A title or a body of nothing but blanks is sent only when the user asked for it.
std::optional<QString> ArticleGapProblem(const TArticleFields& article, bool allowEmpty) {
    const TArticleGaps gaps = ArticleGaps(article);
    if (!gaps.Any() || allowEmpty)
        return std::nullopt;
    const QString lacks = gaps.NoTitle && gaps.NoBody ? QStringLiteral("no title and no body")
                          : gaps.NoTitle              ? QStringLiteral("no title")
                                                      : QStringLiteral("no body");
    return QStringLiteral("the article has %1; nothing was sent (--allow-empty sends it all the "
                          "same)")
        .arg(lacks);
}

int RunDirectories(const TCliInvocation& cli, const TRunOptions& options, bool interactive) {
    // First, so that a signal from here on stops the run instead of ending the program.
    TStopSignals stopSignals;
    if (!stopSignals.Installed())
        return Fail(CliFault, QStringLiteral("cannot set up the stop signals"));
    const TInstallationFolders& folders = cli.Folders();
    QString error;
    if (!folders.MakeDataFolder(&error))
        return Fail(CliUsage, error);
    const std::unique_ptr<TDirectoryStore> store = TDirectoryStore::Open(folders, &error);
    if (!store)
        return Fail(CliUsage, error);
    const std::optional<QStringList> listed = store->DirectoryUrls(&error);
    if (!listed)
        return Fail(CliUsage, error);
    const std::optional<QStringList> wanted =
        DirectoriesToRun(*listed, cli.Values(QStringLiteral("directory")), &error);
    if (!wanted)
        return Fail(CliUsage, error);

    const QString articlePath = ArticleFileToRead(folders);
    const TArticleLoad article = LoadArticle(articlePath);
    if (article.Missing)
        return Fail(CliUsage, QStringLiteral("no article: %1 is missing").arg(articlePath));
    if (!article.Ok)
        return Fail(CliUsage, article.Error);
    if (const std::optional<QString> problem =
            ArticleGapProblem(article.Fields, cli.IsSet(QStringLiteral("allow-empty"))))
        return Fail(CliUsage, *problem);
    if (const std::optional<QString> problem = BrowserSandboxProblem(QStringLiteral("run")))
        return Fail(CliUsage, *problem);
    if (const std::optional<QString> problem = BrowserMissing())
        return Fail(CliUsage, *problem);

    // Held from here to the run's end: what the run sends (the duplicate guard, a retry's or a
    // resume's directories) is decided while no other run can start.
    TRunLock runLock(folders.Data);
    if (const QString refusal = runLock.Acquire(); !refusal.isEmpty())
        return Fail(CliUsage, refusal);
    TCliHistory history = OpenCliHistory(folders);
    const TCliRunChoice choice =
        ChooseRunDirectories(cli, history, *listed, *wanted, article.Fields);
    if (choice.Exit)
        return *choice.Exit;
    const QStringList directories =
        GuardDuplicates(cli, history, article.Fields, choice.Directories);
    if (directories.isEmpty()) {
        QTextStream(stderr) << "inkrider-cli run: nothing to run" << Qt::endl;
        return CliOk;
    }

    TWebPage page;
    if (!page.Started())
        return Fail(CliUsage, QStringLiteral("the browser did not start"));
    // A signal while the browser started: nothing has been sent, nothing will be.
    if (stopSignals.Seen())
        return CliFault;

    TSubmitEngineDeps deps;
    deps.Page = &page;
    deps.NewPage = [] { return std::make_unique<TWebPage>(nullptr, TCookieStore::OwnPage); };
    deps.DirectoryRow = [&store](const QString& url) { return store->DirectoryRow(url); };
    deps.Article = [&article] { return article.Fields; };
    deps.Folders = folders;
    // The run lock is held above already.
    deps.Settings = LoadInstallationSettings(folders.Installation);
    deps.Options = options;
    deps.Timings = RunTimingsFor(deps.Settings);
    deps.Attendance = interactive ? TAttendance::Attended : TAttendance::Unattended;
    deps.Recorder = history.Recorder.get();
    TSubmitEngine engine(deps);
    // Declared after the page and the engine: it goes first and gives the view back.
    TfrmBrowser window;
    if (interactive)
        ConnectBrowserWindow(engine, window);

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
    // As "Stop" does: the directory being worked is left, the run ends.
    QObject::connect(&stopSignals, &TStopSignals::Received, &engine, &TSubmitEngine::RequestStop);

    const TRunStart start = engine.StartRun(directories);
    if (!start.Started)
        return Fail(CliUsage, start.Refusal);
    loop.exec();
    return !stopped && accepted == directories.size() ? CliOk : CliFault;
}

const bool Registered = RegisterCliCommand({
    QStringLiteral("run"),
    QStringLiteral("Submit the article to the directories without the window."),
    QStringLiteral(
        "Submits the installation's article.dat to the listed directories, in list order, and "
        "prints\neach log line as KIND<TAB>line. Ctrl-C or SIGTERM stops the run as Stop does.\n"
        "A directory whose page needs a person fails at once with its line, unless "
        "--interactive.\n"
        "Every run is kept in the history (see the history command); directories that already\n"
        "accepted the same article are left out unless --send-again is given. An article "
        "without\na title or a body is refused unless --allow-empty is given.\n"
        "Exit code 0: every directory run accepted the article (or none was left to run);\n"
        "1: not every one did, or the run was stopped; 2: usage or installation error, an\n"
        "unknown RUN, or another run holds the installation.\n"
        "As root the browser needs its sandbox off: QTWEBENGINE_DISABLE_SANDBOX=1."),
    QList<QCommandLineOption>{
        {QStringLiteral("directory"),
         QStringLiteral("Submit to this directory of the list only; repeat for several. "
                        "Default: every listed directory."),
         QStringLiteral("URL")},
        {QStringLiteral("pace"),
         QStringLiteral("paced: a step each second and a 2-second wait after the login "
                        "(default); fast: each step as soon as its page has loaded."),
         QStringLiteral("PACE")},
        {QStringLiteral("interactive"),
         QStringLiteral("A directory whose page needs a person (a captcha, a question) opens "
                        "in a browser window\nfor you to solve, then Continue or Skip. Needs a "
                        "display. Default: such a directory\nfails at once.")},
        {QStringLiteral("jobs"),
         QStringLiteral("Work up to N directories at once, each in a page of its own, 1 to 8 "
                        "(default 1)."),
         QStringLiteral("N")},
        {QStringLiteral("allow-empty"),
         QStringLiteral("Send the article even when its title or its body is empty. Default: "
                        "such an article\nis refused with exit code 2 and nothing is sent.")},
    } + CliRunHistoryOptions(),
    {{QStringLiteral("[RUN]"),
      QStringLiteral("With --retry-failed or --resume: the run's number, as the history command "
                     "shows it.")}},
    [](const TCliInvocation& cli) {
        const QString wrong = CheckRunHistoryOptions(cli);
        if (!wrong.isEmpty())
            return cli.UsageError(wrong);
        for (const QString& url : cli.Values(QStringLiteral("directory")))
            if (url.trimmed().isEmpty())
                return cli.UsageError(QStringLiteral("--directory needs a directory address"));
        TRunOptions options;
        if (cli.IsSet(QStringLiteral("pace"))) {
            const QString pace = cli.Value(QStringLiteral("pace"));
            const std::optional<TRunPace> parsed = ParseRunPace(pace);
            if (!parsed)
                return cli.UsageError(
                    QStringLiteral("--pace must be paced or fast, not \"%1\"").arg(pace));
            options.Pace = *parsed;
        }
        const bool interactive = cli.IsSet(QStringLiteral("interactive"));
        if (interactive && !HasDisplay())
            return cli.UsageError(
                QStringLiteral("--interactive needs a display (DISPLAY or WAYLAND_DISPLAY)"));
        if (cli.IsSet(QStringLiteral("jobs"))) {
            const QString jobs = cli.Value(QStringLiteral("jobs"));
            const std::optional<int> parsed = ParseRunJobs(jobs);
            if (!parsed)
                return cli.UsageError(
                    QStringLiteral("--jobs must be a number from 1 to %1, not \"%2\"")
                        .arg(TRunOptions::MaxJobs)
                        .arg(jobs));
            options.Jobs = *parsed;
        }
        return RunDirectories(cli, options, interactive);
    },
    true,
});
} // namespace
