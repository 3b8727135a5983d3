#pragma once

#include <QRect>

class QWidget;

// The size a top-level window's contents may take for its frame to lie wholly within area: the
// area less the window system's decorations as far as they are known (a window not yet
// decorated is taken to have its parent's). Each edge of the frame is counted in the screen's
// pixels, as a fractional scale rounds the window, its decorations and the area on their way
// there.
QSize RoomWithin(const QWidget *window, const QRect &area);

// Where a window of that contents' size goes near from, its frame's top left corner as move()
// takes it, for its frame to lie within area: moved in only as far as it must, counted as
// RoomWithin counts; at the area's top left corner when it cannot hold the window whole.
QPoint PlaceWithin(const QWidget *window, const QSize &size, const QPoint &from, const QRect &area);

// Makes a top-level window lie within its screen's free area: no larger than RoomWithin it,
// moved inside it by as little as it must (not at all when it lies within it). A window whose
// layout cannot shrink that far gets its contents in a scroll area, its button boxes below it,
// so that they stay in view, and is made as wide as its contents need, as far as the area lets.
void FitToScreen(QWidget *window);

// Fits every top-level window of the application to its screen as it is shown, after Qt or the
// window manager has placed it (a dialog centred over its parent), as it grows, once the window
// system has decorated it and whenever the screen's free area changes; a window the user
// moves stays where it is put, and popups and tips are left alone. Called once; later calls do
// nothing.
void FitEveryWindowToScreen();
