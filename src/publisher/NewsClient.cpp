/*
 * Posts forms to the publisher's news service and turns the replies into a record list, a newest
 * id with its title, or HTML. Requests go through Post, which finds the address from the product
 * type and returns the reply text, or an empty one on failure. The caller then either parses a
 * successful reply or shows the matching warning. The brand variants take their arguments from the
 * selected tier and call the general methods. FLastAborted is shared by all of them and describes
 * the latest call only.
 */
#include "NewsClient.h"

#include "BrandSettings.h"
#include "HttpClient.h"
#include "UserMessages.h"
#include "Windows1252.h"

namespace {
const QString ListPage = QStringLiteral("getlastnews.php");
const QString DetailsPage = QStringLiteral("getnewsdetails.php");

// Form values go out in the same code page in which the replies are read.
QByteArray Bytes(const QString& text) {
    return ToWindows1252(text);
}
} // namespace

TNewsClient::TNewsClient(THttpClient& http, TUserMessages& messages, TPublisherBrand brand)
    : FHttp(http), FMessages(messages), FBrand(std::move(brand)) {}

// An empty result can mean no base URL, a failed or cancelled request, or a blank reply. Callers
// can tell only the cancelled case apart, through FLastAborted.
QString TNewsClient::Post(const QString& prodType, const QString& page,
                          const QList<QPair<QString, QByteArray>>& fields) {
    const QString base = NewsBaseUrlFor(FBrand, prodType);
    // Reset before the early return, so that a call sending nothing does not report an earlier
    // cancellation.
    FLastAborted = false;
    if (base.isEmpty())
        return {};
    const THttpResult result = FHttp.PostMultipart(NewsEndpoint(base, page), fields);
    FLastAborted = result.Aborted;
    return result.Ok ? NewsReplyText(result.Body) : QString();
}

// newsList is touched only on success, and then extended rather than replaced, so a caller wanting
// a fresh list clears it first.
bool TNewsClient::GetNewsList(const QString& publId, const QString& prodCode,
                              const QString& prodType, const QString& newsTarget,
                              QStringList& newsList) {
    // The same page serves GetLastNewsCode; conttype tells the two requests apart, "all" here and
    // "lastcode" there.
    const QString reply = Post(prodType, ListPage,
                               {{QStringLiteral("memusername"), Bytes(publId)},
                                {QStringLiteral("prodcode"), Bytes(prodCode)},
                                {QStringLiteral("prodtype"), Bytes(prodType)},
                                {QStringLiteral("conttype"), "all"},
                                {QStringLiteral("newstarget"), Bytes(newsTarget)},
                                {QStringLiteral("something"), QByteArray()}});
    if (!IsNewsSuccess(reply)) {
        const QString message = NewsErrorMessage(reply, false);
        // A cancelled request leaves an empty reply, which would otherwise bring up the general
        // trouble message. A code without a message fails quietly.
        if (!message.isEmpty() && !FLastAborted)
            FMessages.Warning(message);
        return false;
    }
    // A reply with the success mark but no records adds nothing and still returns true.
    newsList.append(ParseNewsList(reply));
    return true;
}

// newsId and title keep their old values on failure. On success both can be empty, which means
// there is no news, so true alone does not promise an item.
bool TNewsClient::GetLastNewsCode(const QString& publId, const QString& prodCode,
                                  const QString& prodType, const QString& newsTarget,
                                  QString& newsId, QString& title, bool silent) {
    const QString reply = Post(prodType, ListPage,
                               {{QStringLiteral("memusername"), Bytes(publId)},
                                {QStringLiteral("prodcode"), Bytes(prodCode)},
                                {QStringLiteral("prodtype"), Bytes(prodType)},
                                {QStringLiteral("conttype"), "lastcode"},
                                {QStringLiteral("newstarget"), Bytes(newsTarget)},
                                {QStringLiteral("something"), QByteArray()}});
    if (!IsNewsSuccess(reply)) {
        const QString message = NewsErrorMessage(reply, false);
        if (!silent && !message.isEmpty() && !FLastAborted)
            FMessages.Warning(message);
        return false;
    }
    const TNewestNews newest = ParseLastNewsCode(reply);
    newsId = newest.NewsId;
    title = newest.Title;
    return true;
}

bool TNewsClient::GetNewsDetails(const QString& publId, const QString& prodCode,
                                 const QString& prodType, const QString& newsTarget,
                                 const QString& newsId, QString& html) {
    // An id that is no number was never the service's: nothing is asked for it.
    if (!IsValidNewsId(newsId)) {
        // Post is not reached on this path, so the flag is cleared here.
        FLastAborted = false;
        // Reuses the service's own error code to get the same wording as a refusal by the service.
        FMessages.Warning(NewsErrorMessage(QStringLiteral("INVALIDNEWS"), true));
        return false;
    }
    const QString reply = Post(prodType, DetailsPage,
                               {{QStringLiteral("memusername"), Bytes(publId)},
                                {QStringLiteral("prodcode"), Bytes(prodCode)},
                                {QStringLiteral("prodtype"), Bytes(prodType)},
                                {QStringLiteral("newsid"), Bytes(newsId)},
                                {QStringLiteral("newstarget"), Bytes(newsTarget)},
                                {QStringLiteral("something"), QByteArray()}});
    if (!IsNewsSuccess(reply)) {
        // Passing true makes INVALIDNEWS yield a message; the list requests pass false and stay
        // quiet on it.
        const QString message = NewsErrorMessage(reply, true);
        if (!message.isEmpty() && !FLastAborted)
            FMessages.Warning(message);
        return false;
    }
    html = ParseNewsDetails(reply);
    return true;
}

// Only the tier's id and code are passed on. Post looks the address up again from the code, so
// "BM" leads to MasterNewsBaseURL.
bool TNewsClient::GetBrandNewsList(QStringList& newsList) {
    const auto tier = SelectNewsTier(FBrand);
    // Without a tier the && stops before any request, so neither Post nor a warning runs and the
    // flag must be reset here.
    FLastAborted = false;
    return tier && GetNewsList(tier->PublID, FBrand.BranderCode, tier->Code,
                               QString::fromLatin1(NewsTarget), newsList);
}

bool TNewsClient::GetBrandLastNewsCode(QString& newsId, QString& title, bool silent) {
    const auto tier = SelectNewsTier(FBrand);
    FLastAborted = false;
    return tier && GetLastNewsCode(tier->PublID, FBrand.BranderCode, tier->Code,
                                   QString::fromLatin1(NewsTarget), newsId, title, silent);
}

bool TNewsClient::GetBrandNewsDetails(const QString& newsId, QString& html) {
    const auto tier = SelectNewsTier(FBrand);
    FLastAborted = false;
    return tier && GetNewsDetails(tier->PublID, FBrand.BranderCode, tier->Code,
                                  QString::fromLatin1(NewsTarget), newsId, html);
}
