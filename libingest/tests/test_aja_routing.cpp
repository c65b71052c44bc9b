// AJA board routing end to end through our board layer's cables: a 4K picture played out over
// four links (square division, or two-sample interleave through the mux) comes back through a
// quad-link SDI capture or an HDMI capture (interleaved, or four quadrants into four frame
// stores) with every quadrant in its place and every sample on its line; the analog input
// with its sound; and the switching of bidirectional connectors between a capture and playouts.

#include "libingest/aja/AjaController.h"
#include "libingest/aja/AjaManager.h"
#include "libingest/aja/AjaOutput.h"
#include "libingest/tests/AjaTestSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/TimeStamp.h"
#include "libcommon/presets/ProjectPreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using ajatest::playout;
using ajatest::Receiver;
using ajatest::waitUntil;

namespace {

// The position is the board index used below: 0 Quad, 1 Weave, 2 Analog, 3 Bidi, 4 Watch. Quad and
// Weave differ in how they carry 4K: Weave has twoSampleInterleave, Quad has hdmiQuadRaster
// instead. Watch starts without a signal so that its test can set each connector by itself.
const char* kBoards = R"JSON({"boards":[
 {"displayName":"Card Quad","deviceId":268435473,"sdiInputs":8,"sdiOutputs":8,"hdmiInputs":1,"hdmiOutputs":1,
  "videoChannels":8,"frameStores":8,"audioSystems":8,"argb":false,"hdmiQuadRaster":true,"formats":[6,201]},
 {"displayName":"Card Weave","deviceId":268435474,"sdiInputs":8,"sdiOutputs":8,"hdmiInputs":1,"hdmiOutputs":1,
  "videoChannels":8,"frameStores":8,"audioSystems":8,"argb":false,"twoSampleInterleave":true,"formats":[6,201]},
 {"displayName":"Card Analog","deviceId":268435475,"sdiInputs":0,"sdiOutputs":2,"hdmiInputs":0,"hdmiOutputs":0,
  "analogInputs":1,"analogOutputs":1,"videoChannels":2,"audioChannels":16,"formats":[34]},
 {"displayName":"Card Bidi","deviceId":268435476,"sdiInputs":4,"sdiOutputs":4,"hdmiInputs":0,"hdmiOutputs":0,
  "videoChannels":4,"biDirectionalSdi":true,"formats":[34]},
 {"displayName":"Card Watch","deviceId":268435477,"sdiInputs":8,"sdiOutputs":8,"videoChannels":8,"frameStores":8,
  "audioSystems":8,"argb":false,"signal":0,"formats":[2,6,8,201]}
]})JSON";

constexpr int kW = 3840, kH = 2160;
// The chroma of each quadrant: top-left, top-right, bottom-left, bottom-right.
const int kChroma[4][2] = {{90, 200}, {200, 90}, {60, 60}, {180, 180}};

// Luma rises to the right and downwards (orientation) and steps with the line's and the sample
// pair's parity (the four interleaved links), so a misplaced sample shows as well as a
// misplaced quadrant.
int lumaAt(int x, int y)
{
    return 30 + x * 100 / kW + y * 60 / kH + 8 * ((y % 2) * 2 + (x / 2) % 2);
}

const std::vector<unsigned char>& uhdFixture()
{
    // Built once and shared by all cases, as it is over 16 million bytes; callers must leave it
    // unchanged, since it is also what the captured picture is compared with.
    static const std::vector<unsigned char> frame = [] {
        std::vector<unsigned char> f(size_t(kW) * kH * 2);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; x += 2) {
                // The lower half adds 2 and the right half adds 1: x = 1920, y = 0 gives index 1,
                // the pair {200, 90}.
                const int* c = kChroma[(y >= kH / 2) * 2 + (x >= kW / 2)];
                unsigned char* p = &f[(size_t(y) * kW + size_t(x)) * 2];
                // One 4:2:2 group covers two pixels: first chroma, luma, second chroma, luma. That
                // is why x advances by 2.
                p[0] = uchar(c[0]), p[1] = uchar(lumaAt(x, y)), p[2] = uchar(c[1]), p[3] = uchar(lumaAt(x + 1, y));
            }
        return f;
    }();
    return frame;
}

