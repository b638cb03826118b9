// The about window's layout and behaviour, and the banner picture shown in the main window's
// banner labels.
#include "BannerPicture.h"
#include "FAbout.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// Two frames, 4 by 2 pixels.
const QByteArray AnimatedGif = QByteArray::fromHex(
    "47494638396104000200f00000ff000000000021f904000000000021ff0b4e45545343415045322e300301000000"
    "2c0000000004000200000203846f050021f90400000000002c0000000004000200800000ff0000000203846f0500"
    "3b");

TAboutTexts Texts(const QString& about = QStringLiteral("About Acme.")) {
    return {QStringLiteral("Acme Writer"), QStringLiteral("2.01"), QStringLiteral("2007-2009"),
            QStringLiteral("Acme Ltd"), about};
}

// Stands in for the part of the main window that shows a banner. The labels are children of
// panBanner, which deletes them, so the plain pointers need no cleanup. panBanner has to stay the
// first member, because it must be constructed before it is passed to the labels as their parent.
struct TBannerWindow {
    QWidget panBanner;
    QLabel* imgBanner = new QLabel(&panBanner);
    QLabel* gifBanner = new QLabel(&panBanner);
};
} // namespace

class TestAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutAndTexts();
    void longTextScrollsAndCannotBeEdited();
    void okClosesModalWindow();
    void nothingToSayShowsNoEmptyParts();
    void memoStretchesWithWindow();
    void brandTextsAreNeverMarkup();
    void bannerPicture_data();
    void bannerPicture();
};

// The form is never shown here, so sizes and positions must be complete when the constructor
// returns.
void TestAbout::layoutAndTexts() {
    TfrmAbout form(Texts());
    QCOMPARE(form.windowTitle(), QStringLiteral("About Acme Writer..."));
    QCOMPARE(form.size(), QSize(368, 211));
    QCOMPARE(form.lblProductName->text(), QStringLiteral("Acme Writer"));
    QCOMPARE(form.lblProductName->pos(), QPoint(9, 7));
    QCOMPARE(form.lblProductVersion->text(), QStringLiteral("Product Version: 2.01"));
    QCOMPARE(form.lblProductVersion->pos(), QPoint(9, 32));
    QCOMPARE(form.lblCopyright1->text(), QStringLiteral("Copyright (c) 2007-2009 Acme Ltd"));
    QCOMPARE(form.frmMemo->geometry(), QRect(8, 88, 348, 71));
    QCOMPARE(form.memAbout->toPlainText(), QStringLiteral("About Acme."));
    QCOMPARE(form.editAbout->text(), QStringLiteral("Ok"));
    QCOMPARE(form.editAbout->geometry(), QRect(129, 171, 87, 21));
    QCOMPARE(form.editAbout->accessibleName(), QStringLiteral("Ok"));
    QCOMPARE(form.lblProductName->accessibleName(), QStringLiteral("Acme Writer"));
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowMinMaxButtonsHint));
}

// A brand without an about text or a copyright leaves no empty box and no bare "Copyright (c)".
void TestAbout::nothingToSayShowsNoEmptyParts() {
    TfrmAbout form({QStringLiteral("Acme Writer"), QStringLiteral("2.01"), QString(), " ", "\n"});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.frmMemo->isHidden());
    QVERIFY(form.lblCopyright1->isHidden());
    QVERIFY(form.lblProductName->isVisible());
    QVERIFY(form.lblProductVersion->isVisible());
    // This form is not shown, so isVisible would be false for all its parts. isHidden tells
    // whether a part was hidden explicitly and works without showing the window.
    TfrmAbout full(Texts());
    QVERIFY(!full.frmMemo->isHidden());
    QVERIFY(!full.lblCopyright1->isHidden());
}

void TestAbout::longTextScrollsAndCannotBeEdited() {
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("Line %1 of the publisher's about text.").arg(i);
    // Each CR LF must count as one line break: 40 lines give 40 blocks, with no empty ones between
    // them. The editor returns its text with LF, hence the other separator in the last check.
    const QString about = lines.join(QStringLiteral("\r\n"));
    TfrmAbout form(Texts(about));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.memAbout->document()->blockCount(), 40);
    QVERIFY(form.memAbout->verticalScrollBar()->isVisible());
    QVERIFY(form.memAbout->verticalScrollBar()->maximum() > 0);

    // In an editable field the letters would go in at the cursor and stay in the text, so equal
    // text afterwards shows that the memo is read-only.
    form.memAbout->setFocus();
    QTest::keyClicks(form.memAbout, QStringLiteral("typed"));
    QTest::keyClick(form.memAbout, Qt::Key_Delete);
    QTest::keyClick(form.memAbout, Qt::Key_Backspace);
    QCOMPARE(form.memAbout->toPlainText(), lines.join(QLatin1Char('\n')));
}

