/*
 * Plays a set of small article directories on one loopback server, each with a login page, a
 * submission page and an answer to the sent article. The first path part names the site, and its
 * name without trailing digits selects the behaviour. Answer dispatches on the second part;
 * SubmissionPage builds the form and SubmissionAnswer judges what comes back, so their field names
 * must agree. Pen names and security codes are kept per site between requests. The hostile, editor
 * and application kinds hook into the same steps through their own functions.
 */
#include "DemoSites.h"

#include "AppPages.h"
#include "EditorPages.h"
#include "HostilePages.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
// Title and body go in as markup, so text taken from a request must pass through Escape first.
// bodyAttributes has to begin with its own space.
QByteArray Html(const QString& title, const QString& body, const QString& bodyAttributes = {}) {
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title +
            QStringLiteral("</title></head><body") + bodyAttributes + QStringLiteral(">") + body +
            QStringLiteral("</body></html>"))
        .toUtf8();
}

QString Escape(const QString& text) {
    return text.toHtmlEscaped();
}

// Five letters and digits that cannot be taken for one another.
QString NewCaptchaCode() {
    // I, L, O, 0 and 1 are left out.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ23456789");
    QString code;
    for (int i = 0; i < 5; ++i)
        code += alphabet.at(int(QRandomGenerator::global()->bounded(alphabet.size())));
    return code;
}

// The code drawn as a small SVG picture: each character turned a little, with noise lines.
QByteArray CaptchaPicture(const QString& code) {
    QRandomGenerator* random = QRandomGenerator::global();
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"150\" "
                                 "height=\"50\"><rect width=\"150\" height=\"50\" "
                                 "fill=\"#eef2f7\"/>");
    // Each line starts at x 0 to 39 and ends at 110 to 149, so it crosses the middle of the code.
    for (int i = 0; i < 4; ++i)
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" "
                              "stroke=\"#8899aa\" stroke-width=\"2\"/>")
                   .arg(random->bounded(40))
                   .arg(random->bounded(50))
                   .arg(110 + random->bounded(40))
                   .arg(random->bounded(50));
    for (qsizetype i = 0; i < code.size(); ++i) {
        // Five characters land at x 14, 40, 66, 92 and 118, inside the width of 150. A longer code
        // would need a smaller step or a wider picture.
        const int x = 14 + int(i) * 26, y = 34 + random->bounded(8);
        // %1 and %2 appear twice, so each character turns around its own starting point, by -15 to
        // 14 degrees.
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" transform=\"rotate(%3 %1 %2)\" "
                              "font-family=\"monospace\" font-size=\"28\" font-weight=\"bold\" "
                              "fill=\"#223355\">%4</text>")
                   .arg(x)
                   .arg(y)
                   .arg(random->bounded(30) - 15)
                   .arg(code.at(i));
    }
    return (svg + QStringLiteral("</svg>")).toUtf8();
}

// The acceptance after some 50 MB of the directory's other articles, made afresh for each
// answer rather than stored.
THttpResponse HugeAnswer() {
    const QByteArray article = "<p>Another member's article: lorem ipsum dolor sit amet, "
                               "consectetur adipiscing elit, sed do eiusmod tempor.</p>\n";
    QByteArray body;
    // The loop below passes the limit by less than one article, so the spare 1024 bytes also hold
    // the closing line and the buffer need not grow again.
    body.reserve(DemoHugeAnswerBytes + 1024);
    body += "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Submission</title></head>"
            "<body><h1>Latest articles</h1>";
    while (body.size() < DemoHugeAnswerBytes)
        body += article;
    // The acceptance stands at the very end, so a reader that stops early does not find it.
    body += "<p>Thank you! Your article has been submitted for review.</p></body></html>";
    return THttpResponse::Html(body);
}

// "good7" plays "good".
QString KindOf(const QString& site) {
    QString kind = site;
    while (!kind.isEmpty() && kind.back().isDigit())
        kind.chop(1);
    return kind;
}

const QStringList& Kinds() {
    // A kind must not end in a digit: KindOf would strip it, and Answer would then not find the
    // name in this list.
    static const QStringList kinds =
        QStringList{"good",    "nologin",  "penname", "pentaken",   "badlogin",
                    "refused", "silent",   "popup",   "memberarea", "buttonentry",
                    "captcha", "question", "member",  "huge"} +
        HostileKinds() + AppKinds() + EditorKinds();
    return kinds;
}

