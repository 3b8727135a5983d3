/*
 * Fakes pointer motion, button presses and wheel notches through XTest, and asks the X server
 * about its work area, screen and windows. Everything goes over one process-wide connection that
 * server() opens on first use. Input is flushed at once. Each query first syncs, so requests sent
 * earlier on this connection have been handled.
 */
#include "tests/support/XPointer.h"

#include <QGuiApplication>
#include <QScreen>

// Xlib last: its macros would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace testsupport::xpointer {

namespace {

Display *server() {
    // Opened on the first call only; null when no server can be reached, which Available reports.
    static Display *const display = XOpenDisplay(nullptr);
    return display;
}

// X numbers the left button 1, the wheel away from the user 4 and towards the user 5.
void button(unsigned number, bool down) {
    XTestFakeButtonEvent(server(), number, down ? True : False, CurrentTime);
    XFlush(server());
}

} // namespace

bool Available() {
    int event = 0, error = 0, major = 0, minor = 0;
    return server() != nullptr && XTestQueryExtension(server(), &event, &error, &major, &minor);
}

void MoveTo(QPoint global) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With ratio 1.5, (100, 33) goes to (150, 50), 49.5 being rounded up; screen -1 is the
    // pointer's current screen.
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    XTestFakeMotionEvent(server(), -1, qRound(global.x() * ratio), qRound(global.y() * ratio),
                         CurrentTime);
    XFlush(server());
}

void Button(bool down) { button(1, down); }

void Click() {
    Button(true);
    Button(false);
}

void WheelNotch(bool towardsUser) {
    const unsigned number = towardsUser ? 5 : 4;
    button(number, true);
    button(number, false);
}

bool Viewable(unsigned long window) {
    XSync(server(), False);
    // A destroyed window makes the query raise BadWindow, and this handler swallows it where the
    // default one would end the process. The first sync sends earlier errors to the old handler;
    // the second makes this query's error arrive before the old handler is back.
    XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XWindowAttributes attributes{};
    const bool exists = XGetWindowAttributes(server(), window, &attributes) != 0;
    XSync(server(), False);
    XSetErrorHandler(before);
    return exists && attributes.map_state == IsViewable;
}

QRect WorkArea() {
    XSync(server(), False);
    const Atom property = XInternAtom(server(), "_NET_WORKAREA", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QRect area;
    // Four values from the root window: the first desktop's x, y, width and height. Format-32 data
    // comes back as longs.
    if (XGetWindowProperty(server(), DefaultRootWindow(server()), property, 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 4) {
        const auto *values = reinterpret_cast<const long *>(data);
        area = QRect(static_cast<int>(values[0]), static_cast<int>(values[1]),
                     static_cast<int>(values[2]), static_cast<int>(values[3]));
    }
    if (data != nullptr)
        XFree(data);
    return area;
}

QSize ScreenSize() {
    const int screen = DefaultScreen(server());
    return {DisplayWidth(server(), screen), DisplayHeight(server(), screen)};
}

QRect WithFrame(unsigned long window) {
    XSync(server(), False);
    // The window manager's frame is the window's ancestor just below the root.
    const Window root = DefaultRootWindow(server());
    Window outer = window;
    // Climbs parents until the next one is the root; a window the window manager did not reparent
    // is its own outer window.
    for (;;) {
        Window rootReturn = 0, parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(server(), outer, &rootReturn, &parent, &children, &count) == 0)
            return QRect();
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        outer = parent;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(server(), outer, &attributes) == 0)
        return QRect();
    // The border lies outside the window's size.
    const int border = attributes.border_width;
    // As a child of the root, the outer window has its position in screen coordinates; an 800 by
    // 600 window with a border of 1 gives 802 by 602.
    return QRect(attributes.x, attributes.y, attributes.width + 2 * border,
                 attributes.height + 2 * border);
}

QSize ShownSize(unsigned long window) {
    XSync(server(), False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(server(), window, &attributes) == 0)
        return QSize();
    return QSize(attributes.width, attributes.height);
}

} // namespace testsupport::xpointer
