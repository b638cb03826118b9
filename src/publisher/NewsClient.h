#pragma once
// The client of the publisher's news service: the list, newest-code and details requests.
// Failures are reported through msgMain unless the call is silent.

#include "NewsProtocol.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class THttpClient;
class TUserMessages;

class TNewsClient {
public:
    TNewsClient(THttpClient& http, TUserMessages& messages, TPublisherBrand brand);

    // Appends the records of the list reply to newsList.
    bool GetNewsList(const QString& publId, const QString& prodCode, const QString& prodType,
                     const QString& newsTarget, QStringList& newsList);
    bool GetLastNewsCode(const QString& publId, const QString& prodCode, const QString& prodType,
                         const QString& newsTarget, QString& newsId, QString& title, bool silent);
    // An id that IsValidNewsId refuses is not sent: false, with the warning for a bad news item.
    bool GetNewsDetails(const QString& publId, const QString& prodCode, const QString& prodType,
                        const QString& newsTarget, const QString& newsId, QString& html);

    // The same requests for the tier the brand selects; false without a request when it
    // selects none.
    bool GetBrandNewsList(QStringList& newsList);
    bool GetBrandLastNewsCode(QString& newsId, QString& title, bool silent);
    bool GetBrandNewsDetails(const QString& newsId, QString& html);

    // True when the last request was ended by THttpClient::Disconnect (the window is closing):
    // its failure shows no message.
    bool LastRequestAborted() const { return FLastAborted; }

    const TPublisherBrand& Brand() const { return FBrand; }

private:
    // Posts the form and returns the reply text R (empty on any failure).
    QString Post(const QString& prodType, const QString& page,
                 const QList<QPair<QString, QByteArray>>& fields);

    THttpClient& FHttp;
    TUserMessages& FMessages;
    TPublisherBrand FBrand;
    bool FLastAborted = false;
};
