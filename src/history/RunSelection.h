#pragma once
// Which directories a new run takes from an earlier one: "Retry failed", "Resume" and the
// duplicate guard. A directory that was sent its article without an answer read ("may have
// been sent") is never taken again on its own: it is named and left to the user.

#include "HistoryTypes.h"

#include <QStringList>

struct TRunPlan {
    QStringList Urls;      // to run, in the earlier run's order
    QStringList MaybeSent; // left out: they may have the article already
};

// Every directory that did not end OK: refused, timed out, stopped, never reached, and one
// that was cut off before its article was sent.
TRunPlan RetryPlan(const THistoryRun& run);
// An interrupted run's directories that it did not finish: those never reached, and the one
// in progress unless its article may have been sent. Empty for a run that ended otherwise.
TRunPlan ResumePlan(const THistoryRun& run);
// urls without those in accepted, in their order.
QStringList WithoutAccepted(const QStringList& urls, const QStringList& accepted);
