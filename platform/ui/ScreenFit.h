#pragma once

#include <QRect>

class QWidget;

// The size a top-level window's contents may take for its frame to lie wholly within area: the
// area less the window system's decorations as far as they are known, and less one pixel each way
// at a fractional scale, where the decorations and the window's size are rounded on their way to
// the screen's pixels.
QSize RoomWithin(const QWidget *window, const QRect &area);

// Where a window of that contents' size goes for its frame to lie within area: at from, moved
// in only as far as it must; its top left corner when the area cannot hold it whole.
QPoint PlaceWithin(const QWidget *window, const QSize &size, const QPoint &from, const QRect &area);

// Makes a top-level window lie within its screen's free area: no larger than RoomWithin it,
// moved inside it. A window whose layout cannot shrink that far gets its contents in a scroll
// area, its button boxes below it, so that they stay in view.
void FitToScreen(QWidget *window);

// Fits every top-level window of the application to its screen (FitToScreen) as it is shown,
// as it grows and once the window system has decorated it; popups and tips are left alone.
// Called once; later calls do nothing.
void FitEveryWindowToScreen();
