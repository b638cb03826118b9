// The HTTP client, the news client with the start-up check and the news button, and the live
// update, against a loopback server.
#include "HttpClient.h"
#include "LiveUpdate.h"
#include "NewsClient.h"
#include "PublisherFixtures.h"
#include "PublisherServices.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
using TFields = QList<QPair<QString, QByteArray>>;

// Runs the HTTP client, the news client and the publisher services against a loopback server, and
// compares what was sent, what the caller got back and which boxes the user would have seen.
// Replies are set on the server before the call that reads them; the recorded requests and boxes
// are compared after it. A request blocks its caller but keeps the event loop turning, so a timer
// started beforehand acts in the middle of the call. The tests of second presses, closing and
// quitting rest on this, with reply delays long enough for the timer to fall inside the wait.
// Tables of rows cover the reply texts, the news ids and the version comparisons.
QString Joined(const TFields& fields) {
    QStringList parts;
    for (const auto& field : fields)
        parts.append(field.first + QLatin1Char('=') + QString::fromLatin1(field.second));
    return parts.join(QLatin1Char('&'));
}

// The part before the colon is added by TScriptedMessages from the kind of box, so comparing with
// these constants checks the kind as well as the text.
const QString Trouble =
    QStringLiteral("Warning: There is a trouble accessing the news site. Contact your provider.");
const QString NoNews = QStringLiteral("Information: There's no news for this application!");
// Expected after a check from the button that finds no newer version, a failed download included.
// At start-up the same outcomes show nothing.
const QString NoUpdates =
    QStringLiteral("Information: There's no new updates for this application!");
} // namespace

class TestPublisher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestFormAndHeaders_data();
    void requestFormAndHeaders();
    void replies_data();
    void replies();
    void oversizedReplyIsRefused();
    void hostileListReplies_data();
    void hostileListReplies();
    void idsThatAreNoNumbersAreNeverSent();
    void waitKeepsEventsFlowingAndNestedRequestsStayApart();
    void disconnectEndsRequestAtOnceAndSilently();
    void quittingEndsWaitingRequest();
    void redirectsFollowedAndCookiesKept();
    void onlyWebAddressesAreContacted();
    void startupCheck_data();
    void startupCheck();
    void newsButton_data();
    void newsButton();
    void secondNewsPressStartsNothing();
    void secondUpdatePressStartsNothing();
    void buttonsStartNothingDuringStartupCheck();
    void startupCheckWaitsForTheNewsButton();
    void downloadToFile();
    void updateCheck_data();
    void updateCheck();
    void unreachableServerIsSaid_data();
    void unreachableServerIsSaid();
    void staleDescriptorNeverLeadsToOffer();
    void versionsReadWhateverTheLocale();
    void updateBaseUrlComesFromInstallationFile();
};

// Each row: request kind, brander type, base URL with a trailing "/" or not; the expected path,
// prodtype and fields in order.
void TestPublisher::requestFormAndHeaders_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("branderType");
    QTest::addColumn<bool>("slash");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fields");
    // The tier decides two fields together: Master sends master7 with BM, Platinum plat8 with BP,
    // Gold gold9 with BG. The field "something" is sent with an empty value and must not be
    // dropped.
    QTest::newRow("list, master") << "list"
                                  << "Master" << true << "/news/getlastnews.php"
                                  << "memusername=master7&prodcode=IR-100&prodtype=BM&conttype=all&"
                                     "newstarget=UA&something=";
    // The base ends in "/news" here. The client has to put in the slash itself, or the path would
    // become "/newsgetlastnews.php".
    QTest::newRow("newest code, platinum, base without slash")
        << "lastcode"
        << "Platinum" << false << "/news/getlastnews.php"
        << "memusername=plat8&prodcode=IR-100&prodtype=BP&conttype=lastcode&newstarget=UA&"
           "something=";
    QTest::newRow("details, gold") << "details"
                                   << "Gold" << true << "/news/getnewsdetails.php"
                                   << "memusername=gold9&prodcode=IR-100&prodtype=BG&newsid=42&"
                                      "newstarget=UA&something=";
}

void TestPublisher::requestFormAndHeaders() {
    QFETCH(QString, kind);
    QFETCH(QString, branderType);
    QFETCH(bool, slash);
    QFETCH(QString, path);
    QFETCH(QString, fields);
    TPublisherServer server;
    TPublisherBrand brand = server.Brand(branderType);
    // Only the selected tier's address may be used: the others point nowhere.
    brand.MasterNewsBaseURL = brand.PlatinumNewsBaseURL = brand.GoldNewsBaseURL =
        QStringLiteral("http://127.0.0.1:1/wrong/");
    // A reference, so that the assignment and the chop below change the brand's own field. They
    // have to come before the client is constructed from the brand.
    QString& base = branderType == QLatin1String("Gold")       ? brand.GoldNewsBaseURL
                    : branderType == QLatin1String("Platinum") ? brand.PlatinumNewsBaseURL
                                                               : brand.MasterNewsBaseURL;
    base = server.NewsUrl();
    if (!slash)
        base.chop(1);
    THttpClient http;
    TScriptedMessages messages;
    TNewsClient news(http, messages, brand);
    QStringList list;
    QString id, title, html;
    // The results of the calls are ignored, because the request alone is under test. The details
    // call even fails here: the server's default reply to it is INVALIDNEWS.
    if (kind == QLatin1String("list"))
        news.GetBrandNewsList(list);
    else if (kind == QLatin1String("lastcode"))
        news.GetBrandLastNewsCode(id, title, false);
    else
        news.GetBrandNewsDetails(QStringLiteral("42"), html);

    // A single request also shows that the client neither repeats a call nor asks another page
    // first.
    QCOMPARE(server.Server.Requests().size(), 1);
    const THttpRequest& request = server.Server.Requests().first();
    QCOMPARE(request.Method, QStringLiteral("POST"));
    QCOMPARE(request.Path, path);
    // The fields are joined in the order received, so a changed order fails just as a changed
    // value does.
    QCOMPARE(Joined(request.FormFields), fields);
    // No line break inside means that the part carries this one header; an added Content-Type line
    // would fail the check.
    for (const QByteArray& header : request.PartHeaders)
        QVERIFY2(header.startsWith("Content-Disposition: form-data; name=\"") &&
                     !header.contains("\r\n"),
                 header.constData());
    QCOMPARE(request.Headers.value("user-agent"),
             QByteArray("Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)"));
    QCOMPARE(request.Headers.value("accept"), QByteArray("text/html, */*"));
    // The boundary is left out of the comparison, so the client is free to choose it.
    QVERIFY(request.Headers.value("content-type").startsWith("multipart/form-data; boundary="));
}

