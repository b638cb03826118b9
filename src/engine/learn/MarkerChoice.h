#pragma once
// Marker texts chosen from a site's own structure (ids, names, class names, its fixed words),
// never from the article or the account, so the script serves the next article too; and how an
// answer page reads: accepted, or refused (an error message, the form shown again).

#include "PageSurvey.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class TMarkerPurpose { LoginPage, LoggedIn, SubmissionPage, Accepted, Refused };

struct TMarkerChoice {
    QString Marker;
    QString Reason;
};

// Markers the page shows that none of the others shows, best first for the purpose. A marker
// holding one of the avoided texts (the article's, the account's) is never chosen, nor a long
// text that one of them holds.
QList<TMarkerChoice> DistinctMarkers(const TPageSurvey& page, const QList<TPageSurvey>& others,
                                     const QStringList& avoid, TMarkerPurpose purpose);
// The first two of them that are not parts of each other; fewer when the page has fewer.
QList<TMarkerChoice> TwoMarkers(const QList<TMarkerChoice>& markers);

// Whether the lower-case markup shows the marker, as the run looks for it.
bool MarkupShows(const QString& markup, const QString& marker);

struct TAnswerReading {
    bool Accepted = false;
    QString Why;    // what the answer shows that says so
    QString Accept; // the marker that means accepted (when accepted)
    QString Refuse; // a marker that means refused, when one could be told
    QString AcceptWhy, RefuseWhy;
};

// Reads the page that came after the submission page was sent. formName and formId identify the
// submission form, boundNames the fields that were filled; earlier are the pages seen before
// (the submission page first).
TAnswerReading ReadAnswer(const TPageSurvey& answer, const QList<TPageSurvey>& earlier,
                          const QString& formName, const QString& formId,
                          const QStringList& boundNames, const QStringList& avoid);
