// The news window and the news notice, headless, against a loopback news service.
#include "DefaultBrowser.h"
#include "FNews.h"
#include "HttpClient.h"
#include "NewsClient.h"
#include "NewsNotice.h"
#include "OfflineTextBrowser.h"
#include "PublisherFixtures.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Newest first, each record being an id, a title and a date joined by carets. Row 0 is therefore
// id 3 and row 2 is id 1, which is how the tests turn a row number into the id they expect to be
// asked for and stored.
const QStringList ThreeRecords{"3^Third news^2024-05-03", "2^Second news^2024-05-02",
                               "1^First news^2024-05-01"};

// A news window over a loopback service, with the ids it stores.
struct TNewsWindowFixture {
    // Answers are registered for ids 3 and 2 only. Id 1 is left without one, and
    // failedDetailsKeepTextAndId depends on that to have the service refuse the third row.
    TNewsWindowFixture(const QStringList& records = ThreeRecords)
        : News(Http, Messages, Server.Brand()),
          Window(records, News, [this](const QString& id) { Saved.append(id); }) {
        // The angle brackets travel as $3C and $3E. selectingShowsTextAndStoresId expects them to
        // arrive as real markup and the text to be shown without the Ok appended here.
        Server.Details.insert("3", THttpResponse::Text("$3Cp$3EThird text$3C/p$3E" + Ok));
        Server.Details.insert("2", THttpResponse::Text("Second text" + Ok));
        Window.show();
    }
    // Goes through the list's current item, so the window reacts as it does to a user. The tests
    // read Text() and Saved right after this call, which means the whole fetch has to finish
    // inside it.
    void Select(int row) { Window.lvwItems->setCurrentItem(Window.lvwItems->topLevelItem(row)); }
    // Reads the selection, not the current item, and gives -1 while no row is selected.
    int SelectedRow() const {
        const auto items = Window.lvwItems->selectedItems();
        return items.isEmpty() ? -1 : Window.lvwItems->indexOfTopLevelItem(items.first());
    }
    QString Text() const { return Window.prfEditorNews->toPlainText(); }

    // The order of these members matters. News is built from Http, Messages and Server.Brand(),
    // and Window from News. Destruction runs backwards, so Window goes first, while the Saved list
    // its callback appends to still exists.
    TPublisherServer Server;
    THttpClient Http;
    TScriptedMessages Messages;
    TNewsClient News;
    QStringList Saved;
    TfrmNews Window;
};
// A shown window with a news button where a notice can be anchored.
struct TNoticeWindow {
    TNoticeWindow() {
        Window.resize(400, 300);
        // The odd width and height give the button an exact middle pixel, at 301 + 15 and 11 + 12
        // in the window, which noticeBelowLeftOfAnchorAndReplaced computes by hand.
        Button->setGeometry(301, 11, 31, 25);
        Window.show();
    }
    QWidget Window;
    // The window is the button's parent and deletes it, so nothing else may. Window has to be
    // declared first because its address is used here.
    QPushButton* Button = new QPushButton(QStringLiteral("News"), &Window);
};
} // namespace

// Qt Test runs the slots in the order they are declared. A slot whose name ends in _data is not a
// test itself but supplies the rows for the slot named without that ending.
class TestPublisherUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listShowsRecordsInOrder();
    void selectingShowsTextAndStoresId();
    void selectionFrozenWhileTextLoads();
    void failedDetailsKeepTextAndId();
    void closeButtonEndsShowing();
    void textDisplayLoadsNothingAndOpensLinksOutside();
    void deeplyNestedTextIsShownFlat_data();
    void deeplyNestedTextIsShownFlat();
    void rowWithoutValidIdAsksAndStoresNothing();
    void noticeBelowLeftOfAnchorAndReplaced();
    void noticeEndsWithItsWindow_data();
    void noticeEndsWithItsWindow();
};

