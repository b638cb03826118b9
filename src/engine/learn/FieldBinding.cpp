/*
 * Guesses which script placeholder belongs to each field of a surveyed web form, and chooses the
 * form, its login fields and the way to send it. GuessPlaceholders scores one field against a
 * table of word patterns, and BindSubmissionFields pools the guesses of all fields and gives each
 * placeholder out at most once, highest score first. ChooseSubmissionForm runs that binding on
 * each form without a password and keeps the one with the most bound fields. BindLoginFields and
 * SubmitSpecFor take a form index already chosen. Choices come with a reason in words, and only
 * constant tables outlive a call.
 */
#include "FieldBinding.h"

#include "TextHelpers.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
// The kinds of element a placeholder can fill (as the filler fills it).
enum TFits : unsigned {
    // The values are separate bits, so a rule can accept several kinds and a field can be several
    // at once: a hidden text area with an editor is 2 + 16 = 18.
    TextInput = 1,
    TextArea = 2,
    List = 4,
    CheckBox = 8,
    EditorField = 16, // a hidden field a rich-text editor writes
};

struct TPattern {
    const char* Words; // a regular expression on the field's words, lower case
    // Only the highest matching weight counts within one source; GuessPlaceholders then multiplies
    // it by the weight of that source.
    int Weight;
};

struct TPlaceholderRule {
    const char* Placeholder;
    // TFits bits; the rule is tried on a field that shares at least one of them.
    unsigned Fits;
    QList<TPattern> Patterns;
};

// Stronger phrases first weigh more, so "about the author" is the resource box and not the
// author's name, and "article body" the body and not the title.
const QList<TPlaceholderRule>& Rules() {
    // Patterns run on the output of Words, so they must be in lower case and can count on single
    // spaces. The order of the rules decides ties, because the sorts that follow are stable.
    static const QList<TPlaceholderRule> rules = {
        {"%edtarttitle%",
         TextInput | TextArea,
         {{"\\b(article|post|page|story) ?title\\b", 6},
          {"\\btitle\\b", 5},
          {"\\b(headline|subject|heading)\\b", 4}}},
        {"%edtartbody%",
         TextArea | EditorField,
         {{"\\b(article|post|story) ?(body|text|content)\\b", 6},
          {"\\b(body|content|contents)\\b", 5},
          {"\\b(your )?article\\b", 3},
          {"\\bwp ?textbox\\d*\\b", 5},
          {"\\b(text|message|story|editor|post)\\b", 3},
          {"\\b\\w+text\\b", 3}}},
        {"%edtartsummary%",
         TextInput | TextArea | EditorField,
         {{"\\b(summary|abstract|excerpt|teaser|synopsis)\\b", 6},
          {"\\b(description|intro|introduction|lead)\\b", 4}}},
        {"%edtresource%",
         TextArea | EditorField,
         {{"\\b(resource ?box|about the author|author ?(bio|box|info|resource)|biography)\\b", 7},
          {"\\b(resource|bio|signature)\\b", 6}}},
        {"%edtkeywords%", TextInput | TextArea, {{"\\b(keywords?|tags?|key ?words?)\\b", 6}}},
        {"%edtauthor%",
         TextInput,
         {{"\\b(author ?name|pen ?name|your name|writer|byline)\\b", 6},
          {"\\bauthor\\b", 5},
          {"^name$", 3}}},
        {"%edturl%",
         TextInput,
         {{"\\b(web ?site|web ?address|home ?page|url|site address)\\b", 6},
          {"\\b(link|website|site)\\b", 3}}},
        {"%edtemail%", TextInput, {{"\\b(e-?mail|mail)\\b", 6}}},
        {"%cbxcategory%",
         List,
         {{"\\b(categor(y|ies)|cat)\\b", 6}, {"\\b(section|topic|genre|channel)\\b", 4}}},
        {"%cbxpenname%",
         List,
         {{"\\b(pen ?names?|author ?name|byline)\\b", 7}, {"\\b(author|writer)\\b", 5}}},
        {"%chkterms%",
         CheckBox,
         {{"\\b(terms|tos|agree|agreement|conditions|guidelines|rules|accept)\\b", 6}}},
        {"%cbxterms1%",
         List,
         {{"\\b(terms|tos|agree|agreement|conditions|guidelines|accept)\\b", 6}}},
    };
    return rules;
}