QString LoginPage(const QString& site, const QString& kind) {
    const THostilePage hostile = HostileLoginPage(kind);
    // All four values are filled in by one call, so a percent sign inside a hostile fragment is
    // not taken for a placeholder.
    QString body =
        QStringLiteral("<h1>Member login</h1>"
                       "<form name=\"loginform\" method=\"post\" action=\"/%1/dologin.php\"%2>"
                       "<label>E-mail <input type=\"text\" name=\"email\"></label>"
                       "<label>Password <input type=\"password\" name=\"password\"></label>"
                       "%3<input type=\"submit\" name=\"dologin\" value=\"Log in\"%4></form>")
            .arg(site, hostile.FormAttributes, hostile.ExtraFields, hostile.ButtonAttributes);
    // The silent site never shows its second login marker, so its login page is never taken.
    if (kind != QLatin1String("silent"))
        body += QStringLiteral("<p><a href=\"#\">Forgot your password?</a></p>");
    // The rewrite runs last because it looks for the finished form tag.
    return AppLoginPage(site, kind, body + hostile.End);
}
} // namespace

TDemoSites::TDemoSites(QObject* parent)
    : QObject(parent), FEditorPackages(QStringLiteral(INKRIDER_EDITOR_PACKAGES)) {
    // The handler captures this, which holds because the server is a member and goes away with the
    // object.
    FServer.SetFallback([this](const THttpRequest& request) { return Answer(request); });
}

bool TDemoSites::Listen(quint16 port) {
    return FServer.Listen(port);
}

QStringList TDemoSites::SiteNames() {
    return Kinds();
}

QList<THttpRequest> TDemoSites::RequestsOf(const QString& site) const {
    QList<THttpRequest> result;
    // The slash after the name keeps sites apart: "/good/" does not match "/good7/login.php".
    const QString prefix = QLatin1Char('/') + site + QLatin1Char('/');
    for (const THttpRequest& request : FServer.Requests())
        if (request.Path.startsWith(prefix))
            result.append(request);
    return result;
}

THttpResponse TDemoSites::Answer(const THttpRequest& request) {
    // Shaped answers and editor files are tried first, so their paths need not have the site and
    // page form required below.
    if (std::optional<THttpResponse> shaped = FShapes.Answer(request))
        return *shaped;
    if (std::optional<THttpResponse> file = EditorPackageFile(FEditorPackages, request.Path))
        return *file;
    const QStringList parts = request.Path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Exactly two parts are accepted: "/good7/login.php" gives site "good7" and page "login.php".
    // The query is not part of Path and does not count.
    if (parts.size() != 2 || !Kinds().contains(KindOf(parts[0])))
        return THttpResponse{404, "text/html; charset=utf-8",
                             Html("Not found", "<p>No such page</p>")};
    const QString site = parts[0];
    const QString kind = KindOf(site);
    const QString page = parts[1];

    if (page == QLatin1String("login.php")) {
        // Logged in already on this host: the page says so instead of asking again, as sister
        // sites (or two accounts of one directory) that share the host's session cookie do.
        const QByteArray session = request.Headers.value("cookie");
        // Only the cookie's name is tested, not the site in its value, so a login on "member1"
        // also counts on "member2".
        if (kind == QLatin1String("member") && session.contains("demo_member="))
            return THttpResponse::Html(
                Html("Members", "<h1>Welcome back</h1><p>You are logged in already.</p>"));
        if (const std::optional<THttpResponse> answer = HostileLoginAnswer(kind))
            return *answer;
        QString attributes;
        if (kind == QLatin1String("popup"))
            attributes = QStringLiteral(" onload=\"window.open('/%1/offer.html', 'offer', "
                                        "'width=300,height=200')\"")
                             .arg(site);
        return THttpResponse::Html(Html("Login", LoginPage(site, kind), attributes));
    }
    if (page == QLatin1String("offer.html"))
        return THttpResponse::Html(Html("Offer", "<p>Special offer</p>"));
    if (page == QLatin1String("dologin.php")) {
        // The kind "badlogin" refuses even the right e-mail and password.
        const bool accepted = kind != QLatin1String("badlogin") &&
                              request.Field("email") == Login().toUtf8() &&
                              request.Field("password") == Password().toUtf8();
        if (!accepted)
            return THttpResponse::Html(
                Html("Login", "<p class=\"error\">Invalid e-mail or password</p>"));
        QString body = QStringLiteral("<h1>Welcome back</h1><p>You are logged in.</p>");
        if (kind == QLatin1String("memberarea"))
            body += QStringLiteral("<ul><LI><A href=\"/members.php\">Your profile</A></LI>"
                                   "<LI><A href=\"/submit.php?a=1&amp;b=2\">Submit an article</A>"
                                   "</LI></ul>");
        if (kind == QLatin1String("member")) {
            THttpResponse answer = THttpResponse::Html(Html("Members", body));
            // Path=/ makes the browser send the cookie to every site on this host, which the login
            // page relies on.
            answer.Headers << qMakePair(QByteArray("Set-Cookie"),
                                        "demo_member=" + site.toUtf8() + "; Path=/");
            return answer;
        }
        // The button sends a GET with add_new in the query; the page name is still submit.php, so
        // the usual form is answered.
        if (kind == QLatin1String("buttonentry"))
            body +=
                QStringLiteral("<form action=\"/%1/submit.php\" method=\"get\">"
                               "<input type=\"submit\" name=\"add_new\" value=\"Add new article\">"
                               "</form>")
                    .arg(site);
        return THttpResponse::Html(Html("Members", body));
    }
    if (page == QLatin1String("submit.php")) {
        // Each load of the form replaces the site's code, so a form loaded earlier can no longer
        // be answered with its own picture's code.
        if (kind == QLatin1String("captcha"))
            FCaptchaCodes.insert(site, NewCaptchaCode());
        return SubmissionPage(site, kind);
    }
    if (page == QLatin1String("security.html") && kind == QLatin1String("framecaptcha"))
        return THttpResponse::Html(
            Html("Security code", QStringLiteral("<img src=\"/%1/captcha.svg\" alt=\"Security "
                                                 "code\" width=\"150\" height=\"50\">")
                                      .arg(site)));
    // The code is read but not removed, so loading the picture again draws the same code with new
    // noise. It is used up only when an article is sent.
    if (page == QLatin1String("captcha.svg") && kind.endsWith(QLatin1String("captcha")))
        return THttpResponse{200, "image/svg+xml", CaptchaPicture(FCaptchaCodes.value(site))};
    if (page == QLatin1String("addpen.php")) {
        const QString name = QString::fromUtf8(request.Field("name"));
        if (kind == QLatin1String("pentaken"))
            return THttpResponse::Html(
                Html("Pen names", "<p>This pen name is already used by another member.</p>"));
        // A name added twice is stored once, so the form's list shows it once. The kind "pentaken"
        // returns before this and stores nothing.
        if (!FPenNames[site].contains(name))
            FPenNames[site].append(name);
        return THttpResponse::Html(
            Html("Pen names", "<p>Pen name " + Escape(name) + " added to your account.</p>"));
    }
    if (page == QLatin1String("dosubmit.php")) {
        THttpResponse answer = SubmissionAnswer(request, site, kind);
        // The longer delay wins: an answer with 200 ms of its own and a site setting of 500 ms
        // waits 500 ms, not 700.
        answer.DelayMs = std::max(answer.DelayMs, FSubmissionDelayMs);
        return answer;
    }
    return THttpResponse{404, "text/html; charset=utf-8", Html("Not found", "<p>No such page</p>")};
}

