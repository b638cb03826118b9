#include "LearnSession.h"

#include "Delay.h"
#include "FillVerdict.h"
#include "FormFiller.h"
#include "PageWait.h"
#include "SequenceText.h"
#include "SiteScript.h"
#include "TextHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>

namespace {
QString Tr(const char* text) {
    return QCoreApplication::translate("TLearnSession", text);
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

TLearnStep TLearnSession::Open(const QString& path, bool settle) {
    const QString address = FRequest.Url + path;
    const std::optional<QUrl> url = DirectoryPageUrl(address);
    if (!url)
        return {false, Tr("Cannot open \"%1\": not a web address").arg(address)};
    if (const QString error = OpenPage(FPage, *url, FRequest.Waits); !error.isEmpty())
        return {false, error};
    const std::optional<TPageSurvey> survey = SettledSurvey(settle);
    if (!survey)
        return {false, Tr("\"%1\" cannot be read").arg(address)};
    if (BrowserErrorPage(*survey))
        return {false, Tr("\"%1\" cannot be opened").arg(address)};
    return {true, {}};
}

bool TLearnSession::WaitForAnswer(bool* navigated) {
    return ::WaitForAnswer(FPage, FRequest.Waits, navigated);
}

std::optional<TPageSurvey> TLearnSession::SettledSurvey(bool settle) {
    FLast = ::SettledSurvey(FPage, FRequest.Waits, settle);
    return FLast;
}

TLearnStep TLearnSession::OpenLoginPage() {
    TLearnStep step = Open(FRequest.LoginPath, false);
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
    bool navigated = false;
    if (!WaitForAnswer(&navigated))
        return {false, Tr("The page after the login did not load")};
    const std::optional<TPageSurvey> survey = SettledSurvey(!navigated);
    if (!survey)
        return {false, Tr("The page after the login cannot be read")};
    QString error;
    if (!FLearner.LearnLoggedIn(*survey, &error))
        return {false, error};
    return {true, {}};
}

namespace {
// A hidden text area or hidden input that no editor writes yet.
bool AwaitsEditor(const TPageSurvey& survey) {
    for (const TSurveyField& field : survey.Fields)
        if (!field.Visible && !field.Editor &&
            (field.Tag == QLatin1String("textarea") ||
             (field.Tag == QLatin1String("input") &&
              field.Type.compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0)))
            return true;
    return false;
}
} // namespace

TLearnStep TLearnSession::OpenSubmissionPage() {
    // Editors start over the fields after the load.
    TLearnStep step = Open(FRequest.SubmitPath, true);
    if (!step.Ok)
        return step;
    QString error;
    bool learned = FLearner.LearnSubmissionPage(*FLast, &error);
    // An editor that starts late (after a timer) may still be about to take over the field
    // for the title or the body: look again a few times before calling the page incomplete,
    // and while a hidden field waits for an editor, as long as a run would wait for it.
    const QDeadlineTimer editorWait(FRequest.Waits.EditorWaitMs);
    for (int look = 0;
         !ShowsArticleFields() &&
         (look < FRequest.LateEditorLooks || (AwaitsEditor(*FLast) && !editorWait.hasExpired()));
         ++look) {
        DelayWithMessages(FRequest.LateEditorMs);
        if (!SettledSurvey(true))
            break;
        learned = FLearner.LearnSubmissionPage(*FLast, &error);
    }
    if (!learned)
        return {false, error};
    FLearner.MapCategories(FRequest.Categories);
    return step;
}

bool TLearnSession::ShowsArticleFields() const {
    bool title = false, body = false;
    for (const TFieldBinding& binding : FLearner.SubmissionBindings()) {
        title = title || binding.Placeholder == QLatin1String("%edtarttitle%");
        body = body || binding.Placeholder == QLatin1String("%edtartbody%");
    }
    return title && body;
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
    FSent = true;
    // As a run does: the fill waits for the editors over the fields to start (within a limit),
    // and goes once. A fill that failed part-way may have typed into an editor already.
    WaitForEditors(FPage, FLearner.SubmissionFields(), FRequest.Waits);
    // The page as it is now, not as it was learned: one that lost its title or body field since
    // (a handler removed it, an editor never came) gets nothing sent, as in a run.
    const QString spec = FLearner.SubmissionSubmitSpec();
    QString refusal;
    const TPageResult sent = SendSubmissionForm(
        FPage, FRequest.Article.Author, FLearner.SubmissionFields(), FRequest.Article,
        DirectoryCategory(), spec, {}, TFillFields::All, [&](const TFillReport& report) {
            refusal = JudgeFill(report, TFillPage::Submission, spec).Refusal;
            if (refusal.isEmpty() && sending)
                sending();
            return refusal.isEmpty();
        });
    if (!refusal.isEmpty())
        return {false, refusal};
    if (!sent.Ok)
        return {false, Tr("The article was not sent: %1").arg(sent.Error)};
    bool navigated = false;
    if (!WaitForAnswer(&navigated))
        return {false, Tr("The answer to the article did not load")};
    const std::optional<TPageSurvey> survey = SettledSurvey(!navigated);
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
