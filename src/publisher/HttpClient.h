#pragma once
// The application's one HTTP client (IdHTTP1): the browser-like headers the publisher's services
// expect, redirects followed, cookies kept. A request blocks its caller but waits in a local
// event loop, so the window keeps painting and handling input meanwhile.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <memory>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

struct THttpResult {
    bool Ok = false;
    int Status = 0;       // HTTP status, 0 when none arrived
    QByteArray Body;      // empty for downloads into a device
    QString Error;        // empty on success
    bool Aborted = false; // ended by Disconnect
};

using THttpFormFields = QList<QPair<QString, QByteArray>>;

class THttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr const char* UserAgent = "Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)";
    static constexpr const char* Accept = "text/html, */*";
    // Replies longer than this are refused rather than held in memory.
    static constexpr qint64 DefaultMaxReplyBytes = 8 * 1024 * 1024;

    explicit THttpClient(QObject* parent = nullptr);
    ~THttpClient() override;

    // POST of a multipart/form-data form, one part per field in the given order. Returns the
    // reply body; a transport error, an HTTP error status or an oversized reply is a failure.
    THttpResult PostMultipart(const QString& url, const THttpFormFields& fields);
    // GET whose body is written into `target` as it arrives; at most maxBytes (< 0: no limit).
    THttpResult GetToDevice(const QString& url, QIODevice& target, qint64 maxBytes = -1);

    // Ends every request under way at once; each returns a failure marked Aborted. Later
    // requests work as usual. Never fails.
    void Disconnect();

    // Requests waiting right now (more than one when a request starts inside another's wait).
    int ActiveRequests() const;

    void SetMaxReplyBytes(qint64 bytes) { FMaxReplyBytes = bytes; }

    // The multipart body and its content type, exposed for tests of the wire format.
    static QByteArray MultipartBody(const THttpFormFields& fields, const QByteArray& boundary);

private:
    struct TPending;
    THttpResult Run(QNetworkReply* reply, QIODevice* target, qint64 maxBytes);
    bool Prepare(const QString& url, class QNetworkRequest& request, QString& error) const;

    std::unique_ptr<QNetworkAccessManager> FManager;
    QList<TPending*> FActive;
    qint64 FMaxReplyBytes = DefaultMaxReplyBytes;
};
