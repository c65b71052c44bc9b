/*
 * Exercises the MacSupport window helpers on real top-level windows, each made and shown afresh by
 * a shared helper. The first test drives one window through full screen and back, then passes null
 * and zero handles. The second closes a full-screen window through a numeric view handle and
 * compares the outcome with a table. Both pump events by hand, so a QApplication must already
 * exist.
 */
#include "libcommon/window/MacSupport.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<QMainWindow> shownWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->resize(64, 36);
    window->show();
    QApplication::processEvents();
    return window;
}

} // namespace

TEST(WindowHelpers, FullScreenTogglesTheWindowState)
{
    auto window = shownWindow();
    EXPECT_TRUE(MacSupport::isLion());

    MacSupport::addFullscreen(window.get());
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);

    MacSupport::fullScreen(window.get());
    QApplication::processEvents();
    EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(window->isFullScreen());

    MacSupport::fullScreen(window.get());
    QApplication::processEvents();
    EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);

    // Other state bits survive the toggle.
    window->setWindowState(Qt::WindowMinimized);
    // No events are processed before the check, so the new state must be readable as soon as the
    // call returns, with the minimized bit kept beside the full-screen one.
    MacSupport::fullScreen(window.get());
    EXPECT_EQ(window->windowState(), Qt::WindowMinimized | Qt::WindowFullScreen);

    // No expectations follow: these calls pass by returning without a crash.
    MacSupport::fullScreen(nullptr);
    MacSupport::addFullscreen(nullptr);
    MacSupport::disableGLHiDPI(static_cast<long>(window->winId()));
    MacSupport::disableGLHiDPI(0);
}

TEST(WindowHelpers, CloseFullScreenClosesTheWindowOfAView)
{
    enum class Handle { Window, Child, Zero, Unknown };
    struct Case {
        Handle handle;
        bool closes;
    };
    const std::vector<Case> cases = {
        {Handle::Window, true}, {Handle::Child, true}, {Handle::Zero, false}, {Handle::Unknown, false}};
    for (const Case& c : cases) {
        auto window = shownWindow();
        auto* child = new QWidget(window.get());
        child->resize(8, 8);
        child->show();
        const WId childId = child->winId(); // a native child view
        QApplication::processEvents();
        ASSERT_TRUE(window->isVisible());
        MacSupport::fullScreen(window.get());

        unsigned long long view = 0;
        switch (c.handle) {
        case Handle::Window:
            view = window->winId();
            break;
        case Handle::Child:
            view = childId;
            break;
        case Handle::Zero:
            view = 0;
            break;
        case Handle::Unknown:
            view = 0x7ffffff0ULL;
            // Guards the case itself: if a widget owned this id, the close could hit it and the
            // result would mean nothing.
            ASSERT_EQ(QWidget::find(static_cast<WId>(view)), nullptr);
            break;
        }
        MacSupport::closeFullScreen(view);
        QApplication::processEvents();
        EXPECT_EQ(!window->isVisible(), c.closes) << int(c.handle);
    }
}
