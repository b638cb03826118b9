// The "Add Directory" window in the real browser against a demo directory: Try Login shows the
// proposed bindings and which markers the page shown has, a binding changed in the table is the
// one sent, Send and Learn sends once, Save adds the directory; "Edit Script" opens the saved
// script and saves a change to it.

#include "ArticleFields.h"
#include "DemoSites.h"
#include "DirectoryStore.h"
#include "FLearn.h"
#include "PasswordVault.h"
#include "RunRecorder.h"
#include "TestEnvironment.h"
#include "UserMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Takes the place of message boxes, so the test never waits for a person. Warnings, notices and
// questions all go into the one list in the order they come, so its size counts every text and its
// last entry is the newest.
class TScriptedMessages : public TUserMessages {
public:
    QStringList Shown;
    // Stays true throughout the test, so every question the window asks is agreed to.
    bool Answer = true;
    void Warning(const QString& text) override { Shown << text; }
    void Information(const QString& text) override { Shown << text; }
    bool Confirm(const QString& text) override {
        Shown << text;
        return Answer;
    }
};

// What the window's send leaves in the history, as "event url".
class TListedRecorder : public TRunRecorder {
public:
    QStringList Events;
    QString RunStarted(const QStringList& urls, const TArticleFields&) override {
        return Note("run " + urls.join(','));
    }
    QString DirectoryStarted(const QString& url) override { return Note("started " + url); }
    // The address is dropped here and in the events below; with a single directory in the test,
    // the "started" entry already tells which one is meant.
    QString StepReached(const QString&, int step) override {
        return Note("step " + QString::number(step));
    }
    QString ArticleSending(const QString&) override { return Note("sending"); }
    QString LineWritten(const QString&, const QString& kind, const QString&) override {
        return Note("line " + kind);
    }
    QString CaptureEvidence(const QString&, TPage&) override { return Note("evidence"); }
    // Leaves no entry, so an answer given by a person would not show in the compared list.
    QString PersonAnswered(const QString&, const QString&) override { return {}; }
    QString DirectoryEnded(const QString&, const QString& outcome) override {
        return Note("ended " + outcome);
    }
    QString RunEnded(bool stopped) override { return Note(stopped ? "stopped" : "run ended"); }

private:
    // Returns an empty string, so that an override can record its event and return in one
    // statement.
    QString Note(const QString& event) {
        Events << event;
        return {};
    }
};

// Holds only a reference: the target must outlive every call made through this object, and the
// target keeps its events when this object is destroyed.
class TForwarding : public TRunRecorder {
public:
    explicit TForwarding(TRunRecorder& to) : FTo(to) {}
    QString RunStarted(const QStringList& urls, const TArticleFields& a) override {
        return FTo.RunStarted(urls, a);
    }
    QString DirectoryStarted(const QString& url) override { return FTo.DirectoryStarted(url); }
    QString StepReached(const QString& url, int step) override {
        return FTo.StepReached(url, step);
    }
    QString ArticleSending(const QString& url) override { return FTo.ArticleSending(url); }
    QString LineWritten(const QString& url, const QString& kind, const QString& line) override {
        return FTo.LineWritten(url, kind, line);
    }
    QString CaptureEvidence(const QString& url, TPage& page) override {
        return FTo.CaptureEvidence(url, page);
    }
    QString PersonAnswered(const QString& url, const QString& choice) override {
        return FTo.PersonAnswered(url, choice);
    }
    QString DirectoryEnded(const QString& url, const QString& outcome) override {
        return FTo.DirectoryEnded(url, outcome);
    }
    QString RunEnded(bool stopped) override { return FTo.RunEnded(stopped); }

private:
    TRunRecorder& FTo;
};

// The row of the bindings table whose field reads so.
int BindingRow(const QTableWidget& table, const QString& field) {
    // Matches the whole text of the first column and takes the first hit; the null check passes
    // over rows with no item there.
    for (int i = 0; i < table.rowCount(); ++i)
        if (table.item(i, 0) && table.item(i, 0)->text() == field)
            return i;
    return -1;
}

// Reads the data behind the chosen entry, such as "%edtarttitle%", not the text the user sees in
// the list.
QString Fills(const QTableWidget& table, int row) {
    const auto* choice = qobject_cast<QComboBox*>(table.cellWidget(row, 2));
    // A row of -1 has no cell widget, so a field missing from the table ends here as "<no choice>"
    // and fails the comparison with a readable value.
    return choice ? choice->currentData().toString() : QStringLiteral("<no choice>");
}

