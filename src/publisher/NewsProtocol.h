#pragma once
// The publisher news protocol without the network: tiers, addresses, form fields and the
// reading of replies. Replies are single-byte (Windows-1252) texts.

#include <QString>
#include <QStringList>
#include <optional>

// The brand values the publisher's services need (taken from the brand settings at start).
struct TPublisherBrand {
    QString BranderType; // "Master", "Platinum", "Gold"; anything else takes no part
    QString BranderCode;
    QString MasterPublID;
    QString PlatinumPublID;
    QString GoldPublID;
    QString MasterNewsBaseURL;
    QString PlatinumNewsBaseURL;
    QString GoldNewsBaseURL;
};

struct TNewsTier {
    QString Code; // sent as prodtype: "BM", "BP", "BG"
    QString PublID;
    QString BaseURL;
};

inline constexpr const char* NewsTarget = "UA";

// The tier BranderType selects (exact, case-sensitive), only when its publisher id is set.
std::optional<TNewsTier> SelectNewsTier(const TPublisherBrand& brand);
// Base URL of a tier code; empty for an unknown code.
QString NewsBaseUrlFor(const TPublisherBrand& brand, const QString& tierCode);
// Base URL + page, with exactly one "/" between them when the base lacks one.
QString NewsEndpoint(const QString& baseUrl, const QString& page);

// A reply body as text R: decoded from Windows-1252 and trimmed.
QString NewsReplyText(const QByteArray& body);
bool IsNewsSuccess(const QString& reply);
// The warning for a failed reply; empty when the code calls for none.
QString NewsErrorMessage(const QString& reply, bool detailsRequest);

// A list reply holds far fewer records than this; a longer one is cut here, so a hostile reply
// costs no more than a short list to read and show.
inline constexpr int MaxNewsRecords = 300;
// Longest title or publication text shown in the news window.
inline constexpr int MaxNewsFieldLength = 1000;

// The news records of a successful list reply, in reply order, at most MaxNewsRecords.
QStringList ParseNewsList(const QString& reply);

struct TNewestNews {
    QString NewsId; // both empty when the service has no news
    QString Title;
};
// A remainder without "^" is taken as an id with no title; the id and the title are read as
// SplitNewsRecord reads a record's first two fields.
TNewestNews ParseLastNewsCode(const QString& reply);
// The decoded HTML of a successful details reply (empty for a malformed escape).
QString ParseNewsDetails(const QString& reply);

// One record's fields: id, title, publication text. Missing fields are empty, extra ones
// ignored, so a short record still gives a row. The title and the publication text are cut at
// MaxNewsFieldLength; an id that IsValidNewsId refuses is given as empty, so it is never sent
// or stored.
struct TNewsRecord {
    QString NewsId;
    QString Title;
    QString Published;
};
TNewsRecord SplitNewsRecord(const QString& record);

// An id text as a number; anything IsValidNewsId refuses counts as 0.
qint64 NewsIdValue(const QString& text);
