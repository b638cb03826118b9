// Text helpers, the tagged text format, Windows-1252, document files and the INI reader.
#include "Captions.h"
#include "DefaultBrowser.h"
#include "Delay.h"
#include "DocumentText.h"
#include "HtmlNesting.h"
#include "IniFile.h"
#include "InstallationFolders.h"
#include "InstallationSettings.h"
#include "TaggedText.h"
#include "TestEnvironment.h"
#include "TextHelpers.h"
#include "Windows1252.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Checks text, document, browser address, HTML, settings and folder helpers against tables of
// inputs and expected results. Qt Test runs the private slots in order of declaration; a slot
// ending in _data fills a table, and the slot of the same name without the suffix then runs once
// per row. The two are tied only by the column names and types in addColumn and QFETCH, so a
// mismatch shows up at run time, not when compiling. The slots share no fields. Those that touch
// the disk work in a temporary folder of their own, removed when the slot returns.
class TestUtil : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void taggedReader_data();
    void taggedReader();
    void formatTaggedLine();
    void documentText_data();
    void documentText();
    void splitToList_data();
    void splitToList();
    void decodeHexEscapes_data();
    void decodeHexEscapes();
    void asciiFolding();
    void safeQuotedText_data();
    void safeQuotedText();
    void windows1252RoundTrip();
    void utf8OrWindows1252();
    void atomicWriteKeepsOldFileOnFailure();
    void delayKeepsEventsFlowing();
    void delayEndsOnceQuitting();
    void defaultBrowser_data();
    void defaultBrowser();
    void flattenDeepHtml_data();
    void flattenDeepHtml();
    void iniFileAndInstallationSettings();
    void installationFolders_data();
    void installationFolders();
    void captions_data();
    void captions();
};

// Each row: document, tag names to read in order (comma-separated), expected values ("|"-joined).
void TestUtil::taggedReader_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("values");
    QTest::newRow("any letter case") << "<%%title%%>x<%%/TITLE%%>"
                                     << "Title"
                                     << "x";
    // Reading B first moves the reader past A, so the later request for A yields an empty value
    // and the joined result is "2|".
    QTest::newRow("reader never moves back") << "<%%A%%>1<%%/A%%><%%B%%>2<%%/B%%>"
                                             << "B,A"
                                             << "2|";
    // X is nowhere in the document, so it yields an empty value, and the failed search must leave
    // the position before A for the next request.
    QTest::newRow("missing tag keeps position") << "<%%A%%>1<%%/A%%>"
                                                << "X,A"
                                                << "|1";
    // A is opened but never closed, so its value is empty. The reader must not run to the end of
    // the document over this, or B would be lost.
    QTest::newRow("no closing tag continues after opening") << "<%%A%%>1<%%B%%>2<%%/B%%>"
                                                            << "A,B"
                                                            << "|2";
    QTest::newRow("empty value") << "<%%A%%><%%/A%%><%%B%%>b<%%/B%%>"
                                 << "A,B"
                                 << "|b";
    QTest::newRow("value kept exactly") << "<%%A%%>  a <b> \r\nline<%%/A%%>"
                                        << "A"
                                        << "  a <b> \r\nline";
    // Tag names ignore case for ASCII letters only. The lower-case accented letter opens the tag,
    // its upper-case form does not close it, and the value is therefore empty.
    QTest::newRow("non-ASCII letters compare exactly")
        << QString::fromUtf8("<%%\u00e9%%>v<%%/\u00c9%%>") << QString::fromUtf8("\u00e9") << "";
}

// One reader serves all the tags of a row, so the position left by one request is the start of the
// next. An empty value still takes its place in the joined text, which shows which request failed.
void TestUtil::taggedReader() {
    QFETCH(QString, document);
    QFETCH(QString, tags);
    QFETCH(QString, values);
    TaggedTextReader reader(document);
    QStringList got;
    for (const QString& tag : tags.split(QLatin1Char(',')))
        got << reader.ExtractTaggedValue(tag);
    QCOMPARE(got.join(QLatin1Char('|')), values);
}

