/*
 * Compares a site script with the live directory and lists what no longer matches, without sending
 * an article. When the script has a login path, CheckDirectoryLive compares that page's markers
 * and form, then really logs in with the script's account; the submission page gets the same
 * comparison afterwards. The helpers return texts for what they could not find, and these gather
 * in Missing. A failure in the login part ends the check early, because the later results would
 * depend on it.
 */
#include "LiveCheck.h"

#include "FillVerdict.h"
#include "FormFiller.h"
#include "SequenceText.h"
#include "TextHelpers.h"

#include <QCoreApplication>

namespace {
QString Tr(const char* text) {
    return QCoreApplication::translate("TLiveCheck", text);
}

// Values for every placeholder, so an entry finds its element whatever the article holds.
TArticleFields AnyArticle() {
    TArticleFields article;
    const QString any = QStringLiteral("x");
    article.Title = article.Keywords = article.Author = article.URL = any;
    article.Summary = article.Body = article.ResourceBox = article.Email = any;
    return article;
}

// Opens accurl + path and reads it; an error text when it cannot.
QString Open(TPage& page, const QString& address, const TPageWaits& waits, bool settle) {
    const std::optional<QUrl> url = DirectoryPageUrl(address);
    if (!url)
        return UnsupportedAddressText(address);
    if (const QString error = OpenPage(page, *url, waits); !error.isEmpty())
        return error;
    const std::optional<TPageSurvey> survey = SettledSurvey(page, waits, settle);
    // A failed load can still leave a page that can be surveyed, the browser's own error page, so
    // having a survey is not enough.
    if (!survey || BrowserErrorPage(*survey))
        return Tr("\"%1\" cannot be opened").arg(address);
    return {};
}

// The markers of a page that its markup does not show.
QStringList MarkersNotShown(TPage& page, const QString& what, const QStringList& markers) {
    QStringList missing;
    // Unreadable markup counts as empty text, so every marker that is not empty is then reported.
    // Both sides are lowered, so a marker "Log Out" also matches "LOG OUT".
    const QString markup = AsciiLower(page.PageMarkup().value_or(QString()));
    for (const QString& marker : markers)
        if (!marker.isEmpty() && !markup.contains(AsciiLower(marker)))
            missing << Tr("%1: \"%2\" not found").arg(what, marker);
    return missing;
}

// Bound fields and the send control of the page shown, matched as the filler matches them.
QStringList FormNotMatched(TPage& page, const QString& what, const QString& fields,
                           const QString& spec, bool login) {
    const std::optional<TPageSnapshot> snapshot = page.Snapshot();
    if (!snapshot)
        return {Tr("%1: the page cannot be read").arg(what)};
    const QString any = QStringLiteral("x");
    // The fill is worked out from the snapshot with "x" as each value; only its Unmatched list is
    // used here.
    const TFormFill fill = login ? LoginFormFill(*snapshot, fields, any, any)
                                 : SubmissionFormFill(*snapshot, any, fields, AnyArticle(), any);
    QStringList missing;
    for (const TUnmatchedField& field : fill.Unmatched)
        missing << Tr("%1: no field \"%2\" for %3")
                       .arg(what, field.Name,
                            FieldPurposeText(field.Placeholder,
                                             login ? TFillPage::Login : TFillPage::Submission));
    // An empty spec is not reported; one that yields no action on this snapshot is.
    if (!spec.isEmpty() && SubmitFormActions(*snapshot, spec).isEmpty())
        missing << Tr("%1: no form or button for \"%2\"").arg(what, spec);
    return missing;
}
} // namespace

TLiveCheck CheckDirectoryLive(TPage& page, const TSiteScript& s, const TPageWaits& waits) {
    TLiveCheck check;
    if (!s.flgurlweblog.isEmpty()) {
        const QString what = Tr("login page");
        // The path is joined to accurl as it stands, so a slash between them must come from one of
        // the two.
        if (const QString error = Open(page, s.accurl + s.flgurlweblog, waits, false);
            !error.isEmpty()) {
            check.Missing << error;
            return check;
        }
        check.Missing << MarkersNotShown(page, what, {s.flgstartweblog, s.flgendweblog})
                      << FormNotMatched(page, what, s.scrlogfields, s.flgfrmweblog, true);
        // Without its login page as the script knows it, nothing after it can be checked.
        if (!check.Missing.isEmpty())
            return check;
        const TPageResult sent =
            SendLoginForm(page, s.scrlogfields, s.accemail, s.accpassword, s.flgfrmweblog);
        bool navigated = false;
        // The order matters: wait for the answer only after a good send, and survey only after the
        // answer. An answer shown in place leaves navigated false, which asks SettledSurvey to
        // settle.
        if (!sent.Ok || !WaitForAnswer(page, waits, &navigated) ||
            !SettledSurvey(page, waits, !navigated)) {
            check.Missing << Tr("the login was not answered");
            return check;
        }
        const QString markup = AsciiLower(page.PageMarkup().value_or(QString()));
        // Tested before the logged-in text, so a refusal is reported with the text the page shows
        // instead of as a missing marker.
        if (!s.flgbadweblog.isEmpty() && markup.contains(AsciiLower(s.flgbadweblog))) {
            check.Missing << Tr("the login was refused: the page shows \"%1\"").arg(s.flgbadweblog);
            return check;
        }
        // With flgokweblog empty this adds nothing, and the check goes on to the submission page.
        check.Missing << MarkersNotShown(page, Tr("logged-in text"), {s.flgokweblog});
        if (!check.Missing.isEmpty())
            return check;
    }
    const QString what = Tr("submission page");
    if (const QString error = Open(page, s.accurl + s.flgurlwebsubm, waits, true);
        !error.isEmpty()) {
        check.Missing << error;
        return check;
    }
    // The fields as a run finds them: once the editors over them have started.
    WaitForEditors(page, s.scrsubmfields, waits);
    check.Missing << MarkersNotShown(page, what, {s.flgstartwebsubm, s.flgendwebsubm})
                  << FormNotMatched(page, what, s.scrsubmfields, s.flgfrmwebsubm, false);
    return check;
}
