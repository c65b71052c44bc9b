// Window helpers on X11: full screen goes through Qt's window state, a window is found by its
// native id. The window manager has no per-window full-screen button and surfaces already map
// one pixel per pixel, so those two requests have nothing to do.
#include "libcommon/window/MacSupport.h"

#include <QMainWindow>
#include <QWidget>

bool MacSupport::isLion()
{
    return true;
}

void MacSupport::addFullscreen(QMainWindow*)
{
}

void MacSupport::fullScreen(QMainWindow* window)
{
    if (!window)
        return;
    window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
}

void MacSupport::disableGLHiDPI(long)
{
}

void MacSupport::closeFullScreen(unsigned long long view)
{
    if (view == 0)
        return;
    QWidget* widget = QWidget::find(static_cast<WId>(view));
    if (!widget)
        return;
    if (QWidget* top = widget->window())
        top->close();
}
