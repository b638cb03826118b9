// inkrider-cli check-scripts: finds malformed site script data and categories.dat lines before
// a run meets them.
#include "CliCommand.h"
#include "DirectoryStore.h"
#include "ExeFolder.h"
#include "SiteScript.h"

#include <QTextStream>

namespace {
// Exit 2 for an installation that cannot be read, as for a usage error.
int CannotRead(const QString& message) {
    QTextStream(stderr) << "inkrider-cli check-scripts: " << message << "\n";
    return CliUsage;
}

int CheckScripts(const TInstallationFolders& folders) {
    QString error;
    const std::unique_ptr<TDirectoryStore> store = TDirectoryStore::Open(folders, &error);
    if (!store)
        return CannotRead(error);
    const std::optional<QList<TScriptRow>> scripts = store->Scripts(&error);
    if (!scripts)
        return CannotRead(error);

    QList<TScriptFault> faults;
    for (const TScriptRow& s : *scripts) {
        faults << CheckFieldsString(s.scrcode, QStringLiteral("scrlogfields"), s.scrlogfields)
               << CheckFlagsString(s.scrcode, QStringLiteral("scrlogflags"), s.scrlogflags)
               << CheckFieldsString(s.scrcode, QStringLiteral("scrsubmfields"), s.scrsubmfields)
               << CheckFlagsString(s.scrcode, QStringLiteral("scrsubmflags"), s.scrsubmflags)
               << CheckFlagsString(s.scrcode, QStringLiteral("scrregflags"), s.scrregflags);
    }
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
    QStringLiteral("List every malformed site script entry and categories.dat line."),
    QStringLiteral("Lists every malformed site script entry of the installation's database and "
                   "every malformed\nline of its categories.dat.\nExit code 0: no faults; 1: "
                   "faults found; 2: the installation cannot be read."),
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
