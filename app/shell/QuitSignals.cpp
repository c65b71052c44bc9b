/*
 * Carries a signal from handler context into the event loop: onSignal writes a byte to g_fds[0],
 * and the notifier watching g_fds[1] reads it and calls onQuit.
 */
#include "app/shell/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_fds[2] = {-1, -1};

// A handler may call only async-signal-safe functions; write is one, Qt calls are not.
void onSignal(int)
{
    const char byte = 1;
    const ssize_t written = ::write(g_fds[0], &byte, 1);
    (void)written;
}
} // namespace

bool QuitSignals::install(std::function<void()> onQuit)
{
    // A later call keeps the first callback and ignores the new one.
    if (g_fds[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return false;
    // Created before the handlers are set, so a reader exists for the first signal.
    auto* notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onQuit] {
        char byte = 0;
        if (::read(g_fds[1], &byte, 1) == 1)
            onQuit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    return true;
}
