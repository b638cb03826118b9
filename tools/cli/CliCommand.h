#pragma once
// The verbs of inkrider-cli. A verb declares its options and arguments and runs on what the
// command line gave; main() does the parsing, the help, the usage errors and finds the
// installation the verb works on. Adding an option to a verb is one line in its Options.

#include "InstallationFolders.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QCommandLineParser;

// Exit codes shared by the verbs.
inline constexpr int CliOk = 0;
inline constexpr int CliFault = 1;
inline constexpr int CliUsage = 2;

// What one verb was given.
class TCliInvocation {
public:
    TCliInvocation(const QCommandLineParser& parser, QString verb, QString usage,
                   TInstallationFolders folders);

    const QString& Verb() const { return FVerb; }
    // Arguments after the verb that are not options.
    QStringList Arguments() const;
    bool IsSet(const QString& option) const;
    QString Value(const QString& option) const;
    QStringList Values(const QString& option) const;
    // The installation: --folder DIR, or the one the program belongs to.
    const TInstallationFolders& Folders() const { return FFolders; }

    // "inkrider-cli VERB: message" and the usage line on stderr; returns CliUsage.
    int UsageError(const QString& message) const;
    // "inkrider-cli VERB: message" on stderr; returns code.
    int Fail(int code, const QString& message) const;

private:
    const QCommandLineParser& FParser;
    QString FVerb;
    QString FUsage;
    TInstallationFolders FFolders;
};

struct TCliArgument {
    QString Name;        // as the usage line shows it, e.g. "ACTION"
    QString Description; // may span lines
};

struct TCliCommand {
    QString Name;        // the verb, e.g. "check-scripts"
    QString Summary;     // one line in the list of verbs
    QString Description; // the verb's help, under its usage line
    QList<QCommandLineOption> Options;
    QList<TCliArgument> Arguments;
    std::function<int(const TCliInvocation&)> Run; // returns the exit code
    bool Gui = false; // drives the browser: runs under a QApplication (offscreen without a display)
};

bool RegisterCliCommand(TCliCommand command);
