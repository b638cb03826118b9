// inkrider-cli learn and check-scripts --live against demo directories of the shapes real ones
// have, in the real browser: learn with one send, save, run a second article with the learned
// script unedited, and read back what arrived at the server; a live check of the saved script,
// which names a field the site renamed and sends nothing; an answer that refuses is never
// learned as success.

#include "ArticleFile.h"
#include "CliProcess.h"
#include "DemoSites.h"
#include "SentText.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
TArticleFields Article(const QString& title, const QString& body) {
    TArticleFields article;
    article.Title = title;
    article.Body = body;
    article.Author = QStringLiteral("Jo Ann");
    article.Category = 1; // Business
    article.Keywords = QStringLiteral("garden, tips");
    article.URL = QStringLiteral("https://example.org/jo");
    article.Email = QStringLiteral("jo@example.org");
    article.Summary = QStringLiteral("A short summary.");
    article.ResourceBox = QStringLiteral("Jo writes about gardens.");
    return article;
}

// An installation whose directory list starts empty, as a new user's does.
bool MakeEmptyInstallation(const QString& folder) {
    QFile seed(folder + "/DB/directory.sql");
    return QDir(folder).mkpath("DB") && seed.open(QIODevice::WriteOnly) &&
           seed.write("CREATE TABLE scripts (scrcode TEXT PRIMARY KEY, scrlogfields TEXT, "
                      "scrlogflags TEXT, scrsubmfields TEXT, scrsubmflags TEXT, scrregflags "
                      "TEXT);\nCREATE TABLE accounts (acccode INTEGER PRIMARY KEY, accurl TEXT "
                      "NOT NULL UNIQUE, accemail TEXT, accpassword TEXT, scrcode TEXT);\n") > 0;
}

// The body as it arrived: the text area's text, or an editor's HTML with each paragraph (or
// line) as literal text, in order.
void ExpectBody(const QByteArray& received, const QString& body, bool html) {
    if (!html) {
        QCOMPARE(received, Crlf(body));
        return;
    }
    // Editors write a blank as a no-break space where blanks would collapse.
    QByteArray text = received;
    text.replace("&nbsp;", " ").replace("\xc2\xa0", " ");
    qsizetype at = 0;
    for (const QString& paragraph : body.split('\n', Qt::SkipEmptyParts)) {
        const QByteArray literal = paragraph.toHtmlEscaped().replace("&quot;", "\"").toUtf8();
        const qsizetype found = text.indexOf(literal, at);
        QVERIFY2(found >= 0, received + " lacks " + literal);
        at = found + literal.size();
    }
}
} // namespace

class TE2eLearnTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void learnSaveRun_data();
    void learnSaveRun();
    void refusalNeverLearned_data();
    void refusalNeverLearned();
    void passwordFromStandardInput_data();
    void passwordFromStandardInput();

private:
    using TCli = TCliRun;
    static TCli Cli(const QTemporaryDir& folder, const QStringList& args) {
        return RunCli(INKRIDER_CLI, folder.path(), args);
    }
    QList<THttpRequest> SentTo(const QString& site);
    QString Url(const QString& site) const { return FSites.BaseUrl() + "/" + site; }
    QStringList LearnArgs(const QString& site, const QString& login) const;

    TDemoSites FSites;
};

void TE2eLearnTest::initTestCase() {
    QVERIFY(FSites.Listen(0));
}

QList<THttpRequest> TE2eLearnTest::SentTo(const QString& site) {
    const QString path = TShapeSites::SiteNames().contains(site) ? TShapeSites::SendPath(site)
                                                                 : "/" + site + "/dosubmit.php";
    QList<THttpRequest> sent;
    for (const THttpRequest& request : FSites.Server().Requests())
        if (request.Path == path)
            sent << request;
    return sent;
}