// Which quadrant's chroma each quarter of a 4:2:2 picture shows (-1: none).
std::vector<int> quartersOf(const std::vector<unsigned char>& picture, int w, int h)
{
    std::vector<int> shows;
    // An empty result for a picture that is too small, so that the report of a failed capture
    // never reads past its end.
    if (picture.size() < size_t(w) * h * 2)
        return shows;
    for (int q = 0; q < 4; ++q) {
        // Looks at the centre of each quarter, for 4K x = 960 or 2880 and y = 540 or 1620.
        // Clearing the lowest bit keeps x even, so p starts at a group's first chroma byte and not
        // in its middle.
        const int x = (q % 2 ? 3 * w / 4 : w / 4) & ~1, y = q / 2 ? 3 * h / 4 : h / 4;
        const unsigned char* p = &picture[(size_t(y) * w + x) * 2];
        int found = -1;
        // A tolerance below 8 allows for rounding and still tells the four pairs apart, which
        // differ by far more.
        for (int k = 0; k < 4; ++k)
            if (std::abs(p[0] - kChroma[k][0]) < 8 && std::abs(p[2] - kChroma[k][1]) < 8)
                found = k;
        shows.push_back(found);
    }
    return shows;
}

// Keeps one manager over the five boards for each test. It is built after the model is loaded,
// because it takes its device lists from the boards present at that time, and the logs are emptied
// last so that its own start-up entries are not mistaken for a test's.
class AjaRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ntv2sim::loadModel(kBoards), 0);
        manager = std::make_unique<AjaManager>();
        for (int b = 0; b < 5; ++b)
            ntv2sim::takeLog(b);
    }
    // The boards go with the test: the next test in this process meets a machine without any.
    void TearDown() override
    {
        // The manager has to let go of the boards before the model takes them away.
        manager.reset();
        ntv2sim::loadModel(R"({"boards":[]})");
    }
    std::unique_ptr<AjaManager> manager;
    ProjectPreset preset;
};

} // namespace

TEST_F(AjaRouting, AFourKPictureComesBackWithItsQuadrantsInPlaceAndItsSamplesOnTheirLines)
{
    // Each row is one way through the board. A playout needs two frame stores when they are
    // interleaved and four when each holds a quadrant; captureStores says the same for the
    // capture, which can differ from the playout on the same board, as in the Card Weave SDI row.
    const struct {
        const char* board;
        const char* input;
        int connection; // 0 SDI quad link, 1 HDMI
        bool interleavedOut;
        int captureStores;
        const char* route;
    } cases[] = {
        {"Card Quad", "Input 1", 0, false, 4, "square division out, quad-link SDI in"},
        {"Card Weave", "Input 1", 0, true, 4, "interleaved frame stores out through the mux, quad-link SDI in"},
        {"Card Weave", "Input 1", 1, true, 2, "HDMI in through the mux into interleaved frame stores"},
        {"Card Quad", "Input 1", 1, false, 4, "HDMI in as four quadrants into four frame stores"},
        {"Card Quad", "Input 3", 1, false, 4, "HDMI in as four quadrants, named by a later channel"},
    };
    const std::vector<unsigned char>& frame = uhdFixture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        // The playout takes frame stores 5-8 (or 5 and 6); the capture starts at frame store 1.
        AjaOutput output;
        // Output and capture are created inside the loop, so their destructors free the frame
        // stores before the next case claims them.
        ASSERT_TRUE(output.initialize(&preset, playout((std::string(c.board) + " Output 5").c_str(), "2160p29.97")));
        ASSERT_TRUE(output.start());
        EXPECT_EQ(output.interleaved(), c.interleavedOut);
        EXPECT_EQ(output.frameStores(), c.interleavedOut ? 2 : 4);
        EXPECT_EQ(output.outputInfo()->width, kW);
        TimeStamp stamp;
        const int boardIndex = std::string(c.board) == "Card Quad" ? 0 : 1;
        // Index 5 is the sixth frame store, the second one the playout takes, so it is held in
        // both layouts, 5-6 and 5-8.
        EXPECT_FALSE(manager->registeDeviceChannel({boardIndex, 5, false})) << "the playout holds its further frame stores";
        // The model is loaded once for all cases, so the counter may already stand above zero from
        // an earlier one.
        const int64_t playedBefore = ntv2sim::framesPlayed(boardIndex);
        // The capture is started only after a new frame has gone out, so that it meets a 4K signal
        // on the links.
        ASSERT_TRUE(waitUntil([&] {
            output.enqueueVideo(const_cast<unsigned char*>(frame.data()), kW, kH, EnumType::UYVY, &stamp);
            QThread::msleep(20);
            return ntv2sim::framesPlayed(boardIndex) > playedBefore;
        }));
        Receiver receiver;
        AjaController capture(&receiver);
        ASSERT_TRUE(capture.startCapture((std::string(c.board) + " " + c.input).c_str(), c.connection, 0, 0));
        // Kept outside the lambda so that the failure message can tell a few stray bytes from a
        // wholly misplaced picture.
        size_t wrong = 0;
        const bool back = waitUntil([&] {
            output.enqueueVideo(const_cast<unsigned char*>(frame.data()), kW, kH, EnumType::UYVY, &stamp);
            QThread::msleep(30);
            std::lock_guard<std::mutex> lock(receiver.mutex);
            // Equal sizes are required before memcmp and the count below may read both buffers.
            if (receiver.width != kW || receiver.height != kH || receiver.picture.size() != frame.size())
                return false;
            // Every byte has to match: the route only moves 4:2:2 samples, with no scaling or
            // colour conversion that would round them.
            if (std::memcmp(receiver.picture.data(), frame.data(), frame.size()) == 0)
                return true;
            // Begins again for each picture, so the count describes the last one and not a sum
            // over all polls.
            wrong = 0;
            for (size_t i = 0; i < frame.size(); ++i)
                wrong += receiver.picture[i] != frame[i];
            return false;
        });
        std::lock_guard<std::mutex> lock(receiver.mutex);
        EXPECT_TRUE(back) << "quadrants came back as " << ::testing::PrintToString(quartersOf(receiver.picture, kW, kH))
                          << ", " << wrong << " bytes wrong, " << receiver.frames << " frames of " << receiver.width
                          << "x" << receiver.height << "\n" << ntv2sim::takeLog(boardIndex);
        EXPECT_EQ(receiver.name, "2160p29.97") << "the four links' formats make one 4K format";
        EXPECT_EQ(receiver.format, 11);
        EXPECT_EQ(capture.frameStores(), c.captureStores);
        // The highest store the capture needs, index 3 for four stores and 1 for two. Being
        // refused here shows that all the way up to it is claimed, also when the input was named
        // by a later channel.
        EXPECT_FALSE(manager->registeDeviceChannel({boardIndex, c.captureStores - 1, false}))
            << "the capture holds the frame stores it takes";
    }
}

