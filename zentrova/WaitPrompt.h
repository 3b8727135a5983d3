#pragma once

#include "platform/core/CString.h"

#include <functional>

// The wait handler of WaitWithHandler: waits in the program's wait window for something another
// process is doing. The window shows text (its first line, then the rest, on the window's two
// message lines) with a Cancel button; it is application-modal, owned by the active window or
// else the main window. done() is asked every few tens of milliseconds while events are handled.
// Answers true once done() answered true, false when the user cancelled (Cancel, Escape, closing
// the window); either way the window is gone when it returns and done() is not asked again. An
// exception from done() ends the wait and comes out here. Without a QApplication: false, and
// done() is not called.
//
// Safe to call from any thread, but the wait runs on the GUI thread, and so does done(), while
// the calling thread blocks: done() must not need the calling thread, and the GUI thread must
// not be waiting for it.
bool QtWaitPrompt(const CString &text, const std::function<bool()> &done);
