// The main window on the desktop: the article fields at every size and splitter position, where
// the window opens, what it keeps for the next start, the keyboard, and what assistive tools read.
#include "Accessibility.h"
#include "Captions.h"
#include "DefaultBrowser.h"
#include "FAbout.h"
#include "FAccounts.h"
#include "FBrowser.h"
#include "FMain.h"
#include "FNews.h"
#include "Glyphs.h"
#include "HttpClient.h"
#include "InstallationSettings.h"
#include "LiveUpdate.h"
#include "MessageBox.h"
#include "NewsClient.h"
#include "NewsNotice.h"
#include "NewsProtocol.h"
#include "PublisherServices.h"
#include "SequenceText.h"
#include "SettingsFile.h"
#include "SubmitEngine.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WindowFixture.h"
#include "WindowPlacement.h"
#include "WindowState.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <QXmlStreamReader>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {
// Goes into the brand that keyboard() applies. The opener set in init() records the address, so no
// browser starts for it.
const QString HelpAddress = QStringLiteral("https://help.example/inkrider");
// Left, top, right, bottom. The rectangles expected in placeWindow_data() are worked out from
// these numbers, and so are the 8 (4 + 4) and the 40 (36 + 4) that placeWindow() adds to the
// minimum, so they change together.
const QMargins Frame(4, 36, 4, 4);

// Both pointers belong to the window that ArticleFields() was asked about and are valid only while
// that window lives.
struct TField {
    QLabel* Label;
    QWidget* Input;
    bool Above; // the label stands above its input (the memos), not to its left
};

// Finds the pairs through QLabel::buddy(), so a new field takes part in the checks once its label
// has a buddy. A label without one is passed over here; the count in CheckArticleFields() notices
// when a field drops out that way.
QList<TField> ArticleFields(const TMainComponents& c) {
    QList<TField> fields;
    for (QLabel* label : c.grpArticle->findChildren<QLabel*>())
        if (label->buddy())
            fields.append(
                {label, label->buddy(), qobject_cast<QPlainTextEdit*>(label->buddy()) != nullptr});
    return fields;
}

// The smallest width at which a person can still work in the input, in its own font.
int UsableWidth(const QWidget* input) {
    const QFontMetrics metrics = input->fontMetrics();
    // A combo box has to show its longest entry, so the widest item text sets the limit. With no
    // items the limit is 0 and any width passes.
    if (const auto* combo = qobject_cast<const QComboBox*>(input)) {
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
        return widest;
    }
    // Twenty average characters for a memo, ten for a single line. Because the measure comes from
    // the input's own font, a skin with larger letters raises the demand by itself.
    return metrics.averageCharWidth() * (qobject_cast<const QPlainTextEdit*>(input) ? 20 : 10);
}

// A memo needs two lines, so that a person sees the line above or below the caret too; a
// single-line input needs the height of its font.
int UsableHeight(const QWidget* input) {
    const QFontMetrics metrics = input->fontMetrics();
    return qobject_cast<const QPlainTextEdit*>(input) ? 2 * metrics.lineSpacing()
                                                      : metrics.height();
}

QString Describe(const QWidget* widget) {
    QString text;
    // The QDebug object is a temporary that writes into text and is flushed when it is destroyed
    // at the end of this statement, so text is complete before it is returned.
    QDebug(&text) << widget->objectName() << widget->geometry();
    return text;
}

// Every article input and its label inside the group, clear of each other and of the group's
// title, the label readable in full and the input at a usable size.
void CheckArticleFields(const TMainComponents& c) {
    // The contents rectangle leaves out the title and the frame of the group. It is in the group's
    // coordinates, and geometry() is in those of the parent, so the comparison below holds for
    // labels and inputs that are direct children of the group.
    const QRect inside = c.grpArticle->contentsRect();
    const QList<TField> fields = ArticleFields(c);
    // Title, keywords, URL, email, author, category, summary, body and resource box. A failed
    // check returns from this helper but not from the test that called it, which goes on to its
    // next check with the failure already recorded.
    QCOMPARE(fields.size(), 9);
    QList<QWidget*> all;
    for (const TField& f : fields) {
        all << f.Label << f.Input;
        for (const QWidget* w : {static_cast<QWidget*>(f.Label), f.Input}) {
            QVERIFY2(w->isVisible(), qPrintable(Describe(w)));
            // geometry() is what the layout gave the widget, so a field pushed past the edge of
            // the group fails even though it still counts as visible.
            QVERIFY2(inside.contains(w->geometry()),
                     qPrintable(Describe(w) + " outside " + QString::number(inside.width())));
        }
        // The size hint of the label covers its text in the current font; a narrower label would
        // cut it.
        QVERIFY2(f.Label->width() >= f.Label->sizeHint().width(), qPrintable(Describe(f.Label)));
        QVERIFY2(f.Label->height() >= f.Label->fontMetrics().height(),
                 qPrintable(Describe(f.Label)));
        QVERIFY2(f.Input->width() >= UsableWidth(f.Input), qPrintable(Describe(f.Input)));
        QVERIFY2(f.Input->height() >= UsableHeight(f.Input), qPrintable(Describe(f.Input)));
        // The label stays with its input: on its row at its left, or just above it.
        const QRect l = f.Label->geometry();
        const QRect i = f.Input->geometry();
        // The gap is measured in label heights to follow the font. With a label 16 pixels high
        // whose bottom is at 100, the input may start from 101 to 147. A label at the side has to
        // have its middle within the height of the input.
        if (f.Above)
            QVERIFY2(l.bottom() < i.top() && i.top() - l.bottom() < 3 * l.height(),
                     qPrintable(Describe(f.Label)));
        else
            QVERIFY2(l.right() < i.left() && l.center().y() >= i.top() &&
                         l.center().y() <= i.bottom(),
                     qPrintable(Describe(f.Label)));
    }
    // Each pair is looked at once, as b starts after a: nine labels and nine inputs make 18
    // widgets and 153 pairs. Rectangles that merely touch do not intersect.
    for (qsizetype a = 0; a < all.size(); ++a)
        for (qsizetype b = a + 1; b < all.size(); ++b)
            QVERIFY2(!all[a]->geometry().intersects(all[b]->geometry()),
                     qPrintable(Describe(all[a]) + " overlaps " + Describe(all[b])));
}

// Every button shown on the main page shows its whole caption.
void CheckButtonCaptions(const TMainComponents& c) {
    for (const QPushButton* button : c.stsMain->findChildren<QPushButton*>()) {
        // isVisibleTo() asks whether the button would show if the page did, so a button hidden on
        // purpose is not held to its width.
        if (!button->isVisibleTo(c.stsMain))
            continue;
        // The mnemonic mark takes no room on the button, so it is removed before the text is
        // measured.
        const QString caption = QString(button->text()).remove(QLatin1Char('&'));
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(caption),
                 qPrintable(Describe(button) + " cuts \"" + caption + "\""));
    }
}

// Drags a splitter so that its second pane asks for size; the splitter keeps both panes at
// their minimum at least.
void DragSplitter(QSplitter* splitter, int second) {
    // Zero is the value in the data rows for a splitter nobody touched.
    if (second <= 0)
        return;
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.at(0) + sizes.at(1);
    // The two sizes add up to the present total where possible: with 600 and 300, asking for 320
    // sets 580 and 320. Asking for 5000 sets 1 and 5000, which the splitter scales to the room it
    // has and to the panes' minimums. The first size stays at 1 or more because 0 would collapse
    // that pane.
    splitter->setSizes({std::max(1, total - second), second});
}
} // namespace