// The playout on channel 2 is the source of the analog signal, which leaves channel 1 to the
// capture. Besides picture and sound, the board's log is checked, as the right result alone would
// not show which connectors were used.
TEST_F(AjaRouting, TheAnalogInputTakesItsPictureAndSoundFromTheAnalogConnectors)
{
    AjaOutput output;
    ASSERT_TRUE(output.initialize(&preset, playout("Card Analog Output 2", "160x90p29.97")));
    ASSERT_TRUE(output.start());
    for (const MediaModel::VideoDevice& input : manager->videoDevices())
        if (input.name.startsWith("Card Analog")) {
            EXPECT_EQ(input.connections, (QList<int>{2})) << "the analog input is offered";
        }
    Receiver receiver;
    AjaController capture(&receiver);
    // Connection 2 is the analog input, the only one this board offers according to the list
    // checked above.
    ASSERT_TRUE(capture.startCapture("Card Analog Input 1", 2, 0, 0));
    const int w = 160, h = 90;
    std::vector<unsigned char> frame = ajatest::blueOverRed(w, h);
    ajatest::Tone tone;
    TimeStamp stamp;
    ASSERT_TRUE(waitUntil([&] {
        output.enqueueVideo(frame.data(), w, h, 20, &stamp);
        std::vector<short>& block = tone.next(1600);
        output.enqueueAudio(reinterpret_cast<unsigned char*>(block.data()), int(block.size() * 2));
        QThread::msleep(30);
        std::lock_guard<std::mutex> lock(receiver.mutex);
        if (receiver.picture.size() != size_t(w) * h * 4)
            return false;
        const unsigned char* top = &receiver.picture[size_t(10 * w + 80) * 4];
        const unsigned char* bottom = &receiver.picture[size_t(80 * w + 80) * 4];
        const bool upright = top[0] > 200 && top[2] < 60 && bottom[2] > 200 && bottom[0] < 60;
        // The peak over the whole block is taken because any single sample of a tone can lie near
        // zero.
        int loud = 0;
        for (size_t i = 0; i < receiver.samples.size(); ++i)
            loud = std::max(loud, std::abs(int(receiver.samples[i])));
        return upright && loud > 6000;
    })) << "the analog picture and sound never came back";
    const std::string log = ntv2sim::takeLog(2);
    // The analog signal arrives as YUV while the frame store holds ARGB, so it has to pass the
    // colour converter: AnalogIn to CSC1, then CSC1's RGB side to the frame store.
    EXPECT_NE(log.find("Connect CSC1VidInput <- AnalogIn"), std::string::npos) << log;
    EXPECT_NE(log.find("Connect FrameBuffer1Input <- CSC1VidRGB"), std::string::npos) << "the ARGB frame store";
    EXPECT_NE(log.find("SetReference 4"), std::string::npos) << "the analog input is the reference";
    EXPECT_NE(log.find("SetAudioSystemInputSource 0 2 0"), std::string::npos) << "sound from the analog connectors";
    EXPECT_EQ(capture.inputChannel(), 0);
}

