// The page bridge and the form filler in the real Qt WebEngine, against pages served on
// 127.0.0.1: what the page holds afterwards and what the server received.
#include "FormFiller.h"
#include "PageFixture.h"
#include "TestEnvironment.h"
#include "TextHelpers.h"
#include "WebPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <csignal>

namespace {
QString Script(QString text) {
    text.replace(QLatin1Char('|'), Separator::Section);
    return text;
}

const QByteArray FillPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Fill</title></head><body>
<form name="SearchBox" action="/search" method="post"><input name="q"></form>
<form name="ArticleForm" action="/received" method="post" accept-charset="utf-8"
      onsubmit="document.getElementById('agreed').value = document.getElementById('agree').checked;
                document.getElementById('idonly_seen').value = document.getElementById('idonly').value;">
  <input type="text" name="title">
  <input type="hidden" name="title">
  <textarea name="body_text" id="art_body"></textarea>
  <textarea name="summary"></textarea>
  <input type="text" id="idonly">
  <input type="checkbox" id="agree">
  <input type="hidden" name="agreed" id="agreed">
  <input type="hidden" name="idonly_seen" id="idonly_seen">
  <input type="text" name="email" id="email">
  <input type="hidden" name="events" id="events">
  <select name="cat"><option value="arts">Arts</option><option value="biz">Business</option></select>
  <select name="cat"><option value="x">x</option><option value="hf">  Health &amp; Fitness  </option></select>
  <select name="pen"><option value="none"></option><option value="jo">Jo Ann</option></select>
  <select name="blanklist"><option value="x">x</option><option value="empty"></option></select>
  <select name="terms"><option value="no">No</option><option value="yes">Yes, I Agree</option></select>
  <input type="button" id="idbutton" onclick="this.form.clicked.value = 'yes'">
  <input type="hidden" name="clicked">
  <input type="submit" name="go" id="GO" value="Send">
</form>
<script>
  var email = document.getElementById('email');
  email.addEventListener('input', function () { document.getElementById('events').value += 'input,'; });
  email.addEventListener('change', function () { document.getElementById('events').value += 'change,'; });
</script>
</body></html>)HTML";

// Seven forms, each posting to /fN; every one has an input named "submit" that shadows the
// form's own submit method. Only the seventh carries "only" in its name.
QByteArray FormsPage() {
    const QStringList names = {"Search", "", "MainLogin", "x", "LoginTwo", "y", "late_only"};
    QByteArray page = "<!DOCTYPE html><html><body>";
    for (int i = 0; i < names.size(); ++i) {
        page += QStringLiteral("<form name=\"%1\" action=\"/f%2\" method=\"post\">"
                               "<input type=\"hidden\" name=\"submit\" value=\"%2\">"
                               "<input type=\"submit\" name=\"b%2\" id=\"PRESS%2\"></form>")
                    .arg(names.at(i))
                    .arg(i)
                    .toUtf8();
    }
    return page + "</body></html>";
}

const QByteArray SnapshotPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body><p>Gr&uuml;&szlig;e &#x2713;</p>
<form name="first"><input name="name"><input type="password" id="pw">
<select name="s1"><option> a  b </option><option></option></select></form>
<iframe srcdoc="<input name='inframe'><form name='frameform'></form>"></iframe>
<form><textarea id="t1"></textarea><input type="checkbox" name="c" id="C1"></form>
</body></html>)HTML";

const QByteArray PopupPage = R"HTML(<!DOCTYPE html><html><body>
<input type="button" id="open" onclick="window.open('/popup-button')">
<script>window.open('/popup-load');</script>
</body></html>)HTML";

const QByteArray ScriptPage = R"HTML(<!DOCTYPE html><html><body>
<form name="f" action="/scripted" method="post"><input type="hidden" name="by" value="script"></form>
<script>function submitArticle() { document.forms[0].submit(); }</script>
</body></html>)HTML";

// Keeps the renderer busy for a while once it has loaded.
const QByteArray BusyPage = R"HTML(<!DOCTYPE html><html><body><p>busy</p><script>
setTimeout(function () { var end = Date.now() + 2500; while (Date.now() < end) {} }, 50);
</script></body></html>)HTML";

const QByteArray HungPage = R"HTML(<!DOCTYPE html><html><body><p>hung</p><script>
setTimeout(function () { for (;;) {} }, 50);
</script></body></html>)HTML";

// Each kind of dialog while loading; the answers end up in the title. Leaving asks first.
const QByteArray DialogsPage = R"HTML(<!DOCTYPE html><html><body><p>dialogs</p><script>
alert('Hello\nthere');
var confirmed = confirm('Continue?');
var named = prompt('Your name?', 'someone');
document.title = confirmed + '/' + named;
window.addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = ''; });
window.addEventListener('mousedown', function () { document.title = 'used'; });
</script></body></html>)HTML";

const QByteArray DialogLoopPage = R"HTML(<!DOCTYPE html><html><body><p>loop</p><script>
setTimeout(function () { for (var i = 0;; ++i) alert('again ' + i); }, 50);
</script></body></html>)HTML";

// Handlers that act on the filler's events: the e-mail's change inserts a field before the
// password, the title's change sends the form.
const QByteArray HandlersPage = R"HTML(<!DOCTYPE html><html><body>
<form name="handled" action="/handled" method="post">
<input type="text" name="title" id="title">
<input type="text" name="email" id="email">
<input type="password" name="password" id="password">
<textarea name="body"></textarea>
</form>
<script>
document.getElementById('email').addEventListener('change', function () {
    var extra = document.createElement('input');
    extra.name = 'nickname';
    var password = document.getElementById('password');
    password.parentNode.insertBefore(extra, password);
});
document.getElementById('title').addEventListener('change', function () {
    if (location.hash === '#send-on-title')
        HTMLFormElement.prototype.submit.call(this.form);
});
</script></body></html>)HTML";

