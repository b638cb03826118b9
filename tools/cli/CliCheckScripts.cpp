// inkrider-cli check-scripts: finds malformed or misspelt site script data, accounts without a
// script and malformed categories.dat lines before a run meets them. It changes no file. With
// --live it checks each directory's script against its site: it logs in and opens the
// submission page, and sends nothing else.
#include "CliBrowser.h"
#include "CliCommand.h"
#include "DirectoryStore.h"
#include "ExeFolder.h"
#include "LiveCheck.h"
#include "ScriptVocabulary.h"
#include "WebPage.h"

#include <QTextStream>

namespace {
// Exit 2 for an installation that cannot be read, as for a usage error.
int CannotRead(const QString& message) {
    QTextStream(stderr) << "inkrider-cli check-scripts: " << message << "\n";
    return CliUsage;
}

int CheckScripts(const TInstallationFolders& folders) {
    // A check only looks: the installation's database is read as it stands, a lone seed in
    // memory, and nothing is written, not even the user's copy of the accounts.
    QString error;
    const std::unique_ptr<TDirectoryStore> store =
        TDirectoryStore::OpenReadOnly(folders.Installation, &error);
    if (!store)
        return CannotRead(error);
    const std::optional<QList<TScriptRow>> scripts = store->Scripts(&error);
    if (!scripts)
        return CannotRead(error);
    const std::optional<QList<TAccountRow>> accounts = store->Accounts(&error);
    if (!accounts)
        return CannotRead(error);

    QList<TScriptFault> faults;
    for (const TScriptRow& script : *scripts)
        faults << CheckScriptRow(script);
    faults << CheckAccountScripts(*accounts, *scripts);
    for (const TScriptFault& fault :
         CheckCategoriesFile(folders.InstallationFile(QStringLiteral("categories.dat")))) {
        // A fault without a line is the file itself that could not be read.
        if (fault.Column.isEmpty())
            return CannotRead(fault.Problem);
        faults << fault;
    }

    QTextStream out(stdout);
    for (const TScriptFault& fault : faults)
        out << fault.Describe() << "\n";
    if (faults.isEmpty()) {
        out << QStringLiteral("No faults in %1 site scripts and categories.dat\n")
                   .arg(scripts->size());
        return CliOk;
    }
    out << QStringLiteral("%1 fault(s)\n").arg(faults.size());
    return CliFault;
}

int CheckLive(const TInstallationFolders& folders, const QStringList& wanted) {
    QString error;
    const std::unique_ptr<TDirectoryStore> store = TDirectoryStore::Open(folders, &error);
    if (!store)
        return CannotRead(error);
    const std::optional<QStringList> listed = store->DirectoryUrls(&error);
    if (!listed)
        return CannotRead(error);
    for (const QString& url : wanted)
        if (!listed->contains(url))
            return CannotRead(QStringLiteral("\"%1\" is not in the directory list").arg(url));
    if (const std::optional<QString> problem =
            BrowserSandboxProblem(QStringLiteral("check-scripts")))
        return CannotRead(*problem);
    if (const std::optional<QString> problem = BrowserMissing())
        return CannotRead(*problem);
    QTextStream out(stdout);
    int faults = 0;
    for (const QString& url : *listed) {
        if (!wanted.isEmpty() && !wanted.contains(url))
            continue;
        const TSiteScriptLoad load =
            ReadSiteScript(store->DirectoryRow(url), {}, {}, folders.Installation);
        QStringList missing;
        if (!load.Ok) {
            missing << load.Error;
        } else {
            // Each directory logs in afresh, with cookies of its own.
            TWebPage page(nullptr, TCookieStore::OwnPage);
            if (!page.Started())
                return CannotRead(QStringLiteral("the browser did not start"));
            missing = CheckDirectoryLive(page, load.Script, TPageWaits{}).Missing;
        }
        faults += !missing.isEmpty();
        out << url << '\t' << (missing.isEmpty() ? QStringLiteral("ok") : missing.join("; "))
            << Qt::endl;
    }
    return faults == 0 ? CliOk : CliFault;
}

const bool Registered = RegisterCliCommand({
    QStringLiteral("check-scripts"),
    QStringLiteral("List every malformed or misspelt site script entry, account without a "
                   "script and malformed categories.dat line."),
    QStringLiteral("Lists every malformed site script entry of the installation's database, "
                   "every marker and\nplaceholder that is unknown or stands in the wrong "
                   "string, every account whose script\nis missing, and every malformed line of "
                   "its categories.dat. It only reads: no file is\ncreated or changed.\n"
                   "With --live it checks each directory against its site instead: it logs in, "
                   "opens the\nsubmission page and sends nothing, and prints a line per "
                   "directory: its address and\n\"ok\", or what the site no longer shows (the "
                   "login page, the logged-in text, the\nsubmission page, a bound field, the "
                   "send control).\nExit code 0: no faults (every directory matches); 1: "
                   "faults found; 2: the installation\ncannot be read, or a usage error."),
    QList<QCommandLineOption>{
        {QStringLiteral("live"), QStringLiteral("Check the directories against their sites.")},
        {QStringLiteral("directory"),
         QStringLiteral("With --live: check this directory of the list only; repeat for "
                        "several. Default: every\nlisted directory."),
         QStringLiteral("URL")},
    },
    {},
    [](const TCliInvocation& cli) {
        if (!cli.Arguments().isEmpty())
            return cli.UsageError(
                QStringLiteral("unexpected argument \"%1\"").arg(cli.Arguments().first()));
        const bool live = cli.IsSet(QStringLiteral("live"));
        const QStringList directories = cli.Values(QStringLiteral("directory"));
        if (!live && !directories.isEmpty())
            return cli.UsageError(QStringLiteral("--directory needs --live"));
        for (const QString& url : directories)
            if (url.trimmed().isEmpty())
                return cli.UsageError(QStringLiteral("--directory needs a directory address"));
        return live ? CheckLive(cli.Folders(), directories) : CheckScripts(cli.Folders());
    },
    true,
});
} // namespace