// Tests build a TfrmMain of their own on a folder with an empty database and read its widgets
// through Components(). What outlasts a window is on disk below FConfig, and that is how the tests
// of the next start work: one window is destroyed, a second one is built on the same files.
// Application-wide state, such as the palette and the icon theme, is put back by the test that
// changes it.
class TestDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after every test function, and for data-driven
    // ones around every row, so no row sees the settings another one left.
    void init();
    void cleanup();
    void desktopIconsWhereTheThemeNamesThem();
    void desktopPaletteDarkIncluded();
    void glyphsCrispAtEveryScale();
    void articleFieldsStayUsable_data();
    void articleFieldsStayUsable();
    void designedSizes();
    void placeWindow_data();
    void placeWindow();
    void restoredOrPlaced_data();
    void restoredOrPlaced();
    void opensInsideTheScreen();
    void keepsGeometryAndSplittersForTheNextStart();
    void keepsRunOptionsForTheNextStart();
    void restoresOnlyWhatStillFits_data();
    void restoresOnlyWhatStillFits();
    void keyboard_data();
    void keyboard();
    void brandWithoutMakeMoneyCaptionKeepsTheWindowsOwn_data();
    void brandWithoutMakeMoneyCaptionKeepsTheWindowsOwn();
    void logShowsItsFocus();
    void everyControlIsReachedByTab();
    void accountsWindowHasTheMainWindowsFont_data();
    void accountsWindowHasTheMainWindowsFont();
    void statusTextsReachAssistiveTools();
    void inputsAreLabelled();
    void onlyShownWindowsAreOffered();
    void everyWindowTextIsInTheTranslationTemplate();
    void messageTextIsInTheTranslationTemplate_data();
    void messageTextIsInTheTranslationTemplate();

private:
    // Replacing the pointer in init() deletes the previous directory together with the files in
    // it.
    std::unique_ptr<QTemporaryDir> FConfig;
    // The installation folder handed to the windows. It lasts as long as the test object and is
    // shared by the tests, so a file put there is still present in later ones.
    QTemporaryDir FFolder;
    // Addresses the windows asked to open, in order, since the last init().
    QStringList FOpened;
};

void TestDesktop::init() {
    // Each test starts as a first start: no window settings kept from another.
    FConfig = std::make_unique<QTemporaryDir>();
    // Has to be set before a TfrmMain is built, since the window takes its kept settings while it
    // is constructed. The tests find window.ini and run.ini in the inkrider folder below this
    // path.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig->path()));
    FOpened.clear();
    // Answers every message with true, so a test need not wait for a person to press a button.
    TMessageBox::SetScriptForTesting([](TMessageKind, const QString&) { return true; });
    // Records the address and reports success. The lambda holds this, which is why cleanup() takes
    // it out again.
    SetBrowserOpenerForTesting([this](const QString& url) {
        FOpened.append(url);
        return true;
    });
    QVERIFY(FFolder.isValid());
    // Written anew before each test, so a window always finds the seed of its database in the
    // installation folder.
    WriteFile(FFolder.filePath(QStringLiteral("DB/directory.sql")), EmptyDatabaseSeed);
}

void TestDesktop::cleanup() {
    // Empty functions replace both hooks, so the lambda that holds this is not left behind when
    // the test object goes.
    TMessageBox::SetScriptForTesting({});
    SetBrowserOpenerForTesting({});
}

// Each row: the window's size, where the two splitters are dragged (the size the directory
// group and the log ask for; 0 leaves the splitter alone), a skin's style sheet, and whether
// the browser panel takes its half of the window.
void TestDesktop::articleFieldsStayUsable_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("directories");
    QTest::addColumn<int>("log");
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("browser");
    // Style sheets stand in for a brand's skin here. They raise the font of every widget, and with
    // it the sizes that UsableWidth() and UsableHeight() ask for.
    const QString large = QStringLiteral("QWidget { font-size: 14pt; }");
    const QString huge = QStringLiteral("QWidget { font-size: 20pt; }");
    QTest::newRow("designed size") << QSize(990, 683) << 0 << 0 << QString() << false;
    // resize() does not go below a widget's minimum size, so the window may come out larger than
    // asked for; the checks then apply to the smallest window a person can get.
    QTest::newRow("tiny window") << QSize(320, 200) << 0 << 0 << QString() << false;
    QTest::newRow("1024x600 screen") << QSize(1016, 520) << 0 << 0 << QString() << false;
    // This size and the next are the ones placeWindow_data() expects for the same two screens: 845
    // by 419 and 920 by 500.
    QTest::newRow("1280x720 at 1.5x") << QSize(845, 419) << 0 << 0 << QString() << false;
    QTest::newRow("1920x1080 at 2x") << QSize(920, 500) << 0 << 0 << QString() << false;
    QTest::newRow("narrow and tall") << QSize(600, 1100) << 0 << 0 << QString() << false;
    QTest::newRow("wide and short") << QSize(1900, 380) << 0 << 0 << QString() << false;
    QTest::newRow("large screen") << QSize(2560, 1400) << 0 << 0 << QString() << false;
    // 5000 is more than the splitter has in this window, so the other pane is pressed to its
    // minimum. The 1 in the next row does the reverse and presses the dragged pane.
    QTest::newRow("directories dragged wide") << QSize(990, 683) << 5000 << 0 << QString() << false;
    QTest::newRow("directories dragged narrow") << QSize(990, 683) << 1 << 0 << QString() << false;
    QTest::newRow("log dragged up") << QSize(990, 683) << 0 << 5000 << QString() << false;
    QTest::newRow("log dragged down") << QSize(990, 683) << 0 << 1 << QString() << false;
    QTest::newRow("both dragged, small window")
        << QSize(700, 450) << 5000 << 5000 << QString() << false;
    QTest::newRow("large font") << QSize(990, 683) << 0 << 0 << large << false;
    QTest::newRow("large font, directories wide")
        << QSize(990, 683) << 5000 << 5000 << large << false;
    QTest::newRow("huge font, small window") << QSize(640, 480) << 5000 << 0 << huge << false;
    QTest::newRow("browser shown") << QSize(1400, 820) << 0 << 0 << QString() << true;
    QTest::newRow("browser shown, 1024x600 screen")
        << QSize(1016, 520) << 0 << 0 << QString() << true;
    QTest::newRow("browser shown, large font") << QSize(1400, 820) << 0 << 0 << large << true;
}

void TestDesktop::articleFieldsStayUsable() {
    QFETCH(QSize, size);
    QFETCH(int, directories);
    QFETCH(int, log);
    QFETCH(QString, skin);
    QFETCH(bool, browser);
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    // The skin arrives after the window is shown, so the layout has to follow a change of font in
    // a window that is already laid out.
    if (!skin.isEmpty())
        window.setStyleSheet(skin);
    // Size first, then the browser panel, then the splitters: each step changes the room the next
    // one divides, and a splitter dragged earlier would be moved again by the resize.
    window.resize(size);
    if (browser)
        QTest::mouseClick(c.btnShowBrowser, Qt::LeftButton);
    // Layout changes travel as posted events. Without this, DragSplitter() would read the sizes
    // from before the resize.
    QApplication::processEvents();
    // The click has to have brought up the panel, or the browser rows would check the plain layout
    // under another name.
    QCOMPARE(c.frmBrowser->isVisible(), browser);
    DragSplitter(c.splDirectories, directories);
    DragSplitter(c.splLog, log);
    QApplication::processEvents();
    CheckArticleFields(c);
    CheckButtonCaptions(c);
    // The status bar stays in the window, whatever the page needs.
    QVERIFY(window.rect().contains(c.bsSkinStatusBar1->geometry()));
}

