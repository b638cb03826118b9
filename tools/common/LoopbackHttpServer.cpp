/*
 * Answers HTTP requests on the loopback address from the Qt event loop, so the thread that owns
 * the server has to keep its loop running. Each accepted socket collects bytes in its own entry of
 * FBuffers until OnReadyRead holds the headers and the announced body. The request is then parsed,
 * recorded, signalled and passed to Answer, which finds a handler by path and writes its response,
 * at once or after a delay. Listen comes before Port and BaseUrl, which otherwise have no port to
 * report.
 */
#include "LoopbackHttpServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {
QByteArray ReasonFor(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // The reason phrase is only informative in HTTP, so a handler may use a status that is not
    // listed.
    default: return "Status";
    }
}

QByteArray HeaderParam(const QByteArray& header, const QByteArray& name) {
    // The lower-cased copy serves the search only. The value is cut from the original, since a
    // multipart boundary is case-sensitive, and the offsets agree because lowering bytes keeps the
    // length.
    const QByteArray lower = header.toLower();
    const qsizetype at = lower.indexOf(name.toLower() + "=");
    if (at < 0)
        return {};
    qsizetype begin = at + name.size() + 1;
    if (begin < header.size() && header[begin] == '"') {
        const qsizetype end = header.indexOf('"', begin + 1);
        // Without a closing quote the rest of the header is taken; -1 tells mid to read to the
        // end.
        return header.mid(begin + 1, end < 0 ? -1 : end - begin - 1);
    }
    qsizetype end = header.indexOf(';', begin);
    return header.mid(begin, end < 0 ? -1 : end - begin).trimmed();
}

// Walks from delimiter to delimiter. In each round pos starts on the two dashes of one, and a part
// whose headers or end cannot be found stops the walk, keeping the parts read so far.
void ParseMultipart(THttpRequest& request, const QByteArray& boundary) {
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = request.Body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the form.
        if (request.Body.mid(pos, 2) == "--")
            break;
        pos += 2; // CR LF after the delimiter
        const qsizetype headersEnd = request.Body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            break;
        const QByteArray headers = request.Body.mid(pos, headersEnd - pos);
        // The line break before the next delimiter belongs to the delimiter, not to the value. For
        // an empty value next equals headersEnd + 4, so the length below comes to 0.
        const qsizetype next = request.Body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            break;
        const QByteArray value = request.Body.mid(headersEnd + 4, next - headersEnd - 4);
        // Appended together with the field, so the same index finds a part's headers and its
        // value.
        request.PartHeaders.append(headers);
        request.FormFields.append({QString::fromUtf8(HeaderParam(headers, "name")), value});
        // Skips the CR LF so that pos is again at the start of a delimiter.
        pos = next + 2;
    }
}
} // namespace

// A missing field and an empty one both give an empty result; HasField tells them apart.
QByteArray THttpRequest::Field(const QString& name) const {
    for (const auto& field : FormFields)
        if (field.first == name)
            return field.second;
    for (const auto& field : QueryFields)
        if (field.first == name)
            return field.second;
    return {};
}

bool THttpRequest::HasField(const QString& name) const {
    for (const auto& field : FormFields + QueryFields)
        if (field.first == name)
            return true;
    return false;
}

THttpResponse THttpResponse::Redirect(const QByteArray& location, int status) {
    THttpResponse response{status, "text/html", QByteArray()};
    response.Headers.append({"Location", location});
    return response;
}

TLoopbackHttpServer::TLoopbackHttpServer(QObject* parent)
    : QObject(parent), FServer(std::make_unique<QTcpServer>()) {
    connect(FServer.get(), &QTcpServer::newConnection, this, &TLoopbackHttpServer::OnNewConnection);
}

// Defined here because the header only forward-declares QTcpServer, and unique_ptr needs the
// complete type to delete it.
TLoopbackHttpServer::~TLoopbackHttpServer() = default;

bool TLoopbackHttpServer::Listen(quint16 port) {
    return FServer->listen(QHostAddress::LocalHost, port);
}

quint16 TLoopbackHttpServer::Port() const { return FServer->serverPort(); }

QString TLoopbackHttpServer::BaseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(Port());
}

void TLoopbackHttpServer::Route(const QString& path, THttpHandler handler) {
    FRoutes.append({path, std::move(handler)});
}

void TLoopbackHttpServer::SetFallback(THttpHandler handler) { FFallback = std::move(handler); }