void TestUtil::formatTaggedLine() {
    QCOMPARE(FormatTaggedLine(QStringLiteral("Title"), QStringLiteral("My first article")),
             QStringLiteral("<%%Title%%>My first article<%%/Title%%>"));
}

// Whatever the line ends in the file, the text comes back with CR LF, and a last line without an
// end gets one. An empty file stays empty and gains no line end.
void TestUtil::documentText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << "a\r\nb\r\n";
    QTest::newRow("lone LF") << QByteArray("a\nb") << "a\r\nb\r\n";
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << "a\r\nb\r\n";
    QTest::newRow("empty lines kept") << QByteArray("a\n\n\nb") << "a\r\n\r\n\r\nb\r\n";
    // The length 7 is given because a QByteArray built from the bare literal would stop at the
    // NUL. Only "a" and "b" survive: what follows the NUL is dropped, and the cut line still gets
    // its CR LF.
    QTest::newRow("NUL ends the text") << QByteArray("a\nb\0c\nd", 7) << "a\r\nb\r\n";
    QTest::newRow("empty file") << QByteArray() << "";
    // The byte E9 followed by a blank is not valid UTF-8, so the whole file is read as
    // Windows-1252, where 80 is the euro sign. The next row holds the same text in UTF-8 and must
    // read the same.
    QTest::newRow("Windows-1252 bytes")
        << QByteArray("caf\xe9 \x80") << QString::fromUtf8("café €\r\n");
    QTest::newRow("UTF-8 bytes") << QByteArray("caf\xc3\xa9 \xe2\x82\xac")
                                 << QString::fromUtf8("café €\r\n");
}

void TestUtil::documentText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out the buffered bytes; without it the reader below could find a shorter
    // file.
    file.close();
    const TFileText read = ReadDocumentFile(path);
    QVERIFY2(read.Error.isEmpty(), qPrintable(read.Error));
    QCOMPARE(read.Text, text);
    // The flag must be set exactly when the file holds a NUL, so a caller can tell a cut text from
    // a whole one.
    QCOMPARE(read.StoppedAtNul, bytes.contains('\0'));
    QVERIFY(ReadDocumentFile(dir.filePath(QStringLiteral("absent"))).Missing);
}

void TestUtil::splitToList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("two") << "a^b" << QStringList{"a", "b"};
    QTest::newRow("inner empty stays") << "a^^b" << QStringList{"a", "", "b"};
    QTest::newRow("trailing empty dropped") << "a^" << QStringList{"a"};
    QTest::newRow("leading empty stays") << "^a" << QStringList{"", "a"};
    // Only one trailing empty piece is dropped: "^" separates two empty pieces, the last goes and
    // the first stays.
    QTest::newRow("separator alone") << "^" << QStringList{""};
    // An empty text gives no pieces at all, unlike QString::split, which would give one empty
    // piece.
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("blanks kept") << " a ^ b " << QStringList{" a ", " b "};
}

void TestUtil::splitToList() {
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitToList(Separator::Caret, text), pieces);
}

void TestUtil::decodeHexEscapes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    // The two adjacent literals join into "AA/": the plain A, then $41 for A and $2f for the
    // slash. Hex digits may be in either case.
    QTest::newRow("example") << "A$41$2f"
                             << "A"
                                "A/";
    // At the very end of the text one digit is enough, so "$4" becomes the character with code 4.
    QTest::newRow("one digit at the end") << "$4" << QString(QChar(4));
    // One bad escape empties the whole result, including the "ab" already read before it.
    QTest::newRow("bad digit drops everything") << "ab$G1"
                                                << "";
    QTest::newRow("final lone dollar") << "abc$"
                                       << "";
    QTest::newRow("tag brackets") << "$3Cb$3Ex$3C/b$3E"
                                  << "<b>x</b>";
    // An escape stands for a byte, not a Unicode code point: 80 goes through Windows-1252 and
    // becomes the euro sign rather than the control character U+0080.
    QTest::newRow("high byte is Windows-1252") << "$80$E9" << QString::fromUtf8("€é");
    QTest::newRow("no escapes") << "plain text"
                                << "plain text";
    // Qt's number parsing accepts a leading sign and would read "+1" as 1, so both characters have
    // to be checked as hex digits.
    QTest::newRow("sign inside hex digits") << "$+1"
                                            << "";
}

