/*
 * Serves a family of small fake article directories, each with its own page layout, from requests
 * already parsed by the loopback server. Answer splits the path into a site and a page name, then
 * hands over to the login, submission and result builders. On the sites with a login, the way runs
 * from signin through session, which sets a cookie, to the desk, the form and its send path. The
 * set of renamed sites is the only state kept between requests, since a login lives in the
 * browser's cookie. SendPath supplies both the form's action and the route that receives it, so
 * the two stay in step.
 */
#include "ShapeSites.h"

namespace {
// The one account that the login sites share; Answer compares both values as UTF-8 bytes with the
// posted fields.
const QString Login = QStringLiteral("writer@example.org");
const QString Password = QStringLiteral("demo-pass");

// Title and body go into the page as they are, without escaping, so callers must pass finished
// markup. The two navigation links have fewer than two path parts, so Answer leaves them to
// whoever handles the other addresses.
QByteArray Html(const QString& title, const QString& body) {
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title +
            QStringLiteral("</title></head><body><nav><a href=\"/\">Home</a> | "
                           "<a href=\"/help\">Help</a></nav>") +
            body + QStringLiteral("</body></html>"))
        .toUtf8();
}

// Put ahead of the real form, so the first form and the first submit button on such a page are the
// wrong ones to use. It has no method and is therefore sent by GET.
QString SearchForm(const QString& site) {
    return QStringLiteral("<form id=\"search\" action=\"/%1/find\"><input name=\"q\" "
                          "placeholder=\"Search\"><input type=\"submit\" value=\"Go\"></form>")
        .arg(site);
}

// The server remembers no sessions: the cookie's value is the site's own name, for example
// "shape=shapelists", and finding that text in the header is the whole check. The text must match
// what Answer sets after a login.
bool SignedIn(const QString& site, const THttpRequest& request) {
    return request.Headers.value("cookie").contains(("shape=" + site).toUtf8());
}

// Gives the login form, with a refusal paragraph above it only when error is not empty. The field
// names differ by site (user and pass, or usr and pw), and the session branch of Answer reads the
// same names, so change both together.
QString LoginPage(const QString& site, const QString& error) {
    const QString refusal =
        error.isEmpty() ? QString() : QStringLiteral("<p class=\"err\">%1</p>").arg(error);
    if (site == QLatin1String("shapeformids"))
        return SearchForm(site) + refusal +
               QStringLiteral("<form id=\"signin\" method=\"post\" action=\"/%1/session\">"
                              "<input name=\"user\" placeholder=\"Username\">"
                              "<input type=\"password\" name=\"pass\" placeholder=\"Password\">"
                              "<button type=\"submit\">Sign in</button></form>")
                   .arg(site);
    // The captions stand in neighbouring table cells with no label element or placeholder, so only
    // the layout ties a caption to its input.
    return QStringLiteral("<h2>Sign in to your desk</h2>") + refusal +
           QStringLiteral("<form method=\"post\" action=\"/%1/session\"><table>"
                          "<tr><td>Your login</td><td><input name=\"usr\"></td></tr>"
                          "<tr><td>Secret word</td><td><input type=\"password\" name=\"pw\">"
                          "</td></tr></table><input type=\"submit\" value=\"Enter\"></form>")
               .arg(site);
}

// The two-argument arg fills both places in one pass, so a percent sign inside the control is not
// expanded again. A control with its own %1 has to be filled in before it is passed here.
QString Row(const QString& label, const QString& control) {
    return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(label, control);
}

// Successes and refusals both go out through this wrapper, so a client has to tell them apart by
// the page's text.
THttpResponse Page(const QString& title, const QString& body) {
    return THttpResponse::Html(Html(title, body));
}
} // namespace

// Answer turns away any site not listed here. A name added without further branches gets a login,
// the plain form at the end of SubmissionPage, a path ending in /send, and the refusal at the end
// of Sent.
QStringList TShapeSites::SiteNames() {
    return {"shapelabels", "shapeplaceholders", "shapeformids", "shapelists",
            "shaperefuse", "shapeeditor",       "shapelate",    "shapeframed"};
}