QList<QPair<QString, QByteArray>> TLoopbackHttpServer::ParseUrlEncoded(const QByteArray& data) {
    QList<QPair<QString, QByteArray>> fields;
    for (const QByteArray& pair : data.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" separates: "a=b=c" gives the value "b=c", and a pair without one
        // gives an empty value.
        const qsizetype eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Plus signs must become spaces before percent-decoding, or an encoded plus would be lost
        // too: "a+b%2Bc" becomes "a b+c".
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                       QByteArray::fromPercentEncoding(value)});
    }
    return fields;
}

// An exact match wins over any prefix, whatever the order of registration. Among prefixes the
// first registered wins, not the longest, so "/forms/" has to be routed before "/" to be reached.
THttpHandler TLoopbackHttpServer::HandlerFor(const QString& path) const {
    for (const auto& route : FRoutes)
        if (route.first == path)
            return route.second;
    for (const auto& route : FRoutes)
        if (route.first.endsWith(QLatin1Char('/')) && path.startsWith(route.first))
            return route.second;
    // May be an empty function when no fallback was set; Answer turns that into a 404.
    return FFallback;
}

void TLoopbackHttpServer::OnNewConnection() {
    // One signal can stand for several waiting connections, so all of them are taken.
    while (QTcpSocket* socket = FServer->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Runs inside a signal of the socket itself, hence deleteLater instead of an immediate
        // delete.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            FBuffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void TLoopbackHttpServer::OnReadyRead(QTcpSocket* socket) {
    // A request may arrive in pieces, so this runs again for each one and starts over from the
    // whole buffer.
    QByteArray& buffer = FBuffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    THttpRequest request;
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.Method = QString::fromLatin1(start.value(0));
    request.RawTarget = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or with nothing before it, are passed over; a repeated header
        // keeps its last value.
        if (colon > 0)
            request.Headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // Without the header the length is 0, so a plain GET is complete at the blank line.
    const qsizetype length = request.Headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's CR LF CR LF. With headerEnd 100 and a length of 20, a buffer of
    // 110 bytes holds 6 of the body and waits; 124 bytes are enough.
    if (buffer.size() - headerEnd - 4 < length)
        return; // wait for the rest of the body
    request.Body = buffer.mid(headerEnd + 4, length);
    // Emptied before the signal and the handler run, and the reference is not used after this,
    // since code called from there may change FBuffers.
    buffer.clear();

    // The query is split off before decoding, so an encoded question mark stays in the path:
    // "/a%3Fb?c=1" gives Path "/a?b" and RawQuery "c=1".
    const qsizetype question = request.RawTarget.indexOf('?');
    const QByteArray rawPath = question < 0 ? request.RawTarget : request.RawTarget.left(question);
    request.RawQuery = question < 0 ? QByteArray() : request.RawTarget.mid(question + 1);
    request.Path = QUrl::fromPercentEncoding(rawPath);
    request.QueryFields = ParseUrlEncoded(request.RawQuery);
    const QByteArray contentType = request.Headers.value("content-type");
    if (contentType.toLower().startsWith("multipart/form-data"))
        ParseMultipart(request, HeaderParam(contentType, "boundary"));
    else if (contentType.toLower().startsWith("application/x-www-form-urlencoded"))
        request.FormFields = ParseUrlEncoded(request.Body);

    // Recorded before it is answered, so a handler already finds the current request last in
    // Requests().
    FRequests.append(request);
    Q_EMIT RequestReceived(request);
    Answer(socket, request);
}

void TLoopbackHttpServer::Answer(QTcpSocket* socket, const THttpRequest& request) {
    // The handler runs at once even when the response asks for a delay; only the sending waits.
    const THttpHandler handler = HandlerFor(request.Path);
    THttpResponse response =
        handler ? handler(request) : THttpResponse{404, "text/html", "<html><body>Not found</body></html>"};
    QPointer<QTcpSocket> guarded(socket);
    // Captures copies, because with a delay it runs after this function has returned; the QPointer
    // turns null if the client has gone and the socket was deleted.
    auto send = [guarded, response] {
        if (!guarded)
            return;
        if (response.Drop) {
            // abort closes at once without writing anything, so the client sees a lost connection
            // rather than an empty answer.
            guarded->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' +
                         ReasonFor(response.Status) + "\r\n";
        out += "Content-Type: " + response.ContentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.Body.size()) + "\r\n";
        out += "Cache-Control: no-store\r\nConnection: close\r\n";
        for (const auto& header : response.Headers)
            out += header.first + ": " + header.second + "\r\n";
        out += "\r\n" + response.Body;
        guarded->write(out);
        // Closes only after the pending bytes are written, which is why it can directly follow
        // write.
        guarded->disconnectFromHost();
    };
    // Passing this as the timer's context cancels a waiting answer when the server is destroyed.
    if (response.DelayMs > 0)
        QTimer::singleShot(response.DelayMs, this, send);
    else
        send();
}
