// inkrider-cli check-scripts: finds malformed site script data and categories.dat lines before
// a run meets them.
#include "CliCommand.h"
#include "DirectoryStore.h"
#include "ExeFolder.h"
#include "SiteScript.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
const char Usage[] = "check-scripts [--folder DIR]          list every malformed site script "
                     "entry and categories.dat line\n"
                     "  (exit 0: none, 1: faults found, 2: the folder cannot be read; DIR defaults "
                     "to the executable's folder)";

int CannotRead(const QString& message) {
    QTextStream(stderr) << "inkrider-cli check-scripts: " << message << "\n";
    return CliUsage;
}

int CheckScripts(const QStringList& arguments) {
    QStringList args = arguments;
    const QString folder = TakeOption(args, QStringLiteral("--folder"), ExeFolder());
    if (!args.isEmpty())
        return CannotRead(QStringLiteral("unexpected argument \"%1\"\nusage: inkrider-cli %2")
                              .arg(args.first(), QLatin1String(Usage)));
    if (!QFileInfo(folder).isDir())
        return CannotRead(QStringLiteral("no folder \"%1\"").arg(folder));

    QString error;
    const std::unique_ptr<TDirectoryStore> store = TDirectoryStore::Open(folder, &error);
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
    for (const TScriptFault& fault : CheckCategoriesFile(InFolder(folder, "categories.dat"))) {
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

const bool Registered = RegisterCliCommand({"check-scripts", Usage, CheckScripts});
} // namespace
