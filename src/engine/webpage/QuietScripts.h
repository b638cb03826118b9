#pragma once
// Whether a page is quiet: nothing pending that could still change it soon.
//
// The tracker runs in the page's own world as each document (frames too) is created, before
// any script of the page: it wraps the timer, animation-frame and request functions and counts
// what is pending, with the time each timer is due; an observer notes when the document last
// changed and which script, frame or style sheet added after the load is still loading. It
// keeps the functions it wraps from before the page ran, so a page that replaces them later
// cannot break it; its own answer function can be neither replaced nor removed.

#include <QString>

// The tracker, for a QWebEngineScript run at document creation in the main world.
QString QuietTrackerSource();
// Answers true when the page (and its frames of the same origin) has loaded, has no request,
// script, frame or style sheet load in flight, no animation frame asked for, no timer due within
// ms, and its document has not changed for the last 100 ms; false otherwise, and on a page
// without the tracker. Run it in the main world.
QString QuietQueryScript(int ms);
