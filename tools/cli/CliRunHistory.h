#pragma once
// What the history adds to inkrider-cli run: the directories of an earlier run to retry or
// resume, the duplicate guard, and the recorder that keeps the new run.

#include "CliCommand.h"
#include "HistoryRecorder.h"

#include <optional>

struct TCliHistory {
    THistoryOpen Open; // the history, or why it could not be opened
    std::unique_ptr<THistoryRecorder> Recorder;
};

// Opens (or makes) the installation's history and a recorder for a command-line run.
TCliHistory OpenCliHistory(const TInstallationFolders& folders);

struct TCliRunChoice {
    QStringList Directories; // to run, in order
    std::optional<int> Exit; // set: nothing is to run; end with this exit code
};

// --retry-failed / --resume [RUN]: the directories of that run (the latest when RUN is left out)
// that are still in the directory list, without those that may have the article from any run
// unless --send-again; notes on stderr name the ones left out. Without either option,
// directories as given.
TCliRunChoice ChooseRunDirectories(const TCliInvocation& cli, TCliHistory& history,
                                   const QStringList& listed, const QStringList& directories,
                                   const TArticleFields& article);
// Without --send-again, leaves out (and names) the directories that already accepted this
// article.
QStringList GuardDuplicates(const TCliInvocation& cli, const TCliHistory& history,
                            const TArticleFields& article, const QStringList& directories);

// The run verb's history options, and a usage error text for a wrong combination (empty when
// the options fit together).
QList<QCommandLineOption> CliRunHistoryOptions();
QString CheckRunHistoryOptions(const TCliInvocation& cli);
// A run's number as the history command shows it (a whole number from 1); nullopt otherwise.
std::optional<qint64> ParseRunNumber(const QString& text);