// Three sites have a send path of their own; the others follow the pattern, so shapelists gives
// /shapelists/send. A path must keep exactly two parts, because Answer rejects other lengths
// before it compares.
QString TShapeSites::SendPath(const QString& site) {
    if (site == QLatin1String("shapelabels"))
        return QStringLiteral("/shapelabels/publish");
    if (site == QLatin1String("shapeplaceholders"))
        return QStringLiteral("/shapeplaceholders/post");
    if (site == QLatin1String("shapeformids"))
        return QStringLiteral("/shapeformids/save");
    return QLatin1Char('/') + site + QStringLiteral("/send");
}

// Takes effect on the next submission page served, and repeating a call changes nothing. The name
// is not checked against SiteNames. The framed site ignores the setting, because FramedPage is
// static and does not read the set.
void TShapeSites::SetRenamed(const QString& site, bool renamed) {
    if (renamed)
        FRenamed.insert(site);
    else
        FRenamed.remove(site);
}

// Returns nullopt only when the path lacks exactly two parts or names an unknown site, so that
// another handler can try; a known site always gets a response. Empty parts are skipped, so
// /shapelists/write/ works like /shapelists/write. The request's method is not looked at.
std::optional<THttpResponse> TShapeSites::Answer(const THttpRequest& request) {
    const QStringList parts = request.Path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 2 || !SiteNames().contains(parts[0]))
        return std::nullopt;
    const QString site = parts[0];
    const QString page = parts[1];
    // True for shapelabels, shapeformids and shapelists. On the other sites signin, session and
    // desk match no branch and end in the 404 at the bottom.
    const bool withLogin =
        site != QLatin1String("shapeplaceholders") && site != QLatin1String("shaperefuse") &&
        site != QLatin1String("shapeeditor") && site != QLatin1String("shapelate") &&
        site != QLatin1String("shapeframed");
    if (withLogin && page == QLatin1String("signin"))
        return Page(QStringLiteral("Sign in"), LoginPage(site, {}));
    if (withLogin && page == QLatin1String("session")) {
        // Picks the field names that LoginPage gave this site's form. A wrong pair brings the same
        // form back with a message and sets no cookie.
        const bool formids = site == QLatin1String("shapeformids");
        const QByteArray login = request.Field(formids ? "user" : "usr");
        const QByteArray password = request.Field(formids ? "pass" : "pw");
        if (login != Login.toUtf8() || password != Password.toUtf8())
            return Page(QStringLiteral("Sign in"),
                        LoginPage(site, QStringLiteral("Wrong login or secret word")));
        // Status 303 makes the browser fetch the desk with GET, so reloading it does not post the
        // login again.
        THttpResponse answer = THttpResponse::Redirect(("/" + site + "/desk").toUtf8(), 303);
        // The path keeps the cookie to one site, so signing in to shapelists does not sign in to
        // shapelabels. With no expiry given, the browser drops it at the end of its session.
        answer.Headers.append({"Set-Cookie", ("shape=" + site + "; Path=/" + site).toUtf8()});
        return answer;
    }
    if (withLogin && page == QLatin1String("desk")) {
        // The desk sends a visitor without the cookie back to the login form, whereas the
        // submission page below answers with a plain notice that holds no form.
        if (!SignedIn(site, request))
            return THttpResponse::Redirect(("/" + site + "/signin").toUtf8(), 303);
        // The links are relative: from /shapelists/desk, "write" leads to /shapelists/write.
        return Page(QStringLiteral("My desk"),
                    (site == QLatin1String("shapeformids") ? SearchForm(site) : QString()) +
                        QStringLiteral("<h2 id=\"desk\">My desk</h2><p>Signed in.</p>"
                                       "<p><a href=\"write\">Write an article</a> | "
                                       "<a href=\"out\">Sign out</a></p>"));
    }
    // The editable document shown inside the framed site's form. It skips the Html helper, whose
    // navigation would become part of the editable text. Every input event posts the whole markup
    // to the parent, and the '*' target lets the message arrive although the parent has another
    // origin.
    if (site == QLatin1String("shapeframed") && page == QLatin1String("frame"))
        return THttpResponse::Html(
            "<!DOCTYPE html><html><body contenteditable=\"true\" style=\"min-height:8em\">"
            "<p><br></p><script>document.body.addEventListener('input', function () {"
            " parent.postMessage(document.body.innerHTML, '*'); });</script></body></html>");
    if (page == QLatin1String("write")) {
        if (site == QLatin1String("shapeframed")) {
            // The frame's address names the same server by another host: another origin.
            QByteArray host = request.Headers.value("host");
            host.replace("127.0.0.1", "localhost");
            return FramedPage(host);
        }
        if (withLogin && !SignedIn(site, request))
            return Page(QStringLiteral("Sign in"), QStringLiteral("<p>Please sign in first.</p>"));
        return SubmissionPage(site);
    }
    // The path is rebuilt from the two parts, so extra slashes in the request do not matter. The
    // cookie is asked for again here because a post can arrive without the form having been
    // opened.
    if (QLatin1Char('/') + site + QLatin1Char('/') + page == SendPath(site)) {
        if (withLogin && !SignedIn(site, request))
            return Page(QStringLiteral("Sign in"), QStringLiteral("<p>Please sign in first.</p>"));
        return Sent(site, request);
    }
    // The landing page of the redirect that Sent gives; the success text appears here and not in
    // the reply to the post.
    if (site == QLatin1String("shapeplaceholders") && page == QLatin1String("done"))
        return Page(QStringLiteral("Done"),
                    QStringLiteral("<p class=\"flash\">Your article was received.</p>"));
    // Reached for a known site with a page name it lacks, so such requests do not pass on to
    // another handler.
    return THttpResponse{404, "text/html; charset=utf-8", Html("Not found", "<p>No such page</p>")};
}

