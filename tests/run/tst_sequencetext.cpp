// The texts the run and the sequence build from what they read: page quotes, member-area and
// pen-name addresses, directory pages, dialog lines, markers and log lines.

#include "PageQuote.h"
#include "SequenceText.h"
#include "TestEnvironment.h"
#include "TextHelpers.h"

#include <QColor>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QTest>
#include <QUrlQuery>

namespace {
const QDateTime When(QDate(2024, 3, 5), QTime(14, 7, 9));
} // namespace

class TSequenceTextTest : public QObject {
    Q_OBJECT
private slots:
    void pageQuoteIsOneSafeLine_data();
    void pageQuoteIsOneSafeLine();
    void extractBetween_data();
    void extractBetween();
    void penNameAddress_data();
    void penNameAddress();
    void directoryPageUrl_data();
    void directoryPageUrl();
    void dialogLineText_data();
    void dialogLineText();
    void markers_data();
    void markers();
    void logLine_data();
    void logLine();
    void logTimeFormat_data();
    void logTimeFormat();
};

void TSequenceTextTest::pageQuoteIsOneSafeLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("as it stands") << "Invalid e-mail or password"
                                  << "Invalid e-mail or password";
    QTest::newRow("lines and blanks") << "  Your article\n\twas\r\n  rejected.  "
                                      << "Your article was rejected.";
    QTest::newRow("bidirectional override")
        << QString::fromUtf8("Rejected: \u202egnp.exe\u202c here") << "Rejected: gnp.exe here";
    QTest::newRow("exactly the limit") << QString(200, 'a') << QString(200, 'a');
    QTest::newRow("cut") << QString(150, 'a') + " " + QString(100, 'b')
                         << QString(150, 'a') + " " + QString(48, 'b') + QChar(0x2026);
    // A cut never leaves half of a pair.
    QString faces;
    for (int i = 0; i < 150; ++i)
        faces += QString::fromUtf8("\U0001F600");
    QTest::newRow("surrogate pairs") << faces << faces.left(198) + QChar(0x2026);
    QTest::newRow("nothing") << " \n "
                             << "";
}

void TSequenceTextTest::pageQuoteIsOneSafeLine() {
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    const QString line = PageQuoteText(text);
    QCOMPARE(line, quoted);
    QVERIFY(line.size() <= PageQuoteMaxChars);
}

void TSequenceTextTest::extractBetween_data() {
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("query");
    QTest::newRow("link") << "<ul><li><a href=\"/submit.php?a=1&amp;b=2\">Go</a></li>"
                          << "a=1&b=2";
    QTest::newRow("upper case") << "<LI><A HREF=\"/SUBMIT.PHP?x=Y\">"
                                << "x=Y";
    QTest::newRow("first link")
        << "<li><a href=\"/submit.php?n=1\"><li><a href=\"/submit.php?n=2\">"
        << "n=1";
    QTest::newRow("no link") << "<li><a href=\"/other.php?a=1\">"
                             << "";
    QTest::newRow("unclosed") << "<li><a href=\"/submit.php?a=1"
                              << "";
    QTest::newRow("empty query") << "<li><a href=\"/submit.php?\">"
                                 << "";
}

void TSequenceTextTest::extractBetween() {
    QFETCH(QString, markup);
    QFETCH(QString, query);
    QCOMPARE(MemberAreaQuery(markup), query);
}

void TSequenceTextTest::penNameAddress_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("penName");
    QTest::addColumn<QString>("address");
    const QString twice = "/addpen.php?name=%%%%&again=%%%%";
    QTest::newRow("blank") << twice << "Jo Ann"
                           << "http://d.test/addpen.php?name=Jo%20Ann&again=%25%25%25%25";
    QTest::newRow("structure") << twice << "A&B #1"
                               << "http://d.test/addpen.php?name=A%26B%20%231&again=%25%25%25%25";
    QTest::newRow("percent plus") << twice << "50%+?"
                                  << "http://d.test/addpen.php?name=50%25%2B%3F&again=%25%25%25%25";
    QTest::newRow("non-ASCII") << twice << QString::fromUtf8("Zo\u00eb")
                               << "http://d.test/addpen.php?name=Zo%C3%AB&again=%25%25%25%25";
    QTest::newRow("percent before the placeholder")
        << "/pen%/add.php?share=5%&name=%%%%"
        << "Jo"
        << "http://d.test/pen%25/add.php?share=5%25&name=Jo";
    QTest::newRow("percent before and after") << "/add.php?a=%&name=%%%%&b=100%"
                                              << "50%"
                                              << "http://d.test/add.php?a=%25&name=50%25&b=100%25";
    QTest::newRow("escape before the placeholder stays an escape")
        << "/my%20pens/add.php?name=%%%%"
        << "Jo Ann"
        << "http://d.test/my%20pens/add.php?name=Jo%20Ann";
}

