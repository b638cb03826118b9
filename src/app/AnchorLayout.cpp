/*
 * Lays widgets out from rectangles designed for one parent size. Place records a rectangle and its
 * anchors; when Qt calls setGeometry, Anchored turns each record into the rectangle for the
 * parent's present size. The result is computed from the design values each time, so repeated
 * resizing adds up no rounding or drift.
 */
#include "AnchorLayout.h"

#include <QWidget>
#include <QWidgetItem>

TAnchorLayout::TAnchorLayout(QWidget* parent, QSize designSize)
    : QLayout(parent), FDesignSize(designSize) {
    setContentsMargins(0, 0, 0, 0);
}

TAnchorLayout::~TAnchorLayout() {
    // The layout owns its items but not their widgets, which belong to the parent. takeAt gives
    // null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TAnchorLayout::Place(QWidget* widget, QRect rect, int anchors) {
    addChildWidget(widget);
    FItems.append({new QWidgetItem(widget), rect, anchors});
    invalidate();
}

void TAnchorLayout::addItem(QLayoutItem* item) {
    FItems.append({item, QRect(QPoint(0, 0), item->sizeHint()), akLeft | akTop});
}

QLayoutItem* TAnchorLayout::itemAt(int index) const {
    return index >= 0 && index < FItems.size() ? FItems.at(index).Item : nullptr;
}

QLayoutItem* TAnchorLayout::takeAt(int index) {
    if (index < 0 || index >= FItems.size())
        return nullptr;
    return FItems.takeAt(index).Item;
}

int TAnchorLayout::count() const {
    return int(FItems.size());
}

QSize TAnchorLayout::sizeHint() const {
    return FDesignSize;
}

QSize TAnchorLayout::minimumSize() const {
    // Stretching parts may shrink to a third of their designed size, no further.
    QSize minimum = FDesignSize;
    for (const TPlacement& p : FItems) {
        // With a design width of 600 and a stretching part of 300 the minimum is 600 - 200 = 400,
        // where that part is 100 wide. The widest stretching part decides.
        if ((p.Anchors & akLeft) && (p.Anchors & akRight))
            minimum.setWidth(
                std::min(minimum.width(), FDesignSize.width() - p.Rect.width() * 2 / 3));
        if ((p.Anchors & akTop) && (p.Anchors & akBottom))
            minimum.setHeight(
                std::min(minimum.height(), FDesignSize.height() - p.Rect.height() * 2 / 3));
    }
    return minimum;
}

void TAnchorLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QWidget* parent = parentWidget();
    // The design rectangles count from the parent's corner, so its full size is used, not the
    // rectangle handed in.
    const QSize actual = parent ? parent->size() : rect.size();
    // Straight to the widget: an item would shrink fixed-height edits to their size hint.
    for (const TPlacement& p : FItems) {
        const QRect placed = Anchored(p.Rect, p.Anchors, FDesignSize, actual);
        if (QWidget* widget = p.Item->widget())
            widget->setGeometry(placed);
        else
            p.Item->setGeometry(placed);
    }
}

QRect TAnchorLayout::Anchored(QRect rect, int anchors, QSize designSize, QSize actual) {
    const int dx = actual.width() - designSize.width();
    const int dy = actual.height() - designSize.height();
    QRect placed = rect;
    // Both edges stretch, the far edge alone moves, otherwise the rectangle stays. For a parent
    // grown from 400 to 500, a width of 200 becomes 300, or a left of 300 becomes 400. Widths stop
    // at 0.
    if ((anchors & akRight) && (anchors & akLeft))
        placed.setWidth(std::max(0, rect.width() + dx));
    else if (anchors & akRight)
        placed.moveLeft(rect.left() + dx);
    if ((anchors & akBottom) && (anchors & akTop))
        placed.setHeight(std::max(0, rect.height() + dy));
    else if (anchors & akBottom)
        placed.moveTop(rect.top() + dy);
    return placed;
}
