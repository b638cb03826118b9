/*
 * Gives the history window its translated words for runs, directories, success rates and pauses
 * for a person. Each function maps one stored value to a caption, and the directory captions rest
 * on StateOf, so they follow the same rules as the untranslated DirectoryState.
 */
#include "HistoryWords.h"

#include "SubmitEngine.h"

#include <QCoreApplication>

namespace {
// The context translators find these words under.
class THistoryWords {
    // The macro makes the class name the translation context, so renaming the class would leave
    // existing translations unfound.
    Q_DECLARE_TR_FUNCTIONS(THistoryWords)
};
} // namespace

QString RunEndCaption(TRunEnd end) {
    switch (end) {
    case TRunEnd::Running:
        return THistoryWords::tr("Running");
    case TRunEnd::Completed:
        return THistoryWords::tr("Completed");
    case TRunEnd::Stopped:
        return THistoryWords::tr("Stopped");
    case TRunEnd::Interrupted:
        return THistoryWords::tr("Interrupted");
    }
    return {};
}

QString DirectoryStateCaption(const THistoryDirectory& directory, TRunEnd runEnd) {
    switch (StateOf(directory, runEnd)) {
    case TDirectoryState::Ended:
        return directory.Outcome; // the run's own word, as its log shows it
    case TDirectoryState::NotReached:
        return THistoryWords::tr("Not reached");
    case TDirectoryState::InProgress:
        return THistoryWords::tr("In progress");
    case TDirectoryState::Interrupted:
        return THistoryWords::tr("Interrupted");
    case TDirectoryState::MaybeSent:
        return THistoryWords::tr("May have been sent");
    }
    return {};
}

QString SuccessRateCaption(const TSuccessRate& rate) {
    // This check also keeps the division below from dividing by zero.
    if (rate.Ended == 0)
        return THistoryWords::tr("no runs");
    // Multiplying first keeps the integer division useful, and the result is rounded down: 2
    // accepted of 3 ended gives 200 / 3, shown as 66%.
    return THistoryWords::tr("%1 of %2 (%3%)")
        .arg(rate.Accepted)
        .arg(rate.Ended)
        .arg(rate.Accepted * 100 / rate.Ended);
}

QString PersonCaption(const QString& choice) {
    if (choice == PersonChoice::Continued)
        return THistoryWords::tr("Continued by you");
    if (choice == PersonChoice::Skipped)
        return THistoryWords::tr("Skipped by you");
    if (choice == PersonChoice::Limit)
        return THistoryWords::tr("Nobody came in time");
    if (choice == PersonChoice::Unattended)
        return THistoryWords::tr("Needed, nobody there");
    if (choice == PersonChoice::Stopped)
        return THistoryWords::tr("Stopped while waiting");
    // An empty choice stays an empty cell, and a word not listed above is shown as it was stored.
    return choice;
}

QString RunSourceCaption(const THistoryRun& run) {
    // Any source other than the command line is captioned as the window. A retry of run 12 started
    // there reads "window, retry of run 12".
    const QString source = run.Source == RunSourceCommandLine ? THistoryWords::tr("command line")
                                                              : THistoryWords::tr("window");
    if (run.OriginKind == RunOriginRetry)
        return THistoryWords::tr("%1, retry of run %2").arg(source).arg(run.Origin);
    if (run.OriginKind == RunOriginResume)
        return THistoryWords::tr("%1, resume of run %2").arg(source).arg(run.Origin);
    return source;
}