void TestPublisherUi::listShowsRecordsInOrder() {
    // The added record is an id with no carets after it. It still has to get a row, with empty
    // title and date and its id 9 in the hidden column.
    TNewsWindowFixture f(ThreeRecords + QStringList{"9"});
    QTreeWidget* list = f.Window.lvwItems;
    QCOMPARE(f.Window.windowTitle(), QStringLiteral("News"));
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("News Title"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Published"));
    QVERIFY(list->isColumnHidden(2));
    QCOMPARE(list->header()->count() - list->header()->hiddenSectionCount(), 2);
    QCOMPARE(list->topLevelItemCount(), 4);
    const QStringList titles{"Third news", "Second news", "First news", ""};
    const QStringList published{"2024-05-03", "2024-05-02", "2024-05-01", ""};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(list->topLevelItem(row)->text(0), titles[row]);
        QCOMPARE(list->topLevelItem(row)->text(1), published[row]);
    }
    QCOMPARE(list->topLevelItem(3)->text(2), QStringLiteral("9"));
    // Nothing selected and nothing fetched until the user picks a row.
    QCOMPARE(f.SelectedRow(), -1);
    QVERIFY(f.Text().isEmpty());
    QCOMPARE(f.Server.Server.Requests().size(), 0);
    // Shown again, the rows are rebuilt rather than added twice.
    f.Window.hide();
    f.Window.show();
    QCOMPARE(list->topLevelItemCount(), 4);
}

void TestPublisherUi::selectingShowsTextAndStoresId() {
    TNewsWindowFixture f;
    f.Select(0);
    QCOMPARE(f.Text(), QStringLiteral("Third text"));
    QVERIFY(f.Window.prfEditorNews->toHtml().contains(QStringLiteral("<p")));
    QCOMPARE(f.Saved, QStringList{"3"});
    const THttpRequest request = f.Server.Server.Requests().last();
    QCOMPARE(request.Path, QStringLiteral("/news/getnewsdetails.php"));
    QCOMPARE(request.Field(QStringLiteral("newsid")), QByteArray("3"));
    QCOMPARE(request.Field(QStringLiteral("prodtype")), QByteArray("BM"));
    // An older item afterwards stores the older id; its text replaces the previous one.
    f.Select(1);
    QCOMPARE(f.Text(), QStringLiteral("Second text"));
    QCOMPARE(f.Saved, (QStringList{"3", "2"}));
    QVERIFY(!f.Window.Busy());
    QCOMPARE(f.Window.lvwItems->cursor().shape(), Qt::ArrowCursor);
}