void TestDesktop::designedSizes() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    // Set explicitly, because on a small screen the window opens smaller than its design and the
    // pixel numbers below would not apply.
    window.resize(TfrmMain::DesignSize);
    QApplication::processEvents();
    // These four numbers are pixels at the design size. They depend on the fixed 96 dpi that
    // main() asks for.
    QCOMPARE(c.edtAuthor->width(), 243);
    QCOMPARE(c.cbxCategory->width(), 318);
    QCOMPARE(c.memSummary->height(), 57);
    QCOMPARE(c.memResourceBox->height(), 52);

    // Growing, the wide fields and the memos widen, Author and Category keep their width, the
    // body takes the height and the resource box stays at the bottom.
    auto geometries = [&] {
        QList<QRect> all;
        for (QWidget* w : {(QWidget*)c.edtTitle, (QWidget*)c.edtKeywords, (QWidget*)c.edtURL,
                           (QWidget*)c.edtEmail, (QWidget*)c.edtAuthor, (QWidget*)c.cbxCategory,
                           (QWidget*)c.memSummary, (QWidget*)c.memBody, (QWidget*)c.memResourceBox})
            all << w->geometry();
        return all;
    };
    const QList<QRect> before = geometries();
    // QRect::bottom() is the last row inside the rectangle, so this is one more than the visible
    // gap: a group 500 high with the box ending at row 489 gives 11 for 10 free rows. The same
    // formula is used after the resize, so the difference does not matter.
    const int bottomGap = c.grpArticle->height() - c.memResourceBox->geometry().bottom();
    // The full 200 pixels of width and 100 of height are expected to reach the article group,
    // which means that the directory group and the log keep their sizes as the window grows.
    window.resize(TfrmMain::DesignSize + QSize(200, 100));
    QApplication::processEvents();
    const QList<QRect> after = geometries();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(after[i].width(), before[i].width() + 200);
    QCOMPARE(after[4].width(), before[4].width());
    QCOMPARE(after[5].width(), before[5].width());
    for (int i = 6; i < 9; ++i)
        QCOMPARE(after[i].width(), before[i].width() + 200);
    QCOMPARE(after[6].height(), before[6].height());
    // The body alone takes the extra height; the checks before and after it hold the summary and
    // the resource box to theirs.
    QCOMPARE(after[7].height(), before[7].height() + 100);
    QCOMPARE(after[8].height(), before[8].height());
    QCOMPARE(c.grpArticle->height() - c.memResourceBox->geometry().bottom(), bottomGap);
}

// Each row: a screen's available area (less panels and docks, in the desktop's pixels after
// scaling), the size the window asks for, its minimum, and where it goes (frame 4/36/4/4).
void TestDesktop::placeWindow_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("placed");
    // With the frame, the design is 998 by 723. Where that fits, the framed window is centred;
    // where it does not, the size is cut to the area less the frame, but not below the minimum.
    // The expected rectangles are those of the content, without the frame.
    const QSize design(990, 683);
    const QSize minimum(320, 94);
    // Across, 1920 - 998 leaves 922, half is 461, and the left frame makes it 465. Down, 1040 -
    // 723 leaves 317, of which 158 go above, and the title bar makes it 194.
    QTest::newRow("1920x1080, panel at the bottom")
        << QRect(0, 0, 1920, 1040) << design << minimum << QRect(465, 194, 990, 683);
    // The width fits, the height does not: 573 - 40 leaves 533 for the content, which starts 36
    // below the panel, at 27 + 36 = 63.
    QTest::newRow("1024x600, panel at the top")
        << QRect(0, 27, 1024, 573) << design << minimum << QRect(17, 63, 990, 533);
    // An odd remainder: 1093 - 998 leaves 95, and the expected position puts 48 of them at the
    // left, so the content starts at 48 + 4 = 52. A different way of rounding the centre would
    // show here as one pixel.
    QTest::newRow("1366x768 at 1.25x")
        << QRect(0, 0, 1093, 590) << design << minimum << QRect(52, 36, 990, 550);
    // Neither side fits, so the framed window fills the area: 853 - 8 = 845 and 459 - 40 = 419,
    // starting at 4 and at 21 + 36 = 57.
    QTest::newRow("1280x720 at 1.5x")
        << QRect(0, 21, 853, 459) << design << minimum << QRect(4, 57, 845, 419);
    QTest::newRow("1920x1080 at 2x, dock at the left")
        << QRect(32, 0, 928, 540) << design << minimum << QRect(36, 36, 920, 500);
    // Negative coordinates are ordinary for a screen left of the primary one. The position has to
    // be counted from the corner of the area and not from zero.
    QTest::newRow("screen left of the primary")
        << QRect(-1280, 100, 1280, 1024) << design << minimum << QRect(-1134, 286, 990, 683);
    // Only 292 pixels are free across, less than the minimum of 320, so the width stays at 320 and
    // the window runs off at the right. The height still fits: 200 - 40 = 160 is above the minimum
    // of 94.
    QTest::newRow("smaller than the minimum: title bar stays")
        << QRect(0, 0, 300, 200) << design << minimum << QRect(4, 36, 320, 160);
}

void TestDesktop::placeWindow() {
    QFETCH(QRect, available);
    QFETCH(QSize, wanted);
    QFETCH(QSize, minimum);
    QFETCH(QRect, placed);
    const QRect result = PlaceWindow(available, wanted, minimum, Frame);
    // Moving the top edge up by the title bar gives the point where that bar begins. If it were
    // off the screen, a person could not take hold of the window to move it.
    QCOMPARE(result, placed);
    // The title bar is always on the screen; the whole frame too when the minimum allows.
    QVERIFY(available.contains(result.adjusted(0, -Frame.top(), 0, 0).topLeft()));
    // In the last row 320 + 8 is more than 300, so the whole frame cannot fit and this check does
    // not apply.
    if (minimum.width() + 8 <= available.width() && minimum.height() + 40 <= available.height())
        QVERIFY(available.contains(result.marginsAdded(Frame)));
}

