#pragma once
// Which placeholder a form field is for, judged as a person judges it: by its label, its
// placeholder text, its name and id, its type and its options. And which of a page's forms is
// the login or the submission form, and how it is sent.

#include "PageSurvey.h"

#include <QList>
#include <QString>

struct TFieldGuess {
    QString Placeholder; // "%edtarttitle%", ...
    int Score = 0;       // higher is surer; 0 never binds
    QString Reason;      // what the field shows that says so
};

// The placeholders a submission page's field may be for, best first; empty when none.
QList<TFieldGuess> GuessPlaceholders(const TSurveyField& field);

struct TFieldBinding {
    TSurveyField Field;
    QString ElementName; // as the fields string names it
    QString Placeholder; // empty: left unbound
    QString Reason;
};

// The name a fields entry gives the field (its name; a text area's id when it has none);
// empty with *why when the filler cannot reach it by name.
QString ElementNameFor(const TSurveyField& field, QString* why);

// Every field of the form, each bound to the placeholder it is surest of that no surer field
// took (each placeholder once), or left unbound with the reason.
QList<TFieldBinding> BindSubmissionFields(const QList<TSurveyField>& fields);

// The form of the page whose fields make the best article form; -1 when no form has a field
// for the title or the body.
int ChooseSubmissionForm(const TPageSurvey& page, QString* reason);
// The form that holds a password field a person sees; -1 when none.
int ChooseLoginForm(const TPageSurvey& page, QString* reason);

struct TLoginBinding {
    TFieldBinding Login, Password;
    bool Ok = false;
};
TLoginBinding BindLoginFields(const TPageSurvey& page, int form);

// How the form is sent: its submit button (by name or id) when it has one the page lets a
// click find, otherwise by the form's name or id, otherwise by its position.
QString SubmitSpecFor(const TPageSurvey& page, int form, QString* reason);
