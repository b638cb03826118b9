#pragma once
// Texts the run and the login and submit sequence build: log lines, counter texts, addresses
// read from pages, the gauge value.

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QUrl>
#include <optional>

// The locale's long time format without its time zone ("h:mm:ss AP", "HH:mm:ss").
QString LogTimeFormat(const QLocale& locale);
// The locale's short date, a blank and its long time (no time zone), then ": message in "place"".
QString LogLineText(const QDateTime& when, const QString& message, const QString& place,
                    const QLocale& locale = QLocale::system());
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
// changing the address's structure; a "%" of the path that starts no escape goes out as "%25".
QString PenNameAddress(const QString& accurl, const QString& path, const QString& penName);

// A directory's page address as a browser's address bar reads it: without a scheme it is http
// ("www.example.com/" or "127.0.0.1:8080/x"), a "%" that starts no escape stands for itself.
// Only http and https addresses with a host are pages the run opens: nullopt for any other.
std::optional<QUrl> DirectoryPageUrl(const QString& address);
// The red line of a directory page that DirectoryPageUrl refuses.
QString UnsupportedAddressText(const QString& address);

// A page dialog's text for the log: one line (line breaks and other control characters become
// blanks, outer blanks dropped), its first 200 characters.
QString DialogLineText(const QString& text);

// What asks for a person, for the log: a site script's marker text the page shows, or a captcha
// widget found on it (TPage::CaptchaWidget's kinds).
QString PersonMarkerText(const QString& marker);
QString CaptchaWidgetText(const QString& kind);

// A marker is shown when it is not empty and occurs in the page (A to Z folded).
bool ShowsMarker(const QString& lowerMarkup, const QString& marker);

// Page-load progress as a percentage: 0 unless progress >= 1 and maximum >= 2.
int GaugePercent(int progress, int progressMax);
