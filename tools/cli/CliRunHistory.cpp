/*
 * Picks the directories a command-line run sends an article to, using the records of earlier runs.
 * CheckRunHistoryOptions judges the command line alone; OpenCliHistory makes the store and
 * recorder that the later steps share. ChooseRunDirectories takes the list from an earlier run's
 * record, while GuardDuplicates removes directories from a list it is given. The history may have
 * failed to open: a retry or resume then ends with an error, but the guard lets its list through.
 * Notes to the user go to stderr.
 */
#include "CliRunHistory.h"

#include "ArticleHash.h"
#include "HistorySettings.h"
#include "RunSelection.h"

#include <QTextStream>

namespace {
// Plain literals: the verb registers its options before this file's objects are made.
constexpr QLatin1String RetryOption("retry-failed");
constexpr QLatin1String ResumeOption("resume");
constexpr QLatin1String SkipOption("skip-accepted");
constexpr QLatin1String SendAgainOption("send-again");

void Note(const QString& text) {
    QTextStream(stderr) << "inkrider-cli run: " << text << Qt::endl;
}

// An empty list prints nothing, so callers pass their lists without testing them first.
void NoteEach(const QString& what, const QStringList& urls) {
    for (const QString& url : urls)
        Note(what + QStringLiteral(": ") + url);
}
} // namespace

QList<QCommandLineOption> CliRunHistoryOptions() {
    return {
        {RetryOption,
         QStringLiteral("Run again the directories of run RUN (default: the latest run) that did "
                        "not accept the article, with the article as it is now.")},
        {ResumeOption,
         QStringLiteral("Continue the interrupted run RUN (default: the latest run) with the "
                        "directories it did not reach.")},
        {SkipOption,
         QStringLiteral("Leave out directories that already accepted this same article (the "
                        "default).")},
        {SendAgainOption,
         QStringLiteral("Send the article also to directories that already accepted it, and with "
                        "--retry-failed\nor --resume to those that may have been sent it.")},
    };
}

QString CheckRunHistoryOptions(const TCliInvocation& cli) {
    const bool retry = cli.IsSet(RetryOption), resume = cli.IsSet(ResumeOption);
    if (retry && resume)
        return QStringLiteral("--retry-failed and --resume exclude each other");
    if (cli.IsSet(SkipOption) && cli.IsSet(SendAgainOption))
        return QStringLiteral("--skip-accepted and --send-again exclude each other");
    if ((retry || resume) && !cli.Values(QStringLiteral("directory")).isEmpty())
        return QStringLiteral("--directory does not go with --retry-failed or --resume");
    const QStringList arguments = cli.Arguments();
    // Only --retry-failed and --resume take a run number, so a bare word without them is refused.
    // With one of them the next check still allows a single word: "12 13" is refused because of
    // 13.
    if (!retry && !resume && !arguments.isEmpty())
        return QStringLiteral("unexpected argument \"%1\"").arg(arguments.first());
    if (arguments.size() > 1)
        return QStringLiteral("unexpected argument \"%1\"").arg(arguments.at(1));
    // Refusing "0", "-3" or "abc" here lets ChooseRunDirectories read a number it cannot parse as
    // one that was left out.
    if (arguments.size() == 1 && !ParseRunNumber(arguments.first()))
        return QStringLiteral("\"%1\" is not a run number").arg(arguments.first());
    return {};
}

// Text that is no number, or one too large for 64 bits, clears ok. "12" gives 12, while "0" and
// "-4" parse but fail the range test.
std::optional<qint64> ParseRunNumber(const QString& text) {
    bool ok = false;
    const qint64 run = text.toLongLong(&ok);
    return ok && run > 0 ? std::optional<qint64>(run) : std::nullopt;
}

TCliHistory OpenCliHistory(const TInstallationFolders& folders) {
    TCliHistory history;
    history.Open = THistoryStore::Open(HistoryFolder(folders), true);
    // The evidence limit needs an open store, but the recorder below is made either way and is
    // given the reason when there is none.
    if (history.Open.Store)
        history.Open.Store->SetEvidenceLimit(LoadHistorySettings(folders).EvidenceLimitBytes);
    // The recorder gets a plain pointer while Open keeps the store. TCliHistory declares Recorder
    // after Open, so the recorder is destroyed first; keep that order.
    history.Recorder = std::make_unique<THistoryRecorder>(history.Open.Store.get(),
                                                          history.Open.Error, RunSourceCommandLine);
    return history;
}

