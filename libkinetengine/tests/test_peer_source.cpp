// The peer stream source: loading opens a call with the role its text asks for (or fails
// without a room), the guest's sound before any picture, encoded pictures of odd height, a
// rotation change, repeated names, decoded planes with pitches wider than the picture, and
// the source factory's row for the kind.

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/peer/WebrtcStream.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/WebrtcManager.h"
#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace {

class CountingOwner : public enginetest::NullOwner {
public:
    void initializeCallback() override { ++initialized; }
    std::atomic<int> initialized{0};
};

MediaPreset peerPreset(const QString& room, const QString& role)
{
    MediaPreset p;
    p.mediaInfo()->kind = EnumType::MediaWebrtc;
    p.mediaInfo()->url = "http://127.0.0.1:9"; // nothing answers: the call stays connecting
    p.mediaInfo()->id = room;
    p.mediaInfo()->transport = role;
    p.mediaInfo()->display = "Program";
    return p;
}

// VP8 frames of a test picture made by the ffmpeg tool, read from its IVF file.
std::vector<std::vector<unsigned char>> vp8Frames(int width, int height, int count)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("clip.ivf");
    if (!tqtest::ffmpeg({"-v", "error", "-f", "lavfi", "-i", QString("testsrc=size=%1x%2:rate=30").arg(width).arg(height),
                         "-frames:v", QString::number(count), "-c:v", "libvpx", "-f", "ivf", path}))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    std::vector<std::vector<unsigned char>> frames;
    int at = 32;
    while (at + 12 <= all.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(all.constData() + at);
        const int size = int(p[0] | (p[1] << 8) | (p[2] << 16) | (unsigned(p[3]) << 24));
        at += 12;
        if (size <= 0 || at + size > all.size())
            break;
        frames.emplace_back(all.constData() + at, all.constData() + at + size);
        at += size;
    }
    return frames;
}

} // namespace

TEST(PeerSource, RoleTextAndLoading)
{
    struct Case {
        const char* text;
        int role;
    } cases[] = {{"5", 1}, {"1", 1}, {"0", 0}, {"-3", 0}, {"offer", 0}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(WebrtcStream::roleFromText(c.text), c.role) << c.text;

    WebrtcManager manager;
    ASSERT_EQ(WebrtcManager::instance(), &manager);
    {
        MediaPreset empty = peerPreset("", "1");
        WebrtcStream source(empty);
        EXPECT_FALSE(source.loadMedia(true));
        EXPECT_EQ(manager.connectionCount(), 0); // no call without a room
    }
    {
        MediaPreset p = peerPreset("room-3", "5");
        WebrtcStream source(p);
        EXPECT_TRUE(source.loadMedia(true));
        EXPECT_EQ(source.playState(), 2);
        ASSERT_EQ(manager.connectionCount(), 1);
        EXPECT_EQ(manager.conductors().first()->role(), 1);
        EXPECT_EQ(manager.conductors().first()->room(), "room-3");
        EXPECT_EQ(manager.conductors().first()->userNameText(), "Program");
        // Before the guest's first sound the buffer is silence and the queue stays empty.
        std::vector<unsigned char> block(1920, 0x40);
        EXPECT_EQ(source.queuedAudioBytes(), 0);
        const unsigned char* silent = source.audioBuffer();
        EXPECT_TRUE(std::all_of(silent, silent + WebrtcStream::kAudioBytes, [](unsigned char b) { return b == 0; }));
    }
    EXPECT_EQ(manager.connectionCount(), 0); // destruction closed the call
}

TEST(PeerSource, SoundBeforePicturesNamesAndRotation)
{
    MediaPreset p = peerPreset("room-4", "0");
    WebrtcStream source(p);
    ASSERT_EQ(WebrtcManager::instance(), nullptr);
    EXPECT_FALSE(source.loadMedia(true)); // no bridge: the queue is made, no call
    CountingOwner owner;
    source.addRef(&owner);

    // A guest who sends sound but no picture: 0 × 0, owners told once, and the sound plays.
    std::vector<unsigned char> block(1920);
    auto* s = reinterpret_cast<short*>(block.data());
    for (int i = 0; i < 960; ++i)
        s[i] = short(6000 * std::sin(i * 0.1));
    for (int i = 0; i < 5; ++i)
        source.uncompressAudio(block.data(), 16, 48000, 2, 480);
    EXPECT_TRUE(source.isAudioStarted());
    EXPECT_EQ(owner.initialized.load(), 1);
    EXPECT_EQ(source.width(), 0);
    EXPECT_EQ(source.height(), 0);
    EXPECT_EQ(source.queuedAudioBytes(), 5 * 1920);
    source.decodeAudio(1920);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), source.audioBuffer()));
    // More than 100 ms is not kept.
    for (int i = 0; i < 20; ++i)
        source.uncompressAudio(block.data(), 16, 48000, 2, 480);
    EXPECT_LE(source.queuedAudioBytes(), WebrtcStream::kQueueBytes);

    // The same name again tells nobody; a new one is announced.
    source.onUserName("Program");
    EXPECT_EQ(owner.initialized.load(), 1);
    source.onUserName("Guest");
    EXPECT_EQ(owner.initialized.load(), 2);
    EXPECT_EQ(source.mediaInfo()->display, "Guest");

    // Pictures of 640 × 361 make a 640 × 360 source holding 345,600 bytes per picture.
    const auto frames = vp8Frames(640, 361, 3);
    ASSERT_EQ(frames.size(), 3u);
    source.compressVideo(139, 0, frames[0].data(), int(frames[0].size()), 0, true);
    EXPECT_TRUE(source.isVideoStarted());
    EXPECT_EQ(source.width(), 640);
    EXPECT_EQ(source.height(), 360);
    EXPECT_EQ(source.frameBufferSize(), 345600);
    EXPECT_EQ(owner.initialized.load(), 3);
    // A rotation change without a size change: one announcement, the picture keeps flowing.
    source.compressVideo(139, 1, frames[1].data(), int(frames[1].size()), 0, false);
    EXPECT_EQ(source.rotate(), 1);
    EXPECT_EQ(owner.initialized.load(), 4);
    source.compressVideo(139, 1, frames[2].data(), int(frames[2].size()), 0, false);
    EXPECT_EQ(owner.initialized.load(), 4);
    // A codec that cannot be opened drops the frame and keeps the source as it is.
    source.compressVideo(99999, 1, frames[2].data(), int(frames[2].size()), 0, false);
    EXPECT_EQ(source.width(), 640);
    source.removeRef(&owner);
}