// Each row: request kind, reply, silent; expected result, output ("|"-joined records, or
// "id|title", or the HTML) and the boxes shown.
void TestPublisher::replies_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<THttpResponse>("reply");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("shown");
    auto text = [](const QByteArray& body, int status = 200) {
        return THttpResponse::Text(body, status);
    };
    const QStringList none;

    // A record is id, title and date with carets between; byte 0xAF separates records and,
    // followed by "OK", ends the reply. The literal is split after \xAF because a hex escape takes
    // in the hex digits that follow, and the 6 of the next record would become part of it.
    QTest::newRow("list of two records in order")
        << "list"
        << text("7^Second^2024-05-02\xAF"
                "6^First^2024-05-01" +
                Ok)
        << false << true << QString::fromLatin1("7^Second^2024-05-02|6^First^2024-05-01") << none;
    // The bare word, without the 0xAF byte before it, is a success too: an empty list, no box.
    QTest::newRow("list: OK alone has no records")
        << "list" << text("OK") << false << true << "" << none;
    // Two 0xAF bytes in a row enclose an empty piece, which is dropped. The blanks before the
    // first record and after the marker must not hide the marker or end up in a record.
    QTest::newRow("list: empty pieces and blanks around are dropped")
        << "list"
        << text(" \r\n7^A^x\xAF\xAF"
                "6^B^y" +
                Ok + "\r\n")
        << false << true << "7^A^x|6^B^y" << none;
    // A record with an id and no carets still counts; filling in the absent fields is left to the
    // code that splits it.
    QTest::newRow("list: short record kept as it stands")
        << "list" << text("9" + Ok) << false << true << "9" << none;
    // Byte 0xE9 is é in Windows-1252. Read as UTF-8 it would be malformed, and the title would
    // lose the letter.
    QTest::newRow("list: publication text in Windows-1252")
        << "list" << text("5^Caf\xE9^Mai" + Ok) << false << true
        << QString::fromUtf8("5^Caf\u00e9^Mai") << none;
    QTest::newRow("list: INVALIDUSER")
        << "list" << text("INVALIDUSER") << false << false << ""
        << QStringList{"Warning: There is a trouble with the Publisher Id. Contact your provider."};
    QTest::newRow("list: CONNECTIONFAIL")
        << "list" << text("CONNECTIONFAIL") << false << false << ""
        << QStringList{"Warning: There is a trouble in the settings file on the news site."};
    QTest::newRow("list: INVALIDPRODUCT")
        << "list" << text("INVALIDPRODUCT") << false << false << ""
        << QStringList{"Warning: There is a trouble with the product validation. Contact "
                       "your provider."};
    // A code that the list does not know fails the call but shows no box. The same holds for the
    // next two rows, wrong case and unknown text.
    QTest::newRow("list: INVALIDNEWS is for details only")
        << "list" << text("INVALIDNEWS") << false << false << "" << none;
    QTest::newRow("list: code compared case-sensitively")
        << "list" << text("invaliduser") << false << false << "" << none;
    QTest::newRow("list: unknown text")
        << "list" << text("maintenance") << false << false << "" << none;
    // The body says OK, but the status wins: a server error is reported as trouble with the site
    // whatever the text.
    QTest::newRow("list: server error")
        << "list" << text("OK", 500) << false << false << "" << QStringList{Trouble};
    QTest::newRow("list: not found")
        << "list" << text("", 404) << false << false << "" << QStringList{Trouble};
    THttpResponse dropped = text("OK");
    dropped.Drop = true;
    QTest::newRow("list: dropped connection")
        << "list" << dropped << false << false << "" << QStringList{Trouble};
    // The length is passed because the bytes include zeros, at which a plain string would end: 5
    // bytes, 9 for the word with its blanks, and 1 make 15.
    QTest::newRow("list: binary garbage")
        << "list" << text(QByteArray("\x00\x01\xFF\xFE\x80 garbage \x00", 15)) << false << false
        << "" << none;

    // The text is cut at the caret, so "13^Spring sale" gives the id 13 and the title after it.
    QTest::newRow("newest code") << "lastcode" << text("13^Spring sale" + Ok) << false << true
                                 << "13|Spring sale" << none;
    // The call succeeds with both outputs empty. Since the test starts them as "stale", this row
    // also shows that the client clears them.
    QTest::newRow("newest code: OK alone means no news")
        << "lastcode" << text("OK") << false << true << "|" << none;
    QTest::newRow("newest code: no caret gives an id without title")
        << "lastcode" << text("13" + Ok) << false << true << "13|" << none;
    // Silent takes away the box and not the failure: the call still returns false. The next row
    // shows the same for a failed transport.
    QTest::newRow("newest code: silent error")
        << "lastcode" << text("INVALIDUSER") << true << false << "|" << none;
    QTest::newRow("newest code: silent transport error")
        << "lastcode" << text("", 503) << true << false << "|" << none;
    QTest::newRow("newest code: error shown when not silent")
        << "lastcode" << text("INVALIDPRODUCT") << false << false << "|"
        << QStringList{"Warning: There is a trouble with the product validation. Contact your "
                       "provider."};

    // A dollar sign and two hex digits stand for one byte: $3C is "<" and $3E is ">", so "$3Cb$3E"
    // becomes "<b>".
    QTest::newRow("details: hex escapes decode to the tag")
        << "details" << text("$3Cb$3EBig$3C/b$3E news" + Ok) << false << true << "<b>Big</b> news"
        << none;
    // With the marker taken off, the text ends in a dollar sign without digits. The whole text is
    // given up, even the good escapes before it, yet the call counts as a success.
    QTest::newRow("details: malformed escape gives an empty text")
        << "details" << text("$3Cb$3E 100$" + Ok) << false << true << "" << none;
    QTest::newRow("details: INVALIDNEWS")
        << "details" << text("INVALIDNEWS") << false << false << ""
        << QStringList{"Warning: There is a trouble with this news. Contact your provider."};
}