void TestUtil::decodeHexEscapes() {
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(DecodeHexEscapes(text), decoded);
}

// Only A to Z fold; accented letters keep their case and differ from their other-case forms.
void TestUtil::asciiFolding() {
    const QString accented = QString::fromUtf8("\u00c9T\u00c9");
    QCOMPARE(AsciiLower(accented), QString::fromUtf8("\u00c9t\u00c9"));
    QVERIFY(SameTextAscii(QStringLiteral("Art_Body"), QStringLiteral("ART_BODY")));
    QVERIFY(!SameTextAscii(QString::fromUtf8("\u00e9"), QString::fromUtf8("\u00c9")));
    QCOMPARE(IndexOfAscii(QStringLiteral("xxLoGiN"), QStringLiteral("login")), 2);
    // An empty search text counts as not contained, the opposite of QString::contains.
    QVERIFY(!ContainsAscii(QStringLiteral("abc"), QString()));
    // Trimming takes control characters as well as blanks. QString::trimmed would stop at the \x01
    // and leave it in the text.
    QCOMPARE(TrimText(QStringLiteral("\r\n\t a b \x01\n")), QStringLiteral("a b"));
}

void TestUtil::safeQuotedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    const QChar replacement(QChar::ReplacementCharacter);
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80"); // a pair: U+1F600
    QTest::newRow("plain") << QStringLiteral("Accepted: thank you")
                           << QStringLiteral("Accepted: thank you");
    QTest::newRow("empty") << QString() << QString();
    // "Rejected" written backwards behind a right-to-left override reads as "Accepted"-like text.
    QTest::newRow("override") << QString::fromUtf8("ok \u202edetcejer\u202c end")
                              << QStringLiteral("ok detcejer end");
    QTest::newRow("embeddings") << QString::fromUtf8("\u202aa\u202bb\u202dc\u202c")
                                << QStringLiteral("abc");
    QTest::newRow("isolates") << QString::fromUtf8("\u2066a\u2067b\u2068c\u2069")
                              << QStringLiteral("abc");
    QTest::newRow("marks") << QString::fromUtf8("x\u200ey\u200fz\u061c") << QStringLiteral("xyz");
    // Neighbours of the controls stay: joiners, Arabic and Hebrew letters, a paired surrogate.
    QTest::newRow("keeps others")
        << QString::fromUtf8("\u200b\u200c\u200d\u05d0\u0627\u2065\u206a") + smile
        << QString::fromUtf8("\u200b\u200c\u200d\u05d0\u0627\u2065\u206a") + smile;
    // A high surrogate with no low one after it becomes the replacement character, and the letter
    // that follows is kept.
    QTest::newRow("lone high before letter") << QString(QChar(0xD83D)) + QStringLiteral("a")
                                             << QString(replacement) + QStringLiteral("a");
    QTest::newRow("lone high at end")
        << QStringLiteral("a") + QChar(0xD83D) << QStringLiteral("a") + replacement;
    QTest::newRow("lone low") << QStringLiteral("a") + QChar(0xDE00) + QStringLiteral("b")
                              << QStringLiteral("a") + replacement + QStringLiteral("b");
    // The first high surrogate is followed by another high one, so it is replaced alone; the
    // second pairs with its low half and stays.
    QTest::newRow("high high low")
        << QString(QChar(0xD83D)) + smile << QString(replacement) + smile;
    // Removing U+202E first would bring D83D and DE00 together as a valid pair and create a
    // character that was not in the text. Pairs are judged in the text as given, so both halves
    // are replaced.
    QTest::newRow("high before control") << QString(QChar(0xD83D)) + QChar(0x202E) + QChar(0xDE00)
                                         << QString(replacement) + replacement;
}

