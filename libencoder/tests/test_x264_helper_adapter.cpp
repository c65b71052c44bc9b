// The x264 adapter's side of the exchange, against a scripted stand-in for the helper: the
// command line, configuration bytes, headers it refuses, and a helper that dies or hangs.

#include "X264HelperTestSupport.h"

#include "libencoder/codecs/x264/SharedMem.h"
#include "libencoder/codecs/x264/X264CLI.h"
#include "libencoder/codecs/x264/X264Packet.h"
#include "libencoder/codecs/video/OpenH264.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <atomic>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 64, kH = 32;
constexpr unsigned kFrame = kW * kH * 3 / 2;

OutputSettings profile()
{
    OutputSettings s;
    s.video.codec = "X264";
    s.video.width = kW;
    s.video.height = kH;
    s.video.frameRate = 25;
    s.video.bitRate = 500;
    return s;
}

// One reply of the stand-in: a header and the bytes that follow it.
struct Reply {
    char magic[5];
    std::vector<unsigned char> payload;
    uint32_t key = 0;
    int32_t pts = 0;
    int32_t dts = 0;
    uint32_t claimedSize = 0; // 0 = payload size
    bool answer = true;       // false: take the frame and never answer
};

// A stand-in that answers frame n with replies[n] and then waits for more frames.
x264test::FakeHelper::Script replying(std::vector<Reply> replies)
{
    return [replies](SharedMem& ch, const std::atomic<bool>&) {
        std::vector<unsigned char> frame(kFrame);
        for (const Reply& r : replies) {
            if (!ch.read(frame.data(), int(frame.size())))
                return;
            if (!r.answer) {
                unsigned char dummy;
                ch.readHeader(&dummy, 1); // blocks until stopped
                return;
            }
            x264packet::Header h;
            std::memcpy(h.magic, r.magic, 4);
            h.size = r.claimedSize ? r.claimedSize : uint32_t(r.payload.size());
            h.key = r.key;
            h.pts = r.pts;
            h.dts = r.dts;
            unsigned char header[x264packet::kHeaderSize];
            x264packet::writeHeader(h, header);
            // A header that claims a size carries no packet.
            const bool carries = h.isPacket() && !r.claimedSize;
            if (!ch.writeMessage(header, x264packet::kHeaderSize, carries ? r.payload.data() : nullptr,
                                 carries ? int(r.payload.size()) : 0))
                return;
        }
        unsigned char dummy;
        ch.readHeader(&dummy, 1);
    };
}

std::vector<unsigned char> concat(std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const std::vector<unsigned char> kSps = {0, 0, 0, 1, 0x67, 0x4d, 0x40, 0x1e, 0xab};
const std::vector<unsigned char> kPps = {0, 0, 0, 1, 0x68, 0xee, 0x3c, 0x80};
const std::vector<unsigned char> kSei = {0, 0, 1, 6, 5, 3, 'x', 'y', 'z', 0x80};
const std::vector<unsigned char> kIdr = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21};
const std::vector<unsigned char> kSlice = {0, 0, 0, 1, 0x41, 0x9a, 0x02};

struct Harness {
    explicit Harness(x264test::FakeHelper::Script script, bool ready = true, int timeoutMs = 5000)
    {
        auto fake = std::make_unique<x264test::FakeHelper>(std::move(script), ready);
        helper = fake.get();
        codec = std::make_unique<X264CLI>(std::move(fake));
        codec->setHelperPath("/bin/true");
        codec->setBaseKey(key);
        codec->setWaitTimeout(timeoutMs);
        codec->setOutputCapacity(unsigned(out.size()));
    }
    bool encode()
    {
        size = 0;
        keyFlag = 0;
        pts = -1;
        dts = -1;
        return codec->encode(frame.data(), unsigned(frame.size()), 7, out.data(), size, keyFlag, pts, dts);
    }
    std::vector<unsigned char> packet() const { return {out.begin(), out.begin() + size}; }

    QString key = x264test::uniqueKey("adapter");
    x264test::FakeHelper* helper = nullptr;
    std::unique_ptr<X264CLI> codec;
    std::vector<unsigned char> frame = std::vector<unsigned char>(kFrame, 0x80);
    std::vector<unsigned char> out = std::vector<unsigned char>(4096);
    unsigned size = 0, keyFlag = 0;
    long long pts = -1, dts = -1;
};

} // namespace