// The field's words: camelCase and joiners split, lower case.
QString Words(const QString& text) {
    // Example: "articleTitle[0]" becomes "article Title[0]", then "article title 0", which the
    // pattern for an article title matches. A run of capitals stays together, so "siteURL" gives
    // "site url".
    QString spaced;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i > 0 && c.isUpper() && text.at(i - 1).isLower())
            spaced += QLatin1Char(' ');
        spaced += c;
    }
    // The hyphen is not among the joiners: "e-mail" stays one piece, as the patterns with
    // "e-?mail" expect.
    static const QRegularExpression joiners(QStringLiteral("[_\\[\\]().:*#]+"));
    spaced.replace(joiners, QStringLiteral(" "));
    return spaced.toLower().simplified();
}

// Gives the TFits bits of a field, or 0 for one that no placeholder can fill, which ends the
// guessing at once. Visible is asked of text areas only.
unsigned KindOf(const TSurveyField& field) {
    if (field.Tag == QLatin1String("textarea")) {
        if (field.Visible)
            return TextArea;
        // Both bits are kept, so rules that do not list EditorField, such as the one for
        // %edtkeywords%, still apply to a text area behind an editor.
        return field.Editor ? unsigned(TextArea | EditorField) : 0u;
    }
    if (field.Tag == QLatin1String("select"))
        return List;
    const QString& type = field.Type;
    if (type == QLatin1String("checkbox"))
        return CheckBox;
    if (type == QLatin1String("hidden"))
        return field.Editor ? unsigned(EditorField) : 0u;
    // The empty type is an input without a type attribute, which browsers treat as text. Types not
    // listed, such as password, file or radio, give 0.
    static const QStringList text = {"", "text", "email", "url", "search", "tel"};
    return text.contains(type) ? unsigned(TextInput) : 0u;
}

struct TSource {
    const char* What; // as the reason names it
    QString Words;
    int Weight;
};

bool OptionsAgree(const TSurveyField& field) {
    for (const QString& option : field.OptionTexts)
        if (TrimText(AsciiLower(option)) == QLatin1String("yes, i agree"))
            return true;
    return false;
}
} // namespace

// An empty result means that no script entry can address the field. The reason is written only in
// that case, and why may be null.
QString ElementNameFor(const TSurveyField& field, QString* why) {
    QString name = field.Name;
    // A text area is also found by its id; other fields only by their name.
    if (name.isEmpty() && field.Tag == QLatin1String("textarea"))
        name = field.Id;
    if (name.isEmpty()) {
        if (why)
            *why = QStringLiteral("it has no name, so the form sends nothing from it");
        return {};
    }
    // A fields string is split at these characters. With a field named "a=b", the entry
    // "a=b=%edturl%" would fall into three pieces and FieldForPlaceholder would compare b with the
    // placeholder.
    if (name.contains(Separator::Section) || name.contains(Separator::Equals)) {
        if (why)
            *why = QStringLiteral("its name holds a separator of the script (\u00a7 or =)");
        return {};
    }
    return name;
}