// Each row: the rectangle kept from the last session (null: none), the screens' available
// areas now, and whether it is used (else the window is placed afresh on the first area).
void TestDesktop::restoredOrPlaced_data() {
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<bool>("used");
    // The two areas lie side by side, so x = 1920 is the first column of the second screen.
    const QRect primary(0, 0, 1920, 1040);
    const QRect second(1920, 0, 1280, 1024);
    QTest::newRow("nothing kept") << QRect() << QList<QRect>{primary} << false;
    QTest::newRow("inside the screen")
        << QRect(100, 100, 800, 600) << QList<QRect>{primary} << true;
    QTest::newRow("on a second screen still there")
        << QRect(2000, 100, 800, 600) << QList<QRect>{primary, second} << true;
    QTest::newRow("on a screen that is gone")
        << QRect(2000, 100, 800, 600) << QList<QRect>{primary} << false;
    QTest::newRow("larger than the screen now")
        << QRect(0, 40, 1900, 1000) << QList<QRect>{QRect(0, 0, 1024, 600)} << false;
    // The content starts at 10, but the title bar needs 36 above it and would begin at -26.
    QTest::newRow("title bar above the screen")
        << QRect(100, 10, 800, 600) << QList<QRect>{primary} << false;
    // The content runs from 1800 to 2200 and so has 120 columns on the first screen and 280 on the
    // second. Covering both is not enough; the window has to fit into one area.
    QTest::newRow("across two screens")
        << QRect(1800, 100, 400, 300) << QList<QRect>{primary, second} << false;
    QTest::newRow("smaller than the minimum")
        << QRect(100, 100, 200, 50) << QList<QRect>{primary} << false;
}

void TestDesktop::restoredOrPlaced() {
    QFETCH(QRect, saved);
    QFETCH(QList<QRect>, areas);
    QFETCH(bool, used);
    const QSize design(990, 683);
    const QSize minimum(320, 94);
    // A null rectangle in the data row stands for nothing kept, which the function takes as an
    // empty optional.
    const std::optional<QRect> kept = saved.isNull() ? std::nullopt : std::optional(saved);
    const QRect result = RestoredOrPlaced(kept, areas, areas.first(), design, minimum, Frame);
    // The fallback is compared with PlaceWindow() itself, whose results have their own test, so
    // this one is about the choice between the two.
    QCOMPARE(result, used ? saved : PlaceWindow(areas.first(), design, minimum, Frame));
}

void TestDesktop::opensInsideTheScreen() {
    TfrmMain window(FFolder.path());
    ShowAndSettle(window);
    const QRect available = window.screen()->availableGeometry();
    // The window's geometry is its content alone, so the frame it is assumed to get is added
    // before it is compared with the screen.
    QVERIFY2(available.contains(window.geometry().marginsAdded(AssumedWindowFrame)),
             qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                            .arg(window.x())
                            .arg(window.y())
                            .arg(window.width())
                            .arg(window.height())
                            .arg(available.width())
                            .arg(available.height())));
    QVERIFY(window.width() >= window.minimumSizeHint().width());
}

void TestDesktop::keepsGeometryAndSplittersForTheNextStart() {
    // Declared outside the block, because the first window has to be destroyed before the second
    // one is built, and the values are needed after that.
    QRect geometry;
    QList<int> directories, log;
    {
        TfrmMain window(FFolder.path());
        const TMainComponents& c = window.Components();
        ShowAndSettle(window);
        const QRect available = window.screen()->availableGeometry();
        // Leaves 20 pixels free at either side and 50 above and below. The frame then lies inside
        // the screen as well, without which the rectangle would not be taken again at the next
        // start.
        window.setGeometry(
            QRect(available.topLeft() + QPoint(20, 50), available.size() - QSize(40, 100)));
        QApplication::processEvents();
        DragSplitter(c.splDirectories, 320);
        DragSplitter(c.splLog, 110);
        QApplication::processEvents();
        geometry = window.geometry();
        directories = c.splDirectories->sizes();
        log = c.splLog->sizes();
        // Makes sure that the drags were taken exactly. Had a minimum changed them, the comparison
        // at the end could pass with sizes that nobody chose.
        QCOMPARE(directories.at(1), 320);
        QCOMPARE(log.at(1), 110);
        // The settings file is looked for after this block, when the window has been closed and
        // destroyed.
        QVERIFY(window.close());
    }
    QVERIFY(QFileInfo::exists(FConfig->filePath(QStringLiteral("inkrider/window.ini"))));
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    // Compared after the window is shown and settled, so neither showing it nor the layout may
    // move what was restored.
    QCOMPARE(window.geometry(), geometry);
    QCOMPARE(c.splDirectories->sizes(), directories);
    QCOMPARE(c.splLog->sizes(), log);
}

void TestDesktop::keepsRunOptionsForTheNextStart() {
    {
        // This window is neither shown nor closed, so the choices have to be kept when they change
        // or, at the latest, when the window is destroyed.
        TfrmMain window(FFolder.path());
        const TMainComponents& c = window.Components();
        QCOMPARE(c.cbxPace->currentText(), QStringLiteral("Paced"));
        QCOMPARE(c.cbxPace->accessibleName(), QStringLiteral("Pace:"));
        QCOMPARE(c.lblPace->buddy(), c.cbxPace);
        c.cbxPace->setCurrentIndex(c.cbxPace->findText(QStringLiteral("Fast")));
        QCOMPARE(c.lblJobs->buddy(), c.edtJobs);
        QCOMPARE(c.edtJobs->value(), 1);
        // The limit matters further down, where 9 is written into the file as a value out of
        // range.
        QCOMPARE(c.edtJobs->maximum(), 8);
        c.edtJobs->setValue(3);
    }
    {
        TfrmMain window(FFolder.path());
        QCOMPARE(window.Components().cbxPace->currentText(), QStringLiteral("Fast"));
        QCOMPARE(window.Components().edtJobs->value(), 3);
        QVERIFY(window.Engine());
        // The combo box already shows Fast while the engine still has its default: restoring the
        // choice in the window does not by itself change the engine's options.
        QCOMPARE(window.Engine()->RunOptions().Pace, TRunPace::Paced); // taken at "Submit"
    }
    // A value written by hand that is not one of the choices leaves the default.
    WriteFile(FConfig->filePath(QStringLiteral("inkrider/run.ini")), "[Run]\nPace=Fast\nJobs=9\n");
    TfrmMain window(FFolder.path());
    QCOMPARE(window.Components().cbxPace->currentText(), QStringLiteral("Paced"));
    QCOMPARE(window.Components().edtJobs->value(), 1);
}

// Each row: the window settings file as a previous session (or a person) left it, and whether
// its geometry, maximised state and splitter sizes are taken.
void TestDesktop::restoresOnlyWhatStillFits_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("geometryUsed");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("splittersUsed");
    // The same rectangle as in restoresOnlyWhatStillFits(), where the window is compared with 20,
    // 50, 760, 700. These change together.
    const QByteArray fits = "Left=20\nTop=50\nWidth=760\nHeight=700\n";
    const QByteArray splitters = "DirectorySplitter=400,320\nLogSplitter=300,110\n";
    QTest::newRow("all of it") << "[MainWindow]\n" + fits + splitters << true << false << true;
    // The geometry is turned down and the splitters are still taken, so each part of the file is
    // judged separately.
    QTest::newRow("off every screen")
        << "[MainWindow]\nLeft=9000\nTop=50\nWidth=760\nHeight=700\n" + splitters << false << false
        << true;
    // No splitter lines in this file, hence false in the last column. The geometry is that of the
    // window when it is not maximised, and it is kept beside the state.
    QTest::newRow("maximised") << "[MainWindow]\n" + fits + "Maximized=true\n"
                               << true << true << false;
    // The number of sizes has to match the number of panes. A reader that took the first two would
    // give the log 120 pixels and be noticed.
    QTest::newRow("three splitter sizes for two panes")
        << "[MainWindow]\n" + fits + "DirectorySplitter=1,2,3\nLogSplitter=300,120,5\n"
        << true << false << false;
    // A size of 0 would hide the log, so the list counts as unusable although both of its entries
    // are numbers.
    QTest::newRow("sizes that are no numbers or hide a pane")
        << "[MainWindow]\n" + fits + "DirectorySplitter=wide,narrow\nLogSplitter=300,0\n"
        << true << false << false;
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("not a settings file")
        << QByteArray("\x00\x01garbage\n", 10) << false << false << false;
}