TEST(X264HelperAdapter, CommandLine)
{
    struct Case {
        int width, height;
        double fps;
        int bitRate, keyFrame, field;
        const char* preset;
        const char* tune;
        int profile;
        QStringList expected;
    };
    const Case cases[] = {
        {1280, 720, 29.97, 1200, 1, 0, "", "", 77,
         {"--key", "K", "-s", "1280x720", "-r", "29.97", "-b", "1200", "-g", "1", "-i", "0", "--preset", "",
          "--tune", "", "--profile", "77"}},
        {1920, 1080, 25, 6000, 2, 2, "veryfast", "film", 100,
         {"--key", "K", "-s", "1920x1080", "-r", "25", "-b", "6000", "-g", "2", "-i", "1", "--preset", "veryfast",
          "--tune", "film", "--profile", "100"}},
        {720, 480, 23.976, 800, 5, 1, "slow", "zerolatency", 66,
         {"--key", "K", "-s", "720x480", "-r", "23.976", "-b", "800", "-g", "5", "-i", "1", "--preset", "slow",
          "--tune", "zerolatency", "--profile", "66"}},
        {640, 360, 59.9400001, 300, 1, 0, "", "", 77,
         {"--key", "K", "-s", "640x360", "-r", "59.94", "-b", "300", "-g", "1", "-i", "0", "--preset", "",
          "--tune", "", "--profile", "77"}},
    };
    for (const Case& c : cases) {
        VideoSettings v;
        v.width = c.width;
        v.height = c.height;
        v.frameRate = c.fps;
        v.bitRate = c.bitRate;
        v.keyFrame = c.keyFrame;
        v.field = c.field;
        v.preset = c.preset;
        v.tune = c.tune;
        v.profile = c.profile;
        EXPECT_EQ(X264CLI::helperArguments(v, "K"), c.expected);
    }
}

// The first packet with an SEI unit gives up the bytes before it as configuration; later packets
// pass unchanged, SEI or not. Key, pts and dts come from the header.
TEST(X264HelperAdapter, ConfigurationFromFirstSeiPacket)
{
    Harness t(replying({
        {"X264", concat({kSps, kPps, kSei, kIdr}), 1, 0, 0},
        {"X264", kSlice, 0, 1, 1},
        {"X264", concat({kSps, kPps, kSei, kIdr}), 1, -2, -3},
    }));
    ASSERT_TRUE(t.codec->configure(profile()));
    EXPECT_EQ(t.codec->extraDataSize(), 0);

    ASSERT_TRUE(t.encode());
    EXPECT_EQ(t.packet(), concat({kSei, kIdr}));
    EXPECT_EQ(t.keyFlag, 1u);
    EXPECT_EQ(t.pts, 0);
    const auto config = concat({kSps, kPps});
    ASSERT_EQ(t.codec->extraDataSize(), int(config.size()));
    EXPECT_EQ(std::vector<unsigned char>(t.codec->extraData(), t.codec->extraData() + config.size()), config);

    ASSERT_TRUE(t.encode());
    EXPECT_EQ(t.packet(), kSlice);
    EXPECT_EQ(t.keyFlag, 0u);
    EXPECT_EQ(t.pts, 1);
    EXPECT_EQ(t.dts, 1);

    ASSERT_TRUE(t.encode());
    EXPECT_EQ(t.packet(), concat({kSps, kPps, kSei, kIdr}));
    EXPECT_EQ(t.pts, -2);
    EXPECT_EQ(t.dts, -3);
    EXPECT_EQ(t.codec->extraDataSize(), int(config.size()));
}

// Parameter sets too long for the 128-byte configuration are left in the stream whole rather
// than cut short.
TEST(X264HelperAdapter, LongParameterSetsStayInTheStream)
{
    std::vector<unsigned char> longSps = kSps;
    longSps.resize(140, 0x55);
    const auto first = concat({longSps, kPps, kSei, kIdr});
    Harness t(replying({{"X264", first, 1}, {"X264", concat({kSps, kPps, kSei, kIdr}), 1}}));
    ASSERT_TRUE(t.codec->configure(profile()));
    ASSERT_TRUE(t.encode());
    EXPECT_EQ(t.packet(), first);
    EXPECT_EQ(t.codec->extraDataSize(), 0);
    EXPECT_EQ(t.codec->extraData(), nullptr);
    // A later packet that fits still gives the configuration.
    ASSERT_TRUE(t.encode());
    EXPECT_EQ(t.packet(), concat({kSei, kIdr}));
    EXPECT_EQ(t.codec->extraDataSize(), int(kSps.size() + kPps.size()));
}

