// inkrider-cli check-scripts: finds malformed or misspelt site script data, accounts without a
// script and malformed categories.dat lines before a run meets them. It changes no file.
#include "CliCommand.h"
#include "DirectoryStore.h"
#include "ExeFolder.h"
#include "ScriptVocabulary.h"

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

const bool Registered = RegisterCliCommand({
    QStringLiteral("check-scripts"),
    QStringLiteral("List every malformed or misspelt site script entry, account without a "
                   "script and malformed categories.dat line."),
    QStringLiteral("Lists every malformed site script entry of the installation's database, "
                   "every marker and\nplaceholder that is unknown or stands in the wrong "
                   "string, every account whose script\nis missing, and every malformed line of "
                   "its categories.dat. It only reads: no file is\ncreated or changed.\nExit "
                   "code 0: no faults; 1: faults found; 2: the installation cannot be read."),
    {},
    {},
    [](const TCliInvocation& cli) {
        if (!cli.Arguments().isEmpty())
            return cli.UsageError(
                QStringLiteral("unexpected argument \"%1\"").arg(cli.Arguments().first()));
        return CheckScripts(cli.Folders());
    },
});
} // namespace