void TSequenceTextTest::penNameAddress() {
    QFETCH(QString, path);
    QFETCH(QString, penName);
    QFETCH(QString, address);
    const QString formed = PenNameAddress("http://d.test", path, penName);
    QCOMPARE(formed, address);
    // What the browser sends, and the pen name the site reads back from it.
    const std::optional<QUrl> url = DirectoryPageUrl(formed);
    QVERIFY(url);
    QCOMPARE(url->toString(QUrl::FullyEncoded), address);
    QCOMPARE(QUrlQuery(*url).queryItemValue("name", QUrl::FullyDecoded), penName);
}

void TSequenceTextTest::directoryPageUrl_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url"); // as sent; empty: not a page the run opens
    QTest::newRow("host and path") << "www.example.com/"
                                   << "http://www.example.com/";
    QTest::newRow("address and port") << "127.0.0.1:8765/good/login.php"
                                      << "http://127.0.0.1:8765/good/login.php";
    QTest::newRow("name and port") << "localhost:8080/x?a=1"
                                   << "http://localhost:8080/x?a=1";
    QTest::newRow("http") << "http://d.test/login.php"
                          << "http://d.test/login.php";
    QTest::newRow("https, capitals") << "HTTPS://Dir.Example/Login.php"
                                     << "https://dir.example/Login.php";
    QTest::newRow("stray percent") << "http://d.test/a%/b%20c%zz"
                                   << "http://d.test/a%25/b%20c%25zz";
    QTest::newRow("ftp") << "ftp://d.test/"
                         << "";
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("data") << "data:text/html,hi"
                          << "";
    QTest::newRow("mail") << "mailto:me@example.org"
                          << "";
    QTest::newRow("blank page") << "about:blank"
                                << "";
    QTest::newRow("no host") << "http:///login.php"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TSequenceTextTest::directoryPageUrl() {
    QFETCH(QString, address);
    QFETCH(QString, url);
    const std::optional<QUrl> page = DirectoryPageUrl(address);
    QCOMPARE(page ? page->toString(QUrl::FullyEncoded) : QString(), url);
}

void TSequenceTextTest::dialogLineText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("one line") << "Saved."
                              << "Saved.";
    QTest::newRow("breaks and tabs") << "  Title missing.\r\nPlease\tfill it in.\n"
                                     << "Title missing.  Please fill it in.";
    QTest::newRow("long") << QString(250, 'x') << QString(200, 'x');
    QString pair = QString(199, 'x') + QString::fromUtf8("\U0001F600") + "tail";
    QTest::newRow("no half character") << pair << QString(199, 'x');
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("override dropped") << QString::fromUtf8("\u202eevael\u202c now") << "evael now";
}

void TSequenceTextTest::dialogLineText() {
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(DialogLineText(text), line);
}

void TSequenceTextTest::markers_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("shown");
    QTest::newRow("capitals in script") << "welcome back, jo"
                                        << "Welcome BACK" << true;
    QTest::newRow("accented case differs")
        << QString::fromUtf8("caf\u00e9 ok") << QString::fromUtf8("CAF\u00c9") << false;
    QTest::newRow("empty marker") << "anything"
                                  << "" << false;
    QTest::newRow("absent") << "anything"
                            << "login" << false;
}

void TSequenceTextTest::markers() {
    QFETCH(QString, page);
    QFETCH(QString, marker);
    QFETCH(bool, shown);
    QCOMPARE(ShowsMarker(AsciiLower(page), marker), shown);
}

void TSequenceTextTest::logLine_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    QTest::newRow("en_US") << "en_US"
                           << "3/5/24 2:07:09 PM: Login in \"http://a.test\"";
    QTest::newRow("de_DE") << "de_DE"
                           << "05.03.24 14:07:09: Login in \"http://a.test\"";
    QTest::newRow("C") << "C"
                       << "5 Mar 2024 14:07:09: Login in \"http://a.test\"";
}

void TSequenceTextTest::logLine() {
    QFETCH(QString, locale);
    QFETCH(QString, line);
    QCOMPARE(LogLineText(When, "Login", "http://a.test", QLocale(locale)), line);
    QCOMPARE(LogKindColor("OK"), QColor(0, 128, 0));
    QCOMPARE(LogKindColor("BAD"), QColor(255, 0, 0));
    QCOMPARE(LogKindColor("NORMAL"), QColor(0, 0, 0));
    QCOMPARE(LogKindColor("ok"), QColor(0, 0, 0));
}

void TSequenceTextTest::logTimeFormat_data() {
    // The time zone goes wherever the locale puts it, with its blank and brackets.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::newRow("after, with AM/PM") << "en_US"
                                       << "h:mm:ss AP";
    QTest::newRow("after") << "de_DE"
                           << "HH:mm:ss";
    QTest::newRow("before") << "zh_CN"
                            << "HH:mm:ss";
    QTest::newRow("in brackets") << "es_ES"
                                 << "H:mm:ss";
    QTest::newRow("after a quoted literal") << "bg_BG" << QString::fromUtf8("H:mm:ss '\u0447'.");
}

void TSequenceTextTest::logTimeFormat() {
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QCOMPARE(LogTimeFormat(QLocale(locale)), format);
}

INKRIDER_TEST_MAIN(TSequenceTextTest, QGuiApplication)
#include "tst_sequencetext.moc"
