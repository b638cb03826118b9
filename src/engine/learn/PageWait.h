#pragma once
// Waiting for a page as a person waits for it: until it has loaded, until an action's answer
// has come (or none comes: a page that answers in place), until its fields stop changing
// (editors start after the load). Every wait has a limit; the page's events run meanwhile.

#include "Page.h"
#include "PageSurvey.h"

#include <optional>

struct TPageWaits {
    int PageTimeoutMs = 30000;
    int AnswerStartMs = 3000; // an action that starts no load within this answers in place
    int SettleMs = 80;        // two surveys this far apart must agree
    // As a run waits (TRunTimings): editors start after the load, some after a timer (a quiet
    // page ends the start wait); a field whose editor has not started after the wait is filled
    // as it stands (but see FormFiller).
    int EditorStartMs = 1000;
    int EditorWaitMs = 10000;
};

// Until a load of the page ends; false when none ended within ms.
bool WaitForLoad(TPage& page, int ms);
// After a send or a click: the load it started, if one starts. False when a load started and
// did not end in time; *navigated tells whether one started.
bool WaitForAnswer(TPage& page, const TPageWaits& waits, bool* navigated = nullptr);
// Opens the address and waits until the page has loaded; an error text when it did not.
QString OpenPage(TPage& page, const QUrl& url, const TPageWaits& waits);
// Surveys the shown page until two surveys agree (with settle; otherwise the first that can be
// read): the last one read when the time is up, nullopt when none could be read. A page that
// answered in place, or may start an editor over its fields, is settled; a page just loaded
// for its markers need not be.
std::optional<TPageSurvey> SettledSurvey(TPage& page, const TPageWaits& waits, bool settle = true);
// Until the page may be filled from the fields string as a run fills it (EditorsStarted), or the
// editor wait is over; false when it ended without.
bool WaitForEditors(TPage& page, const QString& fields, const TPageWaits& waits);
// The browser's own page for an address it could not open (no server, no such host).
bool BrowserErrorPage(const TPageSurvey& survey);