void TestPublisher::replies() {
    QFETCH(QString, kind);
    QFETCH(THttpResponse, reply);
    QFETCH(bool, silent);
    QFETCH(bool, ok);
    QFETCH(QString, output);
    QFETCH(QStringList, shown);
    TPublisherServer server;
    // The same reply is set for the three kinds of request, so the row's kind alone decides which
    // one reads it.
    server.List = server.LastCode = server.DefaultDetails = reply;
    THttpClient http;
    TScriptedMessages messages;
    TNewsClient news(http, messages, server.Brand());
    QString got;
    if (kind == QLatin1String("list")) {
        QStringList list;
        QCOMPARE(news.GetBrandNewsList(list), ok);
        got = list.join(QLatin1Char('|'));
    } else if (kind == QLatin1String("lastcode")) {
        // Starting from a value the server does not send shows whether a successful call really
        // writes both outputs.
        QString id = QStringLiteral("stale"), title = QStringLiteral("stale");
        QCOMPARE(news.GetBrandLastNewsCode(id, title, silent), ok);
        // What the outputs hold after a failure is not part of the test, so they are emptied to
        // match the "|" of the rows.
        if (!ok)
            id = title = QString();
        got = id + QLatin1Char('|') + title;
    } else {
        QString html;
        QCOMPARE(news.GetBrandNewsDetails(QStringLiteral("1"), html), ok);
        got = html;
    }
    QCOMPARE(got, output);
    QCOMPARE(messages.Shown, shown);
}

void TestPublisher::oversizedReplyIsRefused() {
    TPublisherServer server;
    // Nine mebibytes with a correct ending are still refused. A row of hostileListReplies gets
    // through with exactly eight, so the limit lies between the two.
    server.List = THttpResponse::Text(QByteArray(9 * 1024 * 1024, 'x') + Ok);
    THttpClient http;
    TScriptedMessages messages;
    TNewsClient news(http, messages, server.Brand());
    QStringList list;
    QVERIFY(!news.GetBrandNewsList(list));
    QVERIFY(list.isEmpty());
    // A reply that is too long is reported in the same words as a failed transport, since no
    // usable reply was received.
    QCOMPARE(messages.Shown, QStringList{Trouble});
}

// Each row: a list reply; how many records it gives and the first one's fields.
void TestPublisher::hostileListReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("first");
    QByteArray many;
    // Counting down puts the highest id first, as in a list with the newest news on top. The last
    // record's 0xAF joins the "OK" added below to form the success marker.
    for (int i = 1000; i > 0; --i)
        many += QByteArray::number(i) + "^Title " + QByteArray::number(i) + "^2024\xAF";
    QTest::newRow("a thousand records: the first ones")
        << many + "OK" << MaxNewsRecords << "1000|Title 1000|2024";
    // The marker is 3 bytes long, so the reply is exactly 8 MiB, and it must still be read.
    // Millions of empty pieces give no record and no error.
    QTest::newRow("separators only") << QByteArray(8 * 1024 * 1024 - 3, '\xAF') + Ok << 0 << "";
    // Four million empty fields after the id must not become four million strings to show: the
    // record has the id 5 and an empty title and date.
    QTest::newRow("one record of carets")
        << "5^" + QByteArray(4 * 1024 * 1024, '^') + Ok << 1 << "5||";
    // The title is cut to MaxNewsFieldLength, while the date after it is still found. Cutting the
    // record as a whole would have lost the "x".
    QTest::newRow("a title too long to show")
        << "6^" + QByteArray(3 * 1024 * 1024, 't') + "^x" + Ok << 1
        << "6|" + QString(MaxNewsFieldLength, QLatin1Char('t')) + "|x";
}

void TestPublisher::hostileListReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(int, records);
    QFETCH(QString, first);
    TPublisherServer server;
    server.List = THttpResponse::Text(reply);
    THttpClient http;
    TScriptedMessages messages;
    TNewsClient news(http, messages, server.Brand());
    QStringList list;
    QVERIFY(news.GetBrandNewsList(list));
    QCOMPARE(list.size(), records);
    // Without records there is no first one to split, and first() on an empty list is not allowed.
    if (records == 0)
        return;
    const TNewsRecord record = SplitNewsRecord(list.first());
    QCOMPARE(QStringList({record.NewsId, record.Title, record.Published}).join(QLatin1Char('|')),
             first);
}

void TestPublisher::idsThatAreNoNumbersAreNeverSent() {
    TPublisherServer server;
    // The server would answer with a valid text, so an id that slipped through would show up as a
    // success and a changed html.
    server.DefaultDetails = THttpResponse::Text("text" + Ok);
    THttpClient http;
    TScriptedMessages messages;
    TNewsClient news(http, messages, server.Brand());
    // An id has to consist of digits throughout: blanks around it, markup after it, a line break
    // and an empty string are refused alike.
    for (const QString& id : {QStringLiteral(" 13"), QStringLiteral("13 "),
                              QStringLiteral("1<%%/LastNewsId%%><%%Welcome1%%>x"),
                              QStringLiteral("1\r\n<%%AppHelpURL%%>x"), QString()}) {
        QString html = QStringLiteral("kept");
        QVERIFY(!news.GetBrandNewsDetails(id, html));
        // A refused id leaves the caller's text as it was, unlike a reply with a malformed escape,
        // which empties it.
        QCOMPARE(html, QStringLiteral("kept"));
    }
    QVERIFY(server.Server.Requests().isEmpty());
    // Five ids, five warnings: a refusal is shown to the user although the service was not asked.
    QCOMPARE(messages.Shown.size(), 5);
    QCOMPARE(messages.Shown.first(),
             QStringLiteral("Warning: There is a trouble with this news. Contact your provider."));
    // A record's id that is no number is no id at all; its title still shows.
    const TNewsRecord record = SplitNewsRecord(QStringLiteral("1<%%/LastNewsId%%>^Title^Today"));
    QCOMPARE(record.NewsId, QString());
    QCOMPARE(record.Title, QStringLiteral("Title"));
    QString html;
    // The counterpart: a plain number reaches the service, so the refusals above come from the ids
    // and not from a client that sends nothing.
    QVERIFY(news.GetBrandNewsDetails(QStringLiteral("13"), html));
    QCOMPARE(html, QStringLiteral("text"));
}

void TestPublisher::waitKeepsEventsFlowingAndNestedRequestsStayApart() {
    TPublisherServer server;
    server.Server.Route(QStringLiteral("/slow"), [](const THttpRequest&) {
        THttpResponse response = THttpResponse::Text("slow body");
        // Long enough for the timer at 100 ms and the whole fast request to fit inside the wait.
        response.DelayMs = 600;
        return response;
    });
    server.Server.Route(QStringLiteral("/fast"),
                        [](const THttpRequest&) { return THttpResponse::Text("fast body"); });
    THttpClient http;
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    // A second request started from a timer while the first waits.
    THttpResult inner;
    // One active request here is the slow one, which is still waiting. The nested call runs its
    // own wait inside the outer one and returns first, so the two results must not share any
    // state.
    QTimer::singleShot(100, [&] {
        QCOMPARE(http.ActiveRequests(), 1);
        inner = http.PostMultipart(server.Server.BaseUrl() + QStringLiteral("/fast"), {});
    });
    const THttpResult outer =
        http.PostMultipart(server.Server.BaseUrl() + QStringLiteral("/slow"), {});
    // At 20 ms a tick, 600 ms allow about 30. Asking for 10 leaves room for a busy machine and
    // still fails if the wait blocks the event loop.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QVERIFY(outer.Ok);
    QCOMPARE(outer.Body, QByteArray("slow body"));
    QVERIFY(inner.Ok);
    QCOMPARE(inner.Body, QByteArray("fast body"));
    // Both requests have been counted off again; a nested one that was not would make the client
    // look busy for good.
    QCOMPARE(http.ActiveRequests(), 0);
}

