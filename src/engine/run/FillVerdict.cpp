/*
 * Turns a report of how the site script's fields matched a page into log lines and a decision on
 * sending. JudgeFill writes a line for each unmatched field and sets a refusal when an article
 * field or the form to send is missing; an empty refusal lets the fill go on. FieldPurposeText
 * supplies the wording for the fields.
 */
#include "FillVerdict.h"

#include <QCoreApplication>

// The page decides the wording: %edtemail% is the login name on a login page and the e-mail
// address on a submission page. An unknown placeholder comes back unchanged, so the line still
// names something.
QString FieldPurposeText(const QString& placeholder, TFillPage page) {
    if (page == TFillPage::Login) {
        if (placeholder == QLatin1String("%edtemail%"))
            return QCoreApplication::translate("TSubmitEngine", "the login name");
        if (placeholder == QLatin1String("%edtpassword%"))
            return QCoreApplication::translate("TSubmitEngine", "the password");
        return placeholder;
    }
    // The macro only marks the texts for the translation tools; the table keeps the source text,
    // and the lookup below translates it on each call. A text added without the macro would not be
    // collected for translation.
    static const QList<std::pair<QLatin1String, const char*>> Purposes = {
        {QLatin1String("%cbxpenname%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the pen name")},
        {QLatin1String("%cbxcategory%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the category")},
        {QLatin1String("%edtarttitle%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the article title")},
        {QLatin1String("%edtauthor%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the author")},
        {QLatin1String("%edturl%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the author's web address")},
        {QLatin1String("%edtemail%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the e-mail address")},
        {QLatin1String("%edtartsummary%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the summary")},
        {QLatin1String("%edtartbody%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the article body")},
        {QLatin1String("%edtresource%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the resource box")},
        {QLatin1String("%edtkeywords%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the keywords")},
        {QLatin1String("%chkterms%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the terms check box")},
        {QLatin1String("%cbxterms1%"), QT_TRANSLATE_NOOP("TSubmitEngine", "the terms list")},
    };
    for (const auto& [name, purpose] : Purposes) {
        if (placeholder == name)
            return QCoreApplication::translate("TSubmitEngine", purpose);
    }
    return placeholder;
}

// Example: a submission page lacking the body and keywords fields gives two lines and a refusal
// that names the body. Missing keywords alone give one line and no refusal. On a login page
// unmatched fields only give lines.
TFillVerdict JudgeFill(const TFillReport& report, TFillPage page, const QString& submitSpec) {
    TFillVerdict verdict;
    for (const TUnmatchedField& field : report.Unmatched) {
        const QString purpose = FieldPurposeText(field.Placeholder, page);
        // Both values go in through a single arg call, so a field name that itself contains %2
        // stays as it is; chained calls would replace it.
        verdict.Lines << (field.Hidden
                              ? QCoreApplication::translate("TSubmitEngine",
                                                            "The field \"%1\" for %2 is hidden "
                                                            "and no editor over it started")
                              : QCoreApplication::translate("TSubmitEngine",
                                                            "No field \"%1\" on the page for %2"))
                             .arg(field.Name, purpose);
        // An article without its title or body is not sent at all; the first such field is named.
        if (page == TFillPage::Submission && ArticleField(field.Placeholder) &&
            verdict.Refusal.isEmpty())
            verdict.Refusal =
                (field.Hidden ? QCoreApplication::translate(
                                    "TSubmitEngine", "The article was not sent: the field \"%1\" "
                                                     "for %2 is hidden and no editor over it "
                                                     "started")
                              : QCoreApplication::translate(
                                    "TSubmitEngine",
                                    "The article was not sent: no field \"%1\" for %2 on the page"))
                    .arg(field.Name, purpose);
    }
    // Applies to both kinds of page, but a missing article field keeps its more exact refusal.
    if (verdict.Refusal.isEmpty() && !report.SpecMatched)
        verdict.Refusal =
            QCoreApplication::translate(
                "TSubmitEngine", "Nothing was sent: no form or button on the page for \"%1\"")
                .arg(submitSpec);
    return verdict;
}