// Gives the third column's text for the marker. A marker not listed gives an empty string, which
// matches neither "found" nor "not found", so either comparison fails.
QString MarkerFound(const QTableWidget& table, const QString& marker) {
    for (int i = 0; i < table.rowCount(); ++i)
        if (table.item(i, 0)->text() == marker)
            return table.item(i, 2)->text();
    return {};
}
} // namespace

// The test is one long slot because each stage needs what the one before left: the bindings
// proposed after the login, the script learned by the send, the row written by Save.
class TE2eLearnWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void learnInTheWindow();

private:
    TDemoSites FSites;
    QTemporaryDir FFolder;
};

void TE2eLearnWindowTest::initTestCase() {
    // A failed check in this slot makes Qt Test leave out the test itself.
    QVERIFY(FSites.Listen(0));
    QFile seed(FFolder.filePath("DB/directory.sql"));
    // The folder must exist before the file can be opened for writing, so mkpath comes first in
    // the condition.
    QVERIFY(QDir(FFolder.path()).mkpath("DB") && seed.open(QIODevice::WriteOnly));
    // Tables without rows: a directory found later can only have come from Save. The file is
    // closed, and so flushed, when this slot returns, before the store opens the folder.
    seed.write("CREATE TABLE scripts (scrcode TEXT PRIMARY KEY, scrlogfields TEXT, scrlogflags "
               "TEXT, scrsubmfields TEXT, scrsubmflags TEXT, scrregflags TEXT);\n"
               "CREATE TABLE accounts (acccode INTEGER PRIMARY KEY, accurl TEXT NOT NULL "
               "UNIQUE, accemail TEXT, accpassword TEXT, scrcode TEXT);\n");
}

