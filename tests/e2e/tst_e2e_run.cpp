// The run in the real Qt WebEngine against the demo directory sites: every outcome's log lines
// in order, the counters, and the article as the sites received it, byte for byte.

#include "DemoInstallation.h"
#include "DemoSites.h"
#include "DirectoryStore.h"
#include "SequenceText.h"
#include "SubmitEngine.h"
#include "TestEnvironment.h"
#include "WebPage.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QDateTime FixedTime(QDate(2024, 3, 5), QTime(9, 30, 0));

TArticleFields DemoArticle() {
    TArticleFields article;
    article.Title =
        QString::fromUtf8("Caf\u00e9 d\u00e9j\u00e0 vu \u2013 \u201cten\u201d tips \u2713");
    article.Keywords = QStringLiteral("tips, caf\u00e9, ideas");
    article.Author = QStringLiteral("Jo Ann & Co #1");
    article.URL = QStringLiteral("https://example.org/?a=1&b=2");
    article.Category = 8; // "Health & Fitness": the demo sites call it "Health: Fitness"
    article.Summary = QString::fromUtf8("First line\nsecond line \u00fc");
    article.Body = QString::fromUtf8("Body one\n\n  indented \u20ac 100\nlast line");
    article.ResourceBox =
        QString::fromUtf8("About Jo: <b>writer</b> & \u00e9diteur\nhttps://example.org");
    article.Email = QStringLiteral("jo@example.org");
    return article;
}

QByteArray Crlf(const QString& text) {
    QString copy = text;
    copy.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return copy.toUtf8();
}
} // namespace

class TE2eRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyDemoDirectory();
    void stopWhileLoggingIn();

private:
    struct TRun {
        QStringList Log, QueueTexts, StatusTexts;
        bool Finished = false;
    };
    std::unique_ptr<TSubmitEngine> MakeEngine(TRun& run, int cancelMs);
    QString Url(const QString& site) const { return FSites.BaseUrl() + "/" + site; }

    TDemoSites FSites;
    QTemporaryDir FFolder;
    std::unique_ptr<TDirectoryStore> FStore;
    std::unique_ptr<TWebPage> FPage;
    TArticleFields FArticle = DemoArticle();
};

void TE2eRunTest::initTestCase() {
    QVERIFY(FSites.Listen(0));
    QVERIFY(MakeDemoInstallation(FFolder.path(), FSites.Server().Port()));
    QString error;
    FStore = TDirectoryStore::Open(FFolder.path(), &error);
    QVERIFY2(FStore, qPrintable(error));
    FPage = std::make_unique<TWebPage>();
}

std::unique_ptr<TSubmitEngine> TE2eRunTest::MakeEngine(TRun& run, int cancelMs) {
    TSubmitEngineDeps deps;
    deps.Page = FPage.get();
    deps.DirectoryRow = [this](const QString& url) { return FStore->DirectoryRow(url); };
    deps.Article = [this] { return FArticle; };
    deps.Folders = TInstallationFolders::Portable(FFolder.path());
    deps.Settings = LoadInstallationSettings(FFolder.path());
    deps.Timings.CancelMs = cancelMs;
    deps.Now = [] { return FixedTime; };
    auto engine = std::make_unique<TSubmitEngine>(deps);
    connect(engine.get(), &TSubmitEngine::LogWritten, this,
            [&run](const QString& kind, const QString& line) { run.Log << kind + "|" + line; });
    connect(engine.get(), &TSubmitEngine::QueueTextChanged, this,
            [&run](const QString& text) { run.QueueTexts << text; });
    connect(engine.get(), &TSubmitEngine::StatusTextChanged, this,
            [&run](const QString& text) { run.StatusTexts << text; });
    connect(engine.get(), &TSubmitEngine::RunFinished, this, [&run] { run.Finished = true; });
    return engine;
}