// Builds the form for every site but the framed one. In each branch arg applies only to the
// literal it follows, so the action joined in earlier is not scanned for placeholders.
THttpResponse TShapeSites::SubmissionPage(const QString& site) const {
    // Despite its name this is a suffix for the body field's name: "text%1" becomes "text", or
    // "text_v2" once the site is renamed. The other fields keep their names.
    const QString body = FRenamed.contains(site) ? QStringLiteral("_v2") : QString();
    // The leading space matters, since the text is joined directly to "<form" or to an attribute.
    const QString action = QStringLiteral(" method=\"post\" action=\"%1\"").arg(SendPath(site));
    if (site == QLatin1String("shapelabels"))
        return Page(
            QStringLiteral("Write"),
            QStringLiteral("<h2>Write an article</h2><form") + action + QStringLiteral("><table>") +
                Row("Headline", "<input name=\"f1\">") +
                Row("Story", QStringLiteral("<textarea name=\"f2%1\"></textarea>").arg(body)) +
                Row("Short summary", "<textarea name=\"f3\"></textarea>") +
                Row("Tags", "<input name=\"f4\">") + Row("Your name", "<input name=\"f5\">") +
                Row("Homepage", "<input name=\"f6\">") +
                Row("Contact e-mail", "<input name=\"f7\">") +
                Row("Author bio", "<textarea name=\"f8\"></textarea>") +
                QStringLiteral("</table><input type=\"submit\" name=\"publish\" "
                               "value=\"Publish\"></form>"));
    // The button carries op=save, which Sent demands. Browsers include a button's value only when
    // that button sends the form, so a script calling form.submit() would leave it out.
    if (site == QLatin1String("shapeplaceholders"))
        return Page(
            QStringLiteral("Compose"),
            QStringLiteral("<form") + action +
                QStringLiteral("><input name=\"a\" placeholder=\"Title of your article\">"
                               "<textarea name=\"b%1\" placeholder=\"Write your article here\">"
                               "</textarea><input name=\"c\" placeholder=\"Keywords, comma "
                               "separated\"><input type=\"email\" name=\"d\" placeholder=\"Your "
                               "e-mail\"><button type=\"submit\" name=\"op\" value=\"save\">Save"
                               "</button></form>")
                    .arg(body));
    // One arg call replaces all three %1, keeping the label's target, the id and the name equal.
    // The button has no type, which makes it a submit button, and no name, so it adds nothing to
    // the posted data.
    if (site == QLatin1String("shapeformids"))
        return Page(QStringLiteral("Editor"),
                    SearchForm(site) + QStringLiteral("<form id=\"article-editor\"") + action +
                        QStringLiteral("><label for=\"t\">Title</label><input id=\"t\" name=\"t\">"
                                       "<label for=\"x%1\">Body</label><textarea id=\"x%1\" "
                                       "name=\"x%1\"></textarea><button>Save article</button>"
                                       "</form>")
                            .arg(body));
    // The options have no value attributes, so the browser posts their text, and Sent compares
    // exactly that. The first options, "-- pick --" and "No", are preselected, so an untouched
    // form is refused.
    if (site == QLatin1String("shapelists"))
        return Page(
            QStringLiteral("Submit"),
            QStringLiteral("<h2>Submit your article</h2><form") + action +
                QStringLiteral(
                    "><label>Title <input name=\"title\"></label>"
                    "<label>Body <textarea name=\"text%1\"></textarea></label>"
                    "<label>Category <select name=\"cat\"><option>-- pick --</option>"
                    "<option>Arts &amp; Entertainment</option><option>Business</option>"
                    "<option>Health/Fitness</option></select></label>"
                    "<label>Pen name <select name=\"pen\"><option>Site Staff</option>"
                    "<option>Jo Ann</option></select></label>"
                    "<label>Do you accept our terms? <select name=\"tos\"><option>No</option>"
                    "<option>Yes, I Agree</option></select></label>"
                    "<input type=\"submit\" name=\"go\" value=\"Submit\"></form>")
                    .arg(body));
    // The text area is hidden by style but still posted. It is filled only in the submit event,
    // before the browser collects the fields; form.submit() skips that event and would send it
    // without the editor's text.
    if (site == QLatin1String("shapeeditor"))
        return Page(QStringLiteral("Write"),
                    QStringLiteral("<h2>Write for us</h2><form id=\"post\"") + action +
                        QStringLiteral(
                            "><label for=\"title\">Title</label><input id=\"title\" name=\"title\">"
                            "<label for=\"content%1\">Article</label><textarea id=\"content%1\" "
                            "name=\"content%1\" style=\"display:none\"></textarea>"
                            "<div class=\"own-editor\" contenteditable=\"true\" "
                            "style=\"min-height:8em;border:1px solid #999\"></div>"
                            "<button name=\"publish\" value=\"1\">Publish</button></form>"
                            "<script>(function () { var form = document.getElementById('post');"
                            " var area = form.querySelector('textarea');"
                            " var editor = form.querySelector('.own-editor');"
                            " form.addEventListener('submit', function () {"
                            " area.value = editor.innerHTML; }); })();</script>")
                            .arg(body));
    // The editor does not exist until three seconds after the load event. Sending earlier finds
    // editor still null and posts an empty story, which Sent refuses.
    if (site == QLatin1String("shapelate"))
        return Page(
            QStringLiteral("Write"),
            QStringLiteral("<h2>Write for us</h2><form id=\"post\"") + action +
                QStringLiteral(
                    "><label for=\"title\">Title</label><input id=\"title\" name=\"title\">"
                    "<label>Article</label><div class=\"holder\"></div>"
                    "<input type=\"hidden\" name=\"story%1\">"
                    "<button name=\"publish\" value=\"1\">Publish</button></form>"
                    "<script>(function () { var form = document.getElementById('post');"
                    " var editor = null;"
                    " window.addEventListener('load', function () { setTimeout(function () {"
                    " editor = document.createElement('div'); editor.contentEditable = 'true';"
                    " editor.style.minHeight = '8em'; editor.style.border = '1px solid #999';"
                    " form.querySelector('.holder').appendChild(editor); }, 3000); });"
                    " form.addEventListener('submit', function () {"
                    " form.querySelector('input[type=hidden]').value ="
                    " editor ? editor.innerHTML : ''; }); })();</script>")
                    .arg(body));
    // Of the listed sites only shaperefuse gets this far. Sent searches for this exact heading to
    // place its error, so change the two together.
    return Page(QStringLiteral("Submit"),
                QStringLiteral("<h2>New article</h2><form") + action +
                    QStringLiteral("><label>Title <input name=\"title\"></label>"
                                   "<label>Body <textarea name=\"body%1\"></textarea></label>"
                                   "<input type=\"submit\" name=\"send\" value=\"Send\"></form>")
                        .arg(body));
}

