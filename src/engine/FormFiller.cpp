#include "FormFiller.h"

#include "TextHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace {
using TKind = TPageAction::TKind;

// Forms searched by name: the first six only.
constexpr int FormsSearchedByName = 6;

// The option chosen for a %cbxterms1% field; it is compared through OptionKey, so case and outer
// blanks in the page's text do not matter.
const QString AgreeOption = QStringLiteral("Yes, I Agree");

bool Matches(const QString& pageText, const QString& name) {
    return SameTextAscii(pageText, name);
}

// Applied to both sides of a comparison, so " Yes, I AGREE " and "Yes, I Agree" both become "yes,
// i agree".
QString OptionKey(const QString& text) {
    return TrimText(AsciiLower(text));
}

struct TFieldEntry {
    QString Name;
    QString Placeholder;
};

// Entries without a placeholder carry nothing to fill; the loader refuses such scripts.
QList<TFieldEntry> FieldEntries(const QString& fields) {
    QList<TFieldEntry> entries;
    for (const QString& entry : SplitToList(Separator::Section, fields)) {
        const QStringList pieces = SplitToList(Separator::Equals, entry);
        // "user=%edtemail%" gives the name "user" and the placeholder "%edtemail%"; pieces after
        // the second are ignored.
        if (pieces.size() >= 2)
            entries.append({pieces.at(0), pieces.at(1)});
    }
    return entries;
}

TPageResult NotReadable() {
    return {false, QCoreApplication::translate("TFormFiller", "The page is not readable")};
}

// The caller's wish is checked first, so a withdrawn request fails even if there was nothing to
// do. An empty stillWanted means no check, and an empty list succeeds without calling the page.
TPageResult ApplyOn(TPage& page, const QList<TPageAction>& actions,
                    const TStillWanted& stillWanted = {}) {
    if (stillWanted && !stillWanted())
        return {false, QCoreApplication::translate(
                           "TFormFiller", "No longer wanted: the page was left as it was")};
    if (actions.isEmpty())
        return {true, {}};
    return page.Apply(actions);
}

// An action on an element, carrying the element as the snapshot saw it.
TPageAction On(TKind kind, const TPageElement& element) {
    TPageAction action{kind, element.Index};
    action.Name = element.Name;
    action.Id = element.Id;
    return action;
}
} // namespace

// Fills every input with this name, not just the first, and does not look at ids.
QList<TPageAction> FillInputActions(const TPageSnapshot& page, const QString& name,
                                    const QString& value) {
    QList<TPageAction> actions;
    for (const TPageElement& input : page.Inputs) {
        if (Matches(input.Name, name)) {
            TPageAction action = On(TKind::SetInputValue, input);
            action.Value = value;
            actions.append(action);
        }
    }
    return actions;
}

// Unlike FillInputActions, this also accepts the id and stops at the first match, so the result
// holds one action at most.
QList<TPageAction> FillTextAreaActions(const TPageSnapshot& page, const QString& name,
                                       const QString& value) {
    for (const TPageElement& area : page.TextAreas) {
        if (Matches(area.Name, name) || Matches(area.Id, name)) {
            TPageAction action = On(TKind::SetTextAreaValue, area);
            action.Value = value;
            return {action};
        }
    }
    return {};
}

// A list that has the right name but lacks the option does not end the search. With two lists
// named "cat" of which only the second offers "Health", the action is for the second list. Without
// a match no action is made and the lists keep their selection.
QList<TPageAction> SelectOptionActions(const TPageSnapshot& page, const QString& listName,
                                       const QString& text) {
    const QString wanted = OptionKey(text);
    for (const TPageElement& list : page.Selects) {
        if (!Matches(list.Name, listName))
            continue;
        for (qsizetype i = 0; i < list.OptionTexts.size(); ++i) {
            if (OptionKey(list.OptionTexts.at(i)) == wanted) {
                TPageAction action = On(TKind::SelectOption, list);
                // The option is named by its position in OptionTexts, counted from 0.
                action.Option = int(i);
                return {action};
            }
        }
    }
    return {};
}

// Covers every input whose name or id matches, so boxes that share a name are all set alike. The
// input's type is not checked here.
QList<TPageAction> SetCheckBoxActions(const TPageSnapshot& page, const QString& name,
                                      bool checked) {
    QList<TPageAction> actions;
    for (const TPageElement& input : page.Inputs) {
        if (Matches(input.Name, name) || Matches(input.Id, name)) {
            TPageAction action = On(TKind::SetChecked, input);
            action.Checked = checked;
            actions.append(action);
        }
    }
    return actions;
}