QStringList TE2eLearnTest::LearnArgs(const QString& site, const QString& login) const {
    const bool shape = TShapeSites::SiteNames().contains(site);
    QStringList args{"learn", "--directory", Url(site), "--submit",
                     shape ? "/write" : "/submit.php"};
    if (!login.isEmpty())
        args << "--login" << login;
    return args << "--user" << TDemoSites::Login() << "--password" << TDemoSites::Password();
}

void TE2eLearnTest::learnSaveRun_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("titleField");
    QTest::addColumn<QString>("bodyField");
    QTest::addColumn<QStringList>("alsoSent"); // name=value the site must receive as well
    // The body arrives as an editor's HTML: its paragraphs in order, every character literal.
    QTest::addColumn<bool>("html");
    QTest::newRow("labels in table cells, a page between")
        << "shapelabels"
        << "/signin"
        << "f1"
        << "f2"
        << QStringList{"f4=garden, tips", "f5=Jo Ann", "f6=https://example.org/jo",
                       "f7=jo@example.org", "f8=Jo writes about gardens."}
        << false;
    QTest::newRow("placeholders only, a button, no login, answer by redirect")
        << "shapeplaceholders"
        << ""
        << "a"
        << "b" << QStringList{"op=save", "c=garden, tips", "d=jo@example.org"} << false;
    QTest::newRow("forms with ids only") << "shapeformids"
                                         << "/signin"
                                         << "t"
                                         << "x" << QStringList{} << false;
    QTest::newRow("the demo directory")
        << "good"
        << "/login.php"
        << "title"
        << "body"
        << QStringList{"author=Jo Ann", "agree=Yes, I Agree", "terms=agreed", "send=Send article"}
        << false;
    QTest::newRow("the demo directory without a login")
        << "nologin"
        << ""
        << "title"
        << "body" << QStringList{"keywords=garden, tips"} << false;
    QTest::newRow("a wiki: ids only, its save a button beside a preview")
        << "wiki"
        << "/login.php"
        << "title"
        << "body" << QStringList{"do[save]=1"} << false;
    QTest::newRow("login and article forms with ids only, under search forms")
        << "idforms"
        << "/login.php"
        << "title"
        << "body" << QStringList{} << false;
    QTest::newRow("the page's own editor over a hidden text area")
        << "shapeeditor"
        << ""
        << "title"
        << "content" << QStringList{"publish=1"} << true;
    QTest::newRow("an editor that starts three seconds after the page")
        << "shapelate"
        << ""
        << "title"
        << "story" << QStringList{"publish=1"} << true;
    for (const char* editor :
         {"tinymce", "ckeditor5classic", "quill", "editable", "designframe", "trix"})
        QTest::addRow("under %s", editor) << editor << "/login.php"
                                          << "title"
                                          << "body" << QStringList{} << true;
    QTest::newRow("category, terms and pen-name lists")
        << "shapelists"
        << "/signin"
        << "title"
        << "text" << QStringList{"cat=Business", "pen=Jo Ann", "tos=Yes, I Agree", "go=Submit"}
        << false;
}

