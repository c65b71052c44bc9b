/*
 * Takes a window out of full screen by clearing that one state bit, so others such as maximized
 * stay.
 */
#include "app/render/WindowSupport.h"

void WindowSupport::closeFullScreen(WId id)
{
    if (id == 0)
        return;
    QWidget* window = QWidget::find(id);
    if (window && window->isFullScreen())
        window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
}