// The hidden text area takes its value from the frame's messages, each replacing the one before.
// Until the first input in the frame no message comes, so content is posted empty and Sent refuses
// it.
THttpResponse TShapeSites::FramedPage(const QByteArray& frameHost) {
    return Page(QStringLiteral("Write"),
                QStringLiteral("<h2>Write for us</h2><form method=\"post\" action=\"%1\">"
                               "<label for=\"title\">Title</label><input id=\"title\" "
                               "name=\"title\"><label for=\"content\">Article</label>"
                               "<textarea id=\"content\" name=\"content\" "
                               "style=\"display:none\"></textarea>"
                               "<iframe id=\"content_frame\" src=\"http://%2/shapeframed/frame\" "
                               "style=\"width:40em;height:10em\"></iframe>"
                               "<button name=\"publish\" value=\"1\">Publish</button></form>"
                               "<script>window.addEventListener('message', function (e) {"
                               " document.getElementById('content').value = String(e.data);"
                               " });</script>")
                    .arg(SendPath(QStringLiteral("shapeframed")), QString::fromLatin1(frameHost)));
}

// Nothing is stored: the reply depends on the site and, for some, on a few posted fields.
// shapelabels and shapeformids accept whatever arrives.
THttpResponse TShapeSites::Sent(const QString& site, const THttpRequest& request) const {
    if (site == QLatin1String("shapeplaceholders")) {
        if (request.Field("op") != "save")
            return Page(QStringLiteral("Compose"),
                        QStringLiteral("<p class=\"error\">Nothing was saved.</p>"));
        return THttpResponse::Redirect("/shapeplaceholders/done", 303);
    }
    if (site == QLatin1String("shapelabels"))
        return Page(QStringLiteral("Thanks"),
                    QStringLiteral("<h2>Thanks</h2><p>Your story is queued for review.</p>"));
    if (site == QLatin1String("shapeformids"))
        return Page(QStringLiteral("Editor"),
                    SearchForm(site) +
                        QStringLiteral("<div class=\"notice\">Your article has been saved.</div>"));
    if (site == QLatin1String("shapelists")) {
        // Both choices must match the option texts exactly. Health/Fitness is refused even with
        // the terms accepted, and so is Business with the terms left at "No". Title and body play
        // no part.
        if (request.Field("cat") != "Business" || request.Field("tos") != "Yes, I Agree")
            return Page(QStringLiteral("Submit"),
                        QStringLiteral("<p class=\"error\">Please choose a category and accept "
                                       "our terms.</p>"));
        return Page(QStringLiteral("Submit"),
                    QStringLiteral("<p>Article accepted. Thank you!</p>"));
    }
    if (site == QLatin1String("shapelate")) {
        // Spaces and line breaks alone count as empty, as does the blank value posted before the
        // late editor has started.
        if (request.Field("story").trimmed().isEmpty())
            return Page(QStringLiteral("Write"),
                        QStringLiteral("<p class=\"error\">The article is empty.</p>"));
        return Page(QStringLiteral("Write"), QStringLiteral("<p>Published. Thanks!</p>"));
    }
    // The two sites fill the same field by different means, one by copying at submit and the other
    // by messages from the frame, so one check serves both.
    if (site == QLatin1String("shapeeditor") || site == QLatin1String("shapeframed")) {
        if (request.Field("content").trimmed().isEmpty())
            return Page(QStringLiteral("Write"),
                        QStringLiteral("<p class=\"error\">The article is empty.</p>"));
        return Page(QStringLiteral("Write"), QStringLiteral("<p>Published. Thanks!</p>"));
    }
    // shaperefuse: the form again, asking for the body.
    THttpResponse answer = SubmissionPage(site);
    // Puts the message under the heading of a freshly built form, which comes back with empty
    // fields. If the heading's text differed, replace would find nothing and the form would return
    // without an error.
    answer.Body.replace("<h2>New article</h2>",
                        "<h2>New article</h2><p class=\"error\">Body is required</p>");
    return answer;
}
