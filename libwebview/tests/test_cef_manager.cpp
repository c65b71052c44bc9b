#include "libwebview/browser/CefManager.h"

#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QStringList g_lines;

void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_lines << text;
}

} // namespace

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
        g_lines.clear();
        QtMessageHandler previous = qInstallMessageHandler(collect);
        {
            CefManager manager;
            if (c.started) {
                ASSERT_TRUE(manager.initialize());
            }
        }
        qInstallMessageHandler(previous);
        ASSERT_EQ(g_lines, QStringList({"destroy Start CefManager", "destroy End CefManager"})) << c.started;
    }
}