void TestAbout::okClosesModalWindow() {
    TfrmAbout form(Texts());
    // Has to be queued before exec, which blocks until the window closes. The timer fires inside
    // exec's event loop, and the click then ends that loop.
    QTimer::singleShot(0, &form, [&form] { QTest::mouseClick(form.editAbout, Qt::LeftButton); });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
}

void TestAbout::memoStretchesWithWindow() {
    TfrmAbout form(Texts());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // 100 pixels more each way than the starting 368 by 211. The memo takes up all of it, 348 to
    // 448 wide and 71 to 171 high, while the button only moves down from 171 to 271 and keeps its
    // size and left edge.
    form.resize(468, 311);
    QCOMPARE(form.frmMemo->geometry(), QRect(8, 88, 448, 171));
    QCOMPARE(form.editAbout->geometry(), QRect(129, 271, 87, 21));
}

void TestAbout::brandTextsAreNeverMarkup() {
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("local.png"));
    // A real picture on disk, 40 pixels high, so a label that rendered the markup would load it
    // and grow to at least that height.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    const QString markup = QStringLiteral("<b>Acme</b> <img src=\"%1\">").arg(picture);
    TfrmAbout form({markup, QStringLiteral("2.01"), QStringLiteral("<i>2009</i>"),
                    QStringLiteral("A &amp; B"), markup});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.lblProductName->text(), markup);
    // "&amp;" must stay as typed; shown as rich text it would turn into a single "&".
    QCOMPARE(form.lblCopyright1->text(), QStringLiteral("Copyright (c) <i>2009</i> A &amp; B"));
    QCOMPARE(form.memAbout->toPlainText(), markup);
    // The picture was not loaded: the label is one line of text high.
    QVERIFY2(form.lblProductName->height() < 40,
             qPrintable(QString::number(form.lblProductName->height())));
}

void TestAbout::bannerPicture_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("picture"); // empty: a 300 by 50 PNG
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<int>("panelHeight");
    // The panel is 10 pixels higher than the picture: 50 gives 60 here, and 2 gives 12 for the
    // animation.
    QTest::newRow("still picture") << "promo.png^http://c/" << QByteArray() << true << false << 60;
    // The upper-case ending must still be taken for a GIF.
    QTest::newRow("animation") << "promo.GIF^http://c/" << AnimatedGif << true << true << 12;
    QTest::newRow("damaged picture")
        << "promo.png^" << QByteArray("not a picture") << false << false << 0;
    // The picture itself is stored under a .dat name, so the name in the entry decides how it is
    // read. PNG data announced as a GIF is refused, not shown as a still picture.
    QTest::newRow("PNG named as GIF") << "promo.gif^" << QByteArray() << false << false << 0;
}

void TestAbout::bannerPicture() {
    QFETCH(QString, entry);
    QFETCH(QByteArray, picture);
    QFETCH(bool, ok);
    QFETCH(bool, animated);
    QFETCH(int, panelHeight);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("banner1.dat"));
    if (picture.isEmpty()) {
        QImage image(300, 50, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The format is named because the .dat ending tells QImage nothing about it.
        QVERIFY(image.save(path, "PNG"));
    } else {
        WriteFile(path, picture);
    }
    // A fixed seed keeps the run repeatable.
    QRandomGenerator random(1);
    const TBrandLoad load = ParseBrandSettings(QStringLiteral("<%%Banner1%%>") + entry +
                                                   QStringLiteral("<%%/Banner1%%>"),
                                               dir.path(), random);

    TBannerWindow window;
    // Shown before the call, so a panel found invisible after a failure was hidden by
    // ShowBannerPicture.
    window.panBanner.show();
    const TBannerShown shown =
        ShowBannerPicture(load.Window, &window.panBanner, window.imgBanner, window.gifBanner);
    QCOMPARE(shown.Ok, ok);
    // Error is filled exactly when the call fails.
    QCOMPARE(shown.Error.isEmpty(), ok);
    QCOMPARE(window.panBanner.isVisible(), ok);
    // The sizes and labels checked below have a meaning only for a picture that was shown; the 0
    // in the failing rows is never compared.
    if (!ok)
        return;
    QCOMPARE(shown.PanelHeight, panelHeight);
    QCOMPARE(window.panBanner.height(), panelHeight);
    // Exactly one of the two labels is visible, chosen by the kind of picture.
    QCOMPARE(window.gifBanner->isVisible(), animated);
    QCOMPARE(window.imgBanner->isVisible(), !animated);
    if (animated) {
        QVERIFY(window.gifBanner->movie());
        QCOMPARE(window.gifBanner->movie()->frameCount(), 2);
        QCOMPARE(window.gifBanner->size(), QSize(4, 2));
    } else {
        QCOMPARE(window.imgBanner->size(), QSize(300, 50));
    }
    QCOMPARE(window.imgBanner->cursor().shape(),
             load.Window.BannerHandCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// These tests create widgets, which need a QApplication.
INKRIDER_TEST_MAIN(TestAbout, QApplication)
#include "tst_about.moc"