void TE2eRunTest::everyDemoDirectory() {
    FSites.Reset();
    FSites.Server().ClearRequests();
    const QStringList urls = *FStore->DirectoryUrls(nullptr);
    QCOMPARE(urls.size(), 11);
    TRun run;
    // The silent site times out; 6 s leaves room for the 2-second login wait in one step.
    auto engine = MakeEngine(run, 6000);
    engine->StartRun(urls);
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 200000));

    auto lines = [](const QString& url, const QList<QPair<QString, QString>>& entries) {
        QStringList result;
        for (const auto& [kind, message] : entries)
            result << kind + "|" + LogLineText(FixedTime, message, url);
        return result;
    };
    const QPair<QString, QString> login{"NORMAL", "Login"}, logued{"NORMAL", "Logued successful"},
        preparing{"NORMAL", "Preparing submission"}, ok{"OK", "Article submitted for review"},
        missing{"NORMAL", "Missing selected pen name (author name)"};
    QStringList expected;
    expected
        << lines(Url("good"), {login, logued, preparing, ok})
        << lines(Url("nologin"), {preparing, ok})
        << lines(Url("penname"),
                 {login, logued, missing, {"NORMAL", "Selected pen name added"}, preparing, ok})
        << lines(Url("pentaken"),
                 {login, logued, missing, {"BAD", "This pen name is already used by other user"}})
        << lines(Url("badlogin"), {login, {"BAD", "Error at login"}})
        << lines(Url("refused"), {login, logued, preparing, {"BAD", "Error at submit"}})
        << lines(Url("silent"), {{"BAD", "Timeout"}})
        << lines(Url("popup"), {login, logued, preparing, ok})
        << lines(Url("memberarea"), {login, logued, preparing, ok})
        << lines(Url("buttonentry"), {login, logued, preparing, ok})
        << lines(Url("closed"), {{"BAD", "No site script for this directory"}});
    QCOMPARE(run.Log, expected);
    QStringList counters;
    for (int n = urls.size(); n >= 0; --n)
        counters << PendingText(n);
    QCOMPARE(run.QueueTexts, counters << QString());
    QCOMPARE(run.StatusTexts, (QStringList{"", "Process Completed"}));

    // The good site received every article field as typed.
    const QList<THttpRequest> good = FSites.RequestsOf("good");
    QCOMPARE(good.last().Path, QString("/good/dosubmit.php"));
    const THttpRequest& form = good.last();
    QCOMPARE(form.Field("title"), FArticle.Title.toUtf8());
    QCOMPARE(form.Field("category"), QByteArray("Health: Fitness"));
    QCOMPARE(form.Field("author"), FArticle.Author.toUtf8());
    QCOMPARE(form.Field("url"), FArticle.URL.toUtf8());
    QCOMPARE(form.Field("email"), FArticle.Email.toUtf8());
    QCOMPARE(form.Field("summary"), Crlf(FArticle.Summary));
    QCOMPARE(form.Field("body"), Crlf(FArticle.Body));
    QCOMPARE(form.Field("resource"), Crlf(FArticle.ResourceBox));
    QCOMPARE(form.Field("keywords"), FArticle.Keywords.toUtf8());
    QCOMPARE(form.Field("terms"), QByteArray("agreed"));
    QCOMPARE(form.Field("agree"), QByteArray("Yes, I Agree"));
    const QList<THttpRequest> goodLogin = FSites.RequestsOf("good");
    QCOMPARE(goodLogin[1].Field("email"), QByteArray("writer@example.org"));
    QCOMPARE(goodLogin[1].Field("password"), QByteArray("demo-pass"));

    // The pen name reached the pen-name page as typed, and was then chosen from the list.
    bool added = false;
    for (const THttpRequest& request : FSites.RequestsOf("penname"))
        added |= request.Path.endsWith("/addpen.php") &&
                 request.Field("name") == FArticle.Author.toUtf8();
    QVERIFY(added);
    QCOMPARE(FSites.RequestsOf("penname").last().Field("penname"), FArticle.Author.toUtf8());

    // The member area's link query went to its submission script; its page script sent the form.
    const QList<THttpRequest> member = FSites.RequestsOf("memberarea");
    bool linked = false;
    for (const THttpRequest& request : member)
        linked |= request.Path.endsWith("/submit.php") && request.RawQuery == "a=1&b=2";
    QVERIFY(linked);
    QCOMPARE(member.last().Field("body"), Crlf(FArticle.Body));
    // The pop-up never opened.
    for (const THttpRequest& request : FSites.RequestsOf("popup"))
        QVERIFY(!request.Path.endsWith("/offer.html"));
    // Nothing was sent for the directory without a script.
    QVERIFY(FSites.RequestsOf("closed").isEmpty());
}

void TE2eRunTest::stopWhileLoggingIn() {
    FSites.Server().ClearRequests();
    TRun run;
    auto engine = MakeEngine(run, 30000);
    engine->StartRun({Url("good"), Url("refused")});
    QVERIFY(QTest::qWaitFor([&] { return engine->SubmitStep() == 2; }, 20000));
    engine->RequestStop();
    QVERIFY(QTest::qWaitFor([&] { return run.Finished; }, 10000));
    QCOMPARE(run.Log.last(),
             "NORMAL|" + LogLineText(FixedTime, "Process aborted by user", Url("good")));
    QCOMPARE(run.StatusTexts.last(), QString("Process aborted by user"));
    // The login form's own navigation may still be under way when the blank page is asked for.
    QTRY_COMPARE_WITH_TIMEOUT(FPage->CurrentUrl(), QUrl("about:blank"), 3000);
    QVERIFY(FSites.RequestsOf("refused").isEmpty());
}

INKRIDER_TEST_MAIN(TE2eRunTest, QApplication)
#include "tst_e2e_run.moc"
