// The History window over a history in a test folder: the runs and their directories, the
// evidence of the one chosen, which runs can be retried or resumed, and the export.

#include "FHistory.h"
#include "HistoryFixture.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTextBlock>
#include <QTextEdit>
#include <QThreadPool>
#include <QTreeWidget>

namespace {
// Stands in for the user: each message goes into Shown in order instead of opening a dialog, so a
// test never blocks on one and can check both what was said and that nothing was.
class TRecordedMessages : public TUserMessages {
public:
    QStringList Shown;
    void Warning(const QString& text) override { Shown << text; }
    void Information(const QString& text) override { Shown << text; }
    // The question is recorded and then answered no, so whatever a caller makes depend on a yes
    // does not go ahead in these tests.
    bool Confirm(const QString& text) override {
        Shown << text;
        return false;
    }
};

// Reads top-level items from top to bottom, so comparing the result checks the order and number of
// rows as well as their texts. A list without rows gives an empty list.
QStringList Column(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}
} // namespace

// Each test fills its own THistoryFixture first, since the window picks the newest run and its
// first directory as it is built. The window is declared after the fixture and the messages it is
// given, so it is destroyed before them.
class THistoryWindowTest : public QObject {
    Q_OBJECT
private slots:
    void listsRunsNewestFirst();
    void showsTheEvidence();
    void largeMarkupReadBeside();
    void markupSavedBeside();
    void retryAndResume_data();
    void retryAndResume();
    void onlyMaybeSentStillAsks();
    void exportsTheChosenRun();
    void opensWholeOnASmallScreen();
};

void THistoryWindowTest::listsRunsNewestFirst() {
    THistoryFixture h;
    const qint64 first = h.AddRun({{"http://a.test", "OK"}, {"http://b.test", "BAD"}});
    const qint64 second =
        h.AddRun({{"http://b.test", "OK"}, {"http://c.test", "~sent"}, {"http://d.test", ""}},
                 TRunEnd::Interrupted);
    QString error;
    // The row keeps the short word "continued"; the window turns it into "Continued by you" in
    // column 6.
    QVERIFY(h.Store->SetPerson(h.Run(second).Directories.at(1).Id, "continued", &error));
    TRecordedMessages messages;
    TfrmHistory window(*h.Store, false, messages);
    QCOMPARE(Column(window.lvwRuns, 0),
             (QStringList{QString::number(second), QString::number(first)}));
    QCOMPARE(Column(window.lvwRuns, 3), (QStringList{"Interrupted", "Completed"}));
    // The count is of accepted directories out of all in the run, reached or not: the second run
    // has one OK among three, the first one OK among two.
    QCOMPARE(Column(window.lvwRuns, 6), (QStringList{"1 of 3", "1 of 2"}));
    // The newest run is chosen; its directories, with each one's record over its runs.
    QCOMPARE(Column(window.lvwDirectories, 1),
             (QStringList{"http://b.test", "http://c.test", "http://d.test"}));
    QCOMPARE(Column(window.lvwDirectories, 2),
             (QStringList{"OK", "May have been sent", "Not reached"}));
    // How a pause for a person ended, where a page asked for one.
    QCOMPARE(Column(window.lvwDirectories, 6), (QStringList{"", "Continued by you", ""}));
    QCOMPARE(Column(window.lvwDirectories, 7), (QStringList{"1 of 2 (50%)", "no runs", "no runs"}));
    QVERIFY(window.SelectRun(first));
    QCOMPARE(Column(window.lvwDirectories, 2), (QStringList{"OK", "BAD"}));
    QCOMPARE(Column(window.lvwDirectories, 4), (QStringList{"1.0 s", "1.0 s"}));
    // No run has this id, as the fixture holds just the two. Choosing it fails through the return
    // value alone, with no message to the user.
    QVERIFY(!window.SelectRun(second + 1));
    QVERIFY(messages.Shown.isEmpty());
}