void TestDesktop::restoresOnlyWhatStillFits() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, geometryUsed);
    QFETCH(bool, maximized);
    QFETCH(bool, splittersUsed);
    // The panes that keep their size as the window grows: the kept sizes, or those of a first
    // start at the same size.
    auto keptPanes = [](TfrmMain& window) {
        // Takes the window out of the maximised state, in which the resize below would not lead to
        // a comparable size.
        window.showNormal();
        if (!QTest::qWaitForWindowExposed(&window))
            return QList<int>();
        // The window is brought to the size the settings name, so the panes of both windows are
        // measured in the same room.
        window.resize(760, 700);
        QApplication::processEvents();
        return QList<int>{window.Components().splDirectories->sizes().at(1),
                          window.Components().splLog->sizes().at(1)};
    };
    QList<int> firstStart;
    {
        // Built before the settings file is written, so this window starts without anything kept
        // and shows the default sizes of the panes.
        TfrmMain fresh(FFolder.path());
        firstStart = keptPanes(fresh);
    }
    // Written after the fresh window is gone, so whatever that window kept for itself is replaced
    // by the content of this row.
    WriteFile(FConfig->filePath(QStringLiteral("inkrider/window.ini")), settings);
    TfrmMain window(FFolder.path());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Checked before the window is shown: the constructor has already placed it.
    if (geometryUsed)
        QCOMPARE(window.geometry(), QRect(20, 50, 760, 700));
    else
        QCOMPARE(window.geometry(), PlaceWindow(available, TfrmMain::DesignSize,
                                                window.minimumSizeHint(), AssumedWindowFrame));
    QCOMPARE(bool(window.windowState() & Qt::WindowMaximized), maximized);
    // 320 and 110 are the second numbers of the two splitter lines. Otherwise the panes have to be
    // exactly those of a first start.
    QCOMPARE(keptPanes(window), splittersUsed ? QList<int>({320, 110}) : firstStart);
}

// Each row: the control with the keyboard focus, the key with its modifiers, and the button
// whose action runs (empty: none).
void TestDesktop::keyboard_data() {
    // Controls and buttons are given by object name, which is how keyboard() finds the target and
    // recognises the clicks.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("pressed");
    const int none = Qt::NoModifier;
    QTest::newRow("Enter on a focused button")
        << "btnSelectAll" << int(Qt::Key_Return) << none << "btnSelectAll";
    // The Enter key of the keypad has its own key code and carries the keypad modifier, so a
    // handler that knows only Return would miss it. The Ctrl row below covers the same difference.
    QTest::newRow("keypad Enter on a focused button")
        << "btnClear" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "btnClear";
    QTest::newRow("Enter on a focused picture button")
        << "btnHelp" << int(Qt::Key_Return) << none << "btnHelp";
    // Guards against a default button, which would submit an article while its title is still
    // being typed.
    QTest::newRow("Enter in an edit presses nothing")
        << "edtTitle" << int(Qt::Key_Return) << none << "";
    QTest::newRow("Ctrl+Return in the body submits")
        << "memBody" << int(Qt::Key_Return) << int(Qt::ControlModifier) << "btnSubmit";
    QTest::newRow("Ctrl+keypad Enter in the title submits")
        << "edtTitle" << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier)
        << "btnSubmit";
    QTest::newRow("Escape stops") << "edtKeywords" << int(Qt::Key_Escape) << none << "btnStop";
    // The focus is in a memo, so the key has to work as a shortcut of the whole window and not
    // just on the button.
    QTest::newRow("F1 opens the help") << "memSummary" << int(Qt::Key_F1) << none << "btnHelp";
    QTest::newRow("Alt+S submits")
        << "edtURL" << int(Qt::Key_S) << int(Qt::AltModifier) << "btnSubmit";
    QTest::newRow("Alt+T stops") << "edtURL" << int(Qt::Key_T) << int(Qt::AltModifier) << "btnStop";
    QTest::newRow("Alt+L selects all directories")
        << "memBody" << int(Qt::Key_L) << int(Qt::AltModifier) << "btnSelectAll";
    QTest::newRow("Alt+C clears the selection")
        << "edtEmail" << int(Qt::Key_C) << int(Qt::AltModifier) << "btnClear";
}

void TestDesktop::keyboard() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, pressed);
    TfrmMain window(FFolder.path());
    TWindowBrand brand;
    brand.AppHelpURL = HelpAddress;
    // Applied before the key is pressed, since the help address comes from the brand.
    QVERIFY(window.ApplyBrand(brand).Ok);
    ShowAndSettle(window);
    QApplication::setActiveWindow(&window);
    // Focus and shortcuts work in the active window, and activation arrives through events, so the
    // test waits for it.
    QTRY_VERIFY(window.isActiveWindow());

    QStringList clicked;
    // Listens to all buttons and not just the expected one, so a key that presses a second button
    // fails the comparison of the lists.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::clicked, this,
                [&clicked, button] { clicked << button->objectName(); });
    auto* target = window.findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // Ctrl+Return has to submit without also putting a line break into the body; the check after
    // the key press compares with this text.
    const QString bodyBefore = window.Components().memBody->toPlainText();

    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A mnemonic presses its button with a short animation; give it the time it takes.
    QTest::qWait(250);
    if (pressed == QLatin1String("btnHelp")) {
        // F1 asks for help without a button press; either way the help address opens once.
        QCOMPARE(FOpened, QStringList{HelpAddress});
        QVERIFY(clicked.isEmpty() || clicked == QStringList{pressed});
    } else {
        QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList{pressed});
        QVERIFY(FOpened.isEmpty());
    }
    if (modifiers & Qt::ControlModifier)
        QCOMPARE(window.Components().memBody->toPlainText(), bodyBefore);
    // Shows that the stop reached the window's own state and did not end with the button being
    // pressed.
    if (pressed == QLatin1String("btnStop"))
        QVERIFY(window.StopRequested());
}

// Each row: the brand settings document, and the caption the button shows.
void TestDesktop::brandWithoutMakeMoneyCaptionKeepsTheWindowsOwn_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("caption");
    // A setting is written as its value between an opening and a closing mark that carry its name.
    const QString name = QStringLiteral("<%%ApplicationName%%>Acme<%%/ApplicationName%%>");
    QTest::newRow("no caption named") << name << QStringLiteral("&Make Money");
    // In the text of a button a single ampersand marks a mnemonic, so the one in the brand's plain
    // text has to be doubled to be shown.
    QTest::newRow("the brand's caption")
        << name + QStringLiteral("<%%MakeMoneyButton%%>Earn & learn<%%/MakeMoneyButton%%>")
        << QStringLiteral("Earn && learn");
}

