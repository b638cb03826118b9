/*
 * Computes window rectangles from plain values, without asking the screen itself. RestoredOrPlaced
 * keeps a saved rectangle that FitsAnyScreen accepts and otherwise falls back to PlaceWindow.
 */
#include "WindowPlacement.h"

QRect PlaceWindow(const QRect& available, QSize wanted, QSize minimum, const QMargins& frame) {
    const QRect room = available.marginsRemoved(frame);
    // The minimum is applied last, so it beats the room: with 1358 wide room, 1400 wanted and a
    // minimum of 800, the width is 1358; with a minimum of 1380 it is 1380.
    QRect placed(QPoint(0, 0), wanted.boundedTo(room.size()).expandedTo(minimum));
    placed.moveCenter(room.center());
    // Right and bottom edges inside where the size allows; left and top (the title bar) always.
    if (placed.right() > room.right())
        placed.moveRight(room.right());
    if (placed.bottom() > room.bottom())
        placed.moveBottom(room.bottom());
    if (placed.left() < room.left())
        placed.moveLeft(room.left());
    if (placed.top() < room.top())
        placed.moveTop(room.top());
    return placed;
}

bool FitsAnyScreen(const QRect& client, const QList<QRect>& areas, const QMargins& frame) {
    if (!client.isValid())
        return false;
    // Only the title bar's height is added; the side and bottom borders are not counted.
    const QRect withTitle = client.adjusted(0, -frame.top(), 0, 0);
    for (const QRect& area : areas)
        if (area.contains(withTitle))
            return true;
    return false;
}

QRect RestoredOrPlaced(const std::optional<QRect>& saved, const QList<QRect>& areas,
                       const QRect& primary, QSize wanted, QSize minimum, const QMargins& frame) {
    if (saved && saved->width() >= minimum.width() && saved->height() >= minimum.height() &&
        FitsAnyScreen(*saved, areas, frame))
        return *saved;
    return PlaceWindow(primary, wanted, minimum, frame);
}
