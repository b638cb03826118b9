/*
 * Raises a push button's natural width to the designed one: with 90 designed, a caption needing 70
 * gets 90 and one needing 120 gets 120.
 */
#include "CaptionButton.h"

TCaptionButton::TCaptionButton(const QString& caption, int designedWidth, QWidget* parent)
    : QPushButton(caption, parent), FDesignedWidth(designedWidth) {}

QSize TCaptionButton::sizeHint() const {
    const QSize natural = QPushButton::sizeHint();
    return {std::max(natural.width(), FDesignedWidth), natural.height()};
}

QSize TCaptionButton::minimumSizeHint() const {
    // Never narrower than the caption needs.
    return sizeHint();
}