void TestUtil::safeQuotedText() {
    QFETCH(QString, text);
    QFETCH(QString, safe);
    QCOMPARE(SafeQuotedText(text), safe);
}

// Runs through all 256 byte values, including those Windows-1252 leaves unassigned, so each must
// decode to a character that encodes back to the same byte.
void TestUtil::windows1252RoundTrip() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = FromWindows1252(all);
    // Starts false so that the check below proves the call set it; the second call then has to
    // turn it from true to false.
    bool fit = false;
    QCOMPARE(ToWindows1252(text, &fit), all);
    QVERIFY(fit);
    // Tells Windows-1252 from Latin-1, in which byte 80 would stay U+0080.
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    ToWindows1252(QString::fromUtf8("\u4e2d"), &fit);
    QVERIFY(!fit);
}

void TestUtil::utf8OrWindows1252() {
    const QString mixed = QString::fromUtf8("caf\u00e9 \u4e2d");
    // The Chinese character has no Windows-1252 byte, so the whole text goes out as UTF-8. The
    // next text fits, and its accented letter becomes the single byte E9.
    QCOMPARE(EncodeDocumentText(mixed), mixed.toUtf8());
    QCOMPARE(EncodeDocumentText(QString::fromUtf8("caf\u00e9")), QByteArray("caf\xe9"));
    QCOMPARE(DecodeUtf8OrWindows1252(mixed.toUtf8()), mixed);
    // Windows-1252 bytes that would also read as UTF-8 are written as UTF-8 instead.
    const QString lookalike = QString::fromUtf8("\u00c3\u00a9t\u00c3\u00a9");
    // In Windows-1252 this text would be the bytes C3 A9 74 C3 A9, which are also valid UTF-8 and
    // would be read back as the three letters "été".
    QCOMPARE(EncodeDocumentText(lookalike), lookalike.toUtf8());
    QCOMPARE(DecodeUtf8OrWindows1252(EncodeDocumentText(lookalike)), lookalike);
}

void TestUtil::atomicWriteKeepsOldFileOnFailure() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    // An empty string means success; otherwise the result is the error text. The second write
    // covers replacing a file that already exists.
    QCOMPARE(WriteFileAtomically(path, "first"), QString());
    QCOMPARE(WriteFileAtomically(path, "second"), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("second"));
    file.close();
    // A target that cannot be created: the error is reported, nothing else changes.
    QVERIFY(!WriteFileAtomically(dir.filePath(QStringLiteral("no/such/folder/x")), "x").isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("second"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).size() == 1); // no temporary left behind
}

// Counts timer ticks during the wait, which arrive only if the wait handles events. At 20 ms apart
// about 15 fit into 300 ms; asking for 5 leaves room for a busy machine.
void TestUtil::delayKeepsEventsFlowing() {
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    DelayWithMessages(300);
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    clock.restart();
    // A negative time must return at once instead of wrapping to a huge wait; 200 ms is only
    // slack.
    DelayWithMessages(-5);
    QVERIFY(clock.elapsed() < 200);
}

void TestUtil::delayEndsOnceQuitting() {
    // A wait under way when the application quits, and one that starts after, both end at once:
    // nothing spins or piles up timers until the deadline.
    qint64 first = -1, second = -1;
    QElapsedTimer clock;
    // The zero timer starts this body inside exec(), because a quit before the loop runs would
    // have no effect. The inner timer then fires during the first wait, which has to handle events
    // for that.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(100, [] { QCoreApplication::quit(); });
        clock.start();
        DelayWithMessages(2000);
        // restart() returns the time so far and begins again from zero, so the second wait is
        // measured on its own.
        first = clock.restart();
        DelayWithMessages(2000);
        second = clock.elapsed();
    });
    QCoreApplication::exec();
    // The quit comes after about 100 ms and the full wait is 2000, so a value below 500 shows the
    // wait was cut short. The starting value of -1 fails here if the body never got this far.
    QVERIFY2(first >= 90 && first < 500, qPrintable(QString::number(first)));
    QVERIFY2(second >= 0 && second < 100, qPrintable(QString::number(second)));
    // Once the loop has ended, waits are whole again.
    clock.restart();
    DelayWithMessages(150);
    QVERIFY(clock.elapsed() >= 150);
}

