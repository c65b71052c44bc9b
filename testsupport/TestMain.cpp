// Test main shared by every test program: a QApplication (GL needs a real display; the test
// command runs everything under Xvfb), then GoogleTest.
#include "libcommon/threads/GapWidening.h"
#include "testsupport/CrashStacks.h"
#include "testsupport/GapWideningLocks.h"
#include "testsupport/HangWatchdog.h"
#include "testsupport/ProcessReaper.h"
#include "testsupport/ThreadStacks.h"

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <xcb/xcb.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <gmock/gmock.h>
#include <memory>

// The screens a test program needs of its own, where it defines them (see startOwnDisplay).
extern "C" const char* const tqTestScreens __attribute__((weak));

namespace {
// On a loaded machine the X server can refuse a connection for a moment while many test
// processes start at once; Qt ends the process at the first refusal, so wait for the display
// here first (up to ten seconds).
void waitForDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return;
    for (int attempt = 0; attempt < 100; ++attempt) {
        xcb_connection_t* c = xcb_connect(display, nullptr);
        const bool ok = c && !xcb_connection_has_error(c);
        if (c)
            xcb_disconnect(c);
        if (ok)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// A test program whose tests need screens of their own defines tqTestScreens (or the
// environment sets TQ_TEST_SCREENS), for example "1280x720x24,1920x1200x24": it runs on an
// Xvfb of its own with one X screen per entry, started here and ended with the program.
// Returns the server's process id, or 0.
pid_t startOwnDisplay(const char* screens)
{
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3"};
    std::string list(screens);
    int number = 0;
    for (size_t at = 0; at < list.size();) {
        const size_t end = list.find_first_of(", ", at);
        const std::string entry = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!entry.empty()) {
            args.push_back("-screen");
            args.push_back(std::to_string(number++));
            args.push_back(entry);
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    for (const char* option : {"-nolisten", "tcp", "-noreset"})
        args.push_back(option);
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        // The server ends with the test program, also when the program crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(fds[1], 3);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, 2);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string display;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (pid > 0 && poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        display += c;
    close(fds[0]);
    if (display.empty()) {
        std::fprintf(stderr, "TQ_TEST_SCREENS: Xvfb did not start\n");
        return pid;
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    return pid;
}

// Ends the program's own X server. Its SIGTERM handler only marks the end for its main loop,
// which looks at the mark just before it enters its poll: a SIGTERM that comes between the two
// (the server busy with the program's connection as it closes, and taken off its CPU there on a
// loaded machine) is lost, and the server sleeps in the poll until its screen saver's timer, ten
// minutes on. So the SIGTERM is given again until the server has ended; one that has not ended
// within a few seconds is told of with its stacks and killed, so that the end never waits on it.
void endOwnDisplay(pid_t server)
{
    constexpr int kEndMs = 10000;
    constexpr int kStepMs = 50;
    constexpr int kAgainMs = 250;
    for (int waited = 0; waited < kEndMs; waited += kStepMs) {
        if (waited % kAgainMs == 0)
            kill(server, SIGTERM);
        const pid_t done = waitpid(server, nullptr, WNOHANG);
        if (done == server || (done < 0 && errno != EINTR))
            return;
        usleep(kStepMs * 1000);
    }
    std::fprintf(stderr, "TQ_TEST_SCREENS: the X server %d did not end within %d s of its SIGTERM: its stacks, then it "
                         "is killed\n", int(server), kEndMs / 1000);
    tqtest::printEveryStack(long(server), "TQ_TEST_SCREENS");
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
}
} // namespace

int main(int argc, char** argv)
{
    bool listing = false;
    bool deathTestChild = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            listing = true;
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
            deathTestChild = true;
    }
    ::testing::InitGoogleMock(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();
    // What a test starts ends with the program, also when a test aborts or the runner kills it.
    if (!deathTestChild)
        tqtest::startProcessReaper();
    // A test whose threads stop fails with their stacks, rather than at the runner's limit.
    tqtest::startHangWatchdog();
    // A crash tells where it happened, with every thread's stack.
    if (!deathTestChild)
        tqtest::startCrashStacks();
    // The gaps where threads meet widened, where the environment asks for it (GapWidening.h).
    const bool locksWidened = tqtest::gapWideningLocksBuilt();
    if (GapWidening::requested()) {
        if (!GapWidening::built() || !locksWidened) {
            std::fprintf(stderr, "TQ_WIDEN_GAPS: this build has no gap widening (configure it with "
                                 "-DTQ_GAP_WIDENING=ON)\n");
            return 2;
        }
        const GapWidening::Settings settings = GapWidening::settingsFromEnvironment();
        std::fprintf(stderr, "gap widening: delays of 0 to %d us at one reach in %d, seed %llu (TQ_WIDEN_GAPS_SEED)\n",
                     settings.maxDelayUs, settings.oneIn, static_cast<unsigned long long>(settings.seed));
        GapWidening::enable(settings);
    }

    const char* screens = std::getenv("TQ_TEST_SCREENS");
    if (!screens && &tqTestScreens)
        screens = tqTestScreens;
    const pid_t ownDisplay = screens && *screens ? startOwnDisplay(screens) : 0;
    // Without a display there is no GL; non-GL tests still run on the offscreen platform and
    // GL tests skip themselves.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    waitForDisplay();
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName("BrellinTest");
        QApplication::setApplicationName("TornquilTest");
        result = RUN_ALL_TESTS();
        // From here the end is bounded: the application object's, the X server's and the exit's.
        tqtest::watchTheEnd();
    }
    if (GapWidening::enabled()) {
        for (MeetingPoint point : {MeetingPoint::ListenerCall, MeetingPoint::FrameLock, MeetingPoint::BusLock})
            std::fprintf(stderr, "gap widening: %s reached %llu times, %llu delayed\n", GapWidening::name(point),
                         static_cast<unsigned long long>(GapWidening::reached(point)),
                         static_cast<unsigned long long>(GapWidening::delayed(point)));
    }
    if (ownDisplay > 0)
        endOwnDisplay(ownDisplay);
    return result;
}
