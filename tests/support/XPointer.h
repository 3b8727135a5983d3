#pragma once

#include <QPoint>
#include <QRect>

// A real pointer on the X server the program shows on, through the XTest extension, and what
// that server shows, asked over a connection of the test's own (so the answer does not wait for
// the program's requests). Points are in the program's device-independent pixels of a screen at
// the origin, scaled by the screen's device pixel ratio.
namespace testsupport::xpointer {

// Whether the server can be reached and has the XTest extension.
bool Available();
void MoveTo(QPoint global);
// The left button.
void Button(bool down);
void Click();
// One notch of the wheel, towards the user or away.
void WheelNotch(bool towardsUser);
// Whether the server shows the window (a window id) now; a window destroyed is not shown.
bool Viewable(unsigned long window);

// In the server's own pixels: the screen's size, the free area the window manager gives windows
// (_NET_WORKAREA of the first desktop; empty without one), the window (a window id) with the frame
// the window manager put around it, and its own size.
QRect WorkArea();
QSize ScreenSize();
QRect WithFrame(unsigned long window);
QSize ShownSize(unsigned long window);

} // namespace testsupport::xpointer