// Each row: a text; the address handed to the browser, or empty when it is refused.
void TestUtil::defaultBrowser_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::newRow("http") << "http://example.com/a?b=1"
                          << "http://example.com/a?b=1";
    // Scheme and host are brought to lower case; their case carries no meaning in an address.
    QTest::newRow("https upper case") << "HTTPS://Example.com/"
                                      << "https://example.com/";
    QTest::newRow("blanks around") << "  https://example.com/ \n"
                                   << "https://example.com/";
    QTest::newRow("blank inside") << "https://example.com/a b"
                                  << "https://example.com/a%20b";
    // Only the blank is encoded; the & and = that divide the query have to stay as they are, or
    // the parameters would change.
    QTest::newRow("affiliate id with a blank") << "https://aff.example/?id=my id&x=1"
                                               << "https://aff.example/?id=my%20id&x=1";
    QTest::newRow("bar") << "https://example.com/?q=a|b"
                         << "https://example.com/?q=a%7Cb";
    QTest::newRow("braces") << "https://example.com/{x}"
                            << "https://example.com/%7Bx%7D";
    QTest::newRow("quotes") << "https://example.com/?q=\"x\""
                            << "https://example.com/?q=%22x%22";
    QTest::newRow("caret") << "https://example.com/a^b"
                           << "https://example.com/a%5Eb";
    // Before the query a backslash is turned into a slash, whereas in the query, as in the next
    // row, it is data and becomes %5C.
    QTest::newRow("backslash in the path") << "https://example.com\\a\\b"
                                           << "https://example.com/a/b";
    QTest::newRow("backslash in the query") << "https://example.com/?p=a\\b"
                                            << "https://example.com/?p=a%5Cb";
    // A percent sign without two hex digits after it is itself encoded, as %25.
    QTest::newRow("stray percent") << "https://example.com/?off=100%"
                                   << "https://example.com/?off=100%25";
    QTest::newRow("mailto") << "mailto:me@example.com?subject=Hi there"
                            << "mailto:me@example.com?subject=Hi%20there";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << "";
    QTest::newRow("file") << "file:///bin/sh"
                          << "";
    QTest::newRow("local path") << "/usr/bin/xterm"
                                << "";
    // The drive letter and colon look like a scheme named "c", which is not among those accepted.
    QTest::newRow("windows program") << "C:\\Windows\\system32\\calc.exe"
                                     << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("no host") << "http:///x"
                             << "";
    QTest::newRow("mailto without address") << "mailto:"
                                            << "";
    // A missing scheme is not filled in: a bare host name is refused.
    QTest::newRow("no scheme") << "example.com"
                               << "";
}

void TestUtil::defaultBrowser() {
    QFETCH(QString, url);
    QFETCH(QString, opened);
    QStringList started;
    // Stands in for the real browser and records what it is given, so no row opens a window.
    SetBrowserOpenerForTesting([&started](const QString& u) {
        started << u;
        return true;
    });
    // The return value has to be true exactly for the rows that expect an address to be handed
    // over.
    QCOMPARE(OpenInDefaultBrowser(url), !opened.isEmpty());
    // The opener refers to the local list, which is gone once this function returns.
    SetBrowserOpenerForTesting({});
    // A refused text must never reach the opener, and an accepted one must reach it exactly once.
    QCOMPARE(started, opened.isEmpty() ? QStringList() : QStringList{opened});
}

