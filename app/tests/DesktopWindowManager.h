#pragma once
// A window manager (openbox) on the test's own X server, as the operator's desktop has one: it
// frames, maximises, minimises and restores the program's windows when asked through the
// window-manager protocol (wmctrl, xdotool). Ended with the object, and with the test program
// should the test abort.

#include "app/tests/AppTestSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace apptest {

class DesktopWindowManager {
public:
    DesktopWindowManager()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(10000))
            return;
        // Running once it answers for the screen (its check window set on the root window).
        running = waitUntil([] { return tqtest::runTool(QStringLiteral("wmctrl"), {QStringLiteral("-m")}, 5000); },
                            20000);
    }
    ~DesktopWindowManager()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    DesktopWindowManager(const DesktopWindowManager&) = delete;
    DesktopWindowManager& operator=(const DesktopWindowManager&) = delete;

    bool running = false;

    // The window's id as the window-manager tools take it.
    static QString id(const QWidget* window) { return QString::number(window->winId()); }
    // `wmctrl -i -r <window> args...`: a state the window manager is asked to put the window in.
    static bool wmctrl(const QWidget* window, const QStringList& args)
    {
        return tqtest::runTool(QStringLiteral("wmctrl"), QStringList{"-i", "-r", id(window)} + args);
    }
    static bool xdotool(const QStringList& args) { return tqtest::runTool(QStringLiteral("xdotool"), args); }

private:
    QProcess m_process;
};

} // namespace apptest