// Submit handlers as real pages have them: one copies an editor's text into its hidden field
// (upper-cased, so the copy shows), one keeps the send and sends the form itself through the
// page's own replacement of form.submit. A required field stays empty.
// A handler takes the body field away as the title is filled (?remove, ?disable), or not.
const QByteArray TakenAwayPage = R"HTML(<!DOCTYPE html><html><body>
<form name="taking" action="/takingsent" method="post">
<input type="text" name="title"><textarea name="body"></textarea>
<input type="submit" name="go" value="Go">
</form>
<script>
document.getElementsByName('title')[0].addEventListener('input', function () {
    var body = document.getElementsByName('body')[0];
    if (location.search === '?remove')
        body.parentNode.removeChild(body);
    else if (location.search === '?disable')
        body.disabled = true;
});
</script>
</body></html>)HTML";

const QByteArray SubmitHandlersPage = R"HTML(<!DOCTYPE html><html><body>
<form name="copying" action="/copied" method="post">
<textarea name="draft"></textarea><input type="hidden" name="body">
<input type="text" name="must" required>
</form>
<form name="selfsend" action="/not-here" method="post">
<input type="text" name="title"><input type="hidden" name="by">
</form>
<script>
var copying = document.forms[0];
copying.addEventListener('submit', function () {
    copying.elements.body.value = copying.elements.draft.value.toUpperCase();
});
var own = document.forms[1];
var nativeSubmit = own.submit;
own.submit = function () {
    own.elements.by.value += 'replaced,';
    own.action = '/selfsent';
    nativeSubmit.call(own);
};
own.addEventListener('submit', function (e) {
    e.preventDefault();
    own.elements.by.value += 'handler,';
    own.submit();
});
</script></body></html>)HTML";

// A wiki's edit page: forms that carry ids only, a search form above, and a save that is a
// <button>; an image button in a form of its own.
const QByteArray ButtonsPage = R"HTML(<!DOCTYPE html><html><body>
<form id="site-search" action="/search" method="post"><input name="q" value="x">
<button type="submit" name="go" value="search">Go</button></form>
<form id="editform" action="/saved" method="post"><textarea name="wikitext"></textarea>
<button type="submit" name="do[preview]" value="1">Preview</button>
<button type="submit" name="do[save]" id="SaveButton" value="Save">Save</button></form>
<form id="imageform" action="/imaged" method="post"><input type="hidden" name="h" value="1">
<input type="image" name="send" alt="Send" src="data:image/gif;base64,R0lGODlhAQABAAAAACw="></form>
</body></html>)HTML";

// A dialog in the middle of the page's load: a slow picture keeps the page loading, a script
// keeps the page busy, raises an alert and goes on changing the page.
const QByteArray DialogWhileLoadingPage = R"HTML(<!DOCTYPE html><html><body><p>before</p>
<img src="/slowpicture"><script>
setTimeout(function () {
    var end = Date.now() + 1500; while (Date.now() < end) {}
    alert('Loading');
    document.body.insertAdjacentHTML('beforeend', '<p>after</p>');
}, 100);
</script></body></html>)HTML";

// Fields the browser's own validation refuses as filled.
const QByteArray ValidatePage = R"HTML(<!DOCTYPE html><html><body>
<form name="article" action="/validated" method="post">
<input type="text" name="title" required pattern="[A-Za-z ]+">
<input type="url" name="site">
<input type="text" name="phone" required>
<input type="submit" name="send" value="Send">
</form></body></html>)HTML";
} // namespace

class TestWebPage : public TPageFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void markupAndSnapshot();
    void navigationEvents();
    void fillAndSendByButton();
    void valuesArriveExactly();
    void selectOptionResult();
    void submitSpecs_data();
    void submitSpecs();
    void popupsBlocked();
    void runScript();
    void blankPage();
    void blankPageEndsWhenReplaced();
    void pageReplacedBeforeApply();
    void pageReplacedWhileScriptRuns();
    void rendererCrashIsNotReadable();
    void viewOfTheWindow();
    void ownCookieStores();
    void hungPageIsNotReadable();
    void hungPageThenSameHost_data();
    void hungPageThenSameHost();
    void interruptEndsAHungCall();
    void blankPageLeavesAHungPage();
    void dialogsAnswered();
    void readHeldByALoadTimeDialog();
    void httpLoginCancelledOnce();
    void changedPageGetsNothing();
    void handlersSeeTheWholeFill_data();
    void handlersSeeTheWholeFill();
    void fieldTakenAwayIsNotSent_data();
    void fieldTakenAwayIsNotSent();
    void buttonsAndFormIds_data();
    void buttonsAndFormIds();
    void submitHandlersRun_data();
    void submitHandlersRun();
    void sentWithoutBrowserValidation_data();
    void sentWithoutBrowserValidation();
    void captchaWidgets_data();
    void captchaWidgets();
    void pageTextAndOwnFrames();
    void quietOnceItsWorkIsDone_data();
    void quietOnceItsWorkIsDone();
};