QList<TFieldGuess> GuessPlaceholders(const TSurveyField& field) {
    const unsigned kind = KindOf(field);
    if (kind == 0)
        return {};
    // Texts a person reads weigh 3, technical names 2. A text input labelled "Article Title" and
    // named "title", without an id, scores 6 * 3 + 5 * 2 = 28 for %edtarttitle%.
    const QList<TSource> sources = {
        {"label", Words(field.Label), 3},
        {"placeholder text", Words(field.Placeholder), 3},
        {"name", Words(field.Name), 2},
        {"id", Words(field.Id), 2},
    };
    QList<TFieldGuess> guesses;
    for (const TPlaceholderRule& rule : Rules()) {
        if (!(rule.Fits & kind))
            continue;
        TFieldGuess guess{QString::fromLatin1(rule.Placeholder), 0, {}};
        QStringList said;
        for (const TSource& source : sources) {
            if (source.Words.isEmpty())
                continue;
            int best = 0;
            for (const TPattern& pattern : rule.Patterns) {
                const QRegularExpression words(QString::fromLatin1(pattern.Words));
                // The weight is compared first, so a pattern that could not raise the best is
                // never matched. The order of patterns inside a rule therefore does not change the
                // score.
                if (pattern.Weight > best && words.match(source.Words).hasMatch())
                    best = pattern.Weight;
            }
            if (best > 0) {
                guess.Score += best * source.Weight;
                said << QStringLiteral("its %1 \"%2\"")
                            .arg(QLatin1String(source.What), source.Words);
            }
        }
        // Types say it too.
        if (guess.Placeholder == QLatin1String("%edtemail%") &&
            field.Type == QLatin1String("email")) {
            // Added even when no word matched, so an email input with a meaningless name still
            // gets a guess of 10.
            guess.Score += 10;
            said << QStringLiteral("its type email");
        }
        if (guess.Placeholder == QLatin1String("%edturl%") && field.Type == QLatin1String("url")) {
            guess.Score += 10;
            said << QStringLiteral("its type url");
        }
        if (guess.Placeholder == QLatin1String("%cbxterms1%") && OptionsAgree(field)) {
            // A list is recognised by this option alone, even when its label and name say nothing.
            guess.Score += 12;
            said << QStringLiteral("its option \"Yes, I Agree\"");
        }
        if (guess.Placeholder == QLatin1String("%edtartbody%") && field.Editor) {
            // Enough for a guess by itself, so an editor's field without telling words is offered
            // as the body. A name such as "excerpt" gives %edtartsummary% 6 * 2 = 12 and goes
            // ahead of it.
            guess.Score += 4;
            said << QStringLiteral("a rich-text editor writes it");
        }
        // A body is a text area: a one-line input can hold a title, never an article.
        if (guess.Placeholder == QLatin1String("%edtarttitle%") &&
            field.Tag == QLatin1String("textarea"))
            guess.Score -= 4;
        // Drops rules that found nothing. A text area without a title word stands at -4 for
        // %edtarttitle% and falls out here, while one whose only clue is the name "title" keeps 5
        // * 2 - 4 = 6.
        if (guess.Score <= 0)
            continue;
        guess.Reason = said.join(QStringLiteral(", "));
        guesses << guess;
    }
    // Callers take the first guess as the best one. Equal scores keep the order of Rules.
    std::stable_sort(guesses.begin(), guesses.end(),
                     [](const TFieldGuess& a, const TFieldGuess& b) { return a.Score > b.Score; });
    return guesses;
}

