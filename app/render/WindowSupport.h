#pragma once
// The window system's side of full-screen monitor windows. On X11 a widget's own window is its
// full-screen window: leaving full screen shows it normal again while it still exists.
// User-interface thread.

#include <QWidget>

namespace WindowSupport {

// Leaves full screen for the window of id; nothing for 0 or a window that no longer exists.
void closeFullScreen(WId id);

} // namespace WindowSupport
