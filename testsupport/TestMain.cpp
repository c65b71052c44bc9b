// Test main shared by every test program: a QApplication (GL needs a real display; the test
// command runs everything under Xvfb), then GoogleTest.
#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <gmock/gmock.h>
#include <memory>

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
    QApplication app(argc, argv);
    QApplication::setOrganizationName("BrellinTest");
    QApplication::setApplicationName("TornquilTest");
    return RUN_ALL_TESTS();
}