void TestDesktop::brandWithoutMakeMoneyCaptionKeepsTheWindowsOwn() {
    QFETCH(QString, document);
    QFETCH(QString, caption);
    // An installation of its own: the brand file stays out of the other tests' windows.
    QTemporaryDir folder;
    WriteFile(folder.filePath(QStringLiteral("DB/directory.sql")), EmptyDatabaseSeed);
    // Written before the window is built, because the window reads its brand from this folder
    // while it is constructed. An empty result means that the file was written.
    QVERIFY(EncryptSettingsData(document.toLatin1(),
                                folder.filePath(QStringLiteral("dbsettings.dat")),
                                QString::fromLatin1(DefaultSettingsPassPhrase))
                .isEmpty());
    TfrmMain window(folder.path());
    // Proves that the brand was loaded. Without this, the row that names no caption would also
    // pass with a file that was never read.
    QVERIFY(window.windowTitle().startsWith(QLatin1String("Acme")));
    QCOMPARE(window.Components().btnMakeMoney->text(), caption);
    // The accessible name is the caption without its mnemonic marks, so a screen reader does not
    // read them out.
    QCOMPARE(window.Components().btnMakeMoney->accessibleName(), PlainCaption(caption));
}

void TestDesktop::logShowsItsFocus() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    QApplication::setActiveWindow(&window);
    c.rchSubLog->setPlainText(QStringLiteral("12/14/2024 10:00:00 Process Completed"));

    // Tab reaches the read-only log, which then has a caret for reading and copying.
    c.edtTitle->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), c.edtTitle);
    // Tab is sent to whichever widget has the focus, so the focus moves on step by step. The limit
    // of 40 ends the loop if the log is not in the tab order, and the comparison after it then
    // fails.
    for (int i = 0; i < 40 && QApplication::focusWidget() != c.rchSubLog; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), c.rchSubLog);
    QVERIFY(c.rchSubLog->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // The change of focus repaints the log through events; they are handled before the picture is
    // taken.
    QApplication::processEvents();
    const QImage focused = c.rchSubLog->grab().toImage();

    c.edtTitle->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), c.edtTitle);
    QApplication::processEvents();
    const QImage unfocused = c.rchSubLog->grab().toImage();
    QCOMPARE(focused.size(), unfocused.size());
    // The frame itself tells the two apart, not just the caret inside.
    QRgb frameFocused = focused.pixel(focused.width() / 2, 0);
    QRgb frameUnfocused = unfocused.pixel(unfocused.width() / 2, 0);
    QVERIFY(frameFocused != frameUnfocused);
}

// Whatever the mouse can use on the main page the keyboard reaches too, a banner that opens an
// address included, and Enter or Space on it does what a click does.
void TestDesktop::everyControlIsReachedByTab() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    // A real picture file, so the banner is loaded and shown; without one there would be no banner
    // to reach.
    QImage picture(60, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString banner = FFolder.filePath(QStringLiteral("banner.png"));
    QVERIFY(picture.save(banner));
    TWindowBrand brand;
    brand.BannerPicturePath = banner;
    brand.BannerPictureFormat = "png";
    brand.BannerClickURL = QStringLiteral("https://sponsor.example/");
    QVERIFY(window.ApplyBrand(brand).Ok);
    ShowAndSettle(window);
    QApplication::setActiveWindow(&window);
    QTRY_VERIFY(window.isActiveWindow());

    QList<QWidget*> controls;
    for (QWidget* w : c.stsMain->findChildren<QWidget*>()) {
        // A spin box is one control: its text field is a part of it.
        if (!w->isVisibleTo(&window) || !w->isEnabled() ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        const auto* label = qobject_cast<QLabel*>(w);
        // A label counts as a control if its text holds a link or if it shows the pointing hand,
        // the two signs of something to click.
        const bool clickable = label && (label->text().contains(QLatin1String("href")) ||
                                         label->cursor().shape() == Qt::PointingHandCursor);
        if (clickable || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w))
            controls << w;
    }
    // Makes sure that the filter above recognised the banner. Otherwise it would not be looked
    // for, and the test would pass without it.
    QVERIFY(controls.contains(c.imgBanner));

    c.edtTitle->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), c.edtTitle);
    QSet<QWidget*> reached;
    // The round ends when the focus is back at the title. The limit is generous because Tab may
    // also stop at widgets that are not in the list, and it ends the loop if the focus gets stuck.
    for (int i = 0; i < 3 * controls.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The title enters the set when the round closes, so a chain that never comes back to it
        // reports the title as missing.
        reached << QApplication::focusWidget();
        if (QApplication::focusWidget() == c.edtTitle)
            break;
    }
    QStringList missing;
    for (QWidget* control : controls)
        if (!reached.contains(control))
            missing << control->objectName();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));

    const QImage unfocused = c.panBanner->grab().toImage();
    c.imgBanner->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), c.imgBanner);
    // The focus has to be visible on the banner. The whole panel is compared, so a mark drawn
    // around the picture counts too.
    QVERIFY(c.panBanner->grab().toImage() != unfocused);
    QVERIFY(c.imgBanner->accessibleDescription().contains(brand.BannerClickURL));
    QTest::keyClick(c.imgBanner, Qt::Key_Space);
    QTest::keyClick(c.imgBanner, Qt::Key_Return);
    // Once for Space and once for Return, and no further time for either.
    QCOMPARE(FOpened, QStringList(2, brand.BannerClickURL));
}

// Each row: the skin the main window wears (empty: the built-in one).
void TestDesktop::accountsWindowHasTheMainWindowsFont_data() {
    QTest::addColumn<QString>("skin");
    QTest::newRow("built-in skin") << QString();
    // A style sheet changes how fonts are passed on even when it names none, so this is a case
    // apart from having no skin.
    QTest::newRow("a brand's skin that names no font")
        << QStringLiteral("QPushButton { color: #203040; }");
    QTest::newRow("a brand's skin with a larger font")
        << QStringLiteral("QWidget { font-size: 13pt; }");
}

void TestDesktop::accountsWindowHasTheMainWindowsFont() {
    QFETCH(QString, skin);
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    if (!skin.isEmpty())
        window.setStyleSheet(skin);
    ShowAndSettle(window);
    QFont shown;
    QFont labelShown;
    bool seen = false;
    // Set before the click, since click() returns only after the accounts window has closed. The
    // timer runs inside the event loop of that window, reads its fonts and closes it; without the
    // close() the test would not go on.
    QTimer::singleShot(0, this, [&] {
        if (QWidget* accounts = QApplication::activeModalWidget()) {
            seen = accounts->objectName() == QLatin1String("frmAccounts");
            shown = accounts->font();
            // A label is read as well as the window, because a style sheet can reach the children
            // and leave the window's own font as it was, or the other way round.
            if (auto* label = accounts->findChild<QLabel*>())
                labelShown = label->font();
            accounts->close();
        }
    });
    c.btnEditAccounts->click();
    QVERIFY(seen);
    QCOMPARE(shown.pointSizeF(), c.edtTitle->font().pointSizeF());
    QCOMPARE(labelShown.pointSizeF(), c.edtTitle->font().pointSizeF());
    QCOMPARE(shown.family(), c.edtTitle->font().family());
}