TEST_F(AjaRouting, BidirectionalConnectorsReceiveForTheCaptureAndKeepThoseOfPlayouts)
{
    // The connectors come up sending; the cable joins connectors 1 and 2, 3 and 4.
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(ntv2sim::sdiTransmits(3, k));
    AjaOutput first;
    ASSERT_TRUE(first.initialize(&preset, playout("Card Bidi Output 2", "160x90p29.97")));
    ASSERT_TRUE(first.start());
    Receiver receiver;
    AjaController capture(&receiver);
    ASSERT_TRUE(capture.startCapture("Card Bidi Input 1", 0, 0, 0));
    std::vector<unsigned char> frame(size_t(160) * 90 * 2);
    // Bytes are chroma 200, luma 120, chroma 60, luma 120. Converted to RGB that is blue at its
    // maximum, green a little above 140 and red close to 0, which is what the limits in
    // playoutArrives allow for.
    for (size_t i = 0; i < frame.size(); i += 4)
        frame[i] = 200, frame[i + 1] = 120, frame[i + 2] = 60, frame[i + 3] = 120; // blue-green, unlike the board's own picture
    TimeStamp stamp;
    // Used twice, before and after the second playout starts, and each time it asks for fresh
    // frames.
    const auto playoutArrives = [&](AjaOutput& out) {
        const int before = receiver.frames;
        return waitUntil([&] {
            out.enqueueVideo(frame.data(), 160, 90, EnumType::UYVY, &stamp);
            QThread::msleep(30);
            std::lock_guard<std::mutex> lock(receiver.mutex);
            // More than two frames beyond the starting count rules out a picture that was captured
            // before this call. The ARGB picture has 4 bytes per pixel against the 2 sent, hence
            // twice the size.
            if (receiver.frames <= before + 2 || receiver.picture.size() != frame.size() * 2)
                return false;
            const unsigned char* p = &receiver.picture[size_t(45 * 160 + 80) * 4]; // B, G, R, A
            return p[0] > 200 && p[1] > 100 && p[1] < 180 && p[2] < 60;
        });
    };
    ASSERT_TRUE(playoutArrives(first)) << "the capture on connector 1 receives what connector 2 sends";
    EXPECT_FALSE(ntv2sim::sdiTransmits(3, 0)) << "the capture's connector receives";
    EXPECT_TRUE(ntv2sim::sdiTransmits(3, 1)) << "the running playout keeps its connector";
    // A second playout sends on the connectors nobody holds, never on the capture's.
    AjaOutput second;
    ASSERT_TRUE(second.initialize(&preset, playout("Card Bidi Output 4", "160x90p29.97")));
    ASSERT_TRUE(second.start());
    // Starting a playout may switch free connectors to sending, but connector 1 is in use by the
    // capture and must stay as it is.
    EXPECT_FALSE(ntv2sim::sdiTransmits(3, 0));
    EXPECT_TRUE(ntv2sim::sdiTransmits(3, 3));
    ASSERT_TRUE(playoutArrives(first)) << "the capture goes on receiving";
}

