/*
 * Looks for each marker in a lower-cased copy of one markup read, so the returned markup keeps its
 * case and both lists stay parallel.
 */
#include "Page.h"

#include "TextHelpers.h"

std::optional<TPageText> TPage::PageText(const QStringList& markers) {
    std::optional<QString> markup = PageMarkup();
    if (!markup)
        return std::nullopt;
    TPageText text;
    text.Markup = std::move(*markup);
    const QString lower = AsciiLower(text.Markup);
    for (const QString& marker : markers) {
        text.Shown << (!marker.isEmpty() && lower.contains(AsciiLower(marker)));
        text.ShownInFrames << false;
    }
    return text;
}