// The desktop's icon theme gives the buttons their icons where it has one for the action; the
// picture buttons keep a drawn one where it has none.
void TestDesktop::desktopIconsWhereTheThemeNamesThem() {
    QTemporaryDir themes;
    // Qt recognises an icon theme by its index.theme, which also names the folders to search and
    // the size of the icons in them.
    WriteFile(themes.filePath(QStringLiteral("inkrider-test/index.theme")),
              "[Icon Theme]\nName=inkrider-test\nDirectories=32x32\n\n[32x32]\nSize=32\n");
    QVERIFY(QDir().mkpath(themes.filePath(QStringLiteral("inkrider-test/32x32"))));
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    // The theme has these two icons and no others, so the same window shows both the theme's icons
    // and the fallback.
    for (const char* name : {"mail-send", "help-contents"})
        QVERIFY(picture.save(themes.filePath(
            QStringLiteral("inkrider-test/32x32/%1.png").arg(QLatin1String(name)))));
    // The theme is a setting of the whole application, so the previous values are kept here and
    // put back at the end for the tests that follow.
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("inkrider-test"));
    {
        TfrmMain window(FFolder.path());
        const TMainComponents& c = window.Components();
        // An icon from the theme carries its theme name, and a drawn one has an empty name. This
        // tells the two apart without comparing pictures.
        QCOMPARE(c.btnSubmit->icon().name(), QStringLiteral("mail-send"));
        QCOMPARE(c.btnHelp->icon().name(), QStringLiteral("help-contents"));
        // None in this theme: the drawn picture, and no icon on a push button.
        QVERIFY(!c.btnUpdate->icon().isNull());
        QVERIFY(c.btnUpdate->icon().name().isEmpty());
        QVERIFY(c.btnStop->icon().isNull());
    }
    // With a theme that does not exist, the picture button still has to show something, while a
    // push button has its caption and goes without an icon.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    {
        TfrmMain window(FFolder.path());
        QVERIFY(!window.Components().btnHelp->icon().isNull());
        QVERIFY(window.Components().btnSubmit->icon().isNull());
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
}

// Unbranded, the window wears the desktop's palette, a dark one as well.
void TestDesktop::desktopPaletteDarkIncluded() {
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    // Set before the window is built, so it is the palette the window starts with. The window is
    // gone again before the old palette returns.
    QApplication::setPalette(dark);
    {
        TfrmMain window(FFolder.path());
        const TMainComponents& c = window.Components();
        ShowAndSettle(window);
        auto lightness = [](QWidget* widget) {
            const QImage shot = widget->grab().toImage();
            // Takes the pixel in the middle of the widget. Lightness runs from 0 to 255: the dark
            // backgrounds here are at 43 and 30, the text at 238, so the limit of 80 tells a dark
            // surface from one that stayed light.
            return QColor(shot.pixel(shot.width() / 2, shot.height() / 2)).lightness();
        };
        for (QWidget* part : std::initializer_list<QWidget*>{c.edtTitle, c.memBody, c.rchSubLog,
                                                             c.lbxDirectories, c.panMain})
            QVERIFY2(lightness(part) < 80, qPrintable(part->objectName()));
        QCOMPARE(c.edtTitle->palette().color(QPalette::Text), QColor(0xee, 0xee, 0xee));
    }
    QApplication::setPalette(before);
}

// Each drawn picture holds the sizes a 16, 24 or 32 pixel icon needs at 1.5x and 2x.
void TestDesktop::glyphsCrispAtEveryScale() {
    for (const QIcon& icon :
         {NewsGlyph(), UpdateGlyph(), HelpGlyph(), AppGlyph(), AcceptedGlyph(), RefusedGlyph()}) {
        const QList<QSize> sizes = icon.availableSizes();
        // Worked out, the nine combinations ask for six different sizes: 16, 24, 32, 36, 48 and
        // 64. For instance, 24 at 1.5x is 36, and 32 at 1.5x is 48, the same as 24 at 2x.
        for (const int side : {16, 24, 32})
            for (const qreal scale : {1.0, 1.5, 2.0})
                QVERIFY2(sizes.contains(QSize(int(side * scale), int(side * scale))),
                         qPrintable(QStringLiteral("%1 at %2").arg(side).arg(scale)));
    }
}

void TestDesktop::statusTextsReachAssistiveTools() {
    TfrmMain window(FFolder.path());
    const TMainComponents& c = window.Components();
    ShowAndSettle(window);
    QVERIFY(window.Engine());
    QAccessibleInterface* queue = QAccessible::queryAccessibleInterface(c.panQueue);
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(c.MainStatusPanel);
    // What they are is their description; what they show is their name, which a screen reader
    // speaks for a label.
    QCOMPARE(queue->text(QAccessible::Description), QStringLiteral("Pending items"));
    QCOMPARE(status->text(QAccessible::Description), QStringLiteral("Status"));
    // Before anything is counted the panel shows nothing, and its name has to be empty and not
    // fall back to the description.
    QCOMPARE(queue->text(QAccessible::Name), QString());

    // The signals are emitted in place of the engine's own work, so the texts are known and
    // nothing has to be submitted.
    Q_EMIT window.Engine()->QueueTextChanged(QStringLiteral("3 pending item(s)"));
    Q_EMIT window.Engine()->StatusTextChanged(QStringLiteral("Process aborted by user"));
    QCOMPARE(c.panQueue->text(), QStringLiteral("3 pending item(s)"));
    QCOMPARE(queue->text(QAccessible::Name), QStringLiteral("3 pending item(s)"));
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Process aborted by user"));
    // An empty text has to clear the name again, so that a screen reader does not go on reading an
    // old count.
    Q_EMIT window.Engine()->QueueTextChanged(QString());
    QCOMPARE(queue->text(QAccessible::Name), QString());

    QAccessibleInterface* main = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(main->role(), QAccessible::Window);
    QCOMPARE(main->text(QAccessible::Name), window.windowTitle());
}

void TestDesktop::inputsAreLabelled() {
    TfrmMain window(FFolder.path());
    ShowAndSettle(window);
    for (const TField& field : ArticleFields(window.Components())) {
        QAccessibleInterface* input = QAccessible::queryAccessibleInterface(field.Input);
        QStringList labels;
        // The interfaces that label this input, each paired with its relation. The names are
        // collected because there can be more than one.
        for (const auto& [other, relation] : input->relations(QAccessible::Label))
            labels << other->text(QAccessible::Name);
        // Its own label; Qt adds the group's title besides.
        QVERIFY2(labels.contains(field.Label->text()), qPrintable(labels.join(QLatin1Char('|'))));
        // The name is checked beside the relation, since an assistive tool may use either of the
        // two.
        QCOMPARE(field.Input->accessibleName(), field.Label->text());
    }
}

void TestDesktop::onlyShownWindowsAreOffered() {
    TfrmMain window(FFolder.path());
    ShowAndSettle(window);
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    // Asked of the application object, the root from which an assistive tool finds the windows.
    QCOMPARE(application->childCount(), 1);
    QCOMPARE(application->child(0)->object(), &window);
    // The child and its index have to agree in both directions, because a tool moves up and down
    // the tree.
    QCOMPARE(application->indexOfChild(application->child(0)), 0);
    window.hide();
    QCOMPARE(application->childCount(), 0);
}