// Headers without a packet: "NONE" (a frame held back) succeeds, any other magic fails; both
// leave outSize at 0 and the exchange stays in step for the next frame.
TEST(X264HelperAdapter, HeadersWithoutPacket)
{
    struct Case {
        const char* magic;
        bool result;
    };
    for (const Case& c : {Case{"NONE", true}, Case{"ABCD", false}, Case{"x264", false}}) {
        SCOPED_TRACE(c.magic);
        Reply first{"", {}};
        std::memcpy(first.magic, c.magic, 5);
        Harness t(replying({first, {"X264", kSlice, 0, 5, 5}}));
        ASSERT_TRUE(t.codec->configure(profile()));
        EXPECT_EQ(t.encode(), c.result);
        EXPECT_EQ(t.size, 0u);
        EXPECT_FALSE(t.codec->hasFailed());
        EXPECT_FALSE(videoCodecFailed(t.codec.get()));
        ASSERT_TRUE(t.encode());
        EXPECT_EQ(t.packet(), kSlice);
    }
}

// A header that claims more bytes than the caller's buffer holds is refused; the helper is
// stopped and later calls fail at once.
TEST(X264HelperAdapter, OversizePacketRefused)
{
    struct Case {
        unsigned capacity;
        uint32_t claimed;
    };
    for (const Case& c : {Case{4096, 4097}, Case{4096, 0xffffffffu}, Case{0, kW * kH * 4 + 1}}) {
        SCOPED_TRACE(c.claimed);
        Reply r{"X264", {}, 0, 0, 0, c.claimed};
        Harness t(replying({r}));
        t.codec->setOutputCapacity(c.capacity);
        if (c.capacity == 0)
            t.out.resize(size_t(kW) * kH * 4 + 16);
        ASSERT_TRUE(t.codec->configure(profile()));
        EXPECT_FALSE(t.encode());
        EXPECT_EQ(t.size, 0u);
        EXPECT_TRUE(t.codec->hasFailed());
        EXPECT_FALSE(t.helper->isRunning());
        EXPECT_FALSE(t.encode());
    }
}

// A helper that hangs, dies, or is aborted never blocks encode(): each ends as a failure and
// the adapter stays failed.
TEST(X264HelperAdapter, DeadOrHangingHelperFailsEncode)
{
    enum How { Hangs, Dies, Aborted };
    for (How how : {Hangs, Dies, Aborted}) {
        SCOPED_TRACE(int(how));
        Reply hang{"X264", {}, 0, 0, 0, 0, false};
        // A hanging helper meets the deadline; a dead or aborted one needs none.
        Harness t(replying({{"X264", kSlice}, hang}), true, how == Hangs ? 300 : 0);
        ASSERT_TRUE(t.codec->configure(profile()));
        ASSERT_TRUE(t.encode());
        std::thread side;
        if (how == Dies)
            side = std::thread([&t] {
                usleep(100000);
                t.helper->crash();
            });
        if (how == Aborted)
            side = std::thread([&t] {
                usleep(100000);
                t.codec->abortEncoding();
            });
        EXPECT_FALSE(t.encode());
        if (side.joinable())
            side.join();
        EXPECT_TRUE(t.codec->hasFailed());
        EXPECT_TRUE(videoCodecFailed(t.codec.get()));
        EXPECT_FALSE(t.codec->codecError().isEmpty());
        EXPECT_FALSE(t.encode());
        t.codec.reset();
        EXPECT_TRUE(x264test::systemNames(t.key).isEmpty());
    }
}

