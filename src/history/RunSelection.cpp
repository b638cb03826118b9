/*
 * Works out which URLs of an earlier run a new run takes. RetryPlan and ResumePlan pick
 * directories by outcome and pass them to Take, which sorts each by MayHaveArticle; WithMaybeSent
 * then applies what other runs know to a finished plan.
 */
#include "RunSelection.h"

namespace {
void Take(const THistoryDirectory& directory, const THistoryRun& run, TSendAgain again,
          TRunPlan* plan) {
    if (!MayHaveArticle(directory, run)) {
        plan->Urls << directory.Url;
        return;
    }
    plan->MaybeSent << directory.Url;
    // With Yes the URL stands in both lists, so it is sent and still named as doubtful.
    if (again == TSendAgain::Yes)
        plan->Urls << directory.Url;
}
} // namespace

bool MayHaveArticle(const THistoryDirectory& directory, const THistoryRun& run) {
    if (directory.Accepted())
        return false;
    // "BAD" read after the send is the directory's refusal, unless a pause for a person may
    // have ended it instead.
    const bool refused = directory.Outcome == QLatin1String("BAD") && directory.Person.isEmpty();
    // A time-out with Sending set gives true. BAD with an empty Person does not, and goes on to
    // the test for an incomplete record.
    if (directory.Reached() && directory.Sending && !refused)
        return true;
    return run.Incomplete && (directory.Reached() || directory.StartUnrecorded);
}

TRunPlan RetryPlan(const THistoryRun& run, TSendAgain again) {
    TRunPlan plan;
    if (run.End == TRunEnd::Running)
        return plan;
    for (const THistoryDirectory& directory : run.Directories)
        if (!directory.Accepted())
            Take(directory, run, again, &plan);
    return plan;
}

TRunPlan ResumePlan(const THistoryRun& run, TSendAgain again) {
    TRunPlan plan;
    if (run.End != TRunEnd::Interrupted)
        return plan;
    for (const THistoryDirectory& directory : run.Directories)
        if (directory.Outcome.isEmpty())
            Take(directory, run, again, &plan);
    return plan;
}

TRunPlan WithMaybeSent(TRunPlan plan, const QStringList& maybeSent, TSendAgain again) {
    for (const QString& url : maybeSent) {
        // Passes over URLs the plan would not send and those already named, so a duplicate in
        // maybeSent adds nothing.
        if (!plan.Urls.contains(url) || plan.MaybeSent.contains(url))
            continue;
        plan.MaybeSent << url;
        if (again == TSendAgain::No)
            plan.Urls.removeAll(url);
    }
    return plan;
}

QStringList WithoutAccepted(const QStringList& urls, const QStringList& accepted) {
    QStringList result;
    for (const QString& url : urls)
        if (!accepted.contains(url))
            result << url;
    return result;
}