void THistoryWindowTest::largeMarkupReadBeside() {
    // A very large page is read, unpacked and cut beside the window, which shows what it can
    // at once and the markup's start, with a note, once read.
    THistoryFixture h;
    const qint64 run = h.AddRun({{"http://a.test", "OK"}, {"http://b.test", "BAD"}});
    // Six bytes longer than three times MarkupShown, so the window has to cut it. The text is
    // plain ASCII, so bytes and characters match and the cut can be checked with left() below.
    const QByteArray markup = "<html>" + QByteArray(3 * TfrmHistory::MarkupShown, 'x');
    QString error;
    QVERIFY(h.Store->SaveEvidence(h.Run(run).Directories.at(0).Id, &markup, nullptr, &error));
    const QByteArray small = "<body>small</body>";
    QVERIFY(h.Store->SaveEvidence(h.Run(run).Directories.at(1).Id, &small, nullptr, &error));
    TRecordedMessages messages;
    TfrmHistory window(*h.Store, false, messages);
    // Checked before any events are processed, so the window must have come up without waiting for
    // the page.
    QCOMPARE(window.memMarkup->toPlainText(), QString("Reading the markup..."));
    QTRY_VERIFY(window.memMarkup->toPlainText() != "Reading the markup...");
    const QString shown = window.memMarkup->toPlainText();
    QVERIFY2(shown.startsWith("[The page's markup is "), qPrintable(shown.left(200)));
    // The 2 steps over the blank line between the note and the markup. Were that place not found,
    // indexOf would give -1 and the comparison would start inside the note and fail.
    const qsizetype start = shown.indexOf("\n\n<html>") + 2;
    QCOMPARE(shown.mid(start), QString::fromLatin1(markup.left(TfrmHistory::MarkupShown)));
    // Another directory chosen while the first is still being read shows its own.
    window.lvwDirectories->setCurrentItem(window.lvwDirectories->topLevelItem(1));
    // Going back to the large page and leaving it at once, with no events processed in between,
    // makes a read whose result is no longer wanted when it comes.
    window.lvwDirectories->setCurrentItem(window.lvwDirectories->topLevelItem(0));
    window.lvwDirectories->setCurrentItem(window.lvwDirectories->topLevelItem(1));
    QTRY_COMPARE(window.memMarkup->toPlainText(), QString::fromLatin1(small));
    // The reads given up on end without showing theirs.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    // Waiting for the pool does not process the window's events. A late result may still be queued
    // for it, and without this call the last check could pass before that result arrived.
    QCoreApplication::processEvents();
    QCOMPARE(window.memMarkup->toPlainText(), QString::fromLatin1(small));
}

void THistoryWindowTest::markupSavedBeside() {
    // "Save Markup..." reads and writes a page's whole markup beside the window, which stays
    // free meanwhile; the button is off until the file is written.
    THistoryFixture h;
    const qint64 run = h.AddRun({{"http://a.test", "OK"}, {"http://b.test", "BAD"}});
    // Read before the evidence is saved, so only the ids in it are of use; the markup's file name
    // has to be read again further down.
    const THistoryRun found = h.Run(run);
    const QByteArray markup = "<html>" + QByteArray(3 * TfrmHistory::MarkupShown, 'x');
    QString error;
    QVERIFY(h.Store->SaveEvidence(found.Directories.at(0).Id, &markup, nullptr, &error));
    QVERIFY(h.Store->SaveEvidence(found.Directories.at(1).Id, &markup, nullptr, &error));
    TRecordedMessages messages;
    TfrmHistory window(*h.Store, false, messages);
    QVERIFY(window.btnSaveMarkup->isEnabled());
    QTRY_VERIFY(window.memMarkup->toPlainText() != "Reading the markup...");
    // The threads beside the window are held up: the save must not wait for them.
    QThreadPool* pool = QThreadPool::globalInstance();
    // The pool must be idle before it is cut to one thread, so that the job started below gets
    // that thread and holds it.
    QVERIFY(pool->waitForDone(30000));
    const int threads = pool->maxThreadCount();
    // Shared with the job in the pool, which keeps its own copy: the semaphore stays alive even if
    // this function returns while the job is still waiting on it.
    auto busy = std::make_shared<QSemaphore>();
    // A failed check returns from the function at once. The guard then still frees the held thread
    // and puts the thread count back, or later tests would run with a blocked pool. After a normal
    // run the second release is only a spare one.
    const auto restore = qScopeGuard([&] {
        busy->release();
        pool->setMaxThreadCount(threads);
    });
    pool->setMaxThreadCount(1);
    pool->start([busy] { busy->acquire(); });
    QTemporaryDir target;
    const QString saved = target.filePath("page.html");
    window.SaveMarkup(saved);
    // The pool's one thread is held, so these two checks see the state between asking for the save
    // and its end. A save done within the call would have written the file already.
    QVERIFY(!window.btnSaveMarkup->isEnabled());
    QVERIFY(!QFileInfo::exists(saved));
    busy->release();
    // The button coming back on marks the end of the save, so the file is read only after it.
    QTRY_VERIFY(window.btnSaveMarkup->isEnabled());
    QCOMPARE(ReadFile(saved), markup);
    QVERIFY(messages.Shown.isEmpty());
    // A kept file gone meanwhile is said, and nothing is written.
    window.lvwDirectories->setCurrentItem(window.lvwDirectories->topLevelItem(1));
    // The row still names the file, so the window offers the save and finds out only when it
    // reads.
    QVERIFY(QFile::remove(h.Store->EvidenceFolder() + h.Run(run).Directories.at(1).MarkupFile));
    const QString lost = target.filePath("lost.html");
    window.SaveMarkup(lost);
    QTRY_COMPARE(messages.Shown.size(), 1);
    // A failed save must turn the button on again too, or the user could not try once more.
    QVERIFY(window.btnSaveMarkup->isEnabled());
    QVERIFY(!QFileInfo::exists(lost));
}