void TestWebPage::initTestCase() {
    QVERIFY(Start());
    const auto page = [](const QByteArray& body) {
        return [body](const THttpRequest&) { return THttpResponse::Html(body); };
    };
    FServer->Route("/fill", page(FillPage));
    FServer->Route("/forms", page(FormsPage()));
    FServer->Route("/snapshot", page(SnapshotPage));
    FServer->Route("/popup", page(PopupPage));
    FServer->Route("/script", page(ScriptPage));
    FServer->Route("/busy", page(BusyPage));
    FServer->Route("/hung", page(HungPage));
    FServer->Route("/dialogs", page(DialogsPage));
    FServer->Route("/dialogloop", page(DialogLoopPage));
    FServer->Route("/handlers", page(HandlersPage));
    FServer->Route("/takenaway", page(TakenAwayPage));
    FServer->Route("/validate", page(ValidatePage));
    FServer->Route("/onsubmit", page(SubmitHandlersPage));
    FServer->Route("/buttons", page(ButtonsPage));
    FServer->Route("/dialogwhileloading", page(DialogWhileLoadingPage));
    FServer->Route("/slowpicture", [](const THttpRequest&) {
        THttpResponse answer{200, "image/gif", QByteArray::fromBase64("R0lGODlhAQABAAAAACw=")};
        answer.DelayMs = 6000;
        return answer;
    });
    FServer->Route("/auth", [](const THttpRequest&) {
        THttpResponse answer{401, "text/html; charset=utf-8",
                             "<html><body><p>Authorization required</p></body></html>"};
        answer.Headers << qMakePair(QByteArray("WWW-Authenticate"),
                                    QByteArray("Basic realm=\"members\""));
        return answer;
    });
    // Answers that come late, for the pages that wait on them.
    const auto late = [](const QByteArray& type, const QByteArray& body) {
        return [type, body](const THttpRequest&) {
            THttpResponse answer{200, type, body};
            answer.DelayMs = 1500;
            return answer;
        };
    };
    FServer->Route("/late.txt", late("text/plain", "late"));
    FServer->Route("/late.js", late("text/javascript", "document.body.dataset.done = '1';"));
    FServer->Route("/late.html", late("text/html", "<html><body><p>late frame</p></body></html>"));
    FServer->Route("/other", page("<html><body><p>other page</p></body></html>"));
    FServer->Route("/framed", page("<!DOCTYPE html><html><body><p>Gr&uuml;&szlig;e</p>"
                                   "<iframe src=\"/framed-inner\"></iframe></body></html>"));
    FServer->Route("/framed-inner", page("<!DOCTYPE html><html><body><p>Solve this puzzle</p>"
                                         "<img src=\"/captcha.png\" alt=\"code\"></body></html>"));
    FServer->Route("/login-cookie", [](const THttpRequest&) {
        THttpResponse answer = THttpResponse::Html("<html><body><p>logged in</p></body></html>");
        answer.Headers << qMakePair(QByteArray("Set-Cookie"),
                                    QByteArray("session=page-one; Path=/"));
        return answer;
    });
    FServer->SetFallback([](const THttpRequest& r) {
        return THttpResponse::Html("<html><body><p>answer " + r.Path.toUtf8() +
                                   "</p></body></html>");
    });
}

void TestWebPage::init() {
    FServer->ClearRequests();
}

void TestWebPage::cleanup() {
    QVERIFY(Settled());
}

void TestWebPage::cleanupTestCase() {
    FPage.reset();
}

void TestWebPage::markupAndSnapshot() {
    QVERIFY(Load("/snapshot"));
    const std::optional<QString> markup = FPage->PageMarkup();
    QVERIFY(markup);
    QVERIFY(markup->startsWith("<body>"));
    QVERIFY(markup->contains(QString::fromUtf8("Gr\u00fc\u00dfe \u2713")));

    const std::optional<TPageSnapshot> snapshot = FPage->Snapshot();
    QVERIFY(snapshot);
    // Top document only, in document order; the frame's input and form are not there.
    QCOMPARE(snapshot->Inputs.size(), 3);
    QCOMPARE(snapshot->Inputs[0].Name, "name");
    QCOMPARE(snapshot->Inputs[0].Type, "text");
    QCOMPARE(snapshot->Inputs[1].Id, "pw");
    QCOMPARE(snapshot->Inputs[1].Name, "");
    QCOMPARE(snapshot->Inputs[1].Type, "password");
    QCOMPARE(snapshot->Inputs[2].Index, 2);
    QCOMPARE(snapshot->Inputs[2].Id, "C1");
    QCOMPARE(snapshot->TextAreas.size(), 1);
    QCOMPARE(snapshot->TextAreas[0].Id, "t1");
    QCOMPARE(snapshot->Selects.size(), 1);
    // The browser's option text already drops outer blanks and collapses inner runs.
    QCOMPARE(snapshot->Selects[0].OptionTexts, QStringList({"a b", ""}));
    // The form's name, although an input named "name" shadows the property.
    QCOMPARE(snapshot->FormNames, QStringList({"first", ""}));
}

void TestWebPage::navigationEvents() {
    QSignalSpy started(FPage.get(), &TPage::NavigationStarted);
    QSignalSpy progress(FPage.get(), &TPage::ProgressChanged);
    QVERIFY(Load("/other"));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().toUrl(), QUrl(FServer->BaseUrl() + "/other"));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QCOMPARE(progress.last().at(1).toInt(), 100);
    QCOMPARE(FPage->CurrentUrl(), QUrl(FServer->BaseUrl() + "/other"));
}

void TestWebPage::fillAndSendByButton() {
    QVERIFY(Load("/fill"));
    TArticleFields article;
    article.Title = "The title";
    article.Body = "The body";
    article.Summary = "The summary";
    article.Author = "Author";
    article.Email = "me@example.org";
    const QString fields =
        Script("title=%edtarttitle%|ART_BODY=%edtartbody%|summary=%edtartsummary%|"
               "idonly=%edtauthor%|agree=%chkterms%|EMAIL=%edtemail%|"
               "cat=%cbxcategory%|pen=%cbxpenname%|terms=%cbxterms1%");
    const TPageResult filled =
        FillSubmissionForm(*FPage, "jo ann", fields, article, "health & fitness");
    QVERIFY2(filled.Ok, qPrintable(filled.Error));
    QVERIFY(SelectOption(*FPage, "blanklist", "").Selected);
    QVERIFY(ClickInput(*FPage, "IDBUTTON").Ok);
    QVERIFY(SubmitForm(*FPage, "BTNgo").Ok);

    const THttpRequest* request = WaitForRequest("/received");
    QVERIFY(request);
    QList<QByteArray> titles;
    for (const auto& field : request->FormFields) {
        if (field.first == "title")
            titles << field.second;
    }
    QCOMPARE(titles, QList<QByteArray>({"The title", "The title"})); // visible and hidden input
    QCOMPARE(request->Field("body_text"), "The body");               // text area by its id
    QCOMPARE(request->Field("summary"), "The summary");
    QCOMPARE(request->Field("idonly_seen"), ""); // an id-only input is not filled...
    QCOMPARE(request->Field("agreed"), "true");  // ...but ticked by its id
    QCOMPARE(request->Field("clicked"), "yes");  // ...and clicked by its id
    QCOMPARE(request->Field("email"), "me@example.org");
    QCOMPARE(request->Field("events"), "input,change,");
    QList<QByteArray> lists;
    for (const auto& field : request->FormFields) {
        if (field.first == "cat")
            lists << field.second;
    }
    // The second list of the name, whose option has blanks around its text.
    QCOMPARE(lists, QList<QByteArray>({"arts", "hf"}));
    QCOMPARE(request->Field("pen"), "jo");
    QCOMPARE(request->Field("terms"), "yes");
    QCOMPARE(request->Field("blanklist"), "empty");
    QCOMPARE(request->Field("go"), "Send");
}