// Each row: markup, its nesting (elements, tables), the bounds (elements, tables) and what is
// left within them.
void TestUtil::flattenDeepHtml_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("elements");
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<int>("maxTables");
    QTest::addColumn<QString>("flat");
    QTest::newRow("shallow markup stays") << "<p>a <b>b</b></p><!-- c --><br>" << 2 << 0 << 3 << 2
                                          << "<p>a <b>b</b></p><!-- c --><br>";
    QTest::newRow("deep elements keep their text")
        << "<div><div><div><div><i>x</i></div></div></div></div>" << 5 << 0 << 3 << 2
        << "<div><div><div>x</div></div></div>";
    // The fourth div is dropped for a bound of 3. Elements still open at the end of the markup get
    // no end tags written.
    QTest::newRow("unclosed elements count")
        << "<div><div><div><div>x" << 4 << 0 << 3 << 2 << "<div><div><div>x";
    // A new li or p ends the one before it, so the depth is 2 however many follow. Those ends are
    // written out, except for the last p, which is still open when the markup ends.
    QTest::newRow("implied ends do not nest, and are written out")
        << "<ul><li>a<li>b<li>c<li>d</ul><p>x<p>y<p>z" << 2 << 0 << 3 << 2
        << "<ul><li>a</li><li>b</li><li>c</li><li>d</li></ul><p>x</p><p>y</p><p>z";
    // The inner li belongs to the inner ul and does not end the outer li, which gives depth 4.
    // With a bound of 3 only its tag goes, and its text stays.
    QTest::newRow("an item of an inner list")
        << "<ul><li><ul><li>a</ul></ul>" << 4 << 0 << 3 << 2 << "<ul><li><ul>a</ul></li></ul>";
    // The nine levels are table, tr, td, table, td, table, tr, td and br. The third table exceeds
    // the bound of 2, so it goes along with its own row and cell, which would otherwise land in
    // the table around it.
    QTest::newRow("tables beyond the bound lose rows and cells")
        << "<table><tr><td><table><td><table><tr><td>deep<br></table></table></table>" << 9 << 3
        << 64 << 2 << "<table><tr><td><table><td>deep<br></td></table></td></tr></table>";
    // The dropped table's end tag also ended the <b> inside it.
    QTest::newRow("what a dropped tag ended is ended in writing")
        << "<table><table><b>x</table><p>y" << 3 << 2 << 64 << 1 << "<table><b>x</b><p>y";
    // A void element counts as one level while it stands but never holds the next, so four in a
    // row still measure 1.
    QTest::newRow("void elements never nest")
        << "<img src=x><br><hr><br>" << 1 << 0 << 3 << 2 << "<img src=x><br><hr><br>";
    // The slash does not close a table, so the three nest inside each other and the third is
    // dropped.
    QTest::newRow("self-closed table still opens")
        << "<table/><table/><table/>x" << 3 << 3 << 64 << 2 << "<table/><table/>x";
    QTest::newRow("quoted '>' stays in the tag")
        << "<a title=\"<div>>\"><b><i><u>x</u></i></b></a>" << 4 << 0 << 3 << 2
        << "<a title=\"<div>>\"><b><i>x</i></b></a>";
    QTest::newRow("script text is not markup") << "<script><div><div><div><div></script>" << 1 << 0
                                               << 3 << 2 << "<script><div><div><div><div></script>";
    // An end tag with nothing to end is removed, and a '<' that starts no tag is written as &lt;.
    QTest::newRow("stray end tags and lone '<'")
        << "</div>a < b <3 </x>" << 0 << 0 << 3 << 2 << "a &lt; b &lt;3 ";
    // Once the end tag is removed, the bare '<' would stand right before "b" and read as a new
    // tag. Writing it as &lt; prevents that.
    QTest::newRow("a lone '<' stays text when the tag after it goes")
        << "<i><b><u>y<</s@>b<q>" << 4 << 0 << 3 << 2 << "<i><b><u>y&lt;b";
    // The fourth div is over the bound and dropped. The end tag belongs to it, whatever the letter
    // case, so it goes too, and the three kept divs stay open.
    QTest::newRow("an end tag ends the innermost of its name")
        << "<DIV><Div><div><div>x</DIV>y" << 4 << 0 << 3 << 2 << "<DIV><Div><div>xy";
}