THttpResponse TDemoSites::SubmissionAnswer(const THttpRequest& request, const QString& site,
                                           const QString& kind) {
    // Each answer has a colour of its own, so a screenshot shows which one it was.
    const QString refusedStyle =
        QStringLiteral(" style=\"background:%1\"").arg(DemoRefusedColour().name());
    // This kind refuses before any field is looked at.
    if (kind == QLatin1String("refused"))
        return THttpResponse::Html(Html("Submission",
                                        "<p class=\"error\">Your article was rejected: it "
                                        "does not meet our guidelines.</p>",
                                        refusedStyle));
    QString refusal = HostileRefusal(kind, request);
    // The editor check runs only when the hostile check found nothing, so one reason is shown and
    // not two joined together.
    if (refusal.isEmpty())
        refusal = EditorRefusal(kind, request);
    QString unsaved;
    // No value means nothing was saved, and that page is shown even if a refusal was found above.
    // An empty text adds nothing, so acceptance remains possible.
    if (const std::optional<QString> app = AppRefusal(kind, request, &unsaved))
        refusal += *app;
    else
        return THttpResponse::Html(Html("Submission", unsaved));
    if (kind == QLatin1String("captcha")) {
        // One try per picture, as real directories do.
        const QString code = FCaptchaCodes.take(site);
        // The code was taken out above, so sending the same form twice finds none the second time
        // and is refused. The empty test also keeps a blank entry from matching a missing code.
        // Case and outer spaces do not matter: " ab2cd " matches "AB2CD".
        if (code.isEmpty() || QString::fromUtf8(request.Field("captcha_code"))
                                      .trimmed()
                                      .compare(code, Qt::CaseInsensitive) != 0)
            refusal = QStringLiteral("Your article was rejected: the security code is wrong.");
    }
    // " Blue " passes, since spaces and case are dropped before comparing. The reason replaces any
    // found earlier.
    if (kind == QLatin1String("question") &&
        QString::fromUtf8(request.Field("sky")).trimmed().toLower() != QLatin1String("blue"))
        refusal = QStringLiteral("Your article was rejected: wrong answer to the question.");
    // This comes before the refusal test, so the huge site accepts whatever the checks above said.
    if (kind == QLatin1String("huge"))
        return HugeAnswer();
    if (!refusal.isEmpty())
        return THttpResponse::Html(
            Html("Submission", "<p class=\"error\">" + refusal + "</p>", refusedStyle));
    return THttpResponse::Html(
        Html("Submission", "<p>Thank you! Your article has been submitted for review.</p>",
             QStringLiteral(" style=\"background:%1\"").arg(DemoAcceptedColour().name())));
}