void TestPublisherUi::selectionFrozenWhileTextLoads() {
    TNewsWindowFixture f;
    // The answer is held back for 500 ms and the timer below fires after 150 ms, so the probe runs
    // while Select(0) is still waiting. This works because events are handled during the fetch.
    f.Server.Details["3"].DelayMs = 500;
    bool busySeen = false;
    Qt::CursorShape cursorSeen = Qt::ArrowCursor;
    QTimer::singleShot(150, [&] {
        busySeen = f.Window.Busy();
        cursorSeen = f.Window.prfEditorNews->cursor().shape();
        // A click on another row and a key press while the text loads.
        QTreeWidget* list = f.Window.lvwItems;
        const QRect rect = list->visualItemRect(list->topLevelItem(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::keyClick(list, Qt::Key_Down);
        // A change made in code is tried as well as the click and the key press, because it
        // reaches the list without any input event.
        f.Select(1);
    });
    f.Select(0);
    QVERIFY(busySeen);
    QCOMPARE(cursorSeen, Qt::WaitCursor);
    QCOMPARE(f.SelectedRow(), 0);
    QCOMPARE(f.Text(), QStringLiteral("Third text"));
    QCOMPARE(f.Saved, QStringList{"3"});
    // One request shows that the three attempts were dropped and not kept for later.
    QCOMPARE(f.Server.RequestsTo(QStringLiteral("getnewsdetails.php")).size(), 1);
    // Once loaded, the user can move on.
    f.Select(1);
    QCOMPARE(f.SelectedRow(), 1);
    QCOMPARE(f.Saved, (QStringList{"3", "2"}));
}

void TestPublisherUi::failedDetailsKeepTextAndId() {
    TNewsWindowFixture f;
    // News 3 is loaded first so that there is a text and a stored id which the two failures below
    // could overwrite.
    f.Select(0);
    QCOMPARE(f.Saved, QStringList{"3"});
    f.Select(2); // id 1: the service answers INVALIDNEWS
    QCOMPARE(f.Text(), QStringLiteral("Third text"));
    QCOMPARE(f.Saved, QStringList{"3"});
    QCOMPARE(f.Messages.Shown,
             QStringList{"Warning: There is a trouble with this news. Contact your provider."});
    QVERIFY(f.Window.isVisible());
    QVERIFY(!f.Window.Busy());
    // Status 500 is a failure of the site, not a refusal of this item, and has a message of its
    // own. The text and the id must survive this one too.
    f.Server.Details["2"] = THttpResponse::Text("", 500);
    f.Select(1);
    QCOMPARE(f.Text(), QStringLiteral("Third text"));
    QCOMPARE(f.Messages.Shown.last(),
             QStringLiteral("Warning: There is a trouble accessing the news site. Contact your "
                            "provider."));
    QCOMPARE(f.Saved, QStringList{"3"});
}

void TestPublisherUi::closeButtonEndsShowing() {
    TNewsWindowFixture f;
    QCOMPARE(f.Window.btnExit->text(), QStringLiteral("Close"));
    QCOMPARE(f.Window.btnExit->accessibleName(), QStringLiteral("Close"));
    // Queued before exec(), which blocks in its own event loop; the click is delivered from that
    // loop and lets exec() return.
    QTimer::singleShot(0, f.Window.btnExit, &QPushButton::click);
    QCOMPARE(f.Window.exec(), int(QDialog::Accepted));
    QVERIFY(!f.Window.isVisible());
}

void TestPublisherUi::textDisplayLoadsNothingAndOpensLinksOutside() {
    TPublisherServer server;
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("local.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture has to exist and be readable. Otherwise the null resources checked below could
    // simply mean that there was no file to load.
    QVERIFY(image.save(picture));
    TOfflineTextBrowser browser;
    browser.show();
    const QUrl local = QUrl::fromLocalFile(picture);
    browser.setHtml(QStringLiteral("<img src=\"%1/remote.png\"><img src=\"%2\">")
                        .arg(server.Server.BaseUrl(), local.toString()));
    // A remote picture would be requested only after setHtml() has returned, so events run for a
    // while before the requests are counted.
    QTest::qWait(100);
    QCOMPARE(server.Server.Requests().size(), 0);
    QVERIFY(browser.loadResource(QTextDocument::ImageResource, local).isNull());
    // The document is asked too, since that is the route by which an image in the markup gets its
    // data.
    QVERIFY(browser.document()->resource(QTextDocument::ImageResource, local).isNull());

    QStringList opened;
    // Takes the place of the system browser, so the click starts no program. Returning true
    // reports that the address was opened.
    SetBrowserOpenerForTesting([&](const QString& url) {
        opened.append(url);
        return true;
    });
    browser.setHtml(QStringLiteral("<a href=\"https://example.test/more\">more</a>"));
    const QRect first = browser.cursorRect(browser.document()->find(QStringLiteral("more")));
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, first.center());
    // The opener holds a reference to the local list, so it is taken out before that list goes out
    // of scope.
    SetBrowserOpenerForTesting({});
    QCOMPARE(opened, QStringList{"https://example.test/more"});
    // Following the link inside the browser would have replaced the document, so the old text
    // still being there shows that the click only went outside.
    QVERIFY(browser.toPlainText().contains(QStringLiteral("more")));
}

// Each row: an element nested 3,000 deep (about 100 KB of markup).
void TestPublisherUi::deeplyNestedTextIsShownFlat_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    // Opening takes 15 characters and closing 18, so 3,000 levels come to 99,000 characters.
    QTest::newRow("tables") << "<table><tr><td>"
                            << "</td></tr></table>";
    QTest::newRow("tables never closed") << "<table><tr><td>x<td>"
                                         << "";
    QTest::newRow("lists") << "<ul><li>"
                           << "</li></ul>";
    QTest::newRow("blocks") << "<div>"
                            << "</div>";
}

void TestPublisherUi::deeplyNestedTextIsShownFlat() {
    QFETCH(QString, open);
    QFETCH(QString, close);
    const QString html = open.repeated(3000) + QStringLiteral("the news") + close.repeated(3000);
    TNewsWindowFixture f;
    f.Server.Details.insert("3", THttpResponse::Text(html.toLatin1() + Ok));
    f.Select(0);
    QTest::qWait(50); // laid out and painted
    QVERIFY(f.Text().contains(QStringLiteral("the news")));
    QCOMPARE(f.Saved, QStringList{"3"});
}

void TestPublisherUi::rowWithoutValidIdAsksAndStoresNothing() {
    // The first id starts with a digit but goes on with marker-like text. It has to be dropped as
    // a whole, not cut down to 1, while its title is still listed.
    TNewsWindowFixture f({"1<%%/LastNewsId%%><%%Welcome1%%>x^Injected^today", "2^Second news^x"});
    QCOMPARE(f.Window.lvwItems->topLevelItem(0)->text(0), QStringLiteral("Injected"));
    QCOMPARE(f.Window.lvwItems->topLevelItem(0)->text(2), QString());
    f.Select(0);
    QVERIFY(f.Server.Server.Requests().isEmpty());
    QVERIFY(f.Saved.isEmpty());
    QCOMPARE(f.Messages.Shown,
             QStringList{"Warning: There is a trouble with this news. Contact your provider."});
    // The refused row must not block the list. This record has an odd date but a valid id, and the
    // id alone decides.
    f.Select(1);
    QCOMPARE(f.Saved, QStringList{"2"});
}

void TestPublisherUi::noticeBelowLeftOfAnchorAndReplaced() {
    TNoticeWindow f;
    QWidget& window = f.Window;
    QPushButton* button = f.Button;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint anchor = NoticeAnchorOf(button);
    QCOMPARE(anchor, window.mapToGlobal(QPoint(301 + 15, 11 + 12)));

    TNewsNotice notice(&window);
    notice.ShowAt(anchor, QStringLiteral("You've Got A Message!\r\nSpring sale"));
    QVERIFY(notice.isVisible());
    // Inside the window, not a window of its own over other applications.
    QVERIFY(!notice.isWindow());
    QCOMPARE(notice.parentWidget(), &window);
    QCOMPARE(notice.Text(), QStringLiteral("You've Got A Message!\r\nSpring sale"));
    QCOMPARE(notice.mapToGlobal(QPoint(notice.width(), 0)), anchor);
    const int oneTitleWidth = notice.width();

    notice.ShowAt(anchor, QStringLiteral("You've Got A Message!\r\nA much longer title this time"));
    QVERIFY(notice.isVisible());
    QVERIFY(notice.width() > oneTitleWidth);
    QCOMPARE(notice.mapToGlobal(QPoint(notice.width(), 0)).x(), anchor.x());
    QCOMPARE(
        notice.findChildren<TNewsNotice*>().size() + window.findChildren<TNewsNotice*>().size(), 1);
    QTest::mouseClick(&notice, Qt::LeftButton);
    QVERIFY(!notice.isVisible());
}

// Each row: how the window the notice belongs to goes away.
void TestPublisherUi::noticeEndsWithItsWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("hidden") << "hide";
    QTest::newRow("minimised") << "minimise";
    QTest::newRow("closed") << "close";
}

void TestPublisherUi::noticeEndsWithItsWindow() {
    QFETCH(QString, how);
    TNoticeWindow f;
    QWidget& window = f.Window;
    QPushButton* button = f.Button;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Made for a child, as the main window makes it: it follows the child's window.
    auto* notice = new TNewsNotice(button);
    notice->ShowAt(NoticeAnchorOf(button), QStringLiteral("You've Got A Message!\r\nSale"));
    QVERIFY(notice->isVisible());
    if (how == QLatin1String("hide"))
        window.hide();
    else if (how == QLatin1String("minimise"))
        window.showMinimized();
    else
        window.close();
    // Retried while events run, because the window's change of state need not reach the notice
    // within the call above.
    QTRY_VERIFY(!notice->isVisible());
    // Nor does a notice come up while the window is away.
    notice->ShowAt(NoticeAnchorOf(button), QStringLiteral("You've Got A Message!\r\nLater"));
    // Gives a notice that was only queued for showing the chance to appear before the check.
    QApplication::processEvents();
    QVERIFY(!notice->isVisible());
}

INKRIDER_TEST_MAIN(TestPublisherUi, QApplication)
#include "tst_publisher_ui.moc"
