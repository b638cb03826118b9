#pragma once
// Fills the form of the shown page from a site script and sends it. Matching runs here on a
// snapshot of the page; the resulting actions are applied by index in one round trip.

#include "Page.h"

#include "ArticleFields.h"

#include <QList>
#include <QString>
#include <functional>

// A fields entry that sets nothing on the page because no element matches it (entries whose
// placeholder fills nothing are never reported, nor a list that lacks the option wanted).
struct TUnmatchedField {
    QString Name;        // the element the entry names
    QString Placeholder; // what it was for
    // The title's or body's elements are there but hidden, and no editor over them started:
    // nobody could have typed into them, and a value put there goes out as the page never
    // meant it.
    bool Hidden = false;
};
struct TFormFill {
    QList<TPageAction> Actions;
    QList<TUnmatchedField> Unmatched; // in the order of the fields string
};
// The title and the body: without them on the page an article is not sent at all.
bool ArticleField(const QString& placeholder);

// Matching on a snapshot, without a browser.
TFormFill LoginFormFill(const TPageSnapshot& page, const QString& fields, const QString& login,
                        const QString& password);
TFormFill SubmissionFormFill(const TPageSnapshot& page, const QString& penName,
                             const QString& fields, const TArticleFields& article,
                             const QString& directoryCategory);
QList<TPageAction> LoginFormActions(const TPageSnapshot& page, const QString& fields,
                                    const QString& login, const QString& password);
QList<TPageAction> SubmissionFormActions(const TPageSnapshot& page, const QString& penName,
                                         const QString& fields, const TArticleFields& article,
                                         const QString& directoryCategory);
QList<TPageAction> FillInputActions(const TPageSnapshot& page, const QString& name,
                                    const QString& value);
QList<TPageAction> FillTextAreaActions(const TPageSnapshot& page, const QString& name,
                                       const QString& value);
// Empty when no list of that name has the option.
QList<TPageAction> SelectOptionActions(const TPageSnapshot& page, const QString& listName,
                                       const QString& text);
QList<TPageAction> SetCheckBoxActions(const TPageSnapshot& page, const QString& name, bool checked);
QList<TPageAction> ClickInputActions(const TPageSnapshot& page, const QString& nameOrId);
// The actions without the values, check marks and choices aimed at fields someone has edited
// (TPageElement::Edited): what a person typed into the page stays.
QList<TPageAction> WithoutEditedFields(const TPageSnapshot& page, QList<TPageAction> actions);
// Values aimed at a field that an editor stands over (TPageElement::Editor) go into the editor
// instead, as typing; fields without an editor are filled as they are.
QList<TPageAction> IntoEditors(const TPageSnapshot& page, QList<TPageAction> actions);
// For the entries that fill a text area: the first input named so (or with that id) that an
// editor writes, as its editor; empty when there is none.
QList<TPageAction> FillEditorInputActions(const TPageSnapshot& page, const QString& name,
                                          const QString& value);
// Whether the fields string may be filled on the page now: the page has loaded, a page with
// scripts at least loadedMs ago (editors start after the load, some after a timer), and no field
// that an entry fills with text is hidden while its editor is still starting.
bool EditorsStarted(const TPageSnapshot& page, const QString& fields, int loadedMs);
// How a submit spec sends the page: by form index, by button, or by form name (first six forms).
QList<TPageAction> SubmitFormActions(const TPageSnapshot& page, const QString& spec);

// The same against the page. An unreadable page fills nothing and reports it in the result.
//
// Each reads the page, then changes it. Reading lets events run, so what asked for the change
// may have ended meanwhile (its directory's time-out, Stop): stillWanted, when given, is asked in
// between, and false leaves the page untouched (the result says so).
using TStillWanted = std::function<bool()>;
// Whether the fill leaves the fields someone edited as they are (after a person took over).
enum class TFillFields { All, KeepEdited };
// What a send found on the page, before it changed anything.
struct TFillReport {
    QList<TUnmatchedField> Unmatched;
    bool SpecMatched = true; // the submit spec found its form or button (an empty spec does)
};
// Asked once the page was read and matched, before anything on it changes: false sends nothing
// and leaves the page as it was (the result is not Ok).
using TFillReview = std::function<bool(const TFillReport&)>;
TPageResult FillLoginForm(TPage& page, const QString& fields, const QString& login,
                          const QString& password);
TPageResult FillSubmissionForm(TPage& page, const QString& penName, const QString& fields,
                               const TArticleFields& article, const QString& directoryCategory);
// Fill, then send as the submit spec says (an empty spec sends nothing), in one page call from
// one snapshot: a page that changed meanwhile gets nothing at all, and a handler of the page
// that sends the form itself cannot make it go out half-filled or twice. Where editors are typed
// into, the form is sent in a second call on the same snapshot, once every editor shows its
// text as typed; an editor that does not is an error, and nothing is sent.
TPageResult SendLoginForm(TPage& page, const QString& fields, const QString& login,
                          const QString& password, const QString& submitSpec,
                          const TStillWanted& stillWanted = {}, TFillFields fill = TFillFields::All,
                          const TFillReview& review = {});
TPageResult SendSubmissionForm(TPage& page, const QString& penName, const QString& fields,
                               const TArticleFields& article, const QString& directoryCategory,
                               const QString& submitSpec, const TStillWanted& stillWanted = {},
                               TFillFields fill = TFillFields::All, const TFillReview& review = {});
struct TSelectResult {
    TPageResult Page;      // not Ok when the page could not be read or failed while selecting
    bool Selected = false; // an option was selected
};
// A page that cannot answer is an error, never a list that lacks the option.
TSelectResult SelectOption(TPage& page, const QString& listName, const QString& text,
                           const TStillWanted& stillWanted = {});
TPageResult SubmitForm(TPage& page, const QString& spec);
TPageResult ClickInput(TPage& page, const QString& nameOrId, const TStillWanted& stillWanted = {});