THttpResponse TDemoSites::SubmissionPage(const QString& site, const QString& kind) {
    const bool penList = kind == QLatin1String("penname") || kind == QLatin1String("pentaken");
    QString options;
    // "Site Staff" is offered first even before any name was added; names stored by addpen.php
    // follow in the order they came.
    for (const QString& name : QStringList{"Site Staff"} + FPenNames.value(site))
        options += QStringLiteral("<option>") + Escape(name) + QStringLiteral("</option>");
    const QString author =
        penList ? QStringLiteral("<label>Pen name <select name=\"penname\">%1</select></label>")
                      .arg(options)
                : QStringLiteral("<label>Author <input type=\"text\" name=\"author\"></label>");
    // The form is left open so that more fields and the button can follow. Later steps here and in
    // AppSubmissionPage search for pieces of this text, so a change to a tag must be made there
    // too. Site and author are filled in by one call, so a pen name containing "%1" stays as
    // typed.
    QString body =
        QStringLiteral(
            "<h1>Submit a new article</h1>"
            "<form name=\"articleform\" method=\"post\" enctype=\"multipart/form-data\" "
            "accept-charset=\"utf-8\" action=\"/%1/dosubmit.php\">"
            "<label>Title <input type=\"text\" name=\"title\"></label>"
            "<label>Category <select name=\"category\"><option>Choose one</option>"
            "<option>Arts</option><option>Business: Money</option>"
            "<option>Health: Fitness</option><option>Writing</option></select></label>"
            "%2"
            "<label>Web site <input type=\"text\" name=\"url\"></label>"
            "<label>E-mail <input type=\"text\" name=\"email\"></label>"
            "<label>Summary <textarea name=\"summary\"></textarea></label>"
            "<label>Article body <textarea name=\"body\"></textarea></label>"
            "<label>About the author <textarea name=\"resource\"></textarea></label>"
            "<label>Keywords <input type=\"text\" name=\"keywords\"></label>"
            "<label><input type=\"checkbox\" name=\"terms\" value=\"agreed\"> Terms</label>"
            "<label>Agreement <select name=\"agree\"><option>No</option>"
            "<option>Yes, I Agree</option></select></label>")
            .arg(site, author);
    THostilePage hostile = HostileSubmissionPage(kind);
    // The number of requests so far goes into the picture's query, so the address changes between
    // loads and a cached picture is not shown for a new code. Answer ignores the query when it
    // finds the page.
    if (kind == QLatin1String("captcha"))
        hostile.ExtraFields =
            QStringLiteral("<p><img src=\"/%1/captcha.svg?%2\" alt=\"Security code\" width=\"150\" "
                           "height=\"50\"></p><label>Type the code <input type=\"text\" "
                           "name=\"captcha_code\" autocomplete=\"off\"></label>")
                .arg(site, QString::number(FServer.Requests().size()));
    // SubmissionAnswer reads the reply from the field "sky".
    if (kind == QLatin1String("question"))
        hostile.ExtraFields =
            QStringLiteral("<p>Anti-spam question: what colour is a clear daytime sky?</p>"
                           "<label>Your answer <input type=\"text\" name=\"sky\"></label>");
    // Every match is replaced, so this must run while the article form holds the only action
    // attribute, before the extra fields are added.
    body.replace(QLatin1String("action=\""), hostile.FormAttributes + QLatin1String(" action=\""));
    if (const std::optional<TEditorPage> editor = EditorSubmissionPage(kind)) {
        // The whole label is swapped, so the editor's own markup decides how the body is sent.
        body.replace(
            QLatin1String("<label>Article body <textarea name=\"body\"></textarea></label>"),
            editor->Field);
        hostile.End += editor->End;
    }
    // The form is still open here, so these fields are sent with the article.
    body += hostile.ExtraFields;
    // This kind gets no submit button: the form goes out only when a script calls submitArticle.
    // Calling the prototype's submit works even where a field named "submit" would hide the form's
    // own.
    if (kind == QLatin1String("memberarea"))
        body += QStringLiteral("</form><script>function submitArticle() {"
                               " HTMLFormElement.prototype.submit.call(document.forms[0]); }"
                               "</script>");
    else
        body += QStringLiteral("<input type=\"submit\" name=\"send\" value=\"Send article\"%1>"
                               "</form>")
                    .arg(hostile.ButtonAttributes);
    // The rewrite comes last because it replaces the form tag and the button, and the button was
    // only just added.
    return THttpResponse::Html(
        Html("Submit an article", AppSubmissionPage(site, kind, body + hostile.End)));
}
