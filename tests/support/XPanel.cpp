/*
 * Puts a dock window along one side of the screen, on a connection of its own, and reserves its
 * strip through the strut properties. It then waits until both the window manager and the
 * program's primary screen leave that strip free. The constructor creates and maps the window,
 * then hands over to MoveTo. MoveTo recomputes the strip, rewrites struts, size hints and
 * geometry, syncs, and polls Settled against the area Left derives. The destructor closes the
 * connection and polls until the work area is the whole screen again.
 */
#include "tests/support/XPanel.h"

#include "tests/support/XPointer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

// Xlib last: its macros would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

// Kept out of the header so the header needs no Xlib; the display is null when no server was
// reached.
struct XPanel::Server {
    Display *display = nullptr;
    Window window = 0;
};

namespace {

Atom Named(Display *display, const char *name) { return XInternAtom(display, name, False); }

// The free area a panel on strip leaves of a screen of that size.
QRect Left(QRect strip, QSize screen) {
    // On a 1920 by 1080 screen, a top strip 40 high leaves (0, 40, 1920, 1040) and a bottom one
    // leaves (0, 0, 1920, 1040). A left strip 60 wide leaves (60, 0, 1860, 1080).
    QRect area(QPoint(0, 0), screen);
    if (strip.width() == screen.width())
        return strip.top() == 0 ? area.adjusted(0, strip.height(), 0, 0)
                                : area.adjusted(0, 0, 0, -strip.height());
    return area.adjusted(strip.width(), 0, 0, 0);
}

// Whether the window manager, and the program's screen, leave that area free.
bool Settled(QRect area) {
    // Polls the check for up to 5000 ms, processing events between tries, and is true as soon as
    // it passes.
    return QTest::qWaitFor(
        [area] {
            const QScreen *screen = QGuiApplication::primaryScreen();
            const QRect shown = screen->availableGeometry();
            const qreal ratio = screen->devicePixelRatio();
            // Qt's geometry is logical and rounded, so a native edge may lie up to one ratio away:
            // with ratio 1.5, a logical 27 is 40.5 against a native 40.
            const auto near = [ratio](int logical, int native) {
                return std::abs(logical * ratio - native) <= ratio;
            };
            return xpointer::WorkArea() == area && near(shown.left(), area.left()) &&
                   near(shown.top(), area.top()) && near(shown.width(), area.width()) &&
                   near(shown.height(), area.height());
        },
        5000);
}

} // namespace

XPanel::XPanel(Side side, int thickness)
    : m_server(new Server), m_side(side), m_thickness(thickness) {
    Display *display = XOpenDisplay(nullptr);
    m_server->display = display;
    // A missing server is a non-fatal test failure; MoveTo then reports false.
    if (display == nullptr) {
        ADD_FAILURE() << "no X server for the panel";
        return;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x303841;
    // A 1 by 1 window at the origin until MoveTo gives it its real place and size.
    m_server->window =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel, &attributes);
    const Atom dock = Named(display, "_NET_WM_WINDOW_TYPE_DOCK");
    XChangeProperty(display, m_server->window, Named(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&dock), 1);
    XMapWindow(display, m_server->window);
    EXPECT_TRUE(MoveTo(side)) << "the work area does not leave the panel free";
}

// Closing the connection takes its window with it, which frees the strip again.
XPanel::~XPanel() {
    if (m_server->display != nullptr)
        XCloseDisplay(m_server->display);
    delete m_server;
    // The work area of the whole screen again, before the next window opens.
    EXPECT_TRUE(Settled(QRect(QPoint(0, 0), xpointer::ScreenSize())));
}

QRect XPanel::Strip() const {
    const QSize screen = xpointer::ScreenSize();
    switch (m_side) {
    case Side::Top:
        return {0, 0, screen.width(), m_thickness};
    case Side::Bottom:
        return {0, screen.height() - m_thickness, screen.width(), m_thickness};
    case Side::Left:
        break;
    }
    return {0, 0, m_thickness, screen.height()};
}

bool XPanel::MoveTo(Side side) {
    Display *display = m_server->display;
    if (display == nullptr)
        return false;
    m_side = side;
    const QRect strip = Strip();
    // Left, right, top, bottom, then where each runs along its side.
    long strut[12] = {};
    // Right is never used. For a top panel 40 high on a screen 1920 wide, strut[2] is 40, strut[8]
    // is 0 and strut[9] is 1919, since QRect::right() is inclusive.
    const int index = side == Side::Left ? 0 : side == Side::Top ? 2 : 3;
    strut[index] = m_thickness;
    if (side == Side::Left) {
        strut[5] = strip.bottom();
    } else {
        strut[4 + 2 * index] = 0;
        strut[5 + 2 * index] = strip.right();
    }
    XChangeProperty(display, m_server->window, Named(display, "_NET_WM_STRUT_PARTIAL"), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<unsigned char *>(strut), 12);
    // The same first four values, for window managers that read only the older property.
    XChangeProperty(display, m_server->window, Named(display, "_NET_WM_STRUT"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(strut), 4);
    XSizeHints hints{};
    // User-given position and size, so the window manager keeps the strip where it is put.
    hints.flags = USPosition | USSize;
    hints.x = strip.x();
    hints.y = strip.y();
    hints.width = strip.width();
    hints.height = strip.height();
    XSetWMNormalHints(display, m_server->window, &hints);
    XMoveResizeWindow(display, m_server->window, strip.x(), strip.y(),
                      static_cast<unsigned>(strip.width()), static_cast<unsigned>(strip.height()));
    // Waits until the server has handled every request before polling starts.
    XSync(display, False);
    return Settled(Left(strip, xpointer::ScreenSize()));
}

} // namespace testsupport
