// inkrider-cli history and report: the runs kept in the installation's history, and one run as
// an HTML, CSV or JSON report.

#include "CliCommand.h"
#include "CliRunHistory.h"
#include "DocumentText.h"
#include "HistoryExport.h"
#include "HistorySettings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>
#include <cstdio>

namespace {
// Serves two verbs from the installation's history: one lists the runs as text or JSON, the other
// renders a single run into up to three report formats. Both check their arguments, open the
// history through OpenHistory and return one of the shared exit codes. A history that does not
// exist is an empty list for the first verb, but an unknown run for the second. Report bytes leave
// through WriteStraight or WriteReportFile, which both hand back an error text for the caller to
// turn into an exit code.
QString LocalTime(const QDateTime& when) {
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QStringLiteral("-");
}

// The history of the installation, read as it is (nothing is made); no history reads as empty.
std::optional<THistoryOpen> OpenHistory(const TCliInvocation& cli, int* exitCode) {
    THistoryOpen open = THistoryStore::Open(HistoryFolder(cli.Folders()), false);
    // Three outcomes are told apart: a store, a history that does not exist (no store, Missing
    // set) and one that cannot be opened. Only the last is an error, so callers must still test
    // Store when they get a value back.
    if (!open.Store && !open.Missing) {
        *exitCode = cli.Fail(CliUsage, open.Error);
        return std::nullopt;
    }
    return open;
}

// Unbuffered, so that a write the output refuses (a full disk, a closed pipe) is seen here
// and not lost when the program ends. An error text, empty when written.
QString WriteStraight(FILE* stream, const QByteArray& bytes) {
    // Text still held in the C stream has to go out first: the QFile below writes to the same
    // descriptor past that buffer, and earlier output could otherwise land after the report.
    fflush(stream);
    QFile out;
    // QFile does not take over a descriptor opened this way, so the stream stays open when out is
    // destroyed. A short write counts as a failure too, not only a refused one.
    if (!out.open(fileno(stream), QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        out.write(bytes) != bytes.size())
        return out.errorString();
    return {};
}

// A report FILE that is a device, a FIFO or a terminal (/dev/stdout, a process's pipe) is
// written into; written beside it and renamed, it would be replaced by a plain file.
QString WriteReportFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    // A new path and a regular file take the atomic way, and so does a directory. The direct write
    // below is left for what exists and is neither.
    if (!target.exists() || target.isFile() || target.isDir())
        return WriteFileAtomically(path, bytes);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(bytes) != bytes.size())
        return QStringLiteral("cannot write the report to \"%1\": %2").arg(path, out.errorString());
    return {};
}

void PrintRun(QTextStream& out, const THistoryRun& run) {
    out << "Run " << run.Id << "  " << LocalTime(run.Started) << " - " << LocalTime(run.Ended)
        << "  " << RunEndText(run.End) << (run.Incomplete ? " (record incomplete)" : "") << "  "
        << run.Source;
    // Only a positive Origin is shown as a run number: 12 ends the text with "of run 12)", while 0
    // adds nothing.
    if (run.Origin > 0)
        out << " (" << run.OriginKind << " of run " << run.Origin << ")";
    out << "  \"" << run.Title << "\"  " << run.AcceptedCount() << " of " << run.Directories.size()
        << " accepted\n";
    // A first pass finds the longest state text so that the addresses line up. States of 2, 8 and
    // 6 characters give a width of 8, and each address then starts after 2 + 8 + 2 = 12
    // characters.
    qsizetype width = 0;
    for (const THistoryDirectory& directory : run.Directories)
        width = std::max(width, DirectoryState(directory, run.End).size());
    for (const THistoryDirectory& directory : run.Directories) {
        // The state is asked for with the same run end as in the first pass; a different argument
        // here could give a text wider than the column.
        out << "  " << DirectoryState(directory, run.End).leftJustified(width) << "  "
            << directory.Url;
        if (!directory.Person.isEmpty())
            out << "  (person: " << directory.Person << ")";
        out << "\n";
    }
}

int History(const TCliInvocation& cli) {
    if (!cli.Arguments().isEmpty())
        return cli.UsageError(
            QStringLiteral("unexpected argument \"%1\"").arg(cli.Arguments().first()));
    int exitCode = CliOk;
    const std::optional<THistoryOpen> open = OpenHistory(cli, &exitCode);
    if (!open)
        return exitCode;
    // Stays empty without a store, so a missing history goes through the same output code as one
    // that holds no runs.
    QList<THistoryRun> runs;
    if (open->Store) {
        QString error;
        const std::optional<QList<THistoryRun>> read = open->Store->Runs(&error);
        if (!read)
            return cli.Fail(CliUsage, error);
        runs = *read;
    }
    QTextStream out(stdout);
    // Comes before the sentence for an empty history, so that a program reading the JSON meets no
    // prose.
    if (cli.IsSet(QStringLiteral("json"))) {
        out << QJsonDocument(RunsJson(runs)).toJson(QJsonDocument::Indented);
        return CliOk;
    }
    if (runs.isEmpty())
        out << "The history holds no runs.\n";
    for (const THistoryRun& run : runs)
        PrintRun(out, run);
    return CliOk;
}