QList<TFieldBinding> BindSubmissionFields(const QList<TSurveyField>& fields) {
    QList<TFieldBinding> bindings;
    struct TCandidate {
        // An index and not a pointer, because bindings still grows while the candidates are
        // collected.
        int Binding;
        TFieldGuess Guess;
    };
    QList<TCandidate> candidates;
    for (const TSurveyField& field : fields) {
        TFieldBinding binding{field, {}, {}, {}};
        QString why;
        binding.ElementName = ElementNameFor(field, &why);
        const QList<TFieldGuess> guesses = GuessPlaceholders(field);
        // A field that cannot be addressed adds no candidates, so it never takes a placeholder
        // away from a field that can be filled. Its best guess is still named in the reason.
        if (binding.ElementName.isEmpty())
            binding.Reason =
                guesses.isEmpty()
                    ? why
                    : QStringLiteral("looks like %1, but %2").arg(guesses.first().Placeholder, why);
        else if (guesses.isEmpty())
            binding.Reason = field.Visible || field.Editor
                                 ? QStringLiteral("nothing it shows names an article field")
                                 : QStringLiteral("hidden: the page fills it itself");
        else
            for (const TFieldGuess& guess : guesses)
                candidates << TCandidate{int(bindings.size()), guess};
        // Must come after the candidates are made: they use the list's size before this append as
        // the index of the field. Unbound fields stay in the result too.
        bindings << binding;
    }
    // Surest first: each placeholder goes to the field that is surest of it, each field takes
    // one placeholder.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const TCandidate& a, const TCandidate& b) { return a.Guess.Score > b.Guess.Score; });
    QStringList taken;
    for (const TCandidate& candidate : candidates) {
        TFieldBinding& binding = bindings[candidate.Binding];
        // If two fields score 28 and 10 for the title, the first takes it. The second is not lost:
        // its other candidates come later in the list and may still bind it.
        if (!binding.Placeholder.isEmpty() || taken.contains(candidate.Guess.Placeholder))
            continue;
        binding.Placeholder = candidate.Guess.Placeholder;
        binding.Reason = candidate.Guess.Reason;
        taken << candidate.Guess.Placeholder;
    }
    // Fields explained in the first loop keep their reason; those left without one had candidates
    // and lost them all.
    for (TFieldBinding& binding : bindings)
        if (binding.Placeholder.isEmpty() && binding.Reason.isEmpty())
            binding.Reason = QStringLiteral("a surer field took what it looks like");
    return bindings;
}

int ChooseSubmissionForm(const TPageSurvey& page, QString* reason) {
    int best = -1, bestScore = 0;
    QString bestWhy;
    // Fields outside any form count as a form of their own only when the page has no form.
    QList<int> forms;
    for (const TSurveyForm& form : page.Forms)
        forms << form.Index;
    for (const int form : forms) {
        // The index is used as a position in page.Forms, so a form's Index must equal its place in
        // that list. A form with a password is passed over whatever article fields it has.
        if (page.Forms.at(form).HasPassword)
            continue;
        // Counts bound fields, not how sure each one is. Title, body and category give 3; email
        // and web address give 2, but that form is refused below for having neither title nor
        // body.
        int score = 0;
        bool article = false;
        for (const TFieldBinding& binding : BindSubmissionFields(page.FieldsOf(form))) {
            if (binding.Placeholder.isEmpty())
                continue;
            score += 1;
            article = article || binding.Placeholder == QLatin1String("%edtarttitle%") ||
                      binding.Placeholder == QLatin1String("%edtartbody%");
        }
        // The strict comparison keeps the earlier form when two have the same count.
        if (article && score > bestScore) {
            best = form;
            bestScore = score;
            bestWhy =
                QStringLiteral("form %1 has the most article fields (%2)").arg(form).arg(score);
        }
    }
    if (reason)
        *reason =
            best < 0 ? QStringLiteral("no form has a field for the title or the body") : bestWhy;
    return best;
}

int ChooseLoginForm(const TPageSurvey& page, QString* reason) {
    for (const TSurveyField& field : page.Fields) {
        // The first such field on the page decides. One outside any form has a negative Form and
        // is skipped, as there would be no form to bind or send.
        if (field.Type == QLatin1String("password") && field.Visible && field.Form >= 0) {
            if (reason)
                *reason = QStringLiteral("form %1 holds the password field").arg(field.Form);
            return field.Form;
        }
    }
    if (reason)
        *reason = QStringLiteral("no form holds a password field a person sees");
    return -1;
}