void TestWebPage::valuesArriveExactly() {
    QVERIFY(Load("/fill"));
    TArticleFields article;
    article.Title =
        QString::fromUtf8("Zo\u00eb \"quoted\" 'single' back\\slash \u2013 \u2713 </script>");
    article.Body = QString::fromUtf8("line 1\r\n\\n is no break\r\n\u00fcber \u20ac\r\n");
    article.Summary = QString::fromUtf8("  blanks kept  \u2028");
    const QString fields =
        Script("title=%edtarttitle%|ART_BODY=%edtartbody%|summary=%edtartsummary%");
    QVERIFY(FillSubmissionForm(*FPage, "", fields, article, "").Ok);
    QVERIFY(SubmitForm(*FPage, "BTNgo").Ok);
    const THttpRequest* request = WaitForRequest("/received");
    QVERIFY(request);
    QCOMPARE(request->Field("title"), article.Title.toUtf8());
    QCOMPARE(request->Field("body_text"), article.Body.toUtf8());
    QCOMPARE(request->Field("summary"), article.Summary.toUtf8());
}

void TestWebPage::selectOptionResult() {
    QVERIFY(Load("/fill"));
    QVERIFY(SelectOption(*FPage, "CAT", "business").Selected);
    for (const auto& [list, text] :
         {std::pair{"cat", "Science"}, std::pair{"terms", ""}, std::pair{"nolist", "x"}}) {
        // Read and answered, with nothing to select (no blank option in "terms").
        const TSelectResult result = SelectOption(*FPage, list, text);
        QVERIFY2(result.Page.Ok && !result.Selected, list);
    }
}

void TestWebPage::submitSpecs_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("path"); // the form that must arrive; empty: none
    QTest::newRow("first form by index") << "0"
                                         << "/f0";
    QTest::newRow("fourth form by index") << "3"
                                          << "/f3";
    QTest::newRow("button, any letter case") << "BTNpress4"
                                             << "/f4";
    QTest::newRow("lower-case name, first of six") << "login"
                                                   << "/f2";
    QTest::newRow("name in the submit spec is not folded") << "Login"
                                                           << "";
    QTest::newRow("seventh form never by name") << "only"
                                                << "";
    QTest::newRow("index past the forms") << "9"
                                          << "";
}

void TestWebPage::submitSpecs() {
    QFETCH(QString, spec);
    QFETCH(QString, path);
    QVERIFY(Load("/forms"));
    FServer->ClearRequests();
    QVERIFY(SubmitForm(*FPage, spec).Ok);
    if (path.isEmpty()) {
        QTest::qWait(1500);
        QVERIFY(!Received("/f"));
        QCOMPARE(FPage->CurrentUrl().path(), "/forms");
        return;
    }
    const THttpRequest* request = WaitForRequest(path);
    QVERIFY(request);
    QCOMPARE(request->Method, "POST");
    // The form's own hidden field named "submit" went along: the form was sent, not shadowed.
    QCOMPARE(request->Field("submit"), path.mid(2).toUtf8());
    QTest::qWait(300);
    int forms = 0;
    for (const THttpRequest& r : FServer->Requests())
        forms += r.Path.startsWith("/f") && r.Path != "/favicon.ico";
    QCOMPARE(forms, 1);
}

void TestWebPage::popupsBlocked() {
    QSignalSpy blocked(FPage.get(), &TPage::NewWindowBlocked);
    QVERIFY(Load("/popup"));
    QVERIFY(ClickInput(*FPage, "open").Ok);
    QTRY_VERIFY_WITH_TIMEOUT(blocked.size() >= 2, 5000);
    QList<QUrl> urls;
    for (const QList<QVariant>& args : blocked)
        urls << args.first().toUrl();
    QVERIFY(urls.contains(QUrl(FServer->BaseUrl() + "/popup-load")));
    QVERIFY(urls.contains(QUrl(FServer->BaseUrl() + "/popup-button")));
    QTest::qWait(500);
    QVERIFY(!Received("/popup-"));
    QCOMPARE(FPage->CurrentUrl().path(), "/popup");
}

void TestWebPage::runScript() {
    QVERIFY(Load("/script"));
    QVERIFY(FPage->RunScript("submitArticle();").Ok);
    const THttpRequest* request = WaitForRequest("/scripted");
    QVERIFY(request);
    QCOMPARE(request->Field("by"), "script");
    // The answer's load must be over, or it may replace the next page while that one loads.
    QTRY_VERIFY_WITH_TIMEOUT(
        FPage->CurrentUrl().path() == "/scripted" && !FPage->View()->page()->isLoading(), 10000);

    // The page's own errors are ignored.
    QVERIFY(Load("/other"));
    QVERIFY(FPage->RunScript("submitArticle();").Ok);
    QVERIFY(FPage->RunScript("throw new Error('x');").Ok);
}

void TestWebPage::blankPage() {
    QVERIFY(Load("/other"));
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(1);
    FPage->BlankPage();
    ticker.stop();
    QCOMPARE(FPage->CurrentUrl(), QUrl("about:blank"));
    QCOMPARE(FPage->PageMarkup().value_or("<none>"), "<body></body>");
    QVERIFY(ticks > 0); // events were handled while it waited
}

void TestWebPage::blankPageEndsWhenReplaced() {
    QVERIFY(Load("/other"));
    // The next directory starts while the blank page is awaited: the wait ends with it instead
    // of lasting until the safety time-out.
    FPage->SetBlankPageTimeout(60000);
    connect(
        FPage.get(), &TPage::NavigationStarted, this,
        [this](const QUrl& url) {
            if (url == QUrl("about:blank"))
                QTimer::singleShot(0, this,
                                   [this] { FPage->Navigate(QUrl(FServer->BaseUrl() + "/next")); });
        },
        Qt::SingleShotConnection);
    QElapsedTimer timer;
    timer.start();
    FPage->BlankPage();
    FPage->SetBlankPageTimeout(30000);
    QVERIFY(timer.elapsed() < 30000);
    QVERIFY(WaitForRequest("/next"));
    QTRY_COMPARE_WITH_TIMEOUT(FPage->CurrentUrl().path(), "/next", 10000);
}

