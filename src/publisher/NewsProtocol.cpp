/*
 * Holds the text rules of the news service: which tier a brand uses, how an address is built and
 * how a reply is read. A reply body is first decoded and trimmed, then tested for success, and
 * after that goes to one of the parsers or to the error wording. Macrons separate the records of a
 * list and carets the fields of a record. The functions keep no state between calls, so they can
 * be used in any order.
 */
#include "NewsProtocol.h"

#include "BrandSettings.h"
#include "TextHelpers.h"
#include "Windows1252.h"

#include <QCoreApplication>

namespace {
const QString SuccessMarker = QString(Separator::Macron) + QStringLiteral("OK");
}

std::optional<TNewsTier> SelectNewsTier(const TPublisherBrand& brand) {
    TNewsTier tier;
    if (brand.BranderType == QLatin1String("Master"))
        tier = {QStringLiteral("BM"), brand.MasterPublID, brand.MasterNewsBaseURL};
    else if (brand.BranderType == QLatin1String("Platinum"))
        tier = {QStringLiteral("BP"), brand.PlatinumPublID, brand.PlatinumNewsBaseURL};
    else if (brand.BranderType == QLatin1String("Gold"))
        tier = {QStringLiteral("BG"), brand.GoldPublID, brand.GoldNewsBaseURL};
    else
        return std::nullopt;
    // Only the publisher id is required here; a tier with an empty base URL is still returned, and
    // TNewsClient::Post then sends nothing.
    if (tier.PublID.isEmpty())
        return std::nullopt;
    return tier;
}

QString NewsBaseUrlFor(const TPublisherBrand& brand, const QString& tierCode) {
    if (tierCode == QLatin1String("BM"))
        return brand.MasterNewsBaseURL;
    if (tierCode == QLatin1String("BP"))
        return brand.PlatinumNewsBaseURL;
    if (tierCode == QLatin1String("BG"))
        return brand.GoldNewsBaseURL;
    return {};
}

// An empty base would give "/" plus the page, so callers must rule it out first, as
// TNewsClient::Post does.
QString NewsEndpoint(const QString& baseUrl, const QString& page) {
    if (baseUrl.endsWith(QLatin1Char('/')))
        return baseUrl + page;
    return baseUrl + QLatin1Char('/') + page;
}

// Trimming matters because NewsErrorMessage compares whole texts: "INVALIDUSER " with a trailing
// space would match no code.
QString NewsReplyText(const QByteArray& body) {
    return TrimText(FromWindows1252(body));
}

// The search is case-sensitive and ignores position, so the mark may stand before or after the
// records. None of the error codes known to NewsErrorMessage contains "OK".
bool IsNewsSuccess(const QString& reply) {
    return reply.contains(QLatin1String("OK"));
}

QString NewsErrorMessage(const QString& reply, bool detailsRequest) {
    if (reply.isEmpty())
        return QCoreApplication::translate(
            "TNewsClient", "There is a trouble accessing the news site. Contact your provider.");
    if (reply == QLatin1String("CONNECTIONFAIL"))
        return QCoreApplication::translate(
            "TNewsClient", "There is a trouble in the settings file on the news site.");
    if (reply == QLatin1String("INVALIDUSER"))
        return QCoreApplication::translate(
            "TNewsClient", "There is a trouble with the Publisher Id. Contact your provider.");
    if (reply == QLatin1String("INVALIDPRODUCT"))
        return QCoreApplication::translate(
            "TNewsClient",
            "There is a trouble with the product validation. Contact your provider.");
    if (detailsRequest && reply == QLatin1String("INVALIDNEWS"))
        return QCoreApplication::translate(
            "TNewsClient", "There is a trouble with this news. Contact your provider.");
    // An unknown code gives an empty text, which the callers take as a failure to leave
    // unreported.
    return {};
}

QStringList ParseNewsList(const QString& reply) {
    // The same pieces as SplitToList gives, found one at a time so that reading stops at the cap.
    QStringList records;
    const QStringView text(reply);
    qsizetype from = 0;
    // Writing | for the macron, "7^A|8^B|OK" gives pieces at 0, 4 and 8. The first two are kept,
    // "OK" is skipped, and from becomes 11, past the size of 10. Skipped pieces do not count
    // towards the cap.
    while (from < text.size() && records.size() < MaxNewsRecords) {
        qsizetype end = text.indexOf(Separator::Macron, from);
        if (end < 0)
            end = text.size();
        const QStringView piece = text.mid(from, end - from);
        if (!piece.isEmpty() && piece != QLatin1String("OK"))
            records.append(piece.toString());
        from = end + 1;
    }
    return records;
}

TNewestNews ParseLastNewsCode(const QString& reply) {
    QString rest = reply;
    rest.remove(SuccessMarker);
    // A bare "OK" has no macron, so the removal above leaves it; without this test it would be
    // split as if it were a record.
    if (rest == QLatin1String("OK"))
        return {};
    const TNewsRecord record = SplitNewsRecord(rest);
    return {record.NewsId, record.Title};
}

QString ParseNewsDetails(const QString& reply) {
    QString rest = reply;
    // Removed before decoding, so the same characters produced by an escape in the HTML survive.
    rest.remove(SuccessMarker);
    return DecodeHexEscapes(rest);
}

TNewsRecord SplitNewsRecord(const QString& record) {
    // Only the first three fields count: a record of a million carets costs three pieces.
    QStringView fields[3];
    const QStringView text(record);
    qsizetype from = 0;
    // "12^Title" gives "12", then "Title" and from = 9, past the size of 8, so the third field
    // stays empty. In "12^T^Jan^x" the third field ends at the next caret and "x" is dropped.
    for (int i = 0; i < 3 && from <= text.size(); ++i) {
        qsizetype end = text.indexOf(Separator::Caret, from);
        if (end < 0)
            end = text.size();
        fields[i] = text.mid(from, end - from);
        from = end + 1;
    }
    const QString id = fields[0].toString();
    // A refused id is emptied whole rather than cut like the texts, since a shortened id would
    // name another item.
    return {IsValidNewsId(id) ? id : QString(), fields[1].left(MaxNewsFieldLength).toString(),
            fields[2].left(MaxNewsFieldLength).toString()};
}

qint64 NewsIdValue(const QString& text) {
    return IsValidNewsId(text) ? text.toLongLong() : 0;
}