// Takes only the first match in snapshot order, since one click is wanted even where several
// inputs share a name.
QList<TPageAction> ClickInputActions(const TPageSnapshot& page, const QString& nameOrId) {
    for (const TPageElement& input : page.Inputs) {
        if (Matches(input.Name, nameOrId) || Matches(input.Id, nameOrId))
            return {On(TKind::ClickInput, input)};
    }
    return {};
}

namespace {
TPageAction SubmitAction(const TPageSnapshot& page, int form) {
    TPageAction action{TKind::SubmitForm};
    action.Form = form;
    action.Name = page.FormNames.at(form);
    action.Id = page.FormIds.value(form);
    return action;
}

// The first BUTTON element whose name or id matches: the save of many web applications.
QList<TPageAction> ClickButtonActions(const TPageSnapshot& page, const QString& nameOrId) {
    for (const TPageElement& button : page.Buttons) {
        if (Matches(button.Name, nameOrId) || Matches(button.Id, nameOrId))
            return {On(TKind::ClickButton, button)};
    }
    return {};
}

// Among the first six forms, the first whose text (lower-cased) holds the submit entry.
std::optional<int> FormHolding(const QStringList& texts, const QString& spec) {
    const int searched = std::min<int>(FormsSearchedByName, int(texts.size()));
    for (int i = 0; i < searched; ++i) {
        if (AsciiLower(texts.at(i)).contains(spec))
            return i;
    }
    return std::nullopt;
}

// A submit spec that starts with a digit and reads whole as an integer names a form by index.
std::optional<int> SpecFormIndex(const QString& spec) {
    if (spec.isEmpty() || spec.at(0) < QLatin1Char('0') || spec.at(0) > QLatin1Char('9'))
        return std::nullopt;
    // The whole spec must be ASCII digits: "2" is an index, "2nd" is not. This also rejects
    // trailing blanks, which toInt alone would accept.
    for (QChar c : spec) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // Digits too large for an int, such as "99999999999", make toInt fail; the spec is then
    // treated as text and not as an index.
    bool ok = false;
    const int index = spec.toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}
} // namespace

QList<TPageAction> WithoutEditedFields(const TPageSnapshot& page, QList<TPageAction> actions) {
    const auto edited = [](const QList<TPageElement>& elements, int index) {
        for (const TPageElement& element : elements)
            if (element.Index == index)
                return element.Edited;
        return false;
    };
    actions.removeIf([&](const TPageAction& action) {
        switch (action.Kind) {
        case TPageAction::TKind::SetInputValue:
        case TPageAction::TKind::SetChecked:
            return edited(page.Inputs, action.Element);
        case TPageAction::TKind::SetTextAreaValue:
            return edited(page.TextAreas, action.Element);
        case TPageAction::TKind::SelectOption:
            return edited(page.Selects, action.Element);
        case TPageAction::TKind::TypeIntoEditor:
            return edited(action.OnInput ? page.Inputs : page.TextAreas, action.Element);
        case TPageAction::TKind::ClickInput:
        case TPageAction::TKind::ClickButton:
        case TPageAction::TKind::SubmitForm:
            return false;
        }
        return false;
    });
    return actions;
}

QList<TPageAction> SubmitFormActions(const TPageSnapshot& page, const QString& spec) {
    if (spec.isEmpty())
        return {};
    if (const std::optional<int> index = SpecFormIndex(spec)) {
        if (*index < page.FormNames.size())
            return {SubmitAction(page, *index)};
        return {};
    }
    if (spec.contains(QLatin1String("BTN"))) {
        QString rest = spec;
        rest.remove(QLatin1String("BTN"));
        QList<TPageAction> click = ClickInputActions(page, rest);
        // No input of that name or id: a button element (pages whose save is a <button>).
        if (click.isEmpty())
            click = ClickButtonActions(page, rest);
        for (TPageAction& action : click)
            action.SendsForm = true;
        return click;
    }
    // The submit spec is not folded: it has to be written in lower case to match letters. A
    // form without a name is found by its id, when no form's name holds the submit entry.
    std::optional<int> form = FormHolding(page.FormNames, spec);
    if (!form)
        form = FormHolding(page.FormIds, spec);
    if (form)
        return {SubmitAction(page, *form)};
    return {};
}

QList<TPageAction> IntoEditors(const TPageSnapshot& page, QList<TPageAction> actions) {
    const auto editorOver = [](const QList<TPageElement>& elements, int index) {
        for (const TPageElement& element : elements)
            if (element.Index == index)
                return element.Editor == TEditorState::Ready;
        return false;
    };
    for (TPageAction& action : actions) {
        const bool input = action.Kind == TKind::SetInputValue;
        if (!input && action.Kind != TKind::SetTextAreaValue)
            continue;
        if (editorOver(input ? page.Inputs : page.TextAreas, action.Element)) {
            action.Kind = TKind::TypeIntoEditor;
            action.OnInput = input;
        }
    }
    return actions;
}