void TestWebPage::pageReplacedBeforeApply() {
    QVERIFY(Load("/fill"));
    const std::optional<TPageSnapshot> snapshot = FPage->Snapshot();
    QVERIFY(snapshot);
    QVERIFY(Load("/forms"));
    FServer->ClearRequests();
    const TPageResult result = FPage->Apply(SubmitFormActions(*snapshot, "0"));
    QVERIFY(!result.Ok);
    QCOMPARE(result.Error, "The page was replaced");
    QTest::qWait(500);
    QVERIFY(!Received("/f"));
    QVERIFY(!Received("/search"));
}

void TestWebPage::pageReplacedWhileScriptRuns() {
    QVERIFY(Load("/busy"));
    QTest::qWait(200); // the page's script now holds the renderer
    // A new page starts loading while the markup request waits behind that script: the answer,
    // when it comes, is from the old page and must not count.
    QTimer::singleShot(300, FPage.get(),
                       [this] { FPage->Navigate(QUrl(FServer->BaseUrl() + "/other")); });
    QVERIFY(!FPage->PageMarkup());
    QTRY_VERIFY_WITH_TIMEOUT(FPage->PageMarkup().value_or(QString()).contains("other page"), 15000);
}

void TestWebPage::viewOfTheWindow() {
    // The window places its own view off-screen and keeps it shown; the bridge takes it over.
    QWidget window;
    auto* view = new QWebEngineView(&window);
    view->setGeometry(-1100, 0, 1024, 768);
    window.show();
    TWebPage page(view);
    QCOMPARE(page.View(), view);
    QSignalSpy blocked(&page, &TPage::NewWindowBlocked);
    QSignalSpy loaded(view->page(), &QWebEnginePage::loadFinished);
    page.Navigate(QUrl(FServer->BaseUrl() + "/popup"));
    QVERIFY(loaded.wait(15000));
    QTRY_VERIFY_WITH_TIMEOUT(!blocked.isEmpty(), 5000);
    QVERIFY(page.PageMarkup().value_or(QString()).contains("id=\"open\""));
}

void TestWebPage::ownCookieStores() {
    // Pages side by side on one site: the login cookie one of them got goes back from that page
    // only.
    TWebPage first(nullptr, TCookieStore::OwnPage), second(nullptr, TCookieStore::OwnPage);
    QVERIFY(Show(first, "/login-cookie"));
    QVERIFY(Show(first, "/cookie-first"));
    QVERIFY(Show(second, "/cookie-second"));
    QVERIFY(Show(*FPage, "/cookie-shared"));
    const THttpRequest* fromFirst = WaitForRequest("/cookie-first");
    const THttpRequest* fromSecond = WaitForRequest("/cookie-second");
    const THttpRequest* fromShared = WaitForRequest("/cookie-shared");
    QVERIFY(fromFirst && fromSecond && fromShared);
    QCOMPARE(fromFirst->Headers.value("cookie"), QByteArray("session=page-one"));
    QVERIFY(!fromSecond->Headers.contains("cookie"));
    QVERIFY(!fromShared->Headers.contains("cookie"));
    // A store of its own afresh: the page's next directory starts without that login.
    first.UseCookieStore(TCookieStore::OwnPage);
    QVERIFY(Show(first, "/cookie-afresh"));
    const THttpRequest* afresh = WaitForRequest("/cookie-afresh");
    QVERIFY(afresh);
    QVERIFY(!afresh->Headers.contains("cookie"));
}

void TestWebPage::hungPageIsNotReadable() {
    TWebPage page;
    page.SetScriptTimeout(1000);
    QVERIFY(Show(page, "/hung"));
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    QVERIFY(!page.PageMarkup());
    QVERIFY(!page.Snapshot());
    QVERIFY(!FillLoginForm(page, Script("q=%edtemail%"), "a", "b").Ok);
    ticker.stop();
    QVERIFY(ticks > 0); // the window kept handling events meanwhile
}

void TestWebPage::rendererCrashIsNotReadable() {
    QVERIFY(Load("/other"));
    QSignalSpy gone(FPage->View()->page(), &QWebEnginePage::renderProcessTerminated);
    const qint64 pid = FPage->View()->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QVERIFY(gone.wait(10000));
    QVERIFY(!FPage->PageMarkup());
    QVERIFY(!FPage->Snapshot());
    QVERIFY(!FPage->RunScript("1").Ok);
    // A new page brings a new renderer.
    FPage->BlankPage();
    QCOMPARE(FPage->PageMarkup().value_or("<none>"), "<body></body>");
    QVERIFY(Load("/other"));
    QVERIFY(FPage->PageMarkup().value_or(QString()).contains("other page"));
}

void TestWebPage::hungPageThenSameHost_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("endless script") << "/hung";
    QTest::newRow("dialogs in a loop") << "/dialogloop";
}

void TestWebPage::hungPageThenSameHost() {
    // The call that waits in vain discards the renderer: it stops burning a core, and the next
    // page of the same host gets a fresh one instead of waiting behind it.
    QFETCH(QString, path);
    TWebPage page;
    page.SetScriptTimeout(1500);
    QSignalSpy gone(page.View()->page(), &QWebEnginePage::renderProcessTerminated);
    QVERIFY(Show(page, path));
    const qint64 pid = page.View()->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QVERIFY(!page.PageMarkup());
    QCOMPARE(gone.size(), 1);
    page.Navigate(QUrl(FServer->BaseUrl() + "/other"));
    QTRY_VERIFY_WITH_TIMEOUT(page.PageMarkup().value_or(QString()).contains("other page"), 5000);
    QVERIFY(page.View()->page()->renderProcessPid() != pid);
}

