/*
 * Supplies the HTML pieces, and for one kind a whole response, that make a demo site hard to drive
 * from a program: blocking dialogs, scripts that hold up the page, forms altered by their own
 * handlers, and fields that appear late. Each function checks the kind itself and returns an empty
 * page, nullopt or an empty string for a kind it does not treat. The trouble itself happens in the
 * browser, and nothing is remembered here between requests.
 */
#include "HostilePages.h"

const QStringList& HostileKinds() {
    // The kinds dialogloop, hung and httpauth cause their trouble at the login, dialogs and
    // handlers at both the login and the submission page, the others on the submission page.
    static const QStringList kinds{"dialogs",     "dialogloop",  "hung",      "httpauth",
                                   "handlers",    "validation",  "busy",      "framecaptcha",
                                   "latecaptcha", "slowcaptcha", "lateready", "readyatonce"};
    return kinds;
}

THostilePage HostileLoginPage(const QString& kind) {
    THostilePage page;
    if (kind == QLatin1String("dialogs")) {
        // A false result from confirm() cancels the submit event, so dismissing the dialog means
        // no login is sent. The leading space keeps the attribute apart from what precedes it in
        // the tag.
        page.FormAttributes = QStringLiteral(" onsubmit=\"return confirm('Log in now?')\"");
        page.End = QStringLiteral("<script>alert('Welcome to the dialogs directory!');</script>");
    } else if (kind == QLatin1String("dialogloop")) {
        // Inline: the page never finishes loading, and its markers are never read.
        page.End = QStringLiteral(
            "<script>for (var i = 1;; ++i) alert('Please wait (' + i + ')');</script>");
    } else if (kind == QLatin1String("hung")) {
        // The loop never gives the page's thread back, so the load event does not come and no
        // later script gets to run in the page.
        page.End = QStringLiteral("<script>for (;;) {}</script>");
    } else if (kind == QLatin1String("handlers")) {
        // Each change of the email field puts one more input before the password, so a field found
        // earlier by its position may no longer be the same one.
        page.End = QStringLiteral(
            "<script>document.getElementsByName('email')[0].addEventListener('change', "
            "function () { var extra = document.createElement('input'); extra.name = "
            "'nickname'; var password = document.getElementsByName('password')[0]; "
            "password.parentNode.insertBefore(extra, password); });</script>");
    }
    return page;
}

// Most kinds work through a script in End, others through added fields or a button attribute. The
// kinds latecaptcha and slowcaptcha share one script that appends the picture and its input to the
// first form, 300 ms or 1500 ms after the load event.
THostilePage HostileSubmissionPage(const QString& kind) {
    THostilePage page;
    if (kind == QLatin1String("dialogs")) {
        page.ButtonAttributes =
            QStringLiteral(" onclick=\"return confirm('Send this article now?')\"");
        // The prompt holds up the page while it loads; the beforeunload handler asks again when
        // the page is left, which sending the form also does.
        page.End = QStringLiteral(
            "<script>prompt('How did you hear about us?', ''); "
            "window.addEventListener('beforeunload', function (e) { e.preventDefault(); "
            "e.returnValue = ''; });</script>");
    } else if (kind == QLatin1String("handlers")) {
        // Changing the title sends the form at once, with whatever the other fields hold. The
        // method is taken from the prototype because a control named "submit" would hide the
        // form's own.
        page.End = QStringLiteral(
            "<script>document.getElementsByName('title')[0].addEventListener('change', "
            "function () { HTMLFormElement.prototype.submit.call(this.form); });</script>");
    } else if (kind == QLatin1String("validation")) {
        // All three fields fail the browser's own check as they stand: the phone is empty, "my
        // blog" is no absolute URL and "none" has no digits. The browser's normal submission stays
        // blocked until each is put right, for example with "123" as the code.
        page.ExtraFields = QStringLiteral(
            "<label>Phone <input type=\"text\" name=\"phone\" required></label>"
            "<label>Blog <input type=\"url\" name=\"blog\" value=\"my blog\"></label>"
            "<label>Code <input type=\"text\" name=\"code\" pattern=\"[0-9]+\" "
            "value=\"none\"></label>");
    } else if (kind == QLatin1String("busy")) {
        // Holds the page for three seconds while it is still being parsed, then lets it finish
        // normally, unlike the endless loop of the hung login page.
        page.End = QStringLiteral(
            "<script>var end = Date.now() + 3000; while (Date.now() < end) {}</script>");
    } else if (kind == QLatin1String("framecaptcha")) {
        // The page's own frame, as a real directory's captcha plug-in puts it.
        page.ExtraFields =
            QStringLiteral("<iframe src=\"security.html\" width=\"320\" height=\"90\"></iframe>"
                           "<label>Type the code <input type=\"text\" name=\"code\"></label>");
    } else if (kind == QLatin1String("latecaptcha") || kind == QLatin1String("slowcaptcha")) {
        // Put up by a script after the page has loaded, as captcha services do.
        page.End = QStringLiteral(
                       "<script>window.addEventListener('load', function () { setTimeout("
                       "function () { var picture = document.createElement('img'); "
                       "picture.src = 'captcha.svg'; picture.alt = 'Security code'; "
                       "var code = document.createElement('input'); code.name = 'captcha_code'; "
                       "document.forms[0].appendChild(picture); "
                       "document.forms[0].appendChild(code); }, %1); });</script>")
                       .arg(kind == QLatin1String("latecaptcha") ? 300 : 1500);
    } else if (kind == QLatin1String("lateready") || kind == QLatin1String("readyatonce")) {
        // The form says when it was sent: before or after its page's script marked it ready.
        page.ExtraFields = QStringLiteral("<input type=\"hidden\" name=\"ready\" value=\"no\">");
        const QString mark =
            QStringLiteral("document.getElementsByName('ready')[0].value = 'yes';");
        // A form sent one second after the load event arrives with ready=no from lateready, whose
        // mark comes at 1500 ms, and with ready=yes from readyatonce, which sets it during
        // parsing.
        page.End = kind == QLatin1String("lateready")
                       ? QStringLiteral("<script>window.addEventListener('load', function () { "
                                        "setTimeout(function () { %1 }, 1500); });</script>")
                             .arg(mark)
                       : QStringLiteral("<script>%1</script>").arg(mark);
    }
    return page;
}

std::optional<THttpResponse> HostileLoginAnswer(const QString& kind) {
    if (kind != QLatin1String("httpauth"))
        return std::nullopt;
    THttpResponse answer{
        401, "text/html; charset=utf-8",
        "<!DOCTYPE html><html><body><h1>Authorization required</h1></body></html>"};
    // This header makes the browser ask for a name and password in its own dialog, outside the
    // page; without it the 401 would just show its text. The request is not looked at, so the
    // answer is the same whatever is sent.
    answer.Headers << qMakePair(QByteArray("WWW-Authenticate"),
                                QByteArray("Basic realm=\"Members only\""));
    return answer;
}

// Catches the early send caused by the title's change handler: a title filled before the body
// arrives alone and is refused. An empty result means no objection.
QString HostileRefusal(const QString& kind, const THttpRequest& request) {
    // A form sent before it was filled arrives without its article.
    if (kind == QLatin1String("handlers") &&
        (request.Field("title").isEmpty() || request.Field("body").isEmpty()))
        return QStringLiteral("Your article was rejected: the title and the body are required.");
    return {};
}
