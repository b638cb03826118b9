#pragma once
// A whole site script learned from the pages of a directory, step by step as they are seen:
// the login page, the page after the login, the submission page and the answer. Each binding
// and marker comes with why it was chosen; what the script still lacks is listed.

#include "FieldBinding.h"
#include "MarkerChoice.h"
#include "PageSurvey.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TLearnedItem {
    QString Column; // scrlogfields, scrlogflags, scrsubmfields, scrsubmflags, categories.dat
    QString Entry;  // as stored ("title=%edtarttitle%", "flgokweblog¬...")
    QString Reason;
};

struct TLearnedScript {
    QString scrlogfields, scrlogflags, scrsubmfields, scrsubmflags;
    QList<TLearnedItem> Items;
    QStringList Missing;       // what keeps the script from being complete, each with why
    QStringList CategoryLines; // categories.dat lines (url¥category¥option)
    // The submission form's fields a person sees that were left unbound, with why.
    QList<TFieldBinding> Unbound;
    bool Complete() const { return Missing.isEmpty(); }
};

class TScriptLearner {
public:
    // url: the directory's address (accurl); the paths as a script holds them. avoid: the
    // article's and the account's texts, which no marker may hold.
    TScriptLearner(QString url, QString loginPath, QString submitPath, QStringList avoid);

    // The login page: its fields and how it is sent. False with the reason when it has no
    // login form.
    bool LearnLoginPage(const TPageSurvey& page, QString* error);
    // The page after the login was sent: the text that means the login succeeded. False when
    // it reads as the login refused.
    bool LearnLoggedIn(const TPageSurvey& page, QString* error);
    // The submission page: its form, fields, how it is sent, its two markers.
    bool LearnSubmissionPage(const TPageSurvey& page, QString* error);
    // The answer to the sent article. False when it does not read as accepted.
    bool LearnAnswer(const TPageSurvey& page, QString* error);
    // Maps the program's categories to the options of the bound category list.
    void MapCategories(const QStringList& categories);

    // The bindings of the submission form, to show and change.
    const QList<TFieldBinding>& SubmissionBindings() const { return FBindings; }
    // Rebinds one field of the submission form (an empty placeholder leaves it unbound).
    void Rebind(int binding, const QString& placeholder);

    // The login form's fields string and submit spec, once learned (to log in with).
    QString LoginFields() const;
    QString LoginSubmitSpec() const { return FLoginSpec; }
    QString SubmissionFields() const;
    QString SubmissionSubmitSpec() const { return FSubmitSpec; }
    bool HasLogin() const { return !FLoginPath.isEmpty(); }

    // The script as learned so far, with what it still lacks. sent: whether an article was
    // sent, so its answer could be learned.
    TLearnedScript Script(bool sent) const;

private:
    QList<TPageSurvey> PagesBefore(int upTo) const;

    QString FUrl, FLoginPath, FSubmitPath;
    QStringList FAvoid;
    std::optional<TPageSurvey> FLoginPage, FLoggedIn, FSubmission, FAnswer;
    TLoginBinding FLogin;
    QString FLoginSpec, FLoginSpecWhy;
    QList<TMarkerChoice> FLoginMarkers, FSubmissionMarkers;
    TMarkerChoice FLoggedInMarker;
    QString FLoggedInError;
    int FForm = -1;
    QString FFormWhy;
    QList<TFieldBinding> FBindings;
    QString FSubmitSpec, FSubmitSpecWhy;
    std::optional<TAnswerReading> FReading;
    QStringList FCategoryLines, FCategoryReasons;
};

// The program's category names mapped to a list's options, compared without case, blanks and
// punctuation: one categories.dat line per category that has a match.
QStringList CategoryLinesFor(const QString& url, const QStringList& categories,
                             const QStringList& options);

// Replaces the directory's lines of the categories.dat at path by lines (the file is made when
// missing, written whole or not at all); an error text, empty when it went well.
QString SaveCategoryLines(const QString& path, const QString& url, const QStringList& lines);
// A script code made from a directory's address: its host, port and path in lower-case letters,
// digits and '-'.
QString ScriptCodeFromAddress(const QString& url);
