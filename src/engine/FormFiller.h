#pragma once
// Fills the form of the shown page from a site script and sends it. Matching runs here on a
// snapshot of the page; the resulting actions are applied by index in one round trip.

#include "Page.h"

#include "ArticleFields.h"

#include <QList>
#include <QString>

// Matching on a snapshot, without a browser.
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
// How a submit spec sends the page: by form index, by button, or by form name (first six forms).
QList<TPageAction> SubmitFormActions(const TPageSnapshot& page, const QString& spec);

// The same against the page. An unreadable page fills nothing and reports it in the result.
TPageResult FillLoginForm(TPage& page, const QString& fields, const QString& login,
                          const QString& password);
TPageResult FillSubmissionForm(TPage& page, const QString& penName, const QString& fields,
                               const TArticleFields& article, const QString& directoryCategory);
struct TSelectResult {
    TPageResult Page;      // not Ok when the page could not be read or failed while selecting
    bool Selected = false; // an option was selected
};
// A page that cannot answer is an error, never a list that lacks the option.
TSelectResult SelectOption(TPage& page, const QString& listName, const QString& text);
TPageResult SubmitForm(TPage& page, const QString& spec);
TPageResult ClickInput(TPage& page, const QString& nameOrId);