void THistoryWindowTest::showsTheEvidence() {
    THistoryFixture h;
    const qint64 run = h.AddRun({{"http://a.test", "OK"}, {"http://b.test", "BAD"}});
    const THistoryDirectory a = h.Run(run).Directories.at(0);
    // One plain colour in a PNG, which loses nothing, lets the size and the middle pixel be
    // compared exactly below.
    QImage image(QSize(40, 30), QImage::Format_RGB32);
    image.fill(QColor(0xe8, 0xf5, 0xe9));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray markup = "<body><p>Thank you!</p><script>alert(1)</script></body>";
    QString error;
    QVERIFY(h.Store->SaveEvidence(a.Id, &markup, &png, &error));
    QVERIFY(h.Store->AddLine(a.Id, "NORMAL", "Login", &error));
    QVERIFY(h.Store->AddLine(a.Id, "OK", "Article submitted for review", &error));
    // A line kept with a right-to-left override shows without it.
    QVERIFY(h.Store->AddLine(a.Id, "OK", QString::fromUtf8("Paid \u202e01.0$\u202c"), &error));
    TRecordedMessages messages;
    TfrmHistory window(*h.Store, false, messages);
    // The first directory is chosen with the run.
    QCOMPARE(window.rchLines->toPlainText(),
             QString("Login\nArticle submitted for review\nPaid 01.0$"));
    const QTextBlock last = window.rchLines->document()->lastBlock();
    // The last line was added with the kind "OK", and the kind gives the line its colour, here
    // green.
    QCOMPARE(last.begin().fragment().charFormat().foreground().color(), QColor(0, 128, 0));
    QCOMPARE(window.imgShot->pixmap().size(), QSize(40, 30));
    QCOMPARE(window.imgShot->pixmap().toImage().pixelColor(20, 15), QColor(0xe8, 0xf5, 0xe9));
    // The markup is shown as its text, not run.
    QTRY_COMPARE(window.memMarkup->toPlainText(), QString::fromUtf8(markup));
    QVERIFY(window.btnSaveMarkup->isEnabled());
    window.lvwDirectories->setCurrentItem(window.lvwDirectories->topLevelItem(1));
    // The second directory has neither evidence nor lines, so all that the first one showed must
    // be cleared rather than left standing.
    QVERIFY(window.imgShot->pixmap().isNull());
    QCOMPARE(window.imgShot->text(), QString("No screenshot is kept for this directory."));
    QVERIFY(!window.btnSaveMarkup->isEnabled());
    QVERIFY(window.rchLines->toPlainText().isEmpty());
}

void THistoryWindowTest::retryAndResume_data() {
    QTest::addColumn<TFixtureDirectories>("directories");
    QTest::addColumn<TRunEnd>("end");
    QTest::addColumn<bool>("runInProgress");
    QTest::addColumn<QStringList>("retry"); // empty: "Retry Failed" is off
    QTest::addColumn<QStringList>("resume");
    // Used by the first two rows, which differ only in whether a run is going on: that alone turns
    // "Retry Failed" off.
    const TFixtureDirectories failed{{"http://a.test", "OK"}, {"http://b.test", "BAD"}};
    QTest::newRow("failures") << failed << TRunEnd::Completed << false
                              << QStringList{"http://b.test"} << QStringList{};
    QTest::newRow("a run going on")
        << failed << TRunEnd::Completed << true << QStringList{} << QStringList{};
    QTest::newRow("all accepted") << TFixtureDirectories{{"http://a.test", "OK"}}
                                  << TRunEnd::Completed << false << QStringList{} << QStringList{};
    QTest::newRow("interrupted") << TFixtureDirectories{{"http://a.test", "BAD"},
                                                        {"http://b.test", "~"},
                                                        {"http://c.test", ""}}
                                 << TRunEnd::Interrupted << false
                                 << QStringList{"http://a.test", "http://b.test", "http://c.test"}
                                 << QStringList{"http://b.test", "http://c.test"};
}