void TestWebPage::interruptEndsAHungCall() {
    TWebPage page;
    page.SetScriptTimeout(60000);
    QVERIFY(Show(page, "/hung"));
    // "Stop" while the call waits: it gives up at once, and the blank page that follows does
    // not wait behind the hung script either.
    QTimer::singleShot(300, &page, &TWebPage::Interrupt);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!page.PageMarkup());
    page.BlankPage();
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(page.PageMarkup().value_or("<none>"), "<body></body>");
}

void TestWebPage::blankPageLeavesAHungPage() {
    TWebPage page;
    page.SetScriptTimeout(60000);
    QVERIFY(Show(page, "/hung"));
    // No call found the page hung first: the blank page itself does.
    page.BlankPage();
    QCOMPARE(page.CurrentUrl(), QUrl("about:blank"));
    QCOMPARE(page.PageMarkup().value_or("<none>"), "<body></body>");
}

void TestWebPage::dialogsAnswered() {
    QSignalSpy dialogs(FPage.get(), &TPage::DialogAnswered);
    QVERIFY(Load("/dialogs"));
    QTRY_COMPARE_WITH_TIMEOUT(FPage->View()->page()->title(), "true/null", 5000);
    QCOMPARE(dialogs.size(), 3);
    QCOMPARE(dialogs[0][0].value<TPageDialog>(), TPageDialog::Alert);
    QCOMPARE(dialogs[0][1].toString(), "Hello\nthere");
    QCOMPARE(dialogs[1][0].value<TPageDialog>(), TPageDialog::Confirm);
    QCOMPARE(dialogs[1][1].toString(), "Continue?");
    QCOMPARE(dialogs[2][0].value<TPageDialog>(), TPageDialog::Prompt);
    QCOMPARE(dialogs[2][1].toString(), "Your name?");
    // The page may ask before it is left once a person has used it: leaving is allowed.
    QWidget* input = FPage->View()->focusProxy();
    QVERIFY(input);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(10, 10));
    // The click counts once the page has seen it, which takes longer on a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(FPage->View()->page()->title(), "used", 10000);
    QVERIFY(Load("/other"));
    QCOMPARE(dialogs.size(), 4);
    QCOMPARE(dialogs[3][0].value<TPageDialog>(), TPageDialog::LeavePage);
}

void TestWebPage::readHeldByALoadTimeDialog() {
    // A read that the page's dialog held while the page was loading is not readable: the load
    // went on past the dialog. Once the page has moved on, it reads as it is.
    QSignalSpy dialogs(FPage.get(), &TPage::DialogAnswered);
    FPage->Navigate(QUrl(FServer->BaseUrl() + "/dialogwhileloading"));
    bool held = false;
    QElapsedTimer timer;
    timer.start();
    while (dialogs.isEmpty() && timer.elapsed() < 15000) {
        const std::optional<QString> markup = FPage->PageMarkup();
        if (!dialogs.isEmpty()) {
            QVERIFY(FPage->Loading());
            QVERIFY2(!markup, qPrintable(markup.value_or(QString())));
            held = true;
        }
    }
    QVERIFY(held);
    QVERIFY(FPage->Loading());
    const std::optional<QString> markup = FPage->PageMarkup();
    QVERIFY(markup && markup->contains("after"));
}

void TestWebPage::httpLoginCancelledOnce() {
    QSignalSpy cancelled(FPage.get(), &TPage::AuthenticationCancelled);
    QSignalSpy loaded(FPage->View()->page(), &QWebEnginePage::loadFinished);
    FPage->Navigate(QUrl(FServer->BaseUrl() + "/auth"));
    QVERIFY(loaded.wait(15000));
    QTest::qWait(300);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(cancelled[0][0].toUrl(), QUrl(FServer->BaseUrl() + "/auth"));
    int asked = 0;
    for (const THttpRequest& request : FServer->Requests())
        asked += request.Path == "/auth";
    QCOMPARE(asked, 1);
    // The site's own answer is shown, as a browser shows it after "Cancel".
    QVERIFY(FPage->PageMarkup().value_or(QString()).contains("Authorization required"));
}

void TestWebPage::changedPageGetsNothing() {
    QVERIFY(Load("/fill"));
    const std::optional<TPageSnapshot> snapshot = FPage->Snapshot();
    QVERIFY(snapshot);
    // A field appears before the title after the page was read.
    QVERIFY(FPage
                ->RunScript("var f = document.forms[1]; var x = document.createElement('input');"
                            " x.name = 'inserted'; f.insertBefore(x, f.firstChild);")
                .Ok);
    TArticleFields article;
    article.Title = "The title";
    const TPageResult result = FPage->Apply(SubmissionFormActions(
        *snapshot, "", Script("title=%edtarttitle%|ART_BODY=%edtartbody%"), article, ""));
    QVERIFY(!result.Ok);
    QVERIFY2(result.Error.contains("changed"), qPrintable(result.Error));
    // Nothing was set: the form goes out as it was.
    QVERIFY(SubmitForm(*FPage, "1").Ok);
    const THttpRequest* request = WaitForRequest("/received");
    QVERIFY(request);
    QCOMPARE(request->Field("title"), "");
    QCOMPARE(request->Field("inserted"), "");
}

void TestWebPage::handlersSeeTheWholeFill_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("spec");
    QTest::newRow("field inserted before the password") << "/handlers"
                                                        << "handled";
    QTest::newRow("form sent on the title's change") << "/handlers#send-on-title"
                                                     << "handled";
    QTest::newRow("form sent by the page alone") << "/handlers#send-on-title"
                                                 << "";
}

