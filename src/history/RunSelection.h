#pragma once
// Which directories a new run takes from an earlier one: "Retry failed", "Resume" and the
// duplicate guard.
//
// One rule keeps the article from reaching a directory twice: a directory that may have it is
// never taken again on its own, whatever its outcome says. It may have it when its form was
// being sent or was sent and no answer of its own settles it: it neither accepted nor refused
// (a stop, a time-out, a run cut off, a pause for a person on its pages). In a run whose record
// is incomplete, every directory that started may have it. Such a directory is named and left
// out, unless the user asks to send the article again.

#include "HistoryTypes.h"

#include <QStringList>

struct TRunPlan {
    QStringList Urls;      // to run, in the earlier run's order
    QStringList MaybeSent; // may have the article already: left out, unless sent again
};

enum class TSendAgain { No, Yes };

// The rule above, for a directory of run that did not accept.
bool MayHaveArticle(const THistoryDirectory& directory, const THistoryRun& run);
// Every directory that did not end OK: refused, timed out, stopped, never reached, cut off.
TRunPlan RetryPlan(const THistoryRun& run, TSendAgain again = TSendAgain::No);
// An interrupted run's directories that it did not finish: those never reached and those it
// was at. Empty for a run that ended otherwise.
TRunPlan ResumePlan(const THistoryRun& run, TSendAgain again = TSendAgain::No);
// urls without those in accepted, in their order.
// The plan with those of maybeSent it would send (they may have the article from another run)
// named as may have been sent, and left out unless again.
TRunPlan WithMaybeSent(TRunPlan plan, const QStringList& maybeSent, TSendAgain again);

QStringList WithoutAccepted(const QStringList& urls, const QStringList& accepted);