void TestPublisher::disconnectEndsRequestAtOnceAndSilently() {
    TPublisherServer server;
    // Five seconds of delay against the two allowed below: the call can only pass by being ended
    // early.
    server.List.DelayMs = 5000;
    TScriptedMessages messages;
    int windows = 0;
    // The callbacks go by position: the stored news id, the notice, the news window, the request
    // to close and the start of a program. Only the window is counted here.
    TPublisherServices services(
        server.Brand(),
        {TInstallationFolders::Portable(QDir::tempPath()), server.UpdateUrl(), "2.01"}, messages,
        {{}, {}, [&] { ++windows; }, {}, {}});
    // Fires while NewsButton is still waiting for the list, so it works on a request in flight.
    QTimer::singleShot(150, [&] { services.Disconnect(); });
    QElapsedTimer clock;
    clock.start();
    services.NewsButton();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // The aborted state lets the button tell a closing window from an unreachable site, which
    // would bring two boxes.
    QVERIFY(services.News().LastRequestAborted());
    // The window is closing: no trouble message, no "no news" box, no news window.
    QCOMPARE(messages.Shown, QStringList());
    QCOMPARE(windows, 0);
    // The client still works afterwards.
    server.List = THttpResponse::Text("1^A^b" + Ok);
    QStringList list;
    QVERIFY(services.News().GetBrandNewsList(list));
}

void TestPublisher::quittingEndsWaitingRequest() {
    TPublisherServer server;
    server.List = THttpResponse::Text("1^A^b" + Ok);
    server.List.DelayMs = 3000;
    THttpClient http;
    THttpResult result;
    // Set to true beforehand, so that the check for false further down proves the call has written
    // its result.
    result.Ok = true;
    QElapsedTimer clock;
    // The request has to start inside the running application loop, hence the outer timer of 0 ms.
    // The inner one then asks the application to quit while the request waits.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
        clock.start();
        result = http.PostMultipart(server.NewsUrl() + QStringLiteral("getlastnews.php"), {});
    });
    // The loop returns after the handler that made the request has returned, so the result is
    // complete when it is checked.
    QCoreApplication::exec();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!result.Ok);
    QVERIFY(result.Aborted);
    QVERIFY(result.Body.isEmpty());
}

