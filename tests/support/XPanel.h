#pragma once

#include <QRect>

// A desktop panel on the X server of the window tests, as a desktop's top bar, dock or task
// bar is: a dock window along one side of the screen that keeps its strip free through
// _NET_WM_STRUT_PARTIAL, on a connection of the test's own. Sizes are in the server's pixels.
namespace testsupport {

class XPanel {
  public:
    enum class Side { Top, Bottom, Left };

    // A panel of the given thickness on side; once made, the window manager's work area leaves
    // it free (a failure of the test if it does not within a few seconds).
    XPanel(Side side, int thickness);
    ~XPanel();
    XPanel(const XPanel &) = delete;
    XPanel &operator=(const XPanel &) = delete;

    // Moves the panel to another side, as a user does in the desktop's settings; returns once
    // the work area has followed it (false if it did not).
    bool MoveTo(Side side);
    // The strip of the screen the panel takes.
    QRect Strip() const;

  private:
    struct Server;
    Server *m_server;
    Side m_side;
    int m_thickness;
};

} // namespace testsupport