// A guest whose picture comes before its sound (the call's sound track may start later)
// keeps its picture: the first sound block neither empties the size nor tells the owners.
TEST(PeerSource, SoundAfterThePictureKeepsThePicture)
{
    MediaPreset p = peerPreset("room-6", "0");
    WebrtcStream source(p);
    EXPECT_FALSE(source.loadMedia(true));
    CountingOwner owner;
    source.addRef(&owner);
    const auto frames = vp8Frames(320, 180, 2);
    ASSERT_EQ(frames.size(), 2u);
    source.compressVideo(139, 0, frames[0].data(), int(frames[0].size()), 0, true);
    ASSERT_TRUE(source.isVideoStarted());
    EXPECT_EQ(owner.initialized.load(), 1);
    std::vector<unsigned char> block(1920, 9);
    source.uncompressAudio(block.data(), 16, 48000, 2, 480);
    EXPECT_TRUE(source.isAudioStarted());
    EXPECT_EQ(source.width(), 320);
    EXPECT_EQ(source.height(), 180);
    EXPECT_EQ(owner.initialized.load(), 1);
    source.compressVideo(139, 0, frames[1].data(), int(frames[1].size()), 0, false);
    EXPECT_EQ(owner.initialized.load(), 1); // the picture flows on without a new announcement
    EXPECT_EQ(source.queuedAudioBytes(), 1920);
    source.removeRef(&owner);
}

TEST(PeerSource, DecodedPlanesWithWidePitchesArePackedAtTheWidth)
{
    MediaPreset p = peerPreset("room-5", "0");
    WebrtcStream source(p);
    CountingOwner owner;
    source.addRef(&owner);
    const int w = 64, h = 36, pitch = 256; // pitches far wider than the picture
    std::vector<unsigned char> y(size_t(pitch) * h, 200), u(size_t(pitch / 2) * h, 90), v(size_t(pitch / 2) * h, 160);
    const unsigned char* planes[3] = {y.data(), u.data(), v.data()};
    int pitches[3] = {pitch, pitch / 2, pitch / 2};
    source.uncompressVideo(planes, pitches, w, h, 1);
    EXPECT_TRUE(source.isVideoStarted());
    EXPECT_EQ(source.width(), w);
    EXPECT_EQ(source.height(), h);
    EXPECT_EQ(source.frameBufferSize(), w * h * 3 / 2);
    EXPECT_EQ(owner.initialized.load(), 1);
    // Planes narrower than the picture are refused.
    int narrow[3] = {w - 1, w / 2, w / 2};
    source.uncompressVideo(planes, narrow, w, h, 1);
    EXPECT_EQ(owner.initialized.load(), 1);
    source.removeRef(&owner);
}

TEST(PeerSource, SourceFactoryMakesAPeerSourceForItsKind)
{
    WebrtcManager manager;
    MediaRegistry registry;
    enginetest::NullOwner owner;
    MediaPreset p = peerPreset("room-6", "1");
    Media* media = registry.createMedia(&owner, p, false);
    ASSERT_NE(media, nullptr);
    EXPECT_NE(dynamic_cast<WebrtcStream*>(media), nullptr);
    EXPECT_EQ(manager.connectionCount(), 1);
    registry.deleteMedia(&owner, media);
    enginetest::waitFor([&] { return registry.mediaList().isEmpty(); });
    EXPECT_EQ(manager.connectionCount(), 0);
}
