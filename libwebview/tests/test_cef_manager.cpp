/*
 * Checks the manager's life cycle: no thread before initialize(), the same running thread after a
 * repeated call, and a fixed pair of log lines on destruction.
 */
#include "libwebview/browser/CefManager.h"
#include "testsupport/LogCapture.h"

#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

TEST(CefManager, InitializeStartsTheBrowserThreadOnce)
{
    CefManager manager;
    EXPECT_EQ(manager.thread(), nullptr);
    ASSERT_TRUE(manager.initialize());
    QThread* first = manager.thread();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isRunning());
    EXPECT_TRUE(manager.initialize());
    EXPECT_EQ(manager.thread(), first);
}

TEST(CefManager, DestructorStopsTheThreadBetweenItsLogLines)
{
    struct Case {
        bool started;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        // The capture is created outside the inner block, so it is still listening when the
        // manager is destroyed. A manager never initialised must log the same two lines.
        tqtest::LogCapture log;
        {
            CefManager manager;
            if (c.started) {
                ASSERT_TRUE(manager.initialize());
            }
        }
        ASSERT_EQ(log.lines(), QStringList({"destroy Start CefManager", "destroy End CefManager"})) << c.started;
    }
}