TLoginBinding BindLoginFields(const TPageSurvey& page, int form) {
    TLoginBinding login;
    const QList<TSurveyField> fields = page.FieldsOf(form);
    static const QRegularExpression loginWords(
        QStringLiteral("\\b(e-?mail|user ?name|user|login|log|account|member|name|id)\\b"));
    // Starts below 0 so that a text field without any login word, which scores 0, is still taken
    // when nothing better follows. A field named "username" scores 2, or 3 if its type is email;
    // on a tie the first one stays.
    int bestScore = -1;
    for (const TSurveyField& field : fields) {
        if (!field.Visible || field.Tag != QLatin1String("input"))
            continue;
        QString why;
        const QString name = ElementNameFor(field, &why);
        if (field.Type == QLatin1String("password")) {
            // The first password field with a usable name is kept, so a second one for repeating
            // the password does not replace it.
            if (login.Password.ElementName.isEmpty() && !name.isEmpty())
                login.Password = {field, name, QStringLiteral("%edtpassword%"),
                                  QStringLiteral("its type is password")};
            continue;
        }
        if (name.isEmpty() || !QStringList{"", "text", "email"}.contains(field.Type))
            continue;
        // The blanks keep the words of neighbouring attributes apart; without them the word
        // boundaries in loginWords would miss a match.
        const QString words = Words(field.Label + QLatin1Char(' ') + field.Placeholder +
                                    QLatin1Char(' ') + field.Name + QLatin1Char(' ') + field.Id);
        const int score = (loginWords.match(words).hasMatch() ? 2 : 0) +
                          (field.Type == QLatin1String("email") ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            login.Login = {field, name, QStringLiteral("%edtemail%"),
                           score > 0
                               ? QStringLiteral("its words \"%1\" ask for the login").arg(words)
                               : QStringLiteral("the only text field of the login form")};
        }
    }
    // Both halves are needed for Ok, but a half that was found stays in the result.
    login.Ok = !login.Login.ElementName.isEmpty() && !login.Password.ElementName.isEmpty();
    return login;
}