QList<TPageAction> FillEditorInputActions(const TPageSnapshot& page, const QString& name,
                                          const QString& value) {
    for (const TPageElement& input : page.Inputs) {
        if (input.Editor == TEditorState::Ready &&
            (Matches(input.Name, name) || Matches(input.Id, name))) {
            TPageAction action = On(TKind::TypeIntoEditor, input);
            action.OnInput = true;
            action.Value = value;
            return {action};
        }
    }
    return {};
}

namespace {
QList<TPageAction> TextAreaOrEditorInput(const TPageSnapshot& page, const QString& name,
                                         const QString& value) {
    const QList<TPageAction> area = FillTextAreaActions(page, name, value);
    return area.isEmpty() ? FillEditorInputActions(page, name, value) : area;
}

bool FillsText(const QString& placeholder) {
    static const QStringList text{"%edtarttitle%", "%edtartsummary%", "%edtartbody%",
                                  "%edtresource%", "%edtkeywords%"};
    return text.contains(placeholder);
}
} // namespace

bool EditorsStarted(const TPageSnapshot& page, const QString& fields, int loadedMs) {
    // A page without scripts starts no editor: it is filled as soon as it has loaded.
    if (page.LoadedMs < 0 || (page.Scripted && page.LoadedMs < loadedMs))
        return false;
    const auto starting = [](const QList<TPageElement>& elements, const QString& name, bool byId) {
        for (const TPageElement& element : elements)
            if (element.Editor == TEditorState::Starting &&
                (Matches(element.Name, name) || (byId && Matches(element.Id, name))))
                return true;
        return false;
    };
    for (const TFieldEntry& entry : FieldEntries(fields)) {
        if (FillsText(entry.Placeholder) &&
            (starting(page.TextAreas, entry.Name, true) || starting(page.Inputs, entry.Name, true)))
            return false;
    }
    return true;
}

namespace {
// The actions of one login entry; nullopt for a placeholder the login page does not fill.
std::optional<QList<TPageAction>> LoginEntryActions(const TPageSnapshot& page,
                                                    const TFieldEntry& entry, const QString& login,
                                                    const QString& password) {
    if (entry.Placeholder == QLatin1String("%edtemail%"))
        return FillInputActions(page, entry.Name, TrimText(login));
    if (entry.Placeholder == QLatin1String("%edtpassword%"))
        return FillInputActions(page, entry.Name, TrimText(password));
    return std::nullopt;
}

// The actions of one submission entry; nullopt for a placeholder that fills nothing.
std::optional<QList<TPageAction>>
SubmissionEntryActions(const TPageSnapshot& page, const TFieldEntry& entry, const QString& penName,
                       const TArticleFields& article, const QString& directoryCategory) {
    const QString& name = entry.Name;
    const QString& p = entry.Placeholder;
    if (p == QLatin1String("%cbxpenname%"))
        return SelectOptionActions(page, name, penName);
    if (p == QLatin1String("%cbxcategory%"))
        return SelectOptionActions(page, name, directoryCategory);
    if (p == QLatin1String("%edtarttitle%"))
        return FillTextAreaActions(page, name, article.Title) +
               FillInputActions(page, name, article.Title);
    if (p == QLatin1String("%edtauthor%"))
        return FillInputActions(page, name, article.Author);
    if (p == QLatin1String("%edturl%"))
        return FillInputActions(page, name, article.URL);
    if (p == QLatin1String("%edtemail%"))
        return FillInputActions(page, name, article.Email);
    if (p == QLatin1String("%edtartsummary%"))
        return FillInputActions(page, name, article.Summary) +
               FillTextAreaActions(page, name, article.Summary);
    if (p == QLatin1String("%edtartbody%"))
        return TextAreaOrEditorInput(page, name, article.Body);
    if (p == QLatin1String("%edtresource%"))
        return TextAreaOrEditorInput(page, name, article.ResourceBox);
    if (p == QLatin1String("%edtkeywords%"))
        return FillInputActions(page, name, article.Keywords) +
               FillTextAreaActions(page, name, article.Keywords);
    if (p == QLatin1String("%chkterms%"))
        return SetCheckBoxActions(page, name, true);
    if (p == QLatin1String("%cbxterms1%"))
        return SelectOptionActions(page, name, AgreeOption);
    return std::nullopt;
}

// Whether an entry that set nothing names an element the page lacks. A list that is there
// without the option wanted is on the page (the article's category may have no option there).
bool Missing(const TPageSnapshot& page, const TFieldEntry& entry) {
    if (!entry.Placeholder.startsWith(QLatin1String("%cbx")))
        return true;
    for (const TPageElement& list : page.Selects) {
        if (Matches(list.Name, entry.Name))
            return false;
    }
    return true;
}

// A text field that is hidden and still waits for its editor (one that never started, or one
// in a frame of another site, out of reach).
bool AwaitsEditor(const TPageSnapshot& page, const TPageAction& action) {
    const bool input = action.Kind == TKind::SetInputValue;
    if (!input && action.Kind != TKind::SetTextAreaValue)
        return false;
    for (const TPageElement& element : input ? page.Inputs : page.TextAreas)
        if (element.Index == action.Element)
            return element.Editor == TEditorState::Starting;
    return false;
}

template <typename TEntryActions>
TFormFill FillFor(const TPageSnapshot& page, const QString& fields, TEntryActions entryActions) {
    TFormFill fill;
    for (const TFieldEntry& entry : FieldEntries(fields)) {
        std::optional<QList<TPageAction>> actions = entryActions(entry);
        if (!actions)
            continue;
        if (actions->isEmpty() && Missing(page, entry))
            fill.Unmatched.append({entry.Name, entry.Placeholder});
        // The article's title and body go where a person could have typed them, never only
        // into fields the page hides (other text keeps going into hidden fields, as it did).
        if (ArticleField(entry.Placeholder) && !actions->isEmpty() &&
            std::all_of(actions->begin(), actions->end(),
                        [&](const TPageAction& a) { return AwaitsEditor(page, a); })) {
            actions->clear();
            fill.Unmatched.append({entry.Name, entry.Placeholder, true});
        }
        fill.Actions << *actions;
    }
    return fill;
}
} // namespace