void TE2eLearnTest::learnSaveRun() {
    QFETCH(QString, site);
    QFETCH(QString, login);
    QFETCH(QString, titleField);
    QFETCH(QString, bodyField);
    QFETCH(QStringList, alsoSent);
    QFETCH(bool, html);
    // The real editors come from npm at build time; without them their sites cannot start one.
    const QHash<QString, QString> packages = {{"tinymce", "tinymce"},
                                              {"ckeditor5classic", "ckeditor5"},
                                              {"quill", "quill"},
                                              {"trix", "trix"}};
    if (packages.contains(site) && !QDir(FSites.EditorPackages()).exists(packages.value(site)))
        QSKIP(qPrintable("The editor package " + packages.value(site) + " is not installed in " +
                         FSites.EditorPackages()));
    QTemporaryDir folder;
    QVERIFY(MakeEmptyInstallation(folder.path()));
    const TArticleFields first =
        Article(QString::fromUtf8("Caf\u00e9 tips & <b>tricks</b>"),
                QStringLiteral("First paragraph.\n\nSecond & last <i>line</i>."));
    QCOMPARE(SaveArticle(folder.filePath("article.dat"), first), QString());
    FSites.Server().ClearRequests();

    TCli cli = Cli(folder, LearnArgs(site, login) << "--send"
                                                  << "--save");
    QVERIFY2(cli.ExitCode == 0, cli.Out + cli.Err);
    QVERIFY2(cli.Out.contains("Saved the directory " + Url(site).toUtf8()), cli.Out);
    // Every binding and marker says why.
    QVERIFY(cli.Out.contains("Why:\n"));
    QVERIFY(!cli.Out.contains("Missing:"));
    QList<THttpRequest> sent = SentTo(site);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().Field(titleField), first.Title.toUtf8());
    ExpectBody(sent.first().Field(bodyField), first.Body, html);
    for (const QString& pair : alsoSent) {
        const qsizetype at = pair.indexOf('=');
        QCOMPARE(sent.first().Field(pair.left(at)), pair.mid(at + 1).toUtf8());
    }
    // The saved script passes the offline check.
    cli = Cli(folder, {"check-scripts"});
    QVERIFY2(cli.ExitCode == 0, cli.Out + cli.Err);

    // A second article by a plain run, with the script as learned.
    const TArticleFields second =
        Article(QStringLiteral("Second title"), QStringLiteral("Another body.\nTwo lines."));
    QCOMPARE(SaveArticle(folder.filePath("article.dat"), second), QString());
    FSites.Server().ClearRequests();
    cli = Cli(folder, {"run", "--directory", Url(site), "--pace", "fast"});
    QVERIFY2(cli.ExitCode == 0, cli.Out + cli.Err);
    QVERIFY2(cli.Out.contains("OK\t"), cli.Out);
    sent = SentTo(site);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().Field(titleField), second.Title.toUtf8());
    ExpectBody(sent.first().Field(bodyField), second.Body, html);
    // Learning again with an article the directory took sends it no second copy.
    FSites.Server().ClearRequests();
    cli = Cli(folder, LearnArgs(site, login) << "--send");
    QCOMPARE(cli.ExitCode, 2);
    QVERIFY2(cli.Err.contains("the directory already accepted this article"), cli.Err);
    QVERIFY(SentTo(site).isEmpty());

    // The learning send is in the history like a run's directory.
    cli = Cli(folder, {"history", "--json"});
    const QJsonArray runs = QJsonDocument::fromJson(cli.Out).array();
    QCOMPARE(runs.size(), 2);

    // Checked against the live site: it matches, then a site upgrade renames the body field.
    FSites.Server().ClearRequests();
    cli = Cli(folder, {"check-scripts", "--live"});
    QVERIFY2(cli.ExitCode == 0, cli.Out + cli.Err);
    QCOMPARE(cli.Out, Url(site).toUtf8() + "\tok\n");
    if (!TShapeSites::SiteNames().contains(site))
        return;
    FSites.Shapes().SetRenamed(site, true);
    cli = Cli(folder, {"check-scripts", "--live", "--directory", Url(site)});
    FSites.Shapes().SetRenamed(site, false);
    QCOMPARE(cli.ExitCode, 1);
    QVERIFY2(cli.Out.startsWith(Url(site).toUtf8() + "\tsubmission page: no field \"" +
                                bodyField.toUtf8() + "\" for the article body"),
             cli.Out);
    QVERIFY(SentTo(site).isEmpty());
}

void TE2eLearnTest::refusalNeverLearned_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("sent");      // articles the site received
    QTest::addColumn<QString>("error"); // on stderr
    QTest::addColumn<QString>("shown"); // in the printed script and reasons
    QTest::newRow("the form again, asking for the body")
        << "shaperefuse" << 1 << "the article was not accepted"
        << "Body is required";
    // Nothing could have typed into the hidden field: filling it would send raw text where the
    // site expects its editor's HTML.
    QTest::newRow("an editor in a frame of another site")
        << "shapeframed" << 0
        << "the field \"content\" for the article body is hidden and no editor over it started"
        << "content=%edtartbody%";
}

