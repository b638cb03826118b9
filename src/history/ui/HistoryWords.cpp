#include "HistoryWords.h"

#include "SubmitEngine.h"

#include <QCoreApplication>

namespace {
QString Tr(const char* text) {
    return QCoreApplication::translate("THistoryWords", text);
}
} // namespace

QString RunEndCaption(TRunEnd end) {
    switch (end) {
    case TRunEnd::Running:
        return Tr("Running");
    case TRunEnd::Completed:
        return Tr("Completed");
    case TRunEnd::Stopped:
        return Tr("Stopped");
    case TRunEnd::Interrupted:
        return Tr("Interrupted");
    }
    return {};
}

QString DirectoryStateCaption(const THistoryDirectory& directory, TRunEnd runEnd) {
    switch (StateOf(directory, runEnd)) {
    case TDirectoryState::Ended:
        return directory.Outcome; // the run's own word, as its log shows it
    case TDirectoryState::NotReached:
        return Tr("Not reached");
    case TDirectoryState::InProgress:
        return Tr("In progress");
    case TDirectoryState::Interrupted:
        return Tr("Interrupted");
    case TDirectoryState::MaybeSent:
        return Tr("May have been sent");
    }
    return {};
}

QString SuccessRateCaption(const TSuccessRate& rate) {
    if (rate.Ended == 0)
        return Tr("no runs");
    return Tr("%1 of %2 (%3%)")
        .arg(rate.Accepted)
        .arg(rate.Ended)
        .arg(rate.Accepted * 100 / rate.Ended);
}

QString PersonCaption(const QString& choice) {
    if (choice == PersonChoice::Continued)
        return Tr("Continued by you");
    if (choice == PersonChoice::Skipped)
        return Tr("Skipped by you");
    if (choice == PersonChoice::Limit)
        return Tr("Nobody came in time");
    if (choice == PersonChoice::Unattended)
        return Tr("Needed, nobody there");
    if (choice == PersonChoice::Stopped)
        return Tr("Stopped while waiting");
    return choice;
}

QString RunSourceCaption(const THistoryRun& run) {
    const QString source = run.Source == RunSourceCommandLine ? Tr("command line") : Tr("window");
    if (run.OriginKind == RunOriginRetry)
        return Tr("%1, retry of run %2").arg(source).arg(run.Origin);
    if (run.OriginKind == RunOriginResume)
        return Tr("%1, resume of run %2").arg(source).arg(run.Origin);
    return source;
}
