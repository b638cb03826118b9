/*
 * Derives a field's size limits from its font, once at construction and again at each font change.
 * The object is a child of the field it filters, so it lives as long as the field.
 */
#include "FontBoundMinimum.h"

#include <QEvent>
#include <QFontMetrics>
#include <QWidget>

TFontBoundMinimum::TFontBoundMinimum(QWidget* field, const TFieldSize& size)
    : QObject(field), FSize(size) {
    field->installEventFilter(this);
    Apply(field);
}

bool TFontBoundMinimum::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FontChange && watched->isWidgetType())
        Apply(static_cast<QWidget*>(watched));
    return false;
}

void TFontBoundMinimum::Apply(QWidget* field) const {
    const QFontMetrics metrics = field->fontMetrics();
    // 20 characters averaging 7 pixels with an Extra of 10 need 150 pixels; the 0 for no Chars
    // leaves the width alone unless FixedWidth is set.
    const int width = FSize.Chars > 0 ? metrics.averageCharWidth() * FSize.Chars + FSize.Extra : 0;
    // Even a fixed width grows when the font needs more.
    if (FSize.FixedWidth > 0)
        field->setFixedWidth(std::max(FSize.FixedWidth, width));
    else if (width > 0)
        field->setMinimumWidth(width);
    if (FSize.Lines > 0) {
        const int height = metrics.lineSpacing() * FSize.Lines + FSize.Extra;
        // The maximum first, so it never pulls the minimum down.
        if (FSize.MaxHeight > 0)
            field->setMaximumHeight(std::max(FSize.MaxHeight, height));
        field->setMinimumHeight(height);
    }
}
