#include "LearnSession.h"

#include "Delay.h"
#include "FormFiller.h"
#include "SequenceText.h"
#include "SiteScript.h"
#include "TextHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

namespace {
QString Tr(const char* text) {
    return QCoreApplication::translate("TLearnSession", text);
}

// What two surveys of a settling page must agree on: its fields and what they look like.
QString Shape(const TPageSurvey& survey) {
    QString shape = survey.Url;
    for (const TSurveyField& field : survey.Fields)
        shape += QStringLiteral("|%1:%2:%3:%4:%5")
                     .arg(field.Tag, field.Name, field.Id)
                     .arg(field.Visible)
                     .arg(field.Editor);
    return shape;
}

// A page the browser cannot show (connection refused, no such host) answers with an error page
// of its own, without forms.
bool LooksMissing(const TPageSurvey& survey) {
    return survey.Url.startsWith(QLatin1String("chrome-error:")) ||
           survey.Url.startsWith(QLatin1String("about:"));
}
} // namespace

QStringList LearnAvoidedTexts(const TLearnRequest& request) {
    const TArticleFields& a = request.Article;
    QStringList texts = {a.Title, a.Keywords, a.Author,      a.URL,         a.Summary,
                         a.Body,  a.Email,    a.ResourceBox, request.Login, request.Password};
    // Each paragraph too: an answer that shows a part of the body back shows the article.
    for (const QString& text : {a.Summary, a.Body, a.ResourceBox})
        texts << text.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
    texts.removeIf([](const QString& text) { return text.trimmed().size() < 3; });
    return texts;
}

TLearnSession::TLearnSession(TPage& page, TLearnRequest request)
    : FPage(page), FRequest(std::move(request)),
      FLearner(FRequest.Url, FRequest.LoginPath, FRequest.SubmitPath, LearnAvoidedTexts(FRequest)) {
}

bool TLearnSession::WaitForLoad(int ms) {
    QEventLoop loop;
    bool ended = false;
    const auto connection = QObject::connect(&FPage, &TPage::LoadFinished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return ended;
}

std::optional<TPageSurvey> TLearnSession::SettledSurvey() {
    const QDeadlineTimer deadline(FRequest.PageTimeoutMs);
    std::optional<TPageSurvey> last;
    while (!deadline.hasExpired()) {
        if (FPage.Loading()) {
            WaitForLoad(int(std::max<qint64>(1, deadline.remainingTime())));
            continue;
        }
        const std::optional<QVariant> answer = FPage.ReadScript(SurveyScript());
        std::optional<TPageSurvey> survey = answer ? SurveyFromAnswer(*answer) : std::nullopt;
        if (survey && last && Shape(*survey) == Shape(*last)) {
            FLast = survey;
            return survey;
        }
        if (survey)
            last = survey;
        DelayWithMessages(FRequest.SettleMs);
    }
    FLast = last;
    return last;
}

TLearnStep TLearnSession::Open(const QString& path) {
    const QString address = FRequest.Url + path;
    const std::optional<QUrl> url = DirectoryPageUrl(address);
    if (!url)
        return {false, Tr("Cannot open \"%1\": not a web address").arg(address)};
    FNavigated = false;
    FPage.Navigate(*url);
    if (!WaitForLoad(FRequest.PageTimeoutMs))
        return {
            false,
            Tr("\"%1\" did not load within %2 s").arg(address).arg(FRequest.PageTimeoutMs / 1000)};
    const std::optional<TPageSurvey> survey = SettledSurvey();
    if (!survey)
        return {false, Tr("\"%1\" cannot be read").arg(address)};
    if (LooksMissing(*survey))
        return {false, Tr("\"%1\" cannot be opened").arg(address)};
    return {true, {}};
}

bool TLearnSession::WaitForAnswer() {
    // A form that goes out starts a load soon; a page that answers in place starts none.
    QEventLoop loop;
    bool started = FPage.Loading();
    const auto connection = QObject::connect(&FPage, &TPage::NavigationStarted, &loop, [&] {
        started = true;
        loop.quit();
    });
    if (!started) {
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(connection);
    if (started && FPage.Loading() && !WaitForLoad(FRequest.PageTimeoutMs))
        return false;
    FNavigated = started;
    return true;
}

TLearnStep TLearnSession::OpenLoginPage() {
    TLearnStep step = Open(FRequest.LoginPath);
    if (!step.Ok)
        return step;
    QString error;
    if (!FLearner.LearnLoginPage(*FLast, &error))
        return {false, error};
    return step;
}

TLearnStep TLearnSession::LogIn() {
    const TPageResult sent = SendLoginForm(FPage, FLearner.LoginFields(), FRequest.Login,
                                           FRequest.Password, FLearner.LoginSubmitSpec());
    if (!sent.Ok)
        return {false, Tr("The login form was not sent: %1").arg(sent.Error)};
    if (!WaitForAnswer())
        return {false, Tr("The page after the login did not load")};
    const std::optional<TPageSurvey> survey = SettledSurvey();
    if (!survey)
        return {false, Tr("The page after the login cannot be read")};
    QString error;
    if (!FLearner.LearnLoggedIn(*survey, &error))
        return {false, error};
    return {true, {}};
}

TLearnStep TLearnSession::OpenSubmissionPage() {
    TLearnStep step = Open(FRequest.SubmitPath);
    if (!step.Ok)
        return step;
    QString error;
    if (!FLearner.LearnSubmissionPage(*FLast, &error))
        return {false, error};
    FLearner.MapCategories(FRequest.Categories);
    return step;
}

QString TLearnSession::DirectoryCategory() const {
    const QString category = FRequest.Article.CategoryName();
    for (const QString& line : FLearner.Script(FSent).CategoryLines) {
        const QStringList pieces = SplitToList(Separator::Yen, line);
        if (pieces.value(1) == category)
            return pieces.value(2);
    }
    return {};
}

TLearnStep TLearnSession::SendArticle(const std::function<void()>& sending) {
    if (sending)
        sending();
    FSent = true;
    const TPageResult sent =
        SendSubmissionForm(FPage, FRequest.Article.Author, FLearner.SubmissionFields(),
                           FRequest.Article, DirectoryCategory(), FLearner.SubmissionSubmitSpec());
    if (!sent.Ok)
        return {false, Tr("The article was not sent: %1").arg(sent.Error)};
    if (!WaitForAnswer())
        return {false, Tr("The answer to the article did not load")};
    const std::optional<TPageSurvey> survey = SettledSurvey();
    if (!survey)
        return {false, Tr("The answer to the article cannot be read")};
    QString error;
    if (!FLearner.LearnAnswer(*survey, &error))
        return {false, error};
    return {true, {}};
}

TLearnStep TLearnSession::LearnAll(bool send, const std::function<void()>& sending) {
    if (FLearner.HasLogin()) {
        if (const TLearnStep step = OpenLoginPage(); !step.Ok)
            return step;
        if (const TLearnStep step = LogIn(); !step.Ok)
            return step;
    }
    if (const TLearnStep step = OpenSubmissionPage(); !step.Ok)
        return step;
    const TLearnedScript script = Script();
    // Never send a form the run could not fill with the article.
    for (const QString& missing : script.Missing)
        if (!missing.startsWith(QLatin1String("acceptance text")))
            return {false, Tr("Not sent: the script is incomplete")};
    if (!send)
        return {true, {}};
    return SendArticle(sending);
}
