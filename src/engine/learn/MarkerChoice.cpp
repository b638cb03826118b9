#include "MarkerChoice.h"

#include "TextHelpers.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
using TKind = TSurveyToken::TKind;

const QRegularExpression& ErrorWords() {
    static const QRegularExpression words(
        QStringLiteral("\\b(error|errors|invalid|required|rejected|refused|failed|failure|"
                       "missing|must|wrong|denied|cannot|can't|could not|unable|too short|too "
                       "long|not (been )?(accepted|submitted|saved|allowed)|please (enter|fill|"
                       "provide|choose|select|correct))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return words;
}

const QRegularExpression& ErrorContext() {
    static const QRegularExpression words(
        QStringLiteral("error|danger|invalid|warning|fail|alert-bad|problem"),
        QRegularExpression::CaseInsensitiveOption);
    return words;
}

const QRegularExpression& SuccessWords() {
    static const QRegularExpression words(
        QStringLiteral("\\b(thank you|thanks|success|successful|successfully|submitted|received|"
                       "accepted|published|saved|created|added|queued|pending|approved|posted|"
                       "updated|congratulations|under review|for review)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return words;
}

const QRegularExpression& PurposeWords(TMarkerPurpose purpose) {
    static const QRegularExpression login(QStringLiteral("log ?in|sign ?in|password|member"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression loggedIn(
        QStringLiteral("log ?out|sign ?out|welcome|dashboard|my account|logged in|profile"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression submission(
        QStringLiteral("submit|article|new|add|post|write|create|edit"),
        QRegularExpression::CaseInsensitiveOption);
    switch (purpose) {
    case TMarkerPurpose::LoginPage:
        return login;
    case TMarkerPurpose::LoggedIn:
        return loggedIn;
    case TMarkerPurpose::SubmissionPage:
        return submission;
    case TMarkerPurpose::Accepted:
        return SuccessWords();
    case TMarkerPurpose::Refused:
        return ErrorWords();
    }
    return login;
}

bool ReadsAsError(const TSurveyToken& token) {
    return (token.Kind == TKind::Text && token.Value.contains(ErrorWords())) ||
           token.Context.section(QLatin1Char('|'), 0, 1).contains(ErrorContext());
}

const char* KindName(TKind kind) {
    switch (kind) {
    case TKind::Id:
        return "the id of an element";
    case TKind::Class:
        return "a class name";
    case TKind::Name:
        return "the name of a form or field";
    case TKind::Value:
        return "a button's caption";
    case TKind::Text:
        break;
    }
    return "a fixed word of the page";
}

bool Avoided(const QString& marker, const TSurveyToken& token, const QStringList& avoid) {
    const QString lower = marker.toLower();
    for (const QString& text : avoid) {
        const QString value = text.trimmed().toLower();
        if (value.size() >= 3 && lower.contains(value))
            return true;
        // A long piece of text that the article holds is the article shown back.
        if (token.Kind == TKind::Text && token.Value.size() >= 12 &&
            value.contains(token.Value.toLower()))
            return true;
    }
    return false;
}
} // namespace

bool MarkupShows(const QString& markup, const QString& marker) {
    return !marker.isEmpty() && AsciiLower(markup).contains(AsciiLower(marker));
}

QList<TMarkerChoice> DistinctMarkers(const TPageSurvey& page, const QList<TPageSurvey>& others,
                                     const QStringList& avoid, TMarkerPurpose purpose) {
    struct TScored {
        int Score;
        TMarkerChoice Choice;
    };
    QList<TScored> scored;
    QStringList seen;
    const QString lowerPage = AsciiLower(page.Markup);
    QStringList lowerOthers;
    for (const TPageSurvey& other : others)
        lowerOthers << AsciiLower(other.Markup);
    const bool answer = purpose == TMarkerPurpose::Accepted || purpose == TMarkerPurpose::Refused;
    for (const TSurveyToken& token : page.Tokens) {
        const QString marker = TokenMarker(token);
        if (marker.isEmpty() || seen.contains(marker))
            continue;
        seen << marker;
        const QString lower = AsciiLower(marker);
        if (!lowerPage.contains(lower))
            continue;
        if (std::any_of(lowerOthers.cbegin(), lowerOthers.cend(),
                        [&lower](const QString& other) { return other.contains(lower); }))
            continue;
        if (Avoided(marker, token, avoid))
            continue;
        const bool error = ReadsAsError(token);
        if (purpose == TMarkerPurpose::Refused && !error)
            continue;
        if (purpose != TMarkerPurpose::Refused && error)
            continue;
        // An answer is told by what a person reads there.
        if (answer && !token.Visible)
            continue;
        int score = 0;
        switch (token.Kind) {
        // The page's structure first: words change with a translation or a new wording.
        case TKind::Id:
            score = 7;
            break;
        case TKind::Name:
            score = 6;
            break;
        case TKind::Value:
            score = 4;
            break;
        case TKind::Text:
            score = token.Heading ? 5 : 3;
            break;
        case TKind::Class:
            score = token.Value.contains(QLatin1Char(' ')) ? 1 : 2;
            break;
        }
        if (!token.Visible)
            score -= 1;
        const bool purposeWords = token.Value.contains(PurposeWords(purpose)) ||
                                  (purpose == TMarkerPurpose::Refused && error);
        if (purposeWords)
            score += answer ? 8 : 4;
        if (token.Value.size() > 40)
            score -= 1;
        QString reason = QStringLiteral("%1, shown here and on none of the other pages")
                             .arg(QLatin1String(KindName(token.Kind)));
        if (purposeWords)
            reason += QStringLiteral(", and its words say so");
        scored << TScored{score, {marker, reason}};
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const TScored& a, const TScored& b) { return a.Score > b.Score; });
    QList<TMarkerChoice> result;
    for (const TScored& item : scored)
        result << item.Choice;
    return result;
}

QList<TMarkerChoice> TwoMarkers(const QList<TMarkerChoice>& markers) {
    QList<TMarkerChoice> two;
    for (const TMarkerChoice& choice : markers) {
        if (two.size() == 2)
            break;
        const QString lower = AsciiLower(choice.Marker);
        if (!two.isEmpty() && (AsciiLower(two.first().Marker).contains(lower) ||
                               lower.contains(AsciiLower(two.first().Marker))))
            continue;
        two << choice;
    }
    return two;
}

TAnswerReading ReadAnswer(const TPageSurvey& answer, const QList<TPageSurvey>& earlier,
                          const QString& formName, const QString& formId,
                          const QStringList& boundNames, const QStringList& avoid) {
    TAnswerReading reading;
    const QList<TMarkerChoice> refusals =
        DistinctMarkers(answer, earlier, avoid, TMarkerPurpose::Refused);
    if (!refusals.isEmpty()) {
        reading.Refuse = refusals.first().Marker;
        reading.RefuseWhy = refusals.first().Reason;
    }
    // An error a person sees there, new on this page.
    QString error;
    const QString lowerEarlier = earlier.isEmpty() ? QString() : AsciiLower(earlier.first().Markup);
    for (const TSurveyToken& token : answer.Tokens) {
        if (token.Visible && token.Kind == TKind::Text && ReadsAsError(token) &&
            !lowerEarlier.contains(AsciiLower(token.Value))) {
            error = token.Value;
            break;
        }
    }
    if (!error.isEmpty()) {
        reading.Why = QStringLiteral("the answer shows an error: \"%1\"").arg(error);
        return reading;
    }
    for (const TSurveyField& field : answer.Fields)
        if (field.Visible && field.Type == QLatin1String("password")) {
            reading.Why = QStringLiteral("the answer asks to log in");
            return reading;
        }
    bool formAgain = false;
    for (const TSurveyForm& form : answer.Forms)
        formAgain = formAgain || (!formName.isEmpty() && form.Name == formName) ||
                    (!formId.isEmpty() && form.Id == formId);
    int fieldsAgain = 0;
    for (const QString& name : boundNames)
        for (const TSurveyField& field : answer.Fields)
            if (field.Visible && SameTextAscii(field.Name, name)) {
                ++fieldsAgain;
                break;
            }
    formAgain = formAgain || (!boundNames.isEmpty() && fieldsAgain == boundNames.size());
    const QList<TMarkerChoice> accepted =
        DistinctMarkers(answer, earlier, avoid, TMarkerPurpose::Accepted);
    QString success;
    for (const TSurveyToken& token : answer.Tokens)
        if (token.Visible && token.Kind == TKind::Text && token.Value.contains(SuccessWords()) &&
            !lowerEarlier.contains(AsciiLower(token.Value))) {
            success = token.Value;
            break;
        }
    if (formAgain && success.isEmpty()) {
        reading.Why = QStringLiteral("the answer shows the submission form again, with no word "
                                     "that it was accepted");
        return reading;
    }
    if (accepted.isEmpty()) {
        reading.Why = QStringLiteral("the answer shows nothing of its own that the pages before "
                                     "did not show");
        return reading;
    }
    reading.Accepted = true;
    reading.Accept = accepted.first().Marker;
    reading.AcceptWhy = accepted.first().Reason;
    reading.Why = success.isEmpty() ? QStringLiteral("the answer is a new page with no error on it")
                                    : QStringLiteral("the answer says \"%1\"").arg(success);
    return reading;
}
