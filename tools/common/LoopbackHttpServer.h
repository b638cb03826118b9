#pragma once
// A small HTTP/1.1 server bound to 127.0.0.1, for the demo directory sites and the tests: routes
// by path, parses url-encoded and multipart forms, records every request it receives, and can
// answer slowly or drop the connection. One request per connection ("Connection: close").

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

struct THttpRequest {
    QString Method;
    QString Path;          // decoded path, without the query
    QByteArray RawTarget;  // the request target exactly as sent
    QByteArray RawQuery;   // the part after '?', undecoded
    QHash<QByteArray, QByteArray> Headers; // names lower-cased
    QByteArray Body;
    // Query and form fields in the order sent (multipart parts and url-encoded pairs), values
    // as raw bytes after percent-decoding.
    QList<QPair<QString, QByteArray>> QueryFields;
    QList<QPair<QString, QByteArray>> FormFields;
    // Content-Disposition headers of multipart parts, in order, for checks of the wire format.
    QList<QByteArray> PartHeaders;

    QByteArray Field(const QString& name) const; // first form field of that name, else query
    bool HasField(const QString& name) const;
};

struct THttpResponse {
    int Status = 200;
    QByteArray ContentType = "text/html; charset=utf-8";
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;
    int DelayMs = 0;     // answer after this long
    bool Drop = false;   // close the connection without answering

    static THttpResponse Html(const QByteArray& body) { return THttpResponse{200, "text/html; charset=utf-8", body}; }
    static THttpResponse Text(const QByteArray& body, int status = 200) {
        return THttpResponse{status, "text/plain; charset=windows-1252", body};
    }
    static THttpResponse Redirect(const QByteArray& location, int status = 302);
};

using THttpHandler = std::function<THttpResponse(const THttpRequest&)>;

class TLoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    explicit TLoopbackHttpServer(QObject* parent = nullptr);
    ~TLoopbackHttpServer() override;

    // Binds 127.0.0.1 only; port 0 picks a free one.
    bool Listen(quint16 port = 0);
    quint16 Port() const;
    QString BaseUrl() const; // "http://127.0.0.1:PORT"

    // Exact path match; a path ending in '/' also matches everything below it.
    void Route(const QString& path, THttpHandler handler);
    void SetFallback(THttpHandler handler);

    const QList<THttpRequest>& Requests() const { return FRequests; }
    void ClearRequests() { FRequests.clear(); }

    static QList<QPair<QString, QByteArray>> ParseUrlEncoded(const QByteArray& data);

Q_SIGNALS:
    void RequestReceived(const THttpRequest& request);

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const THttpRequest& request);
    THttpHandler HandlerFor(const QString& path) const;

    std::unique_ptr<QTcpServer> FServer;
    QList<QPair<QString, THttpHandler>> FRoutes;
    THttpHandler FFallback;
    QList<THttpRequest> FRequests;
    QHash<QTcpSocket*, QByteArray> FBuffers;
};
