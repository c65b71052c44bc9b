// Test main shared by every test program: a QApplication (GL needs a real display; the test
// command runs everything under Xvfb), then GoogleTest.
#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <xcb/xcb.h>
#include <cstring>
#include <gmock/gmock.h>
#include <memory>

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
} // namespace

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            listing = true;
    ::testing::InitGoogleMock(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    // Without a display there is no GL; non-GL tests still run on the offscreen platform and
    // GL tests skip themselves.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    waitForDisplay();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("BrellinTest");
    QApplication::setApplicationName("TornquilTest");
    return RUN_ALL_TESTS();
}
