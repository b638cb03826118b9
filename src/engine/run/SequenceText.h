#pragma once
// Texts the run and the login and submit sequence build: log lines, counter texts, addresses
// read from pages, the gauge value.

#include <QColor>
#include <QDateTime>
#include <QString>

// The system's short date, a blank and its long time, then ": message in "place"".
QString LogLineText(const QDateTime& when, const QString& message, const QString& place);
// Green for "OK", red for "BAD", black for anything else.
QColor LogKindColor(const QString& kind);

// "N pending item(s)".
QString PendingText(qsizetype count);

// The text between the first start marker and the next end marker after it, both found with
// the letters a to z folded; empty when either is missing.
QString ExtractBetween(const QString& text, const QString& startMarker, const QString& endMarker);

// The query of the member area's submission link ("&amp;" turned back into "&"); empty when the
// page has no such link.
QString MemberAreaQuery(const QString& markup);

// accurl + pen-name path with its first "%%%%" replaced by the pen name. The name is
// percent-encoded so that "&", "#", "%", "?", "+" and blanks reach the site as typed instead of
// changing the address's structure.
QString PenNameAddress(const QString& accurl, const QString& path, const QString& penName);

// A marker is shown when it is not empty and occurs in the page (A to Z folded).
bool ShowsMarker(const QString& lowerMarkup, const QString& marker);

// Page-load progress as a percentage: 0 unless progress >= 1 and maximum >= 2.
int GaugePercent(int progress, int progressMax);
