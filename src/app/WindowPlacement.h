#pragma once
// Where the main window opens: inside a screen's available area (the screen less its panels
// and docks), with room for the frame the window manager draws, so the title bar and the
// status bar are both in sight on a small screen or at a large scaling. All rectangles are
// client rectangles (without the frame) in the desktop's device-independent pixels.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

// The frame a window manager is assumed to draw before the real one is known.
inline constexpr QMargins AssumedWindowFrame(4, 36, 4, 4);

// A window that asks for size wanted, centred in available and shrunk to fit it with its frame,
// never below minimum; when even the minimum does not fit, the title bar stays in the area.
QRect PlaceWindow(const QRect& available, QSize wanted, QSize minimum, const QMargins& frame);

// Whether client, with its title bar above it, lies inside one of the available areas.
bool FitsAnyScreen(const QRect& client, const QList<QRect>& areas, const QMargins& frame);

// The saved rectangle when it is at least minimum and still fits a screen; else the window
// placed afresh on the primary area.
QRect RestoredOrPlaced(const std::optional<QRect>& saved, const QList<QRect>& areas,
                       const QRect& primary, QSize wanted, QSize minimum, const QMargins& frame);
