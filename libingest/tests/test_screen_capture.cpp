/*
 * Exercises the X11 screen capture against an X server with two screens, 320x240 and 640x360, on
 * which a painter draws four coloured quadrants. The fixture holds the server and points the
 * capture class at its display; the capture tests then select a screen by id, start the capture
 * and poll until the painted colours show. They check the size and orientation of the picture, the
 * cursor overlay, and the result when the screen is absent or the server is killed or paused.
 */
#include "libcommon/constants/SharedConstants.h"
#include "libingest/screen/linux/ScreenCaptureX11.h"
#include "testsupport/LiveServers.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>


#include <cstdlib>
#include <cstring>

namespace {

struct Rgb {
    int r, g, b;
};
// Index order is top left, top right, bottom left, bottom right, which the centres array in the
// upright test has to follow.
const Rgb kQuadrants[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}; // as painted

// Pixels are four bytes wide with blue first, so red is read from p[2] and blue from p[0]. The
// caller must pass a non-null picture and a point inside it.
Rgb pixelAt(const unsigned char* data, int stride, int x, int y)
{
    const unsigned char* p = data + y * stride + x * 4;
    return {p[2], p[1], p[0]};
}

// Allows a difference of 2 in each channel, so {253, 2, 0} still counts as red while {252, 0, 0}
// does not.
bool near(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

class ScreenCaptureX11Test : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running without a server.
    void SetUp() override
    {
        ASSERT_TRUE(server.running());
        ScreenCaptureX11::setDisplayName(server.display());
    }
    // The display name is static state of the capture class, so it is cleared to keep it from
    // outliving this fixture's server.
    void TearDown() override { ScreenCaptureX11::setDisplayName(QString()); }

    // Captures until the painted quadrants show (the client's drawing reaches the screen
    // asynchronously), at most a few seconds.
    bool captureQuadrants(ScreenCaptureX11& capture, QRect& rect, unsigned char** data, int& stride, int& format)
    {
        // Only the top left quadrant is polled; the upright test checks the other three itself.
        // The null check on the picture must precede pixelAt, and a failed attempt repaints before
        // trying again, so a lost first drawing does not fail the test.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            rect = QRect(0, 0, 0, 0);
            if (capture.captureData(rect, data, stride, format, false) && *data &&
                near(pixelAt(*data, stride, rect.width() / 4, rect.height() / 4), kQuadrants[0]))
                return true;
            painter.paint();
        }
        return false;
    }

    // Declared before the painter, because the painter is built from server.display() and must be
    // destroyed while the server object still exists.
    tqtest::XServer server{{QSize(320, 240), QSize(640, 360)}};
    tqtest::QuadrantPainter painter{server.display()};
};

} // namespace

TEST_F(ScreenCaptureX11Test, TwoScreensAreListedInOrderWithTheirSizes)
{
    const QList<DisplayInfo> displays = ScreenCaptureX11::displayInfos();
    ASSERT_EQ(displays.size(), 2);
    EXPECT_EQ(displays[0].id, "0");
    EXPECT_EQ(displays[1].id, "1");
    EXPECT_EQ(displays[0].geometry, QRect(0, 0, 320, 240));
    EXPECT_EQ(displays[1].geometry, QRect(0, 0, 640, 360));
    EXPECT_TRUE(displays[0].name.endsWith(" (320x240)")) << displays[0].name.toStdString();
    EXPECT_TRUE(displays[1].name.endsWith(" (640x360)")) << displays[1].name.toStdString();
    // Named as the window system (and Qt's screen list) names them: Xvfb's one output per
    // screen is "screen"; never the bare size with a leading space.
    EXPECT_EQ(displays[0].name, "screen (320x240)");
    EXPECT_EQ(displays[1].name, "screen (640x360)");
}

TEST_F(ScreenCaptureX11Test, CapturesTheChosenScreenUprightWithItsSize)
{
    // The two screens differ in size, so a capture that ignored the id would fail the size check
    // in one of the rounds.
    for (const auto& c : {std::pair<const char*, QSize>{"1", {640, 360}}, {"0", {320, 240}}}) {
        SCOPED_TRACE(c.first);
        ScreenCaptureX11 capture;
        MediaModel::ScreenCaptureInfo info;
        info.screenId = c.first;
        info.cursor = false;
        ASSERT_TRUE(capture.initializeVideo(info));
        capture.startVideo();
        QRect rect;
        unsigned char* data = nullptr;
        int stride = 0, format = 0;
        ASSERT_TRUE(captureQuadrants(capture, rect, &data, stride, format));
        EXPECT_EQ(rect.size(), c.second);
        EXPECT_EQ(format, EnumType::RGB32);
        EXPECT_EQ(stride, c.second.width() * 4);
        const int w = rect.width(), h = rect.height();
        // For 640x360 these are (160, 90), (480, 90), (160, 270) and (480, 270); a picture flipped
        // either way would put a wrong colour at one of them.
        const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int q = 0; q < 4; ++q) {
            const Rgb got = pixelAt(data, stride, centres[q].x(), centres[q].y());
            EXPECT_TRUE(near(got, kQuadrants[q])) << q << ": " << got.r << "," << got.g << "," << got.b;
        }
        EXPECT_EQ(data[3], 0xff); // opaque
        capture.stopVideo();
        // The pointer still holds the last picture here, so the null check below proves that a
        // stopped capture clears it.
        rect = QRect(0, 0, 0, 0);
        EXPECT_FALSE(capture.captureData(rect, &data, stride, format, false));
        EXPECT_EQ(data, nullptr);
    }
}