// initialize() succeeds only once the helper attached: one that never gets ready or ends first
// makes it fail, and nothing is left behind.
TEST(X264HelperAdapter, InitializeWaitsForAttach)
{
    struct Case {
        const char* name;
        bool ready;
        bool exitsAtOnce;
        int timeoutMs;
    };
    const Case cases[] = {{"never ready", false, false, 300}, {"exits", false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = [c](SharedMem& ch, const std::atomic<bool>&) {
            if (!c.exitsAtOnce) {
                unsigned char b;
                ch.readHeader(&b, 1);
            }
        };
        Harness t(script, c.ready, c.timeoutMs);
        EXPECT_FALSE(t.codec->configure(profile()));
        EXPECT_FALSE(t.codec->errorString().isEmpty());
        EXPECT_FALSE(t.encode());
        EXPECT_TRUE(x264test::systemNames(t.key).isEmpty());
    }
}

// A second output started while the first holds the key gets the key with "0" appended and
// passes it to its helper.
TEST(X264HelperAdapter, SecondOutputGetsLongerKey)
{
    Harness first(replying({}));
    Harness second(replying({}));
    second.key = first.key;
    second.codec->setBaseKey(first.key);
    ASSERT_TRUE(first.codec->configure(profile()));
    ASSERT_TRUE(second.codec->configure(profile()));
    EXPECT_EQ(first.codec->channelKey(), first.key);
    EXPECT_EQ(second.codec->channelKey(), first.key + "0");
    const QStringList args = second.helper->arguments();
    ASSERT_GE(args.indexOf("--key"), 0);
    EXPECT_EQ(args.at(args.indexOf("--key") + 1), first.key + "0");
}

// Input the adapter cannot take is refused before anything reaches the helper; the exchange
// stays usable.
TEST(X264HelperAdapter, BadInputRefused)
{
    Harness t(replying({{"X264", kSlice}}));
    ASSERT_TRUE(t.codec->configure(profile()));
    unsigned size = 0, key = 0;
    long long pts = -1, dts = -1;
    EXPECT_FALSE(t.codec->encode(t.frame.data(), kFrame, 1, t.out.data(), size, key, pts, dts)); // I420
    EXPECT_FALSE(t.codec->encode(t.frame.data(), kFrame - 1, 7, t.out.data(), size, key, pts, dts));
    EXPECT_FALSE(t.codec->encode(nullptr, kFrame, 7, t.out.data(), size, key, pts, dts));
    EXPECT_FALSE(t.codec->encode(t.frame.data(), kFrame, 7, nullptr, size, key, pts, dts));
    EXPECT_FALSE(t.codec->hasFailed());
    ASSERT_TRUE(t.encode());
    EXPECT_EQ(t.packet(), kSlice);
}

// Profiles the helper cannot encode and a missing helper program fail initialize() with a clear
// message and leave no channel behind.
TEST(X264HelperAdapter, UnusableProfileOrMissingProgram)
{
    struct Case {
        const char* name;
        int width, height;
        QString program;
        const char* message;
    };
    const QString key = x264test::uniqueKey("missing");
    const Case cases[] = {
        {"odd width", 65, 32, "/bin/true", "unsupported picture"},
        {"no program", 64, 32, "/nonexistent/x264encoder", "not found"},
        {"a folder", 64, 32, "/tmp", "not found"},
        {"not a program", 64, 32, "/etc/hostname", "not executable|cannot start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        X264CLI codec;
        codec.setBaseKey(key);
        codec.setHelperPath(c.program);
        OutputSettings s = profile();
        s.video.width = c.width;
        s.video.height = c.height;
        EXPECT_FALSE(codec.configure(s));
        EXPECT_TRUE(codec.errorString().contains(QRegularExpression(c.message))) << codec.errorString().toStdString();
        EXPECT_EQ(codec.helperPid(), 0);
        EXPECT_TRUE(x264test::systemNames(key).isEmpty());
    }
}

// The helper is looked for next to the running program unless the environment names another.
TEST(X264HelperAdapter, HelperLocation)
{
    const QByteArray saved = qgetenv("TQ_X264_HELPER");
    qunsetenv("TQ_X264_HELPER");
    EXPECT_EQ(X264CLI::defaultHelperPath(), QCoreApplication::applicationDirPath() + "/x264encoder");
    X264CLI codec;
    EXPECT_EQ(codec.helperPath(), X264CLI::defaultHelperPath());
    qputenv("TQ_X264_HELPER", "/opt/with space/x264encoder");
    EXPECT_EQ(X264CLI::defaultHelperPath(), "/opt/with space/x264encoder");
    codec.setHelperPath("/elsewhere/x264encoder");
    EXPECT_EQ(codec.helperPath(), "/elsewhere/x264encoder");
    if (saved.isEmpty())
        qunsetenv("TQ_X264_HELPER");
    else
        qputenv("TQ_X264_HELPER", saved);
}

// Adapters without the failure interface never count as failed.
TEST(X264HelperAdapter, FailureQueryOnOtherCodecs)
{
    OpenH264 other;
    EXPECT_FALSE(videoCodecFailed(&other));
    EXPECT_FALSE(videoCodecFailed(nullptr));
}