void TE2eLearnWindowTest::learnInTheWindow() {
    QString error;
    // Both windows and the test's own checks share this store.
    const auto store = TDirectoryStore::Open(FFolder.path(), &error);
    QVERIFY2(store, qPrintable(error));
    TArticleFields article;
    article.Title = QStringLiteral("Window title");
    article.Body = QStringLiteral("Window body.");
    article.Author = QStringLiteral("Jo Ann");
    article.Category = 1; // Business
    TScriptedMessages messages;
    const QString url = FSites.BaseUrl() + "/shapelists";

    auto window = std::make_unique<TfrmLearn>(
        store.get(), TInstallationFolders::Portable(FFolder.path()), [&article] { return article; },
        &messages);
    TListedRecorder recorder;
    window->SetRecorderFactory([&recorder] {
        // The window owns what it is given; this one passes the events on to the test's.
        return std::unique_ptr<TRunRecorder>(new TForwarding(recorder));
    });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The keyboard starts in the address, each field reached by its label's mnemonic.
    QCOMPARE(QApplication::focusWidget(), window->edtAddress);
    QCOMPARE(window->lblSubmitPath->buddy(), window->edtSubmitPath);
    window->edtAddress->setText(url);
    window->edtLoginPath->setText("/signin");
    window->edtSubmitPath->setText("/write");
    window->edtLogin->setText(TDemoSites::Login());
    window->edtPassword->setText(TDemoSites::Password());
    QVERIFY(!window->btnSendLearn->isEnabled());
    // The status is read right after the click with no wait between, so the test relies on the
    // handler returning only once the login and the page load have ended.
    window->btnTryLogin->click();
    QVERIFY2(window->lblStatus->text().contains("submission page is learned"),
             qPrintable(window->lblStatus->text()));
    const QTableWidget& bindings = *window->tblBindings;
    QCOMPARE(Fills(bindings, BindingRow(bindings, "input title")), QStringLiteral("%edtarttitle%"));
    QCOMPARE(Fills(bindings, BindingRow(bindings, "textarea text")),
             QStringLiteral("%edtartbody%"));
    // Kept for the change further down; the number holds only while the table keeps its rows.
    const int pen = BindingRow(bindings, "select pen");
    QCOMPARE(Fills(bindings, pen), QStringLiteral("%cbxpenname%"));
    // The page shown is the submission page: its markers are there, the login page's are not.
    QCOMPARE(MarkerFound(*window->tblMarkers, "flgstartwebsubm"), QStringLiteral("found"));
    QCOMPARE(MarkerFound(*window->tblMarkers, "flgstartweblog"), QStringLiteral("not found"));

    // The user takes the pen name out: the article goes without it.
    auto* penChoice = qobject_cast<QComboBox*>(window->tblBindings->cellWidget(pen, 2));
    // The first entry fills the field with nothing. The signal runs its handlers before this call
    // returns, so the script text can be checked at once.
    penChoice->setCurrentIndex(0);
    QVERIFY(!window->memWhy->toPlainText().contains("pen=%cbxpenname%"));
    // Drops the requests made by Try Login, so that those counted below come from the send.
    FSites.Server().ClearRequests();
    window->btnSendLearn->click();
    QVERIFY2(window->lblStatus->text().contains("accepted"), qPrintable(window->lblStatus->text()));
    QCOMPARE(messages.Shown.size(), 1); // asked before sending
    QList<THttpRequest> sent;
    for (const THttpRequest& request : FSites.Server().Requests())
        if (request.Path == TShapeSites::SendPath("shapelists"))
            sent << request;
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().Field("title"), QByteArray("Window title"));
    QCOMPARE(sent.first().Field("text"), QByteArray("Window body."));
    // "Site Staff" rather than the article's "Jo Ann" shows that the changed table, not the first
    // proposal, was sent.
    QCOMPARE(sent.first().Field("pen"), QByteArray("Site Staff")); // the list as the page had it
    // Kept in the history as a run of that directory.
    QCOMPARE(recorder.Events, (QStringList{"run " + url, "started " + url, "step 3", "sending",
                                           "line OK", "evidence", "ended OK", "run ended"}));

    // The spy must be connected before the click, or the signal would be missed.
    QSignalSpy saved(window.get(), &TfrmLearn::DirectorySaved);
    window->btnSave->click();
    QCOMPARE(saved.size(), 1);
    TDirectoryRowResult row = store->DirectoryRow(url);
    QVERIFY(row.Found);
    QVERIFY(!row.Row.scrsubmfields.contains("pen="));
    // The password is not stored as typed, yet it must come back unchanged.
    QVERIFY(IsProtectedPassword(row.Row.accpassword));
    QCOMPARE(UnprotectPassword(row.Row.accpassword), TDemoSites::Password());

    // Once the directory took the article, learning it again sends no second copy.
    window->SetDuplicateCheck([&url](const QString& asked) {
        return asked == url ? QStringLiteral("It already accepted this article") : QString();
    });
    window->btnTryLogin->click();
    // An article already accepted does not block the login or the button; the check acts on the
    // send.
    QVERIFY(window->btnSendLearn->isEnabled());
    FSites.Server().ClearRequests();
    window->btnSendLearn->click();
    QVERIFY2(messages.Shown.last().startsWith("It already accepted this article: nothing is sent"),
             qPrintable(messages.Shown.last()));
    // Other requests may arrive; only the path that takes articles must stay unused.
    for (const THttpRequest& request : FSites.Server().Requests())
        QVERIFY(request.Path != TShapeSites::SendPath("shapelists"));
    // Still the eight events of the first send: the refused one started no run in the history.
    QCOMPARE(recorder.Events.size(), 8);
    // Also ends the table reference and the combo box pointer taken above; the code below must
    // look both up in the new window.
    window.reset();

    // Edit Script: the saved script, mended without SQL.
    window = std::make_unique<TfrmLearn>(
        store.get(), TInstallationFolders::Portable(FFolder.path()), [&article] { return article; },
        &messages);
    QVERIFY(window->EditDirectory(url));
    QCOMPARE(window->edtLoginPath->text(), QStringLiteral("/signin"));
    // Rows opened from a saved script are found by the bare field name, without the element kind
    // that "select pen" carries after Try Login.
    const int tos = BindingRow(*window->tblBindings, "tos");
    QCOMPARE(Fills(*window->tblBindings, tos), QStringLiteral("%cbxterms1%"));
    qobject_cast<QComboBox*>(window->tblBindings->cellWidget(tos, 2))->setCurrentIndex(0);
    window->btnSave->click();
    row = store->DirectoryRow(url);
    QVERIFY(!row.Row.scrsubmfields.contains("tos="));
    QVERIFY(row.Row.scrsubmfields.contains("text=%edtartbody%"));
    // Nobody typed the password into this window, so saving a changed script must keep the stored
    // one.
    QCOMPARE(UnprotectPassword(row.Row.accpassword), TDemoSites::Password());
}

// Widgets need a QApplication; a QCoreApplication would not do here.
INKRIDER_TEST_MAIN(TE2eLearnWindowTest, QApplication)
#include "tst_e2e_learnwindow.moc"