// Tries the ways to send the form from the most lasting to the weakest: a button found by name or
// id, the form's name, its id, and last its position. Each of the first three is used only if
// looking it up leads back to this very form.
QString SubmitSpecFor(const TPageSurvey& page, int form, QString* reason) {
    // A click finds the first input (then button) whose name or id matches, in the whole page.
    const auto firstMatch = [&page](const QString& key) -> const TSurveyButton* {
        for (const QString& tag : {QStringLiteral("input"), QStringLiteral("button")}) {
            for (const TSurveyField& field : page.Fields)
                if (tag == QLatin1String("input") && field.Tag == tag &&
                    (SameTextAscii(field.Name, key) || SameTextAscii(field.Id, key))) {
                    // The click would land on this field. It is returned if the survey lists it as
                    // a button too; otherwise nullptr tells the caller that the key leads
                    // elsewhere.
                    for (const TSurveyButton& button : page.Buttons)
                        if (button.Tag == tag && button.Name == field.Name &&
                            button.Id == field.Id && button.Form == field.Form)
                            return &button;
                    return nullptr;
                }
            for (const TSurveyButton& button : page.Buttons)
                if (button.Tag == tag &&
                    (SameTextAscii(button.Name, key) || SameTextAscii(button.Id, key)))
                    return &button;
        }
        return nullptr;
    };
    // The button that sends what a person means to send: a save or a send, never a preview, a
    // draft, a search or a cancel beside it.
    static const QRegularExpression sends(
        QStringLiteral("save|submit|publish|send|post|add|create|go|ok|done|continue|log ?in|"
                       "sign ?in|enter"),
        QRegularExpression::CaseInsensitiveOption);
    // A match rules the button out even beside a sending word, so "Save draft" is dropped although
    // it holds "save".
    static const QRegularExpression other(
        QStringLiteral("preview|draft|cancel|back|reset|search|delete|remove|spell"),
        QRegularExpression::CaseInsensitiveOption);
    QList<const TSurveyButton*> candidates;
    for (const TSurveyButton& button : page.Buttons) {
        // Only these two types send a form by themselves; a plain button or a reset does not.
        if (button.Form != form || !button.Visible ||
            (button.Type != QLatin1String("submit") && button.Type != QLatin1String("image")))
            continue;
        const QString words =
            button.Text + QLatin1Char(' ') + button.Name + QLatin1Char(' ') + button.Id;
        if (!words.contains(other))
            candidates.append(&button);
    }
    // Of the sending buttons, the first on the page.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const TSurveyButton* a, const TSurveyButton* b) {
                         // Rank 1 is a button with no known sending word. It stays in the list as
                         // a fallback behind those that have one.
                         const auto rank = [&](const TSurveyButton* x) {
                             return (x->Text + x->Name + x->Id).contains(sends) ? 0 : 1;
                         };
                         if (rank(a) != rank(b))
                             return rank(a) < rank(b);
                         // The pointers all lead into page.Buttons, so their order is the order of
                         // the buttons in that list.
                         return a < b;
                     });
    for (const TSurveyButton* candidate : candidates) {
        const TSurveyButton& button = *candidate;
        for (const QString& key : {button.Name, button.Id}) {
            // BTN marks a button in the returned text, and § and ¬ separate the entries of a flags
            // column, so a key holding one of them is passed over for the id or the next button.
            if (key.isEmpty() || key.contains(QLatin1String("BTN")) ||
                key.contains(Separator::Section) || key.contains(Separator::NotSign))
                continue;
            // Plays the search through before the key is accepted. If two forms each have a button
            // named "save", the search finds the first, so for the second form that name fails and
            // the id is tried.
            const TSurveyButton* found = firstMatch(key);
            if (found && found->Form == form && found->Name == button.Name &&
                found->Id == button.Id) {
                if (reason)
                    *reason = QStringLiteral("its submit button \"%1\" (%2), pressed as a person "
                                             "presses it")
                                  .arg(button.Text, key);
                return QStringLiteral("BTN") + key;
            }
        }
    }
    // Reached when no button could be used. An index outside the list gives an empty form here,
    // which skips the name and the id and ends at the position.
    const TSurveyForm& target = page.Forms.value(form);
    // By name: the first of the first six forms whose lower-cased name holds the submit entry.
    const QString name = AsciiLower(target.Name);
    // A name that starts with a digit would look like the position returned at the end, and one
    // with "btn" like a button, so neither is used.
    if (!name.isEmpty() && !name.contains(Separator::Section) &&
        !name.contains(Separator::NotSign) && !name.at(0).isDigit() &&
        !name.contains(QLatin1String("btn"))) {
        int first = -1;
        // The test is for containing, not equality. With "postcomment" as form 0 and "post" as
        // form 1, the search for "post" stops at 0, so form 1 cannot go by its name. A form after
        // the sixth never can.
        for (int i = 0; i < std::min<int>(6, int(page.Forms.size())); ++i)
            if (AsciiLower(page.Forms.at(i).Name).contains(name)) {
                first = i;
                break;
            }
        if (first == form) {
            if (reason)
                *reason = QStringLiteral("the form's name \"%1\"").arg(target.Name);
            return name;
        }
    }
    // By id, for forms that carry no name: matched when no form's name holds it.
    const QString id = AsciiLower(target.Id);
    if (target.Name.isEmpty() && !id.isEmpty() && !id.at(0).isDigit() &&
        !id.contains(QLatin1String("btn")) && !id.contains(Separator::Section) &&
        !id.contains(Separator::NotSign)) {
        // This loop has no break, because a name that holds the id counts against it in whichever
        // of the first six forms it stands, even after the form with the id.
        bool nameHolds = false;
        int first = -1;
        for (int i = 0; i < std::min<int>(6, int(page.Forms.size())); ++i) {
            nameHolds = nameHolds || AsciiLower(page.Forms.at(i).Name).contains(id);
            if (first < 0 && AsciiLower(page.Forms.at(i).Id).contains(id))
                first = i;
        }
        if (!nameHolds && first == form) {
            if (reason)
                *reason = QStringLiteral("the form's id \"%1\"").arg(target.Id);
            return id;
        }
    }
    if (reason)
        *reason = QStringLiteral("the form's position (%1): it has no button or name to find "
                                 "it by, so a form added above it would break this")
                      .arg(form);
    // Positions count from 0, so the first form of the page gives "0".
    return QString::number(form);
}
