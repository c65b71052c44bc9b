#include "testsupport/CrashStacks.h"

#include "testsupport/TestUnderWay.h"
#include "testsupport/ThreadStacks.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// The sanitizer build reports a fault itself.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TQ_CRASH_STACKS 0
#else
#define TQ_CRASH_STACKS 1
#endif

namespace tqtest {

#if TQ_CRASH_STACKS
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<bool> g_reporting{false};

void onCrash(int signal)
{
    // A second crash while the first is told (on another thread, or in the report itself) ends
    // the program at once: the handler was reset to the default before it ran.
    if (!g_reporting.exchange(true)) {
        char name[512];
        std::fprintf(stderr, "\ntest program crashed (%s) in %s: every thread's stack:\n", strsignal(signal),
                     testUnderWay(name, sizeof name));
        printEveryStack(long(getpid()), "crash report");
        std::fflush(stderr);
    }
    raise(signal);
}

} // namespace
#endif

void startCrashStacks()
{
#if TQ_CRASH_STACKS
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    trackTestUnderWay();
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    // Once: the signal raised again at the end ends the program as it would have.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
#endif
}

} // namespace tqtest
