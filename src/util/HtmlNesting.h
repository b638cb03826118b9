#pragma once
// Markup from outside (a news text, a welcome page) is kept shallow before a text view lays it
// out. Qt's text layout recurses once per nested block, so a few thousand nested tables
// overflow the stack, and its cost doubles with each table inside a table (twenty take a
// minute). Elements nested deeper than the bounds lose their tags and keep their text.

#include <QString>

// Far deeper than any hand-written page; 64 nested blocks lay out in milliseconds.
inline constexpr int MaxHtmlNesting = 64;
// E-mail style layouts put a few tables inside one another; eight lay out at once.
inline constexpr int MaxHtmlTableNesting = 8;

// The markup with every element nested deeper than maxDepth, and every table (with its rows and
// cells) inside more than maxTables others, reduced to its content. Elements whose end tag HTML
// lets out (p, li, td, ...) end where a browser ends them, void elements (br, img, ...) never
// nest, and the text of script, style, title and textarea elements is copied as it stands.
QString FlattenDeepHtml(const QString& html, int maxDepth = MaxHtmlNesting,
                        int maxTables = MaxHtmlTableNesting);

struct THtmlNesting {
    int Elements = 0; // deepest element nesting
    int Tables = 0;   // most tables inside one another
};
// The nesting of the markup, counted as FlattenDeepHtml counts it.
THtmlNesting MeasureHtmlNesting(const QString& html);