TEST_F(AjaRouting, FourLinksInOne1080pFormatOnTheFirstOrFifthInputAreOne4KPicture)
{
    // Four links count as one 4K picture only if all four carry the same 1080p format and the
    // input is the first of a group, 1 or 5. The other rows each break one condition: a differing
    // fourth link, a missing one, a start at input 2, and an interlaced format. Those captures
    // fall back to the single link's own format, 1920 wide.
    const struct {
        const char* input;
        std::vector<int> links; // formats of SDI connectors 1-8 (0: no signal)
        const char* format;
        int width;
    } cases[] = {
        {"Card Watch Input 1", {6, 6, 6, 6, 0, 0, 0, 0}, "2160p29.97", 3840},
        {"Card Watch Input 5", {0, 0, 0, 0, 6, 6, 6, 6}, "2160p29.97", 3840},
        {"Card Watch Input 1", {6, 6, 6, 8, 0, 0, 0, 0}, "1080p29.97", 1920},
        {"Card Watch Input 1", {6, 6, 6, 0, 0, 0, 0, 0}, "1080p29.97", 1920},
        {"Card Watch Input 2", {0, 6, 6, 6, 6, 0, 0, 0}, "1080p29.97", 1920},
        {"Card Watch Input 1", {2, 2, 2, 2, 0, 0, 0, 0}, "1080i59.94", 1920},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + ::testing::PrintToString(c.links));
        // All eight connectors are set each time, the silent ones to 0, so that no signal is left
        // over from the previous case.
        for (int k = 0; k < 8; ++k)
            ntv2sim::setConnectorSignal(4, k, c.links[size_t(k)]);
        Receiver receiver;
        AjaController capture(&receiver);
        ASSERT_TRUE(capture.startCapture(c.input, 0, 0, -1));
        EXPECT_TRUE(waitUntil([&] {
            std::lock_guard<std::mutex> lock(receiver.mutex);
            return receiver.frames >= 2;
        }));
        std::lock_guard<std::mutex> lock(receiver.mutex);
        EXPECT_EQ(receiver.name, c.format);
        EXPECT_EQ(receiver.width, c.width);
    }
}

TEST_F(AjaRouting, AnHdmiInputGoesThroughAConverterOnlyWhereItsColourIsNotTheFrameStores)
{
    // The four combinations of input and frame store colour. Where they agree the store is fed
    // straight from HDMI; where they differ CSC1 sits between, and its output, RGB or YUV, is the
    // one the store needs.
    const struct {
        bool rgbInput, argbStore;
        const char* route;
    } cases[] = {
        {false, false, "Connect FrameBuffer1Input <- HDMIIn1Q1YUV\n"},
        {true, true, "Connect FrameBuffer1Input <- HDMIIn1Q1RGB\n"},
        {false, true, "Connect CSC1VidInput <- HDMIIn1Q1YUV\nConnect FrameBuffer1Input <- CSC1VidRGB\n"},
        {true, false, "Connect CSC1VidInput <- HDMIIn1Q1RGB\nConnect FrameBuffer1Input <- CSC1VidYUV\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        // The old manager must be gone before its boards are replaced; a new one is then built to
        // find the board of this case.
        manager.reset();
        const std::string model = std::string(R"({"boards":[{"displayName":"Card Colour","sdiInputs":0,"hdmiInputs":1,)") +
                                  R"("videoChannels":1,"signal":6,"formats":[6],"hdmiInputRgb":)" +
                                  (c.rgbInput ? "true" : "false") + R"(,"argb":)" + (c.argbStore ? "true" : "false") + "}]}";
        ASSERT_EQ(ntv2sim::loadModel(model), 0);
        manager = std::make_unique<AjaManager>();
        // Discards what the manager wrote while starting, so the route found below was made by
        // this capture.
        ntv2sim::takeLog(0);
        Receiver receiver;
        AjaController capture(&receiver);
        ASSERT_TRUE(capture.startCapture("Card Colour Input 1", 1, 0, -1));
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard<std::mutex> lock(receiver.mutex);
            return receiver.frames >= 1;
        }));
        // The board's own picture: red at the top left.
        std::lock_guard<std::mutex> lock(receiver.mutex);
        // Row 100, 400 bytes in: pixel 100 with four bytes per pixel, pixel 200 with two. As 400
        // is a multiple of 4, p[0] is blue in ARGB and the first chroma byte in 4:2:2.
        const unsigned char* p = &receiver.picture[size_t(100) * size_t(receiver.width) * (c.argbStore ? 4 : 2) + 400];
        if (c.argbStore)
            EXPECT_TRUE(p[2] > 200 && p[1] < 60 && p[0] < 60) << int(p[2]) << " " << int(p[1]) << " " << int(p[0]);
        else
            EXPECT_TRUE(p[0] < 128 && p[2] > 200) << "red's chroma: " << int(p[0]) << " " << int(p[2]);
        // The expected text spans whole log lines, so for the converted cases both connections
        // must follow each other directly and in this order.
        EXPECT_NE(ntv2sim::takeLog(0).find(c.route), std::string::npos);
    }
}