void THistoryWindowTest::retryAndResume() {
    QFETCH(TFixtureDirectories, directories);
    QFETCH(TRunEnd, end);
    QFETCH(bool, runInProgress);
    QFETCH(QStringList, retry);
    QFETCH(QStringList, resume);
    // A click closes the window with its request, so each button gets a history and a window of
    // its own.
    for (const bool resuming : {false, true}) {
        THistoryFixture h;
        const qint64 run = h.AddRun(directories, end);
        TRecordedMessages messages;
        TfrmHistory window(*h.Store, runInProgress, messages);
        QCOMPARE(window.btnRetryFailed->isEnabled(), !retry.isEmpty());
        QCOMPARE(window.btnResume->isEnabled(), !resume.isEmpty());
        QPushButton* button = resuming ? window.btnResume : window.btnRetryFailed;
        if (!button->isEnabled())
            continue;
        // Shown with show() rather than exec(), so the test keeps control; the click closes the
        // dialog, and result() and Request() are read afterwards.
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(window.Request().Kind,
                 resuming ? THistoryRequest::TKind::Resume : THistoryRequest::TKind::Retry);
        QCOMPARE(window.Request().Run, run);
        QCOMPARE(window.Request().Plan.Urls, resuming ? resume : retry);
    }
}

void THistoryWindowTest::onlyMaybeSentStillAsks() {
    // Every directory left to run may have the article: the buttons stay on, so the main
    // window can ask whether to send it again.
    for (const TRunEnd end : {TRunEnd::Completed, TRunEnd::Interrupted}) {
        THistoryFixture h;
        // Both outcomes end in "sent": "~sent" in the interrupted run, "TimeOut/sent" in the
        // completed one. The accepted directory is there to be left out of the plan.
        h.AddRun({{"http://a.test", "OK"},
                  {"http://b.test", end == TRunEnd::Interrupted ? "~sent" : "TimeOut/sent"}},
                 end);
        TRecordedMessages messages;
        TfrmHistory window(*h.Store, false, messages);
        QPushButton* button =
            end == TRunEnd::Interrupted ? window.btnResume : window.btnRetryFailed;
        QVERIFY(button->isEnabled());
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);
        // The directory goes into MaybeSent and not into Urls, so a button that looked at Urls
        // alone would be off here.
        QCOMPARE(window.Request().Plan.Urls, QStringList{});
        QCOMPARE(window.Request().Plan.MaybeSent, QStringList{"http://b.test"});
    }
}

void THistoryWindowTest::exportsTheChosenRun() {
    THistoryFixture h;
    h.AddRun({{"http://a.test", "OK"}});
    TRecordedMessages messages;
    TfrmHistory window(*h.Store, false, messages);
    // The ending of the file name picks the format. An empty string from ExportRun means success,
    // any other is the error text.
    for (const char* name : {"run.html", "run.csv", "run.json"}) {
        const QString path = h.Folder.filePath(name);
        QCOMPARE(window.ExportRun(path), QString());
        QVERIFY(ReadFile(path).contains("http://a.test"));
    }
    // An ending it does not know is refused before a file is made, so no empty or partial one is
    // left behind.
    QVERIFY(!window.ExportRun(h.Folder.filePath("run.txt")).isEmpty());
    QVERIFY(!QFile::exists(h.Folder.filePath("run.txt")));
}

INKRIDER_TEST_MAIN(THistoryWindowTest, QApplication)
void THistoryWindowTest::opensWholeOnASmallScreen() {
    // The test screen (800x600) is smaller than the window's designed size.
    THistoryFixture h;
    h.AddRun({{"http://a.test", "OK"}});
    TRecordedMessages messages;
    TfrmHistory window(*h.Store, false, messages);
    const QRect area = window.screen()->availableGeometry();
    // Guards the test itself: on a screen with room for the designed size, the checks below would
    // pass without the window having to shrink.
    QVERIFY(area.width() < 900 || area.height() < 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // frameGeometry() includes the title bar and borders, which must fit on the screen too; it is
    // read once the window is exposed, when its place is settled.
    QVERIFY2(area.contains(window.frameGeometry()), qPrintable(QString("%1,%2 %3x%4")
                                                                   .arg(window.x())
                                                                   .arg(window.y())
                                                                   .arg(window.width())
                                                                   .arg(window.height())));
    QVERIFY(window.btnClose->isVisible());
    // isVisible() stays true for a button that lies beyond the window's edge, so its place is
    // checked separately.
    QVERIFY(window.rect().contains(window.btnClose->geometry()));
}

#include "tst_history_ui.moc"
