#pragma once
// The pictures of the tool bar's picture buttons and the built-in application icon, drawn
// in code so they scale and need no image files.

#include <QIcon>
#include <QList>

// The pixel sizes each drawn glyph holds.
extern const QList<int> GlyphSizes;

// The desktop icon theme's icon for an action of that freedesktop name; fallback where the
// theme has none (a null icon: no icon at all).
QIcon ThemeIcon(const char* name, const QIcon& fallback = QIcon());

QIcon NewsGlyph();   // an envelope
QIcon UpdateGlyph(); // a circular arrow
QIcon HelpGlyph();   // a question mark in a circle
QIcon AppGlyph();    // the application's own icon
// A directory's outcome in the list: a tick in a green disc, or a cross in a red one.
QIcon AcceptedGlyph();
QIcon RefusedGlyph();