namespace {
// The source texts of the translation template.
QStringList TemplateSources(const QString& path) {
    QStringList sources;
    QFile file(path);
    // A file that cannot be opened gives an empty list, and the tests then report their texts as
    // missing.
    if (!file.open(QIODevice::ReadOnly))
        return sources;
    QXmlStreamReader xml(&file);
    // atEnd() is also true after a parse error, so a damaged file ends the loop with the sources
    // read up to that point.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("source"))
            // lupdate writes control characters as elements of their own; they are left out.
            sources << xml.readElementText(QXmlStreamReader::SkipChildElements);
    return sources;
}

// Whether a text as shown comes from one of the template's sources: the same text, the caption
// without its mnemonic mark, or the source with its arguments (%1, %n) filled in.
class TTranslationTemplate {
public:
    explicit TTranslationTemplate(const QString& path) {
        for (const QString& source : TemplateSources(path)) {
            // Both forms are kept: a button's text has the mnemonic mark, an accessible name does
            // not.
            FTexts << source << PlainCaption(source);
            // Matches %1 to %9, %n and %Ln, the places that are filled in when the text is shown.
            static const QRegularExpression Argument(QStringLiteral("%(?:[1-9]|L?n)"));
            static const QRegularExpression Letter(QStringLiteral("\\p{L}"));
            // A source of arguments alone ("%1") would hold any text: it holds none here.
            if (!source.contains(Argument) || !QString(source).remove(Argument).contains(Letter))
                continue;
            QStringList pieces = source.split(Argument);
            for (QString& piece : pieces)
                piece = QRegularExpression::escape(piece);
            // The fixed pieces are escaped before they are joined, so brackets and dots in them
            // stay plain characters. A source "%n pending item(s)" becomes two pieces, an empty
            // one and the rest, and matches "3 pending item(s)".
            const QString pattern = pieces.join(QStringLiteral(".*"));
            // Anchored, so the whole text has to match and not just a part of it. The dot also
            // matches line breaks, since an argument may run over several lines.
            FPatterns << QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                            QRegularExpression::DotMatchesEverythingOption);
        }
    }
    // The text is taken by value because the next line changes it.
    bool Holds(QString shown) const {
        shown.remove(QLatin1Char('\r')); // a control character the template leaves out
        if (FTexts.contains(shown))
            return true;
        return std::any_of(FPatterns.begin(), FPatterns.end(),
                           [&](const QRegularExpression& p) { return p.match(shown).hasMatch(); });
    }

private:
    QSet<QString> FTexts;
    QList<QRegularExpression> FPatterns;
};

// What a person reads of a window and its parts, or hears of them from a screen reader.
QStringList ShownTexts(QWidget* window) {
    QStringList texts{window->windowTitle()};
    // The search goes through all levels, so the parts of nested panels are included. The window
    // is added by hand, as it is not its own child.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        texts << w->accessibleName() << w->toolTip();
        // Labels that start with a tag hold markup, which is not the text a person reads, so they
        // are left out.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().startsWith('<'))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        if (auto* tree = qobject_cast<QTreeWidget*>(w))
            for (int column = 0; column < tree->columnCount(); ++column)
                texts << tree->headerItem()->text(column);
    }
    // Actions are not widgets, so the loop above does not meet them.
    for (QAction* action : window->findChildren<QAction*>())
        texts << action->text();
    // Many widgets have no tooltip or accessible name; the empty texts they add are dropped here,
    // and repeated ones are kept once.
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}
} // namespace

void TestDesktop::everyWindowTextIsInTheTranslationTemplate() {
    // Without the template there is nothing to compare with, so the test is skipped and not
    // failed.
    if (!QFileInfo::exists(QStringLiteral(INKRIDER_TRANSLATION_TEMPLATE)))
        QSKIP("no translation template: the build found no lupdate (qt6-l10n-tools)");
    const TTranslationTemplate translations(QStringLiteral(INKRIDER_TRANSLATION_TEMPLATE));
    // The product's name is a name, not a text to translate; here it is also the brand's.
    const QString product = QStringLiteral("Inkrider");
    TfrmMain window(FFolder.path());
    TfrmAccounts accounts(nullptr, {QStringLiteral("http://one.example")}, 0, QString(), nullptr);
    TfrmAbout about({product, QStringLiteral("2.01"), QStringLiteral("2009"),
                     QStringLiteral("Example Ltd"), QStringLiteral("About text")});
    // The client is built on these two, and the news window on the client. Locals are destroyed in
    // reverse order, so each is still there while what was built on it goes away.
    THttpClient http;
    TMessageBox messages(nullptr);
    TNewsClient client(http, messages, TPublisherBrand{});
    TfrmNews news({}, client, {});
    TNewsNotice notice;
    // Collected over all windows before the check, so one run names every text that is not in the
    // template.
    QStringList missing;
    for (QWidget* shown :
         std::initializer_list<QWidget*>{&window, &accounts, &about, &news, &notice})
        for (const QString& text : ShownTexts(shown))
            if (text != product && !translations.Holds(text))
                missing << shown->metaObject()->className() + QStringLiteral(": ") + text;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(" | "))));
}

void TestDesktop::messageTextIsInTheTranslationTemplate_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("no news") << TPublisherServices::NoNewsMessage();
    QTest::newRow("news notice") << TPublisherServices::NoticeText(QString()).trimmed();
    // The replies are service codes, and the row tests the message a person gets for each of them.
    // An empty reply is a case of its own.
    for (const char* reply : {"", "CONNECTIONFAIL", "INVALIDUSER", "INVALIDPRODUCT"})
        QTest::addRow("news reply '%s'", reply)
            << NewsErrorMessage(QString::fromLatin1(reply), false);
    QTest::newRow("news item refused") << NewsErrorMessage(QStringLiteral("INVALIDNEWS"), true);
    QTest::newRow("no update") << TLiveUpdate::NoUpdatesMessage();
    QTest::newRow("updater missing") << TLiveUpdate::UpdaterMissingMessage();
    QTest::newRow("updater not started") << TLiveUpdate::UpdaterStartFailedMessage();
    QTest::newRow("update offer") << TLiveUpdate::OfferQuestion(QStringLiteral("2.02"));
    QTest::newRow("update hand-over") << TLiveUpdate::HandOverQuestion();
    // Has its number filled in, as the offer above has its version, so these rows depend on the
    // patterns and not just on equal texts.
    QTest::newRow("pending counter") << PendingText(3);
    QTest::newRow("refused address") << UnsupportedAddressText(QStringLiteral("ftp://x"));
}

// Texts the windows show in message boxes, the status bar and the log, made by the services.
void TestDesktop::messageTextIsInTheTranslationTemplate() {
    if (!QFileInfo::exists(QStringLiteral(INKRIDER_TRANSLATION_TEMPLATE)))
        QSKIP("no translation template: the build found no lupdate (qt6-l10n-tools)");
    QFETCH(QString, text);
    // An empty text would say nothing about the template, so it fails before the lookup.
    QVERIFY(!text.isEmpty());
    QVERIFY2(TTranslationTemplate(QStringLiteral(INKRIDER_TRANSLATION_TEMPLATE)).Holds(text),
             qPrintable(text));
}

int main(int argc, char** argv) {
    // Comes first, because Qt reads the platform from the environment when the application object
    // is built.
    PrepareHeadlessEnvironment();
    // This attribute takes effect only if it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    InstallAccessibility();
    QApplication app(argc, argv);
    // Point sizes then become the same number of pixels on every machine, which the pixel sizes in
    // designedSizes() need.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Declared after the application, so the test object and its temporary folders go first.
    TestDesktop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"
