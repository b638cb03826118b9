#include "HttpClient.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUuid>

struct THttpClient::TPending {
    QPointer<QNetworkReply> Reply;
    bool Aborted = false;
};

THttpClient::THttpClient(QObject* parent)
    : QObject(parent), FManager(std::make_unique<QNetworkAccessManager>()) {
    FManager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // The manager keeps an in-memory cookie jar by default, so the service's cookies persist
    // for the life of the client.
}

THttpClient::~THttpClient() {
    Disconnect();
}

QByteArray THttpClient::MultipartBody(const THttpFormFields& fields, const QByteArray& boundary) {
    QByteArray body;
    for (const auto& field : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + field.first.toUtf8() + "\"\r\n\r\n";
        body += field.second + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

bool THttpClient::Prepare(const QString& url, QNetworkRequest& request, QString& error) const {
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme();
    // Only web addresses: the manager would also read local files and data: addresses.
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        error = QStringLiteral("Not a web address: \"%1\"").arg(url);
        return false;
    }
    request.setUrl(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(UserAgent));
    request.setRawHeader("Accept", Accept);
    // No read time-out: the service may take its time.
    request.setTransferTimeout(0);
    return true;
}

THttpResult THttpClient::PostMultipart(const QString& url, const THttpFormFields& fields) {
    QNetworkRequest request;
    THttpResult result;
    if (!Prepare(url, request, result.Error))
        return result;
    const QByteArray boundary = "----InkriderForm" + QUuid::createUuid().toByteArray(QUuid::Id128);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("multipart/form-data; boundary=" + boundary));
    return Run(FManager->post(request, MultipartBody(fields, boundary)), nullptr, FMaxReplyBytes);
}

THttpResult THttpClient::GetToDevice(const QString& url, QIODevice& target, qint64 maxBytes) {
    QNetworkRequest request;
    THttpResult result;
    if (!Prepare(url, request, result.Error))
        return result;
    return Run(FManager->get(request), &target, maxBytes);
}

THttpResult THttpClient::Run(QNetworkReply* reply, QIODevice* target, qint64 maxBytes) {
    TPending pending;
    pending.Reply = reply;
    FActive.append(&pending);

    THttpResult result;
    qint64 received = 0;
    QString failure;
    auto drain = [&] {
        if (!failure.isEmpty())
            return;
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (maxBytes >= 0 && received > maxBytes) {
            failure = tr("The reply is larger than %1 bytes").arg(maxBytes);
        } else if (target) {
            if (target->write(chunk) != chunk.size())
                failure = tr("Cannot write the reply: %1").arg(target->errorString());
        } else {
            result.Body += chunk;
        }
        if (!failure.isEmpty())
            reply->abort();
    };

    // Each request waits in its own loop; a request started meanwhile (from a timer or a click
    // handled during the wait) nests inside and keeps its own reply and result.
    QEventLoop loop;
    connect(reply, &QNetworkReply::readyRead, &loop, drain);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // A loop also returns at once once the application is quitting; the reply is then cut off.
    if (!reply->isFinished()) {
        pending.Aborted = true;
        reply->abort();
    }
    if (!pending.Aborted)
        drain();

    FActive.removeOne(&pending);
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.Aborted = pending.Aborted;
    if (pending.Aborted)
        result.Error = tr("The request was cancelled");
    else if (!failure.isEmpty())
        result.Error = failure;
    else if (reply->error() != QNetworkReply::NoError)
        result.Error = reply->errorString();
    result.Ok = result.Error.isEmpty();
    if (!result.Ok)
        result.Body.clear();
    reply->deleteLater();
    return result;
}

void THttpClient::Disconnect() {
    const QList<TPending*> active = FActive;
    for (TPending* pending : active) {
        pending->Aborted = true;
        if (pending->Reply)
            pending->Reply->abort();
    }
}

int THttpClient::ActiveRequests() const {
    return int(FActive.size());
}
