#pragma once
// What a person reads of a page, for learning its site script: every form field with the texts
// around it (label, placeholder text, type, options), the forms, the buttons, and the page's own
// structure (ids, class names, fixed words) from which marker texts are chosen. One script
// reads it in the page; the learner works on the result without a browser.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

struct TSurveyField {
    QString Tag;    // "input", "textarea" or "select"
    int Index = -1; // among the elements of its tag, in document order (as the filler counts)
    QString Name, Id, Type;
    QString Label;       // its label, aria-label, or the text just before it
    QString Placeholder; // placeholder or title text
    QStringList OptionTexts;
    int Form = -1;        // index in the forms collection, -1 outside any form
    bool Visible = false; // a person sees it
    bool Editor = false;  // hidden, and a rich-text editor beside it writes it
};

struct TSurveyForm {
    int Index = -1;
    QString Name, Id, Action;
    bool HasPassword = false;
};

struct TSurveyButton {
    QString Tag; // "input" or "button"
    QString Name, Id, Type, Text;
    int Form = -1;
    bool Visible = false;
};

// A piece of the page's structure that a marker could be: an id, a class attribute, a form or
// field name, a button's caption, a fixed word of the page.
struct TSurveyToken {
    enum class TKind { Id, Class, Name, Value, Text };
    TKind Kind = TKind::Text;
    QString Value;        // the attribute's value or the text as the page holds it
    QString Context;      // tag, ids and classes of the element and its ancestors, lower case
    bool Visible = false; // a person sees it
    bool Heading = false; // a heading, a label, a legend or a caption
};

struct TPageSurvey {
    QString Url;
    QList<TSurveyField> Fields;
    QList<TSurveyForm> Forms;
    QList<TSurveyButton> Buttons;
    QList<TSurveyToken> Tokens;
    QString Markup; // body.outerHTML, as the run's markers are looked for in it

    // The fields of one form (all of them with form -2).
    QList<TSurveyField> FieldsOf(int form) const;
};

// The script that reads a survey of the shown top document.
QString SurveyScript();
// Its answer; nullopt when it is not one.
std::optional<TPageSurvey> SurveyFromAnswer(const QVariant& answer);

// The marker a token gives: the text a run looks for in the page's markup (id="x", class="x",
// name="x", value="x" or the text itself); empty when the token cannot serve as one (markup
// characters the page escapes, separators of the script, a value that changes like a number).
QString TokenMarker(const TSurveyToken& token);