void TE2eLearnTest::refusalNeverLearned() {
    QFETCH(QString, site);
    QFETCH(int, sent);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    QTemporaryDir folder;
    QVERIFY(MakeEmptyInstallation(folder.path()));
    QCOMPARE(SaveArticle(folder.filePath("article.dat"),
                         Article(QStringLiteral("Refused title"), QStringLiteral("A body."))),
             QString());
    FSites.Server().ClearRequests();
    TCli cli = Cli(folder, LearnArgs(site, {}) << "--send"
                                               << "--save");
    QCOMPARE(cli.ExitCode, 1);
    QVERIFY2(cli.Err.contains(error.toUtf8()), cli.Err);
    QVERIFY2(cli.Out.contains(shown.toUtf8()), cli.Out);
    QVERIFY(!cli.Out.contains("flgartsentokwebsubm"));
    QCOMPARE(SentTo(site).size(), sent);
    // Nothing saved: no script, no directory.
    cli = Cli(folder, {"check-scripts"});
    QVERIFY2(cli.Out.contains("No faults in 0 site scripts"), cli.Out);
    cli = Cli(folder, {"run", "--directory", Url(site)});
    QCOMPARE(cli.ExitCode, 2);
    QVERIFY2(cli.Err.contains("the installation has no directories"), cli.Err);
}

void TE2eLearnTest::passwordFromStandardInput_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said"); // on standard error; empty: learned and saved
    QTest::newRow("its line") << TDemoSites::Password().toUtf8() + "\n" << 0 << QByteArray();
    QTest::newRow("a line ended as on Windows") << TDemoSites::Password().toUtf8() + "\r\n"
                                                << 0 << QByteArray();
    QTest::newRow("a wrong one") << QByteArray("not the password\n") << 1
                                 << QByteArray("the login failed");
    QTest::newRow("nothing") << QByteArray() << 2
                             << QByteArray("--password-stdin: standard input holds no password "
                                           "line");
}

void TE2eLearnTest::passwordFromStandardInput() {
    // The password comes from standard input, so it never shows in the process list.
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    QTemporaryDir folder;
    QVERIFY(MakeEmptyInstallation(folder.path()));
    QCOMPARE(SaveArticle(folder.filePath("article.dat"),
                         Article(QStringLiteral("Piped title"), QStringLiteral("A body."))),
             QString());
    FSites.Server().ClearRequests();
    QProcess cli;
    const QStringList args{
        "learn",    "--directory", Url("good"), "--login",           "/login.php",
        "--submit", "/submit.php", "--user",    TDemoSites::Login(), "--password-stdin",
        "--send",   "--save",      "--folder",  folder.path()};
    cli.start(INKRIDER_CLI, args);
    QVERIFY(cli.waitForStarted());
    cli.write(input);
    cli.closeWriteChannel();
    QVERIFY(Finished(cli, 120000));
    const QByteArray out = cli.readAllStandardOutput(), err = cli.readAllStandardError();
    QVERIFY2(cli.exitCode() == exitCode, out + err);
    QVERIFY2(err.contains(said), err);
    if (exitCode != 0) {
        QVERIFY(SentTo("good").isEmpty());
        return;
    }
    QVERIFY2(out.contains("Saved the directory " + Url("good").toUtf8()), out);
    // The account was saved with the password as typed: a run logs in with it.
    QCOMPARE(SaveArticle(folder.filePath("article.dat"),
                         Article(QStringLiteral("Second title"), QStringLiteral("A body."))),
             QString());
    const TCli run = Cli(folder, {"run", "--directory", Url("good"), "--pace", "fast"});
    QVERIFY2(run.ExitCode == 0 && run.Out.contains("OK\t"), run.Out + run.Err);
    QCOMPARE(SentTo("good").size(), 2);
}

INKRIDER_TEST_MAIN(TE2eLearnTest, QCoreApplication)
#include "tst_e2e_learn.moc"
