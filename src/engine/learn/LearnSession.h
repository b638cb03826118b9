#pragma once
// Learning a directory on a page, as a run works it: opens the login page, logs in with the
// given account, opens the submission page and, when asked, sends the article once and reads
// the answer. Each step surveys the page and hands it to the learner. Every wait has a limit;
// the page's events run meanwhile (the window keeps painting).

#include "ArticleFields.h"
#include "Page.h"
#include "PageWait.h"
#include "ScriptLearner.h"

#include <QString>
#include <functional>
#include <memory>

struct TLearnRequest {
    QString Url;       // the directory's address, as the account row will hold it
    QString LoginPath; // empty: the directory has no login step
    QString SubmitPath;
    QString Login, Password;
    TArticleFields Article; // its texts are never markers; sent when asked
    QStringList Categories; // the program's categories, mapped to the site's options
    TPageWaits Waits;
    // A submission page without a title and a body field is looked at again this many times,
    // this far apart, for editors that start late.
    int LateEditorLooks = 3;
    int LateEditorMs = 500;
};

struct TLearnStep {
    bool Ok = false;
    QString Error; // what went wrong, for the user
};

class TLearnSession {
public:
    TLearnSession(TPage& page, TLearnRequest request);

    // The steps, in order; each needs the one before it to have gone well.
    TLearnStep OpenLoginPage();
    TLearnStep LogIn();
    TLearnStep OpenSubmissionPage();
    // Sends the article once. sending is called just before the form goes out (from then on the
    // directory may have it).
    TLearnStep SendArticle(const std::function<void()>& sending = {});
    // Login, submission page and, when send is set, the article: stops at the first failure.
    TLearnStep LearnAll(bool send, const std::function<void()>& sending = {});

    TScriptLearner& Learner() { return FLearner; }
    const TScriptLearner& Learner() const { return FLearner; }
    // The script as learned so far.
    TLearnedScript Script() const { return FLearner.Script(FSent); }
    // The category the article goes under on this site (from the learned mapping).
    QString DirectoryCategory() const;
    // The last survey of the page, for showing which markers it shows.
    const std::optional<TPageSurvey>& LastSurvey() const { return FLast; }
    bool Sent() const { return FSent; }

private:
    // Opens accurl + path and waits until it has loaded and settled.
    TLearnStep Open(const QString& path, bool settle);
    // Waits for the load that an action started (none may come: a page that answers in place).
    // *navigated: the answer came as a new page.
    bool WaitForAnswer(bool* navigated);
    // The learned submission form has fields for the title and the body.
    bool ShowsArticleFields() const;
    // Surveys the shown page until two surveys agree (editors start after the load).
    std::optional<TPageSurvey> SettledSurvey(bool settle);

    TPage& FPage;
    TLearnRequest FRequest;
    TScriptLearner FLearner;
    std::optional<TPageSurvey> FLast;
    bool FSent = false;
};

// The article's and the account's texts, which no marker may hold.
QStringList LearnAvoidedTexts(const TLearnRequest& request);