TEST_F(ScreenCaptureX11Test, CursorOnAndOffDifferOnlyAtTheCursor)
{
    painter.movePointer(1, 200, 100);
    std::vector<unsigned char> pictures[2];
    // The flag doubles as the index: pictures[0] is without the cursor, pictures[1] with it. The
    // bytes are copied because each capture object ends with its round.
    for (bool cursor : {false, true}) {
        ScreenCaptureX11 capture;
        MediaModel::ScreenCaptureInfo info;
        info.screenId = "1";
        info.cursor = cursor;
        capture.initializeVideo(info);
        capture.startVideo();
        QRect rect;
        unsigned char* data = nullptr;
        int stride = 0, format = 0;
        ASSERT_TRUE(captureQuadrants(capture, rect, &data, stride, format));
        pictures[cursor].assign(data, data + stride * rect.height());
    }
    int differing = 0;
    QRect where;
    // Rows are taken as exactly 640 * 4 bytes, with no padding, so pixel (200, 100) starts at byte
    // 256800. The comparison is exact, without the tolerance of near().
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x)
            if (std::memcmp(&pictures[0][(y * 640 + x) * 4], &pictures[1][(y * 640 + x) * 4], 4) != 0) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
    // Must come first: with no difference the rectangle stays empty and the containment check
    // would say nothing useful.
    ASSERT_GT(differing, 0) << "the cursor was not drawn";
    // Only around the pointer, within a cursor's size of its hot spot.
    EXPECT_TRUE(QRect(200 - 64, 100 - 64, 128, 128).contains(where))
        << where.x() << "," << where.y() << " " << where.width() << "x" << where.height();
}

TEST_F(ScreenCaptureX11Test, AMissingDisplayOrAServerThatDiesGivesNoPictureAndNoHang)
{
    ScreenCaptureX11 missing;
    MediaModel::ScreenCaptureInfo info;
    info.screenId = "7";
    // Setup accepts a screen that does not exist; the failure shows only when a picture is asked
    // for.
    EXPECT_TRUE(missing.initializeVideo(info));
    missing.startVideo();
    QRect rect;
    unsigned char* data = nullptr;
    int stride = 0, format = 0;
    EXPECT_FALSE(missing.captureData(rect, &data, stride, format, false));

    ScreenCaptureX11 capture;
    info.screenId = "0";
    capture.initializeVideo(info);
    capture.startVideo();
    ASSERT_TRUE(captureQuadrants(capture, rect, &data, stride, format));
    // Killed after a good capture, so the data pointer is non-null beforehand and the null check
    // below means something.
    server.kill();
    QElapsedTimer clock;
    clock.start();
    rect = QRect(0, 0, 0, 0);
    EXPECT_FALSE(capture.captureData(rect, &data, stride, format, false));
    EXPECT_EQ(data, nullptr);
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST_F(ScreenCaptureX11Test, AServerThatStopsAnsweringCostsOneBoundedWait)
{
    ScreenCaptureX11 capture;
    MediaModel::ScreenCaptureInfo info;
    info.screenId = "1";
    info.cursor = true;
    capture.initializeVideo(info);
    capture.startVideo();
    QRect rect;
    unsigned char* data = nullptr;
    int stride = 0, format = 0;
    ASSERT_TRUE(captureQuadrants(capture, rect, &data, stride, format));
    // The failed capture is checked with EXPECT, not ASSERT, so that the server is resumed even
    // when a check fails.
    server.pause(true);
    QElapsedTimer clock;
    clock.start();
    rect = QRect(0, 0, 0, 0);
    EXPECT_FALSE(capture.captureData(rect, &data, stride, format, false));
    EXPECT_LT(clock.elapsed(), 10000);
    server.pause(false);
    // Answering again: the next requests give pictures again.
    EXPECT_TRUE(captureQuadrants(capture, rect, &data, stride, format));
}