void TestWebPage::handlersSeeTheWholeFill() {
    QFETCH(QString, path);
    QFETCH(QString, spec);
    QVERIFY(Load(path));
    TArticleFields article;
    article.Title = "The title";
    article.Email = "me@example.org";
    article.Body = "The body";
    article.Author = "secret";
    // The author's value stands in for a password: the filler fills it by name, as any input.
    const QString fields =
        Script("title=%edtarttitle%|email=%edtemail%|password=%edtauthor%|body=%edtartbody%");
    QVERIFY(SendSubmissionForm(*FPage, "", fields, article, "", spec).Ok);
    const THttpRequest* request = WaitForRequest("/handled");
    QVERIFY(request);
    QCOMPARE(request->Field("title"), "The title");
    QCOMPARE(request->Field("email"), "me@example.org");
    QCOMPARE(request->Field("password"), "secret");
    QCOMPARE(request->Field("body"), "The body");
    QCOMPARE(request->Field("nickname"), "");
    // Sent once, whoever sent it.
    QTest::qWait(500);
    int sent = 0;
    for (const THttpRequest& r : FServer->Requests())
        sent += r.Path == "/handled";
    QCOMPARE(sent, 1);
}

void TestWebPage::fieldTakenAwayIsNotSent_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("sent");
    QTest::newRow("field kept") << "/takenaway" << true;
    QTest::newRow("field removed") << "/takenaway?remove" << false;
    QTest::newRow("field disabled") << "/takenaway?disable" << false;
}

void TestWebPage::fieldTakenAwayIsNotSent() {
    // The form would go without the body: the fill fails for good, and nothing is sent.
    QFETCH(QString, path);
    QFETCH(bool, sent);
    QVERIFY(Load(path));
    TArticleFields article;
    article.Title = "The title";
    article.Body = "The body";
    const TPageResult result = SendSubmissionForm(
        *FPage, "", Script("title=%edtarttitle%|body=%edtartbody%"), article, "", "BTNgo");
    QCOMPARE(result.Ok, sent);
    if (sent) {
        const THttpRequest* request = WaitForRequest("/takingsent");
        QVERIFY(request);
        QCOMPARE(request->Field("body"), "The body");
        return;
    }
    QVERIFY(result.Lasting);
    QVERIFY2(result.Error.contains("\"body\""), qPrintable(result.Error));
    QTest::qWait(500);
    QVERIFY(!Received("/takingsent"));
}

void TestWebPage::buttonsAndFormIds_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("path");     // where the form arrives
    QTest::addColumn<QStringList>("sent"); // fields of buttons that went along, as name=value
    QTest::newRow("button element by name") << "BTNdo[save]"
                                            << "/saved" << QStringList{"do[save]=Save"};
    QTest::newRow("button element by id") << "BTNsavebutton"
                                          << "/saved" << QStringList{"do[save]=Save"};
    QTest::newRow("image input") << "BTNsend"
                                 << "/imaged" << QStringList{"send.x=0", "send.y=0"};
    QTest::newRow("form by its id") << "edit"
                                    << "/saved" << QStringList{};
    QTest::newRow("form by index") << "1"
                                   << "/saved" << QStringList{};
}

void TestWebPage::buttonsAndFormIds() {
    // A click sends the button's name and value, as a person's click does; a form sent by index
    // or by its id goes out without any button.
    QFETCH(QString, spec);
    QFETCH(QString, path);
    QFETCH(QStringList, sent);
    QVERIFY(Load("/buttons"));
    TArticleFields article;
    article.Body = "The body";
    QVERIFY(SendSubmissionForm(*FPage, "", Script("wikitext=%edtartbody%"), article, "", spec).Ok);
    const THttpRequest* request = WaitForRequest(path);
    QVERIFY(request);
    QStringList buttons;
    for (const auto& field : request->FormFields) {
        if (field.first != "wikitext" && field.first != "h")
            buttons << field.first + QLatin1Char('=') + QString::fromUtf8(field.second);
    }
    QCOMPARE(buttons, sent);
    if (path == "/saved")
        QCOMPARE(request->Field("wikitext"), "The body");
    QVERIFY(!Received("/search"));
}

void TestWebPage::submitHandlersRun_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("path");  // where the form arrives
    QTest::addColumn<QString>("field"); // what the page's handler put there
    QTest::addColumn<QString>("value");
    QTest::newRow("copy on send, by index") << "0"
                                            << "/copied"
                                            << "body"
                                            << "THE BODY";
    QTest::newRow("copy on send, by name") << "copying"
                                           << "/copied"
                                           << "body"
                                           << "THE BODY";
    QTest::newRow("page sends itself, by index") << "1"
                                                 << "/selfsent"
                                                 << "by"
                                                 << "handler,replaced,";
    QTest::newRow("page sends itself, by name") << "selfsend"
                                                << "/selfsent"
                                                << "by"
                                                << "handler,replaced,";
}