void TestPublisher::redirectsFollowedAndCookiesKept() {
    TPublisherServer server;
    // The cookie comes with the redirect itself and not with the final page, so the client has to
    // store it before it follows.
    server.Server.Route(QStringLiteral("/start"), [](const THttpRequest&) {
        THttpResponse response = THttpResponse::Redirect("/final");
        response.Headers.append(
            qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc123; Path=/")));
        return response;
    });
    server.Server.Route(QStringLiteral("/final"),
                        [](const THttpRequest&) { return THttpResponse::Text("arrived"); });
    THttpClient http;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const THttpResult result =
        http.GetToDevice(server.Server.BaseUrl() + QStringLiteral("/start"), buffer);
    QVERIFY2(result.Ok, qPrintable(result.Error));
    QCOMPARE(buffer.data(), QByteArray("arrived"));
    // The first address and the one it led to; the redirect is followed once and the page is
    // fetched once.
    QCOMPARE(server.Server.Requests().size(), 2);
    QCOMPARE(server.Server.Requests().at(1).Headers.value("cookie"), QByteArray("session=abc123"));
    // The cookie's path is "/", so it also goes with a request to another folder, and with a POST
    // after a GET of the same client.
    http.PostMultipart(server.NewsUrl() + QStringLiteral("getlastnews.php"), {});
    QCOMPARE(server.Server.Requests().last().Headers.value("cookie"), QByteArray("session=abc123"));
}

void TestPublisher::onlyWebAddressesAreContacted() {
    QTemporaryDir dir;
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    // The text begins with OK, as does the data address below, so either would look like a good
    // reply if it were read.
    secret.write("OK private");
    secret.close();
    THttpClient http;
    // A local file, a data address, an empty string and a bare page name: none has a web scheme
    // and a host. Both ways of making a request have to refuse them.
    for (const QString& url :
         {QUrl::fromLocalFile(secret.fileName()).toString(), QStringLiteral("data:text/plain,OK"),
          QString(), QStringLiteral("getlastnews.php")}) {
        const THttpResult result = http.PostMultipart(url, {});
        QVERIFY2(!result.Ok && result.Body.isEmpty(), qPrintable(url));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(!http.GetToDevice(url, buffer).Ok);
        QVERIFY(buffer.data().isEmpty());
    }
}

// Each row: brander type, stored LastNewsId, newest-code reply; expected notice (empty: none)
// and whether a news request was made.
void TestPublisher::startupCheck_data() {
    QTest::addColumn<QString>("branderType");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("newsRequests");
    const QString notice = QStringLiteral("You've Got A Message!\r\nSpring sale");
    // The notice needs an id greater than the stored one, so 12 against 12 shows nothing. The next
    // two rows take the sides: 13 does show it, 11 does not.
    QTest::newRow("same id as stored") << "Master"
                                       << "12"
                                       << "12^Spring sale" + Ok << "" << 1;
    QTest::newRow("newer id") << "Master"
                              << "12"
                              << "13^Spring sale" + Ok << notice << 1;
    QTest::newRow("older id") << "Gold"
                              << "12"
                              << "11^Spring sale" + Ok << "" << 1;
    // With nothing stored even the id 1 counts as new. A stored text that is no number is treated
    // the same in the next row.
    QTest::newRow("nothing stored") << "Platinum"
                                    << ""
                                    << "1^Spring sale" + Ok << notice << 1;
    QTest::newRow("stored id not a number") << "Master"
                                            << "abc"
                                            << "1^Spring sale" + Ok << notice << 1;
    // Here the service's own id is unreadable, so nothing can be called newer and no notice
    // appears, even with 0 stored.
    QTest::newRow("newest id not a number") << "Master"
                                            << "0"
                                            << "x1^Spring sale" + Ok << "" << 1;
    QTest::newRow("no news at all") << "Master"
                                    << "" << QByteArray("OK") << "" << 1;
    QTest::newRow("service refuses, silently") << "Master"
                                               << "" << QByteArray("INVALIDUSER") << "" << 1;
    // A brand without a tier has no news address to ask, so the count of requests is 0 although
    // the server holds news. The next row shows that "master" in small letters is no tier either.
    QTest::newRow("free brand asks nothing") << "Free"
                                             << ""
                                             << "9^x" + Ok << "" << 0;
    QTest::newRow("tier word compared exactly") << "master"
                                                << ""
                                                << "9^x" + Ok << "" << 0;
}

void TestPublisher::startupCheck() {
    QFETCH(QString, branderType);
    QFETCH(QString, stored);
    QFETCH(QByteArray, reply);
    QFETCH(QString, notice);
    QFETCH(int, newsRequests);
    TPublisherServer server;
    server.LastCode = THttpResponse::Text(reply);
    // The published version equals the application's own, so the update part of the check has
    // nothing to offer and no box disturbs the comparison.
    server.Descriptor = THttpResponse::Text("[APPLICATION]\r\nName=Inkrider\r\nVersion=2.01\r\n");
    QTemporaryDir folder;
    TScriptedMessages messages;
    QStringList notices;
    TPublisherServices services(
        server.Brand(branderType),
        {TInstallationFolders::Portable(folder.path()), server.UpdateUrl(), "2.01"}, messages,
        {[&] { return stored; }, [&](const QString& text) { notices.append(text); }, {}, {}, {}});
    services.StartupCheck();
    QCOMPARE(notices, notice.isEmpty() ? QStringList() : QStringList{notice});
    // The newest code and the list share this page; the start-up check asks it once or not at all.
    QCOMPARE(server.RequestsTo(QStringLiteral("getlastnews.php")).size(), newsRequests);
    // The silent update check follows whatever happened, and shows nothing.
    QCOMPARE(server.RequestsTo(QStringLiteral("mainappupdate.inf")).size(), 1);
    QCOMPARE(messages.Shown, QStringList());
}

// Each row: brander type, list reply, NewsList before; the records the window sees (empty:
// no window) and the boxes shown.
void TestPublisher::newsButton_data() {
    QTest::addColumn<QString>("branderType");
    QTest::addColumn<THttpResponse>("reply");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("two records open the window") << "Master"
                                                 << THttpResponse::Text("2^B^y\xAF"
                                                                        "1^A^x" +
                                                                        Ok)
                                                 << QStringList{"2^B^y", "1^A^x"} << QStringList();
    QTest::newRow("no records") << "Gold" << THttpResponse::Text("OK") << QStringList()
                                << QStringList{NoNews};
    // Two boxes in a row: the reason for the refusal, then the general one, because the list is
    // empty afterwards. The next row does the same for a failed transport.
    QTest::newRow("publisher id refused")
        << "Master" << THttpResponse::Text("INVALIDUSER") << QStringList()
        << QStringList{"Warning: There is a trouble with the Publisher Id. Contact your provider.",
                       NoNews};
    QTest::newRow("server unreachable") << "Master" << THttpResponse::Text("", 500) << QStringList()
                                        << QStringList{Trouble, NoNews};
    // The server would return a record, so the empty list comes from the tier and not from the
    // reply.
    QTest::newRow("no tier") << "Free" << THttpResponse::Text("1^A^x" + Ok) << QStringList()
                             << QStringList{NoNews};
}

void TestPublisher::newsButton() {
    QFETCH(QString, branderType);
    QFETCH(THttpResponse, reply);
    QFETCH(QStringList, records);
    QFETCH(QStringList, shown);
    TPublisherServer server;
    server.List = reply;
    TScriptedMessages messages;
    QStringList seen;
    int windows = 0;
    // The window callback reads the list from the object it is handed to, which does not exist yet
    // when the callback is written. The pointer is set after construction and before the press.
    TPublisherServices* self = nullptr;
    TPublisherServices services(
        server.Brand(branderType),
        {TInstallationFolders::Portable(QDir::tempPath()), QString(), "2.01"}, messages,
        {{},
         {},
         [&] {
             ++windows;
             seen = self->NewsList();
         },
         {},
         {}});
    self = &services;
    // A record from an earlier press. In the rows that fail it must be gone afterwards, or old
    // news would be shown as current.
    services.NewsList() = QStringList{"99^left over^from before"};
    services.NewsButton();
    QCOMPARE(windows, records.isEmpty() ? 0 : 1);
    // Taken inside the callback, so the list has to be filled before the window opens and not just
    // by the time the press ends.
    QCOMPARE(seen, records);
    QCOMPARE(messages.Shown, shown);
    QCOMPARE(services.NewsList(), records);
    QCOMPARE(server.RequestsTo(QStringLiteral("getlastnews.php")).size(),
             branderType == QLatin1String("Free") ? 0 : 1);
}

void TestPublisher::secondNewsPressStartsNothing() {
    TPublisherServer server;
    server.List = THttpResponse::Text("2^B^y\xAF"
                                      "1^A^x" +
                                      Ok);
    server.List.DelayMs = 500;
    TScriptedMessages messages;
    QList<QStringList> windows;
    TPublisherServices* self = nullptr;
    TPublisherServices services(
        server.Brand(), {TInstallationFolders::Portable(QDir::tempPath()), QString(), "2.01"},
        messages, {{}, {}, [&] { windows.append(self->NewsList()); }, {}, {}});
    self = &services;
    bool busySeen = false;
    // The first press is still waiting at 100 of its 500 ms. The second has to return at once,
    // without a request, a box or a window.
    QTimer::singleShot(100, [&] {
        busySeen = services.NewsBusy();
        services.NewsButton(); // pressed again while the list loads
    });
    services.NewsButton();
    QVERIFY(busySeen);
    // The page was asked once and one window opened, so the second press was dropped and not
    // queued for later.
    QCOMPARE(server.RequestsTo(QStringLiteral("getlastnews.php")).size(), 1);
    QCOMPARE(windows, (QList<QStringList>{{"2^B^y", "1^A^x"}}));
    QCOMPARE(messages.Shown, QStringList());
    QVERIFY(!services.NewsBusy());
    // Once it is over, the button works again.
    services.NewsButton();
    QCOMPARE(windows.size(), 2);
}

void TestPublisher::secondUpdatePressStartsNothing() {
    TPublisherServer server;
    server.Descriptor = THttpResponse::Text("[APPLICATION]\r\nVersion=2.02\r\n");
    server.Descriptor.DelayMs = 500;
    QTemporaryDir folder;
    TScriptedMessages messages;
    messages.Answers = {false, false};
    TPublisherServices services(
        server.Brand(), {TInstallationFolders::Portable(folder.path()), server.UpdateUrl(), "2.01"},
        messages, {});
    // Starts as an outcome other than the one expected, so a timer that did not fire would be
    // noticed.
    TUpdateOutcome second = TUpdateOutcome::NoUpdate;
    bool descriptorKept = false;
    QTimer::singleShot(100, [&] {
        second = services.CheckForUpdate(false);
        // The first download's file is still there, being written.
        descriptorKept = QFile::exists(folder.filePath(QStringLiteral("mainappupdate.inf")));
    });
    // 2.02 is newer than 2.01, so the first check makes its offer, and the answer no gives
    // Declined. The check pressed in between must not disturb it.
    QCOMPARE(services.CheckForUpdate(false), TUpdateOutcome::Declined);
    QCOMPARE(second, TUpdateOutcome::Busy);
    QVERIFY(descriptorKept);
    QCOMPARE(server.RequestsTo(QStringLiteral("mainappupdate.inf")).size(), 1);
    QCOMPARE(messages.Shown.size(), 1); // one offer
    QVERIFY(messages.Shown.first().startsWith(QStringLiteral("Confirm: There is a new update")));
}

void TestPublisher::buttonsStartNothingDuringStartupCheck() {
    TPublisherServer server;
    server.LastCode = THttpResponse::Text("13^Spring sale" + Ok);
    server.LastCode.DelayMs = 300;
    server.List = THttpResponse::Text("1^A^x" + Ok);
    server.Descriptor = THttpResponse::Text("[APPLICATION]\r\nVersion=2.02\r\n");
    // The news part takes about the first 300 ms and the update part the next 300, so presses at
    // 100 and 450 ms fall one into each.
    server.Descriptor.DelayMs = 300;
    QTemporaryDir folder;
    TScriptedMessages messages;
    int windows = 0;
    TPublisherServices services(
        server.Brand(), {TInstallationFolders::Portable(folder.path()), server.UpdateUrl(), "2.01"},
        messages, {{}, {}, [&] { ++windows; }, {}, {}});
    QList<TUpdateOutcome> pressed;
    // Both buttons, during the news part and during the update part of the check.
    for (int at : {100, 450}) {
        QTimer::singleShot(at, [&] {
            services.NewsButton();
            pressed.append(services.CheckForUpdate(false));
        });
    }
    services.StartupCheck();
    // Both parts hold the same lock on the buttons: an update check is refused even while only
    // news is being fetched.
    QCOMPARE(pressed, (QList<TUpdateOutcome>{TUpdateOutcome::Busy, TUpdateOutcome::Busy}));
    QCOMPARE(windows, 0);
    // This one request is the check's own question for the newest code. A list loaded by a button
    // would make it two.
    QCOMPARE(server.RequestsTo(QStringLiteral("getlastnews.php")).size(), 1);
    QCOMPARE(server.RequestsTo(QStringLiteral("mainappupdate.inf")).size(), 1);
    // With no answers scripted the offer is declined, so no further box follows it.
    QCOMPARE(messages.Shown.size(), 1); // the silent check's one offer
}

void TestPublisher::startupCheckWaitsForTheNewsButton() {
    TPublisherServer server;
    server.List = THttpResponse::Text("1^A^x" + Ok);
    server.List.DelayMs = 300;
    server.LastCode = THttpResponse::Text("13^Spring sale" + Ok);
    QTemporaryDir folder;
    TScriptedMessages messages;
    QStringList order;
    TPublisherServices services(
        server.Brand(), {TInstallationFolders::Portable(folder.path()), server.UpdateUrl(), "2.01"},
        messages,
        {{}, [&](const QString&) { order << "notice"; }, [&] { order << "window"; }, {}, {}});
    // Timer1 falls due while the list loads: the check runs once the press is over.
    QTimer::singleShot(100, [&] {
        // Returns at once while the list loads and leaves the check waiting, which is why "check
        // asked" comes before the window.
        services.StartupCheck();
        order << "check asked";
    });
    services.NewsButton();
    // The window opens first and the notice comes after it, so the two news requests do not
    // overlap and the notice does not interrupt the list.
    QCOMPARE(order, (QStringList{"check asked", "window", "notice"}));
    // No events are handled between the press and this line, so the waiting check has run to its
    // end before NewsButton returns.
    QCOMPARE(server.RequestsTo(QStringLiteral("mainappupdate.inf")).size(), 1);

    // Closing drops a check still waiting.
    server.Server.ClearRequests();
    // Disconnect ends the list request and drops the check put off a moment before. Without the
    // second part the check would start its requests as the window closes.
    QTimer::singleShot(100, [&] {
        services.StartupCheck();
        services.Disconnect();
    });
    services.NewsButton();
    // The one request is the list that had already been sent; a check that still ran would add the
    // newest code here and the descriptor below.
    QCOMPARE(server.RequestsTo(QStringLiteral("getlastnews.php")).size(), 1);
    QCOMPARE(server.RequestsTo(QStringLiteral("mainappupdate.inf")).size(), 0);
}

void TestPublisher::downloadToFile() {
    TPublisherServer server;
    server.Server.Route(QStringLiteral("/file"),
                        [](const THttpRequest&) { return THttpResponse::Text("new content"); });
    server.Server.Route(QStringLiteral("/moved"),
                        [](const THttpRequest&) { return THttpResponse::Redirect("/file"); });
    server.Server.Route(QStringLiteral("/drop"), [](const THttpRequest&) {
        THttpResponse response = THttpResponse::Text("partial");
        response.Drop = true;
        return response;
    });
    server.Server.Route(QStringLiteral("/big"), [](const THttpRequest&) {
        return THttpResponse::Text(QByteArray(200 * 1024, 'v'));
    });
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.inf"));
    // Longer than "new content", so a download that wrote over the file without shortening it
    // would leave the old tail behind.
    auto leaveOld = [&] {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old content that is longer");
    };
    // The word for a file that cannot be opened differs from an empty result, so a missing file is
    // not mistaken for an empty one.
    auto content = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    THttpClient http;
    const QString base = server.Server.BaseUrl();

    leaveOld();
    QVERIFY(DownloadToFile(http, base + QStringLiteral("/file"), target));
    QCOMPARE(content(), QByteArray("new content"));
    QVERIFY(DownloadToFile(http, base + QStringLiteral("/moved"), target));
    QCOMPARE(content(), QByteArray("new content"));
    // The body of 204800 bytes has to arrive whole; the same address serves further down to go
    // over a limit of 1024.
    QVERIFY(DownloadToFile(http, base + QStringLiteral("/big"), target));
    QCOMPARE(content().size(), 200 * 1024);
    // One reply breaks off, the other page does not exist. In both cases the old file goes as
    // well, so nothing is left that could be read as the new one.
    for (const char* failing : {"/drop", "/missing"}) {
        leaveOld();
        QVERIFY(!DownloadToFile(http, base + QString::fromLatin1(failing), target));
        QVERIFY2(!QFile::exists(target), failing);
    }
    leaveOld();
    // With the limit given, a body too long counts as a failure, and the part already received is
    // not kept.
    QVERIFY(!DownloadToFile(http, base + QStringLiteral("/big"), target, 1024));
    QVERIFY(!QFile::exists(target));
    // The folder does not exist and is not created for the download; the call reports failure
    // though the server has the file.
    QVERIFY(!DownloadToFile(http, base + QStringLiteral("/file"),
                            dir.filePath(QStringLiteral("no/such/folder/out.inf"))));
}

// Each row: descriptor reply, AppVersion, silent, Updater present, answers; the boxes shown,
// the outcome and whether the updater started.
void TestPublisher::updateCheck_data() {
    QTest::addColumn<THttpResponse>("descriptor");
    QTest::addColumn<QString>("appVersion");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("updater");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("outcome");
    auto inf = [](const QByteArray& version) {
        return THttpResponse::Text("[APPLICATION]\r\nName=Inkrider\r\nVersion=" + version + "\r\n");
    };
    const QString offer = QStringLiteral(
        "Confirm: There is a new update: (version 2.02) available for your application!. Do you "
        "want download this update now?");
    const QString handOver = QStringLiteral(
        "Confirm: To update your software the application will close to\n\rreplace some files. "
        "Do you want to update now?");
    const QString missing = QStringLiteral(
        "Warning: The updater module is missing. Please reinstall again the current version!");
    const int noUpdate = int(TUpdateOutcome::NoUpdate);

    QTest::newRow("same version, from the button")
        << inf("2.01") << "2.01" << false << true << QList<bool>{} << QStringList{NoUpdates}
        << noUpdate;
    QTest::newRow("same version, at start-up")
        << inf("2.01") << "2.01" << true << true << QList<bool>{} << QStringList() << noUpdate;
    QTest::newRow("older version") << inf("1.99") << "2.01" << false << true << QList<bool>{}
                                   << QStringList{NoUpdates} << noUpdate;
    QTest::newRow("2.10 is older than 2.9") << inf("2.10") << "2.9" << false << true
                                            << QList<bool>{} << QStringList{NoUpdates} << noUpdate;
    QTest::newRow("version missing")
        << THttpResponse::Text("[APPLICATION]\r\nName=Inkrider\r\n") << "2.01" << false << true
        << QList<bool>{} << QStringList{NoUpdates} << noUpdate;
    QTest::newRow("version not a number") << inf("two") << "2.01" << false << true << QList<bool>{}
                                          << QStringList{NoUpdates} << noUpdate;
    QTest::newRow("comma is not a decimal point")
        << inf("2,02") << "2.01" << false << true << QList<bool>{} << QStringList{NoUpdates}
        << noUpdate;
    QTest::newRow("no descriptor, from the button")
        << THttpResponse::Text("", 404) << "2.01" << false << true << QList<bool>{}
        << QStringList{NoUpdates} << noUpdate;
    QTest::newRow("server error, at start-up")
        << THttpResponse::Text("", 500) << "2.01" << true << true << QList<bool>{} << QStringList()
        << int(TUpdateOutcome::Unreachable);
    QTest::newRow("binary garbage")
        << THttpResponse::Text(QByteArray("\x00\xFF[\x01", 4)) << "2.01" << false << true
        << QList<bool>{} << QStringList{NoUpdates} << noUpdate;
    QTest::newRow("offer declined") << inf("2.02") << "2.01" << false << true << QList<bool>{false}
                                    << QStringList{offer} << int(TUpdateOutcome::Declined);
    QTest::newRow("offer asked at start-up too")
        << inf("2.02") << "2.01" << true << true << QList<bool>{false} << QStringList{offer}
        << int(TUpdateOutcome::Declined);
    QTest::newRow("2.1 is newer than 2.01")
        << inf("2.1") << "2.01" << false << true << QList<bool>{false}
        << QStringList{QString(offer).replace(QStringLiteral("2.02"), QStringLiteral("2.1"))}
        << int(TUpdateOutcome::Declined);
    QTest::newRow("updater missing")
        << inf("2.02") << "2.01" << true << false << QList<bool>{true}
        << QStringList{offer, missing} << int(TUpdateOutcome::UpdaterMissing);
    QTest::newRow("hand-over cancelled")
        << inf("2.02") << "2.01" << false << true << QList<bool>{true, false}
        << QStringList{offer, handOver} << int(TUpdateOutcome::Postponed);
    QTest::newRow("both accepted")
        << inf("2.02") << "2.01" << false << true << QList<bool>{true, true}
        << QStringList{offer, handOver} << int(TUpdateOutcome::UpdaterStarted);
}

void TestPublisher::updateCheck() {
    QFETCH(THttpResponse, descriptor);
    QFETCH(QString, appVersion);
    QFETCH(bool, silent);
    QFETCH(bool, updater);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, shown);
    QFETCH(int, outcome);
    TPublisherServer server;
    server.Descriptor = descriptor;
    QTemporaryDir folder;
    // An empty file under the updater's name is enough, since the callback below only records the
    // start and runs nothing.
    if (updater) {
        QFile file(folder.filePath(UpdaterFileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TScriptedMessages messages;
    messages.Answers = answers;
    QList<QStringList> started;
    int closes = 0;
    TPublisherServices services(
        server.Brand(),
        {TInstallationFolders::Portable(folder.path()), server.UpdateUrl(), appVersion}, messages,
        {{},
         {},
         {},
         [&] { ++closes; },
         [&](const QString& program, const QStringList& arguments) {
             started.append(QStringList{program} + arguments);
             // True reports that the program was started, which the outcome UpdaterStarted and the
             // request to close depend on.
             return true;
         }});
    QCOMPARE(int(services.CheckForUpdate(silent)), outcome);
    QCOMPARE(messages.Shown, shown);
    QCOMPARE(server.RequestsTo(QStringLiteral("/liveupdate/inkrider/mainappupdate.inf")).size(), 1);
    if (outcome == int(TUpdateOutcome::UpdaterStarted)) {
        // The updater gets the base address, the version now running and "A", in this order; it
        // has to find them by position.
        QCOMPARE(started, (QList<QStringList>{{folder.filePath(UpdaterFileName()),
                                               server.UpdateUrl(), appVersion, "A"}}));
        QCOMPARE(closes, 1);
    } else {
        // In the other outcomes the application must stay open, even when the user accepted the
        // offer but the updater was missing.
        QCOMPARE(started.size(), 0);
        QCOMPARE(closes, 0);
    }
}

void TestPublisher::unreachableServerIsSaid_data() {
    QTest::addColumn<bool>("listening"); // false: nothing answers at the server's address
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason"); // a piece of the reason the box gives
    QTest::newRow("nothing listening") << false << 0 << "refused";
    QTest::newRow("server error") << true << 500 << "Internal Server Error";
    QTest::newRow("server unavailable") << true << 503 << "Service Unavailable";
}

// The button's check that learns nothing says so and why; the silent check stays silent.
void TestPublisher::unreachableServerIsSaid() {
    QFETCH(bool, listening);
    QFETCH(int, status);
    QFETCH(QString, reason);
    TPublisherServer server;
    server.Descriptor = THttpResponse::Text("", status);
    const QString base =
        listening ? server.UpdateUrl() : QStringLiteral("http://127.0.0.1:1/liveupdate/inkrider/");
    QTemporaryDir folder;
    for (const bool silent : {false, true}) {
        TScriptedMessages messages;
        TPublisherServices services(server.Brand(),
                                    {TInstallationFolders::Portable(folder.path()), base, "2.01"},
                                    messages, {});
        QCOMPARE(services.CheckForUpdate(silent), TUpdateOutcome::Unreachable);
        if (silent) {
            QCOMPARE(messages.Shown, QStringList());
            continue;
        }
        QCOMPARE(messages.Shown.size(), 1);
        const QString& shown = messages.Shown.first();
        QVERIFY2(shown.startsWith(QStringLiteral("Warning: Could not check for updates: the "
                                                 "update server could not be reached (")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(reason, Qt::CaseInsensitive), qPrintable(shown));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("mainappupdate.inf"))));
    }
}

void TestPublisher::staleDescriptorNeverLeadsToOffer() {
    TPublisherServer server;
    QTemporaryDir folder;
    const QString descriptor = folder.filePath(QStringLiteral("mainappupdate.inf"));
    // Version 9.0 is newer than 2.01, so an offer would follow if the old file were read after a
    // failed download.
    auto leaveStale = [&] {
        QFile file(descriptor);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[APPLICATION]\r\nVersion=9.0\r\n");
    };
    // Two ways to get no new descriptor: the server answers 404, its default in the fixture, and
    // with an empty address there is nowhere to ask.
    for (const QString& base : {server.UpdateUrl(), QString()}) {
        leaveStale();
        TScriptedMessages messages;
        TPublisherServices services(server.Brand(),
                                    {TInstallationFolders::Portable(folder.path()), base, "2.01"},
                                    messages, {});
        QCOMPARE(services.CheckForUpdate(false), TUpdateOutcome::NoUpdate);
        QCOMPARE(messages.Shown, QStringList{NoUpdates});
        // The old file is removed even where no download is tried, so it cannot mislead a later
        // check.
        QVERIFY(!QFile::exists(descriptor));
    }
    // No base URL configured: nothing was contacted.
    QCOMPARE(server.Server.Requests().size(), 1);

    // A fresh descriptor replaces the stale one and stays after the check.
    leaveStale();
    server.Descriptor = THttpResponse::Text("[APPLICATION]\r\nVersion=2.01\r\n");
    TScriptedMessages messages;
    TPublisherServices services(
        server.Brand(), {TInstallationFolders::Portable(folder.path()), server.UpdateUrl(), "2.01"},
        messages, {});
    QCOMPARE(services.CheckForUpdate(true), TUpdateOutcome::NoUpdate);
    QFile file(descriptor);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[APPLICATION]\r\nVersion=2.01\r\n"));
}

void TestPublisher::versionsReadWhateverTheLocale() {
    // A default-constructed QLocale holds the current default, kept here to be put back at the
    // end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Makes sure that the German setting is in force; with a decimal point the lines below would
    // prove nothing.
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    QCOMPARE(ParseVersionNumber(QStringLiteral("2.02")), std::optional<double>(2.02));
    QCOMPARE(ParseVersionNumber(QStringLiteral("2,02")), std::nullopt);
    // A comma is not taken as a thousands separator either, so this is no number rather than 1 or
    // 1000.
    QCOMPARE(ParseVersionNumber(QStringLiteral("1,000")), std::nullopt);
    // Number conversions commonly accept this word. As a version it would compare false with
    // everything, so it is refused at the start.
    QCOMPARE(ParseVersionNumber(QStringLiteral("nan")), std::nullopt);
    QCOMPARE(ParseVersionNumber(QString()), std::nullopt);
    TPublisherServer server;
    // The same rule through the whole check: were the comma expected, 2.02 could not be read as
    // newer and no offer would be made.
    server.Descriptor = THttpResponse::Text("[APPLICATION]\r\nVersion=2.02\r\n");
    QTemporaryDir folder;
    TScriptedMessages messages;
    TPublisherServices services(
        server.Brand(), {TInstallationFolders::Portable(folder.path()), server.UpdateUrl(), "2.01"},
        messages, {});
    QCOMPARE(services.CheckForUpdate(false), TUpdateOutcome::Declined);
    // The default locale belongs to the process, so the tests that follow would otherwise run with
    // German number formats.
    QLocale::setDefault(before);
}

void TestPublisher::updateBaseUrlComesFromInstallationFile() {
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("inkrider.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Installation]\r\nLiveUpdateBaseURL=http://127.0.0.1:9/liveupdate/inkrider/\r\n");
    // Closing writes the buffered text to the disk; the settings are read from the file by name
    // right after.
    ini.close();
    const TInstallationFolders folders = TInstallationFolders::Portable(folder.path());
    // Only the settings are read here. The address in the file is not contacted, so nothing has to
    // listen there.
    const TLiveUpdateSettings settings = LiveUpdateSettingsFor(folders, "2.01");
    QCOMPARE(settings.LiveUpdateBaseURL, QStringLiteral("http://127.0.0.1:9/liveupdate/inkrider/"));
    QCOMPARE(settings.Folders.Installation, folders.Installation);
    QCOMPARE(settings.AppVersion, QStringLiteral("2.01"));
}

// Boxes, windows and the updater are callbacks in these tests, so an application without a display
// is enough. It has to exist, since the requests wait on its event loop.
INKRIDER_TEST_MAIN(TestPublisher, QCoreApplication)
#include "tst_publisher.moc"
