#pragma once
// What a directory's page itself says around a failure marker, for the user to read beside the
// log's own line: the text of the innermost element that holds the marker, on one line.

#include <QString>
#include <QVariant>

class TPage;

inline constexpr int PageQuoteMaxChars = 200;

// The reading script that finds the innermost element of the shown page whose text holds marker
// (compared as the marker tests compare, ignoring ASCII case) and gives that element's text;
// null when the page's text does not hold it (a marker found only in the markup, say).
QString PageQuoteScript(const QString& marker);

// A page's text as one line to quote: bidirectional controls dropped, every run of blanks and
// line breaks one blank, cut to PageQuoteMaxChars characters (the last one "…" when cut).
QString PageQuoteText(const QString& text);

// The quote around marker on the page shown; empty when there is none or the page cannot be
// read.
QString PageQuote(TPage& page, const QString& marker);