TCliRunChoice ChooseRunDirectories(const TCliInvocation& cli, TCliHistory& history,
                                   const QStringList& listed, const QStringList& directories,
                                   const TArticleFields& article) {
    const bool retry = cli.IsSet(RetryOption);
    if (!retry && !cli.IsSet(ResumeOption))
        return {directories, std::nullopt};
    THistoryStore* store = history.Open.Store.get();
    // A retry or resume has no list of its own without the record, so a missing store ends it
    // here.
    if (!store)
        return {{}, cli.Fail(CliUsage, history.Open.Error)};
    QString error;
    // A number left out becomes 0, which ParseRunNumber never returns for a valid one, so 0 stands
    // for the latest run.
    qint64 id = ParseRunNumber(cli.Arguments().value(0)).value_or(0);
    if (id == 0) {
        const std::optional<qint64> latest = store->LatestRun(&error);
        // No value means the lookup failed, and 0 means an empty history; only the first is an
        // error.
        if (!latest)
            return {{}, cli.Fail(CliUsage, error)};
        if (*latest == 0) {
            Note(QStringLiteral("the history holds no run yet; nothing to run"));
            return {{}, CliOk};
        }
        id = *latest;
    }
    const std::optional<THistoryRun> run = store->Run(id, &error);
    // A missing run and a failed read both come back as no value; the error text tells them apart.
    if (!run)
        return {{},
                cli.Fail(CliUsage, error.isEmpty()
                                       ? QStringLiteral("there is no run %1 in the history").arg(id)
                                       : error)};
    if (run->End == TRunEnd::Running)
        return {{}, cli.Fail(CliUsage, QStringLiteral("run %1 is still running").arg(id))};
    // A retry accepts a run with any other ending, but a resume needs an interrupted one. Having
    // nothing to resume counts as success.
    if (!retry && run->End != TRunEnd::Interrupted) {
        Note(QStringLiteral("run %1 was not interrupted (%2); nothing to resume")
                 .arg(id)
                 .arg(RunEndText(run->End)));
        return {{}, CliOk};
    }
    const TSendAgain again = cli.IsSet(SendAgainOption) ? TSendAgain::Yes : TSendAgain::No;
    TRunPlan plan = retry ? RetryPlan(*run, again) : ResumePlan(*run, again);
    // A later run (another retry of this one, say) may have sent this article there.
    const std::optional<QStringList> elsewhere =
        store->MayHaveBefore(ArticleHashes(article), plan.Urls, &error);
    // Without this answer the directories that may have the article are unknown, so the retry
    // stops instead of risking a second sending.
    if (!elsewhere)
        return {{}, cli.Fail(CliUsage, error)};
    // The notes below read MaybeSent from the merged plan, so the merge has to come before them.
    plan = WithMaybeSent(plan, *elsewhere, again);
    if (again == TSendAgain::Yes) {
        NoteEach(QStringLiteral("sent again as asked, it may have been sent the article already"),
                 plan.MaybeSent);
    } else {
        NoteEach(QStringLiteral("left out, it may have been sent the article already"),
                 plan.MaybeSent);
        if (!plan.MaybeSent.isEmpty())
            Note(QStringLiteral("--send-again sends the article to them too"));
    }
    TCliRunChoice choice;
    // The loop keeps the plan's order and uses listed only as a filter. If no URL is listed any
    // more, Directories is empty while Exit stays unset.
    for (const QString& url : plan.Urls) {
        if (listed.contains(url))
            choice.Directories << url;
        else
            Note(QStringLiteral("left out, no longer in the directory list: ") + url);
    }
    history.Recorder->SetOrigin(id, retry ? RunOriginRetry : RunOriginResume);
    return choice;
}

QStringList GuardDuplicates(const TCliInvocation& cli, const TCliHistory& history,
                            const TArticleFields& article, const QStringList& directories) {
    // --skip-accepted needs no test here because it names the default.
    if (cli.IsSet(SendAgainOption) || !history.Open.Store)
        return directories;
    QString error;
    QStringList maybeSent;
    const std::optional<QStringList> accepted =
        history.Open.Store->AcceptedBefore(ArticleHashes(article), directories, &error, &maybeSent);
    if (!accepted) {
        // The guard cannot look: the run goes on as asked, and says so.
        Note(QStringLiteral("cannot check for earlier acceptances: ") + error);
        return directories;
    }
    // Taking maybeSent out of accepted names each directory once, under its own reason: with
    // accepted A and B and maybeSent B, A is noted here and B below.
    NoteEach(QStringLiteral("skipped, it already accepted this article (--send-again sends it)"),
             WithoutAccepted(*accepted, maybeSent));
    NoteEach(QStringLiteral("skipped, it may have been sent this article by a run whose record is "
                            "incomplete (--send-again sends it)"),
             maybeSent);
    return WithoutAccepted(directories, *accepted);
}