TFormFill LoginFormFill(const TPageSnapshot& page, const QString& fields, const QString& login,
                        const QString& password) {
    return FillFor(page, fields, [&](const TFieldEntry& entry) {
        return LoginEntryActions(page, entry, login, password);
    });
}

TFormFill SubmissionFormFill(const TPageSnapshot& page, const QString& penName,
                             const QString& fields, const TArticleFields& article,
                             const QString& directoryCategory) {
    return FillFor(page, fields, [&](const TFieldEntry& entry) {
        return SubmissionEntryActions(page, entry, penName, article, directoryCategory);
    });
}

QList<TPageAction> LoginFormActions(const TPageSnapshot& page, const QString& fields,
                                    const QString& login, const QString& password) {
    return LoginFormFill(page, fields, login, password).Actions;
}

QList<TPageAction> SubmissionFormActions(const TPageSnapshot& page, const QString& penName,
                                         const QString& fields, const TArticleFields& article,
                                         const QString& directoryCategory) {
    return SubmissionFormFill(page, penName, fields, article, directoryCategory).Actions;
}

bool ArticleField(const QString& placeholder) {
    return placeholder == QLatin1String("%edtartbody%") ||
           placeholder == QLatin1String("%edtarttitle%");
}

namespace {
// Editors take their text a keystroke at a time.
constexpr int EditorTypingLimitMs = 20000;
constexpr int EditorTypingPollMs = 50;

// Fill, then send. Typing into editors goes on after the fill's page call: the form is sent in a
// second call, once every editor shows its text.
TPageResult FillAndSend(TPage& page, const QList<TPageAction>& fill, const QList<TPageAction>& send,
                        const TStillWanted& stillWanted) {
    const bool typing = std::any_of(fill.begin(), fill.end(), [](const TPageAction& action) {
        return action.Kind == TKind::TypeIntoEditor;
    });
    if (!typing)
        return ApplyOn(page, fill + send, stillWanted);
    const TPageResult filled = ApplyOn(page, fill, stillWanted);
    if (!filled.Ok)
        return filled;
    const QDeadlineTimer limit(EditorTypingLimitMs);
    for (;;) {
        const TEditorsTyped typed = page.EditorsTyped();
        if (typed.Done && !typed.Result.Ok)
            return {false,
                    QCoreApplication::translate("TFormFiller", "An editor did not take the text as "
                                                               "typed: %1")
                        .arg(typed.Result.Error),
                    true};
        if (typed.Done)
            break;
        if (limit.hasExpired())
            return {false,
                    QCoreApplication::translate("TFormFiller",
                                                "An editor did not take the text in time"),
                    true};
        if (stillWanted && !stillWanted())
            break; // ApplyOn below says so
        QEventLoop pause;
        QTimer::singleShot(EditorTypingPollMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return ApplyOn(page, send, stillWanted);
}

// Matches the page, lets the caller judge what matched, then fills and sends (in one call where
// no editor is typed into).
TPageResult SendFill(TPage& page, const TPageSnapshot& snapshot, TFormFill fill,
                     const QString& submitSpec, const TStillWanted& stillWanted, TFillFields fields,
                     const TFillReview& review) {
    const QList<TPageAction> send = SubmitFormActions(snapshot, submitSpec);
    fill.Actions = IntoEditors(snapshot, std::move(fill.Actions));
    if (review) {
        TFillReport report{fill.Unmatched, submitSpec.isEmpty() || !send.isEmpty()};
        if (!review(report))
            return {false, QCoreApplication::translate(
                               "TFormFiller", "Held back before the page was changed: nothing "
                                              "was filled or sent")};
    }
    if (fields == TFillFields::KeepEdited)
        fill.Actions = WithoutEditedFields(snapshot, std::move(fill.Actions));
    return FillAndSend(page, fill.Actions, send, stillWanted);
}
} // namespace

TPageResult SendLoginForm(TPage& page, const QString& fields, const QString& login,
                          const QString& password, const QString& submitSpec,
                          const TStillWanted& stillWanted, TFillFields fill,
                          const TFillReview& review) {
    const std::optional<TPageSnapshot> snapshot = page.Snapshot();
    if (!snapshot)
        return NotReadable();
    return SendFill(page, *snapshot, LoginFormFill(*snapshot, fields, login, password), submitSpec,
                    stillWanted, fill, review);
}

TPageResult SendSubmissionForm(TPage& page, const QString& penName, const QString& fields,
                               const TArticleFields& article, const QString& directoryCategory,
                               const QString& submitSpec, const TStillWanted& stillWanted,
                               TFillFields fill, const TFillReview& review) {
    const std::optional<TPageSnapshot> snapshot = page.Snapshot();
    if (!snapshot)
        return NotReadable();
    return SendFill(page, *snapshot,
                    SubmissionFormFill(*snapshot, penName, fields, article, directoryCategory),
                    submitSpec, stillWanted, fill, review);
}

TPageResult FillLoginForm(TPage& page, const QString& fields, const QString& login,
                          const QString& password) {
    // The empty submit spec yields no submit action, so the form is filled but not sent.
    return SendLoginForm(page, fields, login, password, QString());
}

TPageResult FillSubmissionForm(TPage& page, const QString& penName, const QString& fields,
                               const TArticleFields& article, const QString& directoryCategory) {
    return SendSubmissionForm(page, penName, fields, article, directoryCategory, QString());
}

// The second value tells whether an option was really selected. A missing list or option is no
// error: the result is Ok with false, and stillWanted is not asked. A refused or failed Apply
// gives its error with false.
TSelectResult SelectOption(TPage& page, const QString& listName, const QString& text,
                           const TStillWanted& stillWanted) {
    const std::optional<TPageSnapshot> snapshot = page.Snapshot();
    if (!snapshot)
        return {NotReadable(), false};
    const QList<TPageAction> actions = SelectOptionActions(*snapshot, listName, text);
    if (actions.isEmpty())
        return {{true, {}}, false};
    const TPageResult applied = ApplyOn(page, actions, stillWanted);
    return {applied, applied.Ok};
}

TPageResult SubmitForm(TPage& page, const QString& spec) {
    const std::optional<TPageSnapshot> snapshot = page.Snapshot();
    // Worked out before the snapshot is checked, because only a button spec reports an unreadable
    // page as a failure.
    const bool button = !SpecFormIndex(spec) && spec.contains(QLatin1String("BTN"));
    if (!snapshot)
        return button ? NotReadable() : TPageResult{true, {}};
    // A button that is not on the page gives an empty list, which ApplyOn reports as success.
    const TPageResult applied = ApplyOn(page, SubmitFormActions(*snapshot, spec));
    // Sending by index or by name never fails the caller: an unsent form shows as no new page.
    if (!button)
        return {true, {}};
    return applied;
}

// Succeeds as well when no input matches, so Ok alone does not prove that something was clicked.
// Unlike a "BTN" spec, the click is not marked with SendsForm.
TPageResult ClickInput(TPage& page, const QString& nameOrId, const TStillWanted& stillWanted) {
    const std::optional<TPageSnapshot> snapshot = page.Snapshot();
    if (!snapshot)
        return NotReadable();
    return ApplyOn(page, ClickInputActions(*snapshot, nameOrId), stillWanted);
}