// Checks the whole command line before it opens the history, so a usage error leaves no report
// half done. The run is then loaded once and rendered for each format asked for.
int Report(const TCliInvocation& cli) {
    const QStringList arguments = cli.Arguments();
    if (arguments.size() != 1)
        return cli.UsageError(
            arguments.isEmpty()
                ? QStringLiteral("missing RUN")
                : QStringLiteral("unexpected argument \"%1\"").arg(arguments.at(1)));
    const std::optional<qint64> parsed = ParseRunNumber(arguments.first());
    if (!parsed)
        return cli.UsageError(QStringLiteral("\"%1\" is not a run number").arg(arguments.first()));
    const qint64 id = *parsed;
    const QStringList formats{QStringLiteral("html"), QStringLiteral("csv"),
                              QStringLiteral("json")};
    bool any = false;
    // Counts the reports meant for standard output. "--html a.html --csv -" gives 1 and passes;
    // "--csv - --json -" gives 2 and is refused below, as two documents would run together in one
    // stream.
    int toOutput = 0;
    for (const QString& option : formats) {
        any |= cli.IsSet(option);
        if (cli.IsSet(option) && cli.Value(option).isEmpty())
            return cli.UsageError(QStringLiteral("--%1 needs a file").arg(option));
        toOutput += cli.IsSet(option) && cli.Value(option) == QLatin1String("-");
    }
    if (!any)
        return cli.UsageError(QStringLiteral("give --html FILE, --csv FILE or --json FILE"));
    if (toOutput > 1)
        return cli.UsageError(QStringLiteral("only one report can go to standard output (-)"));

    int exitCode = CliOk;
    const std::optional<THistoryOpen> open = OpenHistory(cli, &exitCode);
    if (!open)
        return exitCode;
    QString error;
    // Without a store the result is nullopt and error stays empty, which the next check reads as
    // an unknown run.
    const std::optional<TRunReport> report =
        open->Store ? LoadRunReport(*open->Store, id, cli.IsSet(QStringLiteral("html")), &error)
                    : std::nullopt;
    if (!report)
        return cli.Fail(CliUsage, error.isEmpty()
                                      ? QStringLiteral("there is no run %1 in the history").arg(id)
                                      : error);
    // The order is html, csv, json, whatever the command line says. The first failure ends the
    // verb: reports already written stay, later ones are not tried.
    for (const QString& option : formats) {
        if (!cli.IsSet(option))
            continue;
        const QByteArray written = ReportWriter(option)(*report);
        if (cli.Value(option) == QLatin1String("-")) {
            const QString failure = WriteStraight(stdout, written);
            if (!failure.isEmpty())
                return cli.Fail(CliFault,
                                QStringLiteral("cannot write the report to standard output: ") +
                                    failure);
            continue;
        }
        const QString failure = WriteReportFile(cli.Value(option), written);
        if (!failure.isEmpty())
            return cli.Fail(CliFault, failure);
    }
    return CliOk;
}

const bool HistoryRegistered = RegisterCliCommand({
    QStringLiteral("history"),
    QStringLiteral("List the runs kept in the history, newest first."),
    QStringLiteral("Lists the runs kept in the installation's history, newest first: each with "
                   "its number, times,\nhow it ended and its directories with their outcomes.\n"
                   "Exit code 0 (also for an empty history); 2: the history cannot be read."),
    {{QStringLiteral("json"), QStringLiteral("Print the runs as JSON.")}},
    {},
    History,
});

// The option names must stay the same as the strings in Report's formats list, which are also the
// keys given to ReportWriter.
const bool ReportRegistered = RegisterCliCommand({
    QStringLiteral("report"),
    QStringLiteral("Write one run as an HTML, CSV or JSON report."),
    QStringLiteral("Writes run RUN of the history as a report: HTML (self-contained, with the "
                   "screenshots),\nCSV or JSON; give one or more. FILE \"-\" writes that one to "
                   "standard output.\nExit code 0: written; 1: a file could not be written; 2: "
                   "usage error or unknown RUN."),
    {
        {QStringLiteral("html"), QStringLiteral("Write the HTML report to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("csv"), QStringLiteral("Write the directories as CSV to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("json"), QStringLiteral("Write the run as JSON to FILE."),
         QStringLiteral("FILE")},
    },
    {{QStringLiteral("RUN"), QStringLiteral("The run's number, as the history command shows it.")}},
    Report,
});
} // namespace