void TestUtil::flattenDeepHtml() {
    QFETCH(QString, html);
    QFETCH(int, elements);
    QFETCH(int, tables);
    QFETCH(int, maxDepth);
    QFETCH(int, maxTables);
    QFETCH(QString, flat);
    const THtmlNesting nesting = MeasureHtmlNesting(html);
    QCOMPARE(nesting.Elements, elements);
    QCOMPARE(nesting.Tables, tables);
    QCOMPARE(FlattenDeepHtml(html, maxDepth, maxTables), flat);
    // The result is measured again, so the tags left must keep within both bounds when parsed
    // anew, not just by the count made while flattening.
    QVERIFY(MeasureHtmlNesting(flat).Elements <= maxDepth);
    QVERIFY(MeasureHtmlNesting(flat).Tables <= maxTables);
}

// Section and key names match in any letter case, blanks around the equals sign are dropped, and
// commas belong to the value. The Name under [other] must not replace the one under [APPLICATION].
void TestUtil::iniFileAndInstallationSettings() {
    const TIniFile ini = TIniFile::FromText(QStringLiteral(
        "; comment\r\n[APPLICATION]\r\nName = Inkrider\nVersion=2,5,1\n[other]\nName=x\n"));
    QCOMPARE(ini.Value(QStringLiteral("application"), QStringLiteral("NAME")),
             QStringLiteral("Inkrider"));
    QCOMPARE(ini.Value(QStringLiteral("APPLICATION"), QStringLiteral("Version")),
             QStringLiteral("2,5,1"));
    QVERIFY(!ini.Contains(QStringLiteral("APPLICATION"), QStringLiteral("Missing")));

    QTemporaryDir dir;
    // The folder is still empty here, so this load shows the defaults; the file is written only
    // afterwards and then loaded afresh.
    TInstallationSettings defaults = LoadInstallationSettings(dir.path());
    QCOMPARE(defaults.SettingsPassPhrase, QString::fromLatin1(DefaultSettingsPassPhrase));
    QVERIFY(defaults.NoAccountDirectoryURL.isEmpty());
    QFile file(dir.filePath(QStringLiteral("inkrider.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Installation]\r\nNoAccountDirectoryURL=http://a.example/"
               "x,y\r\nSettingsPassPhrase=abc\r\n");
    file.close();
    const TInstallationSettings set = LoadInstallationSettings(dir.path());
    QCOMPARE(set.NoAccountDirectoryURL, QStringLiteral("http://a.example/x,y"));
    QCOMPARE(set.SettingsPassPhrase, QStringLiteral("abc"));
}

void TestUtil::installationFolders_data() {
    QTest::addColumn<QStringList>("layout"); // folders made under a temporary root
    QTest::addColumn<QString>("program");    // where the program lies, or --folder's folder
    QTest::addColumn<bool>("chosenFolder");  // --folder rather than the program's own
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("userData"); // $XDG_DATA_HOME/inkrider
    QTest::addColumn<QString>("installation");
    QTest::addColumn<QString>("data");
    const QString xdg = "home/.local/share/inkrider";
    QTest::newRow("portable") << QStringList{"app/DB"} << "app" << false << true << xdg << "app"
                              << "app";
    // The program's files stay where they are, and only the data moves to the user's folder.
    QTest::newRow("portable, read-only")
        << QStringList{"app/DB"} << "app" << false << false << xdg << "app" << xdg;
    // There is no DB folder beside the program, so the shared folder next to bin is taken as the
    // installation. The data goes to the user's folder even though writing is allowed here.
    QTest::newRow("installed") << QStringList{"usr/bin", "usr/share/inkrider/DB"} << "usr/bin"
                               << false << true << xdg << "usr/share/inkrider" << xdg;
    // The shared folder found from .local/bin is the user's data folder itself, so both paths are
    // the same and Separate() is false.
    QTest::newRow("installed in the user's data folder")
        << QStringList{"home/.local/bin", xdg + "/DB"} << "home/.local/bin" << false << true << xdg
        << xdg << xdg;
    // A DB folder beside the program wins over the shared one.
    QTest::newRow("files beside an installed layout")
        << QStringList{"usr/bin/DB", "usr/share/inkrider/DB"} << "usr/bin" << false << true << xdg
        << "usr/bin"
        << "usr/bin";
    // With no DB folder anywhere, the program's own folder serves for both.
    QTest::newRow("fresh folder") << QStringList{"app"} << "app" << false << true << xdg << "app"
                                  << "app";
    QTest::newRow("chosen folder")
        << QStringList{"files/DB"} << "files" << true << true << xdg << "files"
        << "files";
    QTest::newRow("chosen folder, read-only")
        << QStringList{"files/DB"} << "files" << true << false << xdg << "files" << xdg;
}

void TestUtil::installationFolders() {
    QFETCH(QStringList, layout);
    QFETCH(QString, program);
    QFETCH(bool, chosenFolder);
    QFETCH(bool, writable);
    QFETCH(QString, userData);
    QFETCH(QString, installation);
    QFETCH(QString, data);
    QTemporaryDir root;
    for (const QString& folder : layout)
        QVERIFY(QDir(root.path()).mkpath(folder));
    // The temporary folder may be reached through a symbolic link. Resolving it first lets the
    // paths be compared as plain text.
    const QString rootPath = QDir(root.path()).canonicalPath() + "/";
    // Whether a folder can be written is answered by the row, not the disk, so the read-only cases
    // hold whatever rights the user running the tests has.
    const auto canWrite = [writable](const QString&) { return writable; };
    const TInstallationFolders folders =
        chosenFolder
            ? TInstallationFolders::ForFolder(rootPath + program, rootPath + userData, canWrite)
            : TInstallationFolders::Locate(rootPath + program, rootPath + userData, canWrite);
    // Both folders end in a slash, so a file name can be appended directly.
    QCOMPARE(folders.Installation, rootPath + installation + "/");
    QCOMPARE(folders.Data, rootPath + data + "/");
    QCOMPARE(folders.Separate(), data != installation);
    QCOMPARE(folders.DataFile("article.dat"), rootPath + data + "/article.dat");
    QCOMPARE(folders.InstallationFile("DB"), rootPath + installation + "/DB");
}

// Each row: a caption with mnemonic marks and what it reads.
void TestUtil::captions_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("plain");
    QTest::newRow("first letter") << "&Submit"
                                  << "Submit";
    QTest::newRow("inner letter") << "S&top"
                                  << "Stop";
    QTest::newRow("doubled ampersand") << "Tips && tricks"
                                       << "Tips & tricks";
    // The marks are read from left to right: the single one before A vanishes, and the doubled one
    // leaves one ampersand.
    QTest::newRow("mark before a doubled one") << "&A && B"
                                               << "A & B";
    // An ampersand with nothing after it marks no letter and is dropped.
    QTest::newRow("lone ampersand at the end") << "Save&"
                                               << "Save";
    QTest::newRow("no marks") << "Make Money"
                              << "Make Money";
    QTest::newRow("empty") << ""
                           << "";
}

void TestUtil::captions() {
    QFETCH(QString, caption);
    QFETCH(QString, plain);
    QCOMPARE(PlainCaption(caption), plain);
    // A text from outside, made literal, reads back as itself.
    QCOMPARE(PlainCaption(LiteralCaption(plain)), plain);
    // Here the text itself holds ampersands: "&Submit" made literal has to read back as "&Submit",
    // not "Submit".
    QCOMPARE(PlainCaption(LiteralCaption(caption)), caption);
}

INKRIDER_TEST_MAIN(TestUtil, QGuiApplication)
#include "tst_util.moc"