void TestWebPage::submitHandlersRun() {
    // Sent by index or by name, the form goes out as pressing Enter in it sends it: its submit
    // handlers run after the fill, once, and the browser's validation stays off.
    QFETCH(QString, spec);
    QFETCH(QString, path);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QVERIFY(Load("/onsubmit"));
    TArticleFields article;
    article.Title = "The title";
    article.Body = "The body";
    QVERIFY(SendSubmissionForm(*FPage, "", Script("draft=%edtartbody%|title=%edtarttitle%"),
                               article, "", spec)
                .Ok);
    const THttpRequest* request = WaitForRequest(path);
    QVERIFY(request);
    QCOMPARE(request->Field(field.toUtf8()), value.toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(!FPage->View()->page()->isLoading(), 10000);
    int sent = 0;
    for (const THttpRequest& r : FServer->Requests())
        sent += r.Path == path || r.Path == "/not-here";
    QCOMPARE(sent, 1);
}

void TestWebPage::sentWithoutBrowserValidation_data() {
    QTest::addColumn<QString>("spec");
    QTest::newRow("by index") << "0";
    QTest::newRow("by button") << "BTNsend";
}

void TestWebPage::sentWithoutBrowserValidation() {
    // As filled, the form breaks its own rules (pattern, url, a required field left empty); the
    // directories' browser sent it all the same, and so does the filler.
    QFETCH(QString, spec);
    QVERIFY(Load("/validate"));
    TArticleFields article;
    article.Title = "Ten tips, 2024";
    article.URL = "example.org/tips";
    QVERIFY(SendSubmissionForm(*FPage, "", Script("title=%edtarttitle%|site=%edturl%"), article, "",
                               spec)
                .Ok);
    const THttpRequest* request = WaitForRequest("/validated");
    QVERIFY(request);
    QCOMPARE(request->Field("title"), "Ten tips, 2024");
    QCOMPARE(request->Field("site"), "example.org/tips");
    QCOMPARE(request->Field("phone"), "");
    QCOMPARE(request->HasField("send"), spec.startsWith("BTN"));
}

void TestWebPage::captchaWidgets_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("widget");
    QTest::newRow("plain form") << QByteArray("<form><input name=\"email\"><img src=\"/logo.png\" "
                                              "alt=\"Logo\"></form>")
                                << "";
    QTest::newRow("picture by address")
        << QByteArray("<img src=\"/CaptchaImage.php?n=1\">") << "image";
    QTest::newRow("picture by alt")
        << QByteArray("<img src=\"/c.png\" alt=\"reCAPTCHA\">") << "image";
    QTest::newRow("field by name") << QByteArray("<input name=\"captcha_code\">") << "input";
    QTest::newRow("field by id") << QByteArray("<input id=\"txtCaptcha\">") << "input";
    QTest::newRow("hidden token") << QByteArray("<input type=\"hidden\" name=\"captcha_token\">")
                                  << "";
    QTest::newRow("recaptcha")
        << QByteArray("<iframe src=\"https://www.google.com/recaptcha/api2/anchor?k=1\"></iframe>")
        << "frame";
    QTest::newRow("hcaptcha")
        << QByteArray("<iframe src=\"https://newassets.hcaptcha.com/captcha/v1/a/static/"
                      "hcaptcha.html\"></iframe>")
        << "frame";
    QTest::newRow("turnstile") << QByteArray("<iframe src=\"https://challenges.cloudflare.com/"
                                             "cdn-cgi/challenge-platform/x\"></iframe>")
                               << "frame";
    QTest::newRow("other frame")
        << QByteArray("<iframe src=\"https://video.example.org/embed?ref=recaptcha\"></iframe>")
        << "";
}

void TestWebPage::captchaWidgets() {
    QFETCH(QByteArray, body);
    QFETCH(QString, widget);
    // Frames are never loaded: the page's policy blocks them, so nothing leaves the machine.
    // A path of its own per row: a route, once set, keeps its page.
    static int row = 0;
    const QString path = QStringLiteral("/widgets%1").arg(++row);
    FServer->Route(path, [body](const THttpRequest&) {
        THttpResponse answer =
            THttpResponse::Html("<!DOCTYPE html><html><body>" + body + "</body></html>");
        answer.Headers << qMakePair(QByteArray("Content-Security-Policy"),
                                    QByteArray("frame-src 'none'"));
        return answer;
    });
    QVERIFY(Load(path));
    QCOMPARE(FPage->CaptchaWidget(), std::optional<QString>(widget));
}

void TestWebPage::pageTextAndOwnFrames() {
    // Markers are looked for in the page: A to Z without case, every other letter exactly; a
    // frame of the page's own origin is looked into apart, for its markers and its captcha.
    QVERIFY(Load("/framed"));
    QTRY_VERIFY_WITH_TIMEOUT(FPage->CaptchaWidget() == QString("image"), 5000);
    const std::optional<TPageText> text =
        FPage->PageText({"GR\u00fc\u00dfE", "gr\u00dc", "", "solve THIS"});
    QVERIFY(text);
    QVERIFY(text->Markup.startsWith("<body><p>Gr\u00fc\u00dfe</p>"));
    QVERIFY(!text->Cut);
    QCOMPARE(text->Shown, (QList<bool>{true, false, false, false}));
    QCOMPARE(text->ShownInFrames, (QList<bool>{false, false, false, true}));
}

void TestWebPage::quietOnceItsWorkIsDone_data() {
    QTest::addColumn<QByteArray>("script"); // the page's; it calls done() when its work is over
    QTest::newRow("nothing pending") << QByteArray("done();");
    QTest::newRow("timer") << QByteArray("setTimeout(done, 1500);");
    QTest::newRow("timer of a timer")
        << QByteArray("setTimeout(function () { setTimeout(done, 700); }, 700);");
    QTest::newRow("animation frames") << QByteArray(
        "var n = 0; (function step() { if (++n < 60) requestAnimationFrame(step); else done(); "
        "})();");
    QTest::newRow("fetch") << QByteArray("fetch('/late.txt').then(function () { done(); });");
    QTest::newRow("request") << QByteArray("var r = new XMLHttpRequest(); r.open('GET', "
                                           "'/late.txt'); r.onload = done; r.send();");
    QTest::newRow("script added") << QByteArray(
        "var s = document.createElement('script'); s.src = '/late.js'; "
        "document.head.appendChild(s);");
    QTest::newRow("frame added") << QByteArray(
        "var f = document.createElement('iframe'); f.onload = done; f.src = '/late.html'; "
        "document.body.appendChild(f);");
    // A page that wraps the timers itself and tries to answer for the tracker changes nothing.
    QTest::newRow("page wraps the timers") << QByteArray(
        "var own = window.setTimeout; window.setTimeout = function (f, ms) { return own(f, ms); "
        "}; try { Object.defineProperty(window, '__inkriderQuiet', {value: function () { return "
        "true; }}); } catch (e) {} window.__inkriderQuiet = function () { return true; }; "
        "setTimeout(done, 1500);");
}

void TestWebPage::quietOnceItsWorkIsDone() {
    // The page is not quiet before its work is done: the first answer that says quiet comes
    // after the page marked the work done.
    QFETCH(QByteArray, script);
    static int row = 0;
    const QString path = QStringLiteral("/quiet%1").arg(++row);
    QVERIFY(LoadBody(path, "<p>Work</p><script>function done() { document.body.dataset.done = "
                           "'1'; } window.addEventListener('load', function () { " +
                               script + " });</script>"));
    bool quiet = false;
    QVERIFY(QTest::qWaitFor([&] { return (quiet = FPage->Quiet(10000).value_or(false)); }, 15000));
    QCOMPARE(FPage->ReadScript("document.body.dataset.done === '1'"), QVariant(true));
}

INKRIDER_TEST_MAIN(TestWebPage, QApplication)
#include "tst_webpage.moc"
