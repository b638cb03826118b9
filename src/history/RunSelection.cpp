/*
 * Sorts a run's directories into those to run again and those whose article may already have
 * arrived, and filters urls against a list of accepted ones.
 */
#include "RunSelection.h"

namespace {
// A directory the run did not finish: its article was either not sent, or may have been.
void TakeUnfinished(const THistoryDirectory& directory, TRunPlan* plan) {
    if (directory.Reached() && directory.Sending)
        plan->MaybeSent << directory.Url;
    else
        plan->Urls << directory.Url;
}
} // namespace

TRunPlan RetryPlan(const THistoryRun& run) {
    TRunPlan plan;
    if (run.End == TRunEnd::Running)
        return plan;
    for (const THistoryDirectory& directory : run.Directories) {
        if (directory.Accepted())
            continue;
        // An outcome other than OK is taken again whatever Sending says. With the outcomes OK, BAD
        // and none (reached, Sending set), Urls gets the second directory and MaybeSent the third.
        if (directory.Outcome.isEmpty())
            TakeUnfinished(directory, &plan);
        else
            plan.Urls << directory.Url;
    }
    return plan;
}

TRunPlan ResumePlan(const THistoryRun& run) {
    TRunPlan plan;
    // A stopped run gives an empty plan here, though RetryPlan does take its unfinished
    // directories.
    if (run.End != TRunEnd::Interrupted)
        return plan;
    for (const THistoryDirectory& directory : run.Directories)
        if (directory.Outcome.isEmpty())
            TakeUnfinished(directory, &plan);
    return plan;
}

QStringList WithoutAccepted(const QStringList& urls, const QStringList& accepted) {
    QStringList result;
    for (const QString& url : urls)
        if (!accepted.contains(url))
            result << url;
    return result;
}
