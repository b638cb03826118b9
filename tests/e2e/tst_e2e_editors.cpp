// The article's body under real rich-text editors (npm packages served by the demo sites on
// loopback), in the real Qt WebEngine: sent by form name and by button, at both paces, the body
// the site received, shown as a browser shows that HTML, holds the article's paragraphs in order
// with every character as written; a plain text area receives the plain text.

#include "DemoInstallation.h"
#include "DemoSites.h"
#include "DirectoryStore.h"
#include "EditorPages.h"
#include "RunLog.h"
#include "SentText.h"
#include "SequenceText.h"
#include "SubmitEngine.h"
#include "TestEnvironment.h"
#include "WebPage.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
const QDateTime FixedTime(QDate(2024, 3, 5), QTime(9, 30, 0));

// Markup and entities as literal text, blanks, quotes, letters beyond ASCII, a blank line.
const QString Body =
    QString::fromUtf8("First <b>bold</b> & so &amp; on\n\n"
                      "Second: caf\u00e9 \u20ac 100, \"quoted\" and 'single' \u2013 a < b > c\n"
                      "Third <p>not a paragraph</p> &lt;end&gt;");

QStringList Paragraphs(const QString& text) {
    QStringList paragraphs;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.replace(QChar(0xa0), QLatin1Char(' '));
        line = line.simplified();
        if (!line.isEmpty())
            paragraphs << line;
    }
    return paragraphs;
}
} // namespace

class TE2eEditorsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bodyArrivesAsWritten_data();
    void bodyArrivesAsWritten();

private:
    QString Url(const QString& site) const { return FSites.BaseUrl() + "/" + site; }
    // The body's HTML as a browser shows it: its paragraphs.
    QStringList ShownParagraphs(const QByteArray& html);

    TDemoSites FSites;
    QTemporaryDir FFolder;
    std::unique_ptr<TDirectoryStore> FStore;
    std::unique_ptr<TWebPage> FPage;
    QWebEngineView FReader;
};

void TE2eEditorsTest::initTestCase() {
    for (const char* package :
         {"tinymce", "ckeditor5", "ckeditor4", "summernote", "jodit", "quill", "trix", "jquery"})
        if (!QDir(FSites.EditorPackages()).exists(QString::fromLatin1(package)))
            QSKIP(qPrintable(QStringLiteral("The editor package %1 is not installed in %2 (npm "
                                            "could not install it at build time)")
                                 .arg(QString::fromLatin1(package), FSites.EditorPackages())));
    QVERIFY(FSites.Listen(0));
    QVERIFY(MakeDemoInstallation(FFolder.path(), FSites.Server().Port()));
    QString error;
    FStore = TDirectoryStore::Open(FFolder.path(), &error);
    QVERIFY2(FStore, qPrintable(error));
    FPage = std::make_unique<TWebPage>();
    FReader.setGeometry(-3000, -3000, 800, 600);
    FReader.show();
}

QStringList TE2eEditorsTest::ShownParagraphs(const QByteArray& html) {
    QEventLoop loaded;
    connect(FReader.page(), &QWebEnginePage::loadFinished, &loaded, &QEventLoop::quit);
    // Shown as the directory would show it on a page of its own; no script runs in it.
    FReader.page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    FReader.setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                                   "<body>%1</body></html>")
                        .arg(QString::fromUtf8(html)));
    QTimer::singleShot(10000, &loaded, &QEventLoop::quit);
    loaded.exec();
    QString shown;
    bool answered = false;
    FReader.page()->runJavaScript(QStringLiteral("document.body.innerText"),
                                  QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
                                      shown = value.toString();
                                      answered = true;
                                  });
    if (!QTest::qWaitFor([&] { return answered; }, 10000))
        return {QStringLiteral("(the page gave no answer)")};
    return Paragraphs(shown);
}

