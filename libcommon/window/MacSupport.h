#pragma once
// Window helpers for full-screen outputs and OpenGL surfaces. The operations keep the names the
// monitor outputs call; each platform carries them out with its own window system (see linux/).
// Every operation runs on the GUI thread.

class QMainWindow;

class MacSupport {
public:
    MacSupport() = delete;

    // True when the window system offers native full-screen windows.
    static bool isLion();
    // Gives the window the system's full-screen control, where the platform has one.
    static void addFullscreen(QMainWindow* window);
    // Enters or leaves full screen for the window. A null window is ignored.
    static void fullScreen(QMainWindow* window);
    // Keeps one pixel per point on the OpenGL surface of the native view.
    static void disableGLHiDPI(long view);
    // Closes the top-level window that holds the native view; 0 or an unknown view does nothing.
    static void closeFullScreen(unsigned long long view);
};
