/*
 * Turns the demo's plain login and submission pages into those of the application-like kinds, and
 * judges the articles sent from them. The pages are changed by replacing exact pieces of the
 * markup built in DemoSites.cpp, so a tag spelled differently there stays as it was, without an
 * error. AppRefusal reads the field names that AppSubmissionPage wrote, so the two must change
 * together. Other kinds pass through unchanged.
 */
#include "AppPages.h"

#include <QRegularExpression>

namespace {
QString SearchForm(const QString& site) {
    return QStringLiteral("<form id=\"site-search\" method=\"get\" action=\"/%1/search.php\">"
                          "<input type=\"text\" name=\"q\"><button type=\"submit\">Search</button>"
                          "</form>")
        .arg(site);
}
} // namespace

const QStringList& AppKinds() {
    static const QStringList kinds{"wiki", "idforms", "upgraded"};
    return kinds;
}

QString AppLoginPage(const QString& site, const QString& kind, QString body) {
    if (kind == QLatin1String("idforms")) {
        body.replace(QLatin1String("<form name=\"loginform\""),
                     SearchForm(site) + QLatin1String("<form id=\"login-form\""));
    }
    return body;
}

QString AppSubmissionPage(const QString& site, const QString& kind, QString body) {
    const QLatin1String articleForm("<form name=\"articleform\"");
    if (kind == QLatin1String("wiki")) {
        // The search form goes in front, so the article form is no longer the first on the page.
        body.replace(articleForm, SearchForm(site) + QLatin1String("<form id=\"editform\""));
        // The pattern allows further attributes after the name, since the page builder can add
        // some to this button.
        body.replace(
            QRegularExpression(QStringLiteral("<input type=\"submit\" name=\"send\"[^>]*>")),
            QStringLiteral("<button type=\"submit\" name=\"do[preview]\" value=\"1\">"
                           "Preview</button><button type=\"submit\" name=\"do[save]\" "
                           "value=\"1\">Save</button>"));
    } else if (kind == QLatin1String("idforms")) {
        body.replace(articleForm, SearchForm(site) + QLatin1String("<form id=\"article-form\""));
    } else if (kind == QLatin1String("upgraded")) {
        body.replace(QLatin1String("<textarea name=\"summary\">"),
                     QLatin1String("<textarea name=\"abstract\">"));
        body.replace(QLatin1String("<textarea name=\"body\">"),
                     QLatin1String("<textarea name=\"wpTextbox1\">"));
    }
    return body;
}

std::optional<QString> AppRefusal(const QString& kind, const THttpRequest& request, QString* body) {
    // This comes before the body check, so a preview with an empty body reports nothing saved
    // instead of a refusal.
    if (kind == QLatin1String("wiki") && request.Field(QStringLiteral("do[save]")) != "1") {
        *body = QStringLiteral("<p>Preview only: nothing was saved.</p>");
        return std::nullopt;
    }
    // A body sent under the old name "body" counts as missing here.
    if (kind == QLatin1String("upgraded") && request.Field(QStringLiteral("wpTextbox1")).isEmpty())
        return QStringLiteral("Your article was rejected: the body is required.");
    if (kind == QLatin1String("wiki") && request.Field(QStringLiteral("body")).isEmpty())
        return QStringLiteral("Your article was rejected: the body is required.");
    return QString();
}
