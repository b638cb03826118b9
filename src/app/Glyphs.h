#pragma once
// The pictures of the tool bar's picture buttons and the built-in application icon, drawn
// in code so they scale and need no image files.

#include <QIcon>

QIcon NewsGlyph();   // an envelope
QIcon UpdateGlyph(); // a circular arrow
QIcon HelpGlyph();   // a question mark in a circle
QIcon AppGlyph();    // the application's own icon
// A directory's outcome in the list: a tick in a green disc, or a cross in a red one.
QIcon AcceptedGlyph();
QIcon RefusedGlyph();