void TE2eEditorsTest::bodyArrivesAsWritten_data() {
    QTest::addColumn<TRunPace>("pace");
    QTest::addColumn<QString>("submitSpec");
    QTest::addColumn<int>("jobs");
    QTest::newRow("paced, by name") << TRunPace::Paced << "articleform" << 1;
    QTest::newRow("paced, by button") << TRunPace::Paced << "BTNsend" << 1;
    QTest::newRow("fast, by name") << TRunPace::Fast << "articleform" << 3;
    QTest::newRow("fast, by button") << TRunPace::Fast << "BTNsend" << 3;
}

void TE2eEditorsTest::bodyArrivesAsWritten() {
    QFETCH(TRunPace, pace);
    QFETCH(QString, submitSpec);
    QFETCH(int, jobs);
    FSites.Server().ClearRequests();
    // Each editor site runs the demo's script without a login page, sent as the row says;
    // nologin is the plain text area.
    const QStringList sites = QStringList{"nologin"} + EditorKinds();
    const TDirectoryRowResult plain = FStore->DirectoryRow(Url("nologin"));
    QVERIFY(plain.Found);
    TArticleFields article;
    article.Title = QStringLiteral("Editors");
    article.Body = Body;
    article.Summary = QStringLiteral("A summary");
    article.ResourceBox = QStringLiteral("About <i>me</i>");

    TSubmitEngineDeps deps;
    deps.Page = FPage.get();
    deps.NewPage = [] { return std::make_unique<TWebPage>(nullptr, TCookieStore::OwnPage); };
    deps.DirectoryRow = [&](const QString& url) {
        TDirectoryRowResult result = plain;
        result.Row.accurl = url;
        result.Row.scrsubmflags.replace(QStringLiteral("flgfrmwebsubm\u00acarticleform"),
                                        QStringLiteral("flgfrmwebsubm\u00ac") + submitSpec);
        return result;
    };
    deps.Article = [&] { return article; };
    deps.Folders = TInstallationFolders::Portable(FFolder.path());
    deps.Settings = LoadInstallationSettings(FFolder.path());
    deps.Now = [] { return FixedTime; };
    TSubmitEngine engine(deps);
    QStringList log;
    bool finished = false;
    connect(&engine, &TSubmitEngine::LogWritten, this,
            [&](const QString& kind, const QString& line) { log << kind + "|" + line; });
    connect(&engine, &TSubmitEngine::RunFinished, this, [&] { finished = true; });
    QVERIFY(engine.SetRunOptions({pace, jobs}));
    QStringList urls;
    for (const QString& site : sites)
        urls << Url(site);
    engine.StartRun(urls);
    QVERIFY(QTest::qWaitFor([&] { return finished; }, 300000));

    // Every site's body first, so one run tells about each editor.
    QStringList wrong;
    for (const QString& site : sites) {
        const QList<THttpRequest> requests = FSites.RequestsOf(site);
        QVERIFY2(!requests.isEmpty() && requests.last().Path.endsWith("/dosubmit.php"),
                 qPrintable(site));
        const THttpRequest& form = requests.last();
        if (site == QLatin1String("nologin")) {
            // No editor: the text as written, no markup added.
            QCOMPARE(form.Field("body"), Crlf(Body));
            continue;
        }
        const QStringList shown = ShownParagraphs(form.Field("body"));
        if (shown != Paragraphs(Body))
            wrong << QStringLiteral("%1 received %2, shown as %3")
                         .arg(site, QString::fromUtf8(form.Field("body")),
                              shown.join(QLatin1String(" | ")));
        // The plain text areas beside the editor stay plain.
        QCOMPARE(form.Field("resource"), article.ResourceBox.toUtf8());
        // Sent by its button, the form carries the button as a click sends it.
        if (submitSpec.startsWith(QLatin1String("BTN")) &&
            form.Field("send") != QByteArray("Send article"))
            wrong << site + QStringLiteral(" was sent without its button");
    }

    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    QStringList expected;
    for (const QString& url : urls)
        expected << "NORMAL|" + LogLineText(FixedTime, "Preparing submission", url)
                 << "OK|" + LogLineText(FixedTime, "Article submitted for review", url);
    QCOMPARE(LinesByDirectory(log), LinesByDirectory(expected));
}

INKRIDER_TEST_MAIN(TE2eEditorsTest, QApplication)
#include "tst_e2e_editors.moc"
