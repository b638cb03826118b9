/*
 * Turns what is recorded about a run and its directories into the state and words shown for them.
 * StateOf makes the decision and DirectoryState only words it, so the state is worked out afresh
 * from the record on each call.
 */
#include "HistoryTypes.h"

QString RunEndText(TRunEnd end) {
    switch (end) {
    case TRunEnd::Running:
        return QStringLiteral("Running");
    case TRunEnd::Completed:
        return QStringLiteral("Completed");
    case TRunEnd::Stopped:
        return QStringLiteral("Stopped");
    case TRunEnd::Interrupted:
        return QStringLiteral("Interrupted");
    }
    return {};
}

int THistoryRun::AcceptedCount() const {
    int accepted = 0;
    for (const THistoryDirectory& directory : Directories)
        accepted += directory.Accepted();
    return accepted;
}

TDirectoryState StateOf(const THistoryDirectory& directory, TRunEnd runEnd) {
    if (!directory.Outcome.isEmpty())
        return TDirectoryState::Ended;
    // Tested ahead of Reached(): a start that was never recorded leaves Started invalid and would
    // otherwise read as not reached.
    if (directory.StartUnrecorded)
        return TDirectoryState::MaybeSent;
    if (!directory.Reached())
        return TDirectoryState::NotReached;
    if (runEnd == TRunEnd::Running)
        return TDirectoryState::InProgress;
    // The run is over without an outcome here. Started set and Sending true gives MaybeSent;
    // Sending false gives Interrupted.
    return directory.Sending ? TDirectoryState::MaybeSent : TDirectoryState::Interrupted;
}

QString DirectoryState(const THistoryDirectory& directory, TRunEnd runEnd) {
    switch (StateOf(directory, runEnd)) {
    case TDirectoryState::Ended:
        return directory.Outcome;
    case TDirectoryState::NotReached:
        return QStringLiteral("Not reached");
    case TDirectoryState::InProgress:
        return QStringLiteral("In progress");
    case TDirectoryState::Interrupted:
        return QStringLiteral("Interrupted");
    case TDirectoryState::MaybeSent:
        return QStringLiteral("May have been sent");
    }
    return {};
}
