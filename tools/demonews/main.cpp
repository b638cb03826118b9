// inkrider-demo-news --port N: a small publisher news service on 127.0.0.1 for the demo
// installation. Serves /news/getlastnews.php and /news/getnewsdetails.php with three items, and
// the live-update descriptor /liveupdate/inkrider/mainappupdate.inf of the running version.
#include "LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
// Id is matched against the newsid field. Html is kept as plain markup and is escaped only when a
// details answer is built.
struct TDemoItem {
    QByteArray Id;
    QByteArray Title;
    QByteArray Published;
    QByteArray Html;
};

// The order matters: the "lastcode" answer takes the first entry as the latest news, so a new item
// goes on top and the list must not become empty. Titles and dates are sent unescaped, so they
// must not contain '^' or byte 0xAF.
const QList<TDemoItem> DemoItems{
    {"3", "Inkrider 2.01 is out", "June 3, 2024",
     "<h2>Inkrider 2.01</h2><p>Faster submissions and a cleaner log. "
     "<a href=\"https://example.com/inkrider\">Read more</a>.</p>"},
    {"2", "Ten new directories", "May 20, 2024",
     "<p>Ten more article directories are ready in your list.</p>"},
    {"1", "Welcome", "May 1, 2024", "<p>Thanks for choosing <b>Inkrider</b>!</p>"},
};

const QByteArray Marker = QByteArray("\xAF") + "OK";

// The service writes markup with "$" + two hex digits for the characters that would clash.
QByteArray HexEscaped(const QByteArray& text) {
    // "<p>" becomes "$3Cp$3E". The '$' itself becomes "$24", so the text can be decoded without
    // doubt, and escaping bytes from 0x80 up keeps the Marker's 0xAF out of the text. The cast is
    // needed because a signed char would give a negative number.
    QByteArray out;
    for (const char c : text) {
        if (c == '<' || c == '>' || c == '$' || c == '"' || (static_cast<unsigned char>(c) >= 0x80))
            out += '$' + QByteArray::number(static_cast<unsigned char>(c), 16)
                             .rightJustified(2, '0')
                             .toUpper();
        else
            out += c;
    }
    return out;
}

THttpResponse NewsList(const THttpRequest& request) {
    if (request.Field(QStringLiteral("memusername")).isEmpty())
        return THttpResponse::Text("INVALIDUSER");
    // The short form carries one item without its date: "3^Inkrider 2.01 is out", then Marker.
    if (request.Field(QStringLiteral("conttype")) == "lastcode")
        return THttpResponse::Text(DemoItems.first().Id + '^' + DemoItems.first().Title + Marker);
    QByteArray body;
    // Each item ends with 0xAF, so adding "OK" after the last one gives the same ending as Marker.
    for (const TDemoItem& item : DemoItems)
        body += item.Id + '^' + item.Title + '^' + item.Published + '\xAF';
    return THttpResponse::Text(body + "OK");
}

THttpResponse NewsDetails(const THttpRequest& request) {
    const QByteArray id = request.Field(QStringLiteral("newsid"));
    for (const TDemoItem& item : DemoItems)
        if (item.Id == id)
            return THttpResponse::Text(HexEscaped(item.Html) + Marker);
    return THttpResponse::Text("INVALIDNEWS");
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    quint16 port = 0;
    const qsizetype at = args.indexOf(QStringLiteral("--port"));
    if (at >= 0) {
        bool ok = false;
        // If --port is the last argument, value() gives an empty string, which fails to convert
        // just like text or a number above 65535.
        port = args.value(at + 1).toUShort(&ok);
        if (!ok) {
            err << "usage: inkrider-demo-news [--port N]\n";
            return 2;
        }
    }
    TLoopbackHttpServer server;
    server.Route(QStringLiteral("/news/getlastnews.php"), NewsList);
    server.Route(QStringLiteral("/news/getnewsdetails.php"), NewsDetails);
    server.Route(QStringLiteral("/liveupdate/inkrider/mainappupdate.inf"), [](const THttpRequest&) {
        return THttpResponse::Text("[APPLICATION]\r\nName=Inkrider\r\nVersion=2.01\r\n");
    });
    if (!server.Listen(port)) {
        err << "Cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // Qt::endl flushes, so a program reading the output gets the address before exec() blocks.
    QTextStream(stdout) << "News service at " << server.BaseUrl() << "/news/" << Qt::endl;
    return app.exec();
}
