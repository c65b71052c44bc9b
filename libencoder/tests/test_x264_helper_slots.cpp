// Frames made straight in the x264 helper's frame slots: they reach the real helper by a message
// naming the slot, come back as H.264 that decodes to each picture once, in order and upright;
// a ring whose slots are all held (their pictures still read, or a helper that stopped answering)
// hands out heap pictures instead, which are copied in, and no frame is lost; a slot the helper
// did not give back is never handed out again.

#include "CodecTestSupport.h"
#include "X264HelperTestSupport.h"

#include "libcommon/media/FrameBytes.h"
#include "libencoder/codecs/x264/FrameSlots.h"
#include "libencoder/codecs/x264/SharedMem.h"
#include "libencoder/codecs/x264/X264CLI.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

constexpr int kW = 320;
constexpr int kH = 180;
constexpr int kFrame = kW * kH * 3 / 2;

OutputSettings profile()
{
    OutputSettings s = enctest::smallProfile("X264", "AAC", kW, kH, 25);
    s.video.keyFrame = 1;
    s.video.profile = 77;
    return s;
}

std::unique_ptr<X264CLI> startCodec(int slotCount)
{
    auto codec = std::make_unique<X264CLI>();
    codec->setBaseKey(x264test::uniqueKey("slots"));
    codec->setFrameSlots(slotCount);
    codec->setOutputCapacity(unsigned(kW * kH * 4));
    if (!codec->configure(profile()))
        ADD_FAILURE() << codec->errorString().toStdString();
    return codec;
}

// The picture of frame f where the direct road would make it: room for the helper's frames.
std::shared_ptr<PictureBytes> makePicture(int f)
{
    std::shared_ptr<PictureBytes> room = framebytes::roomFor(kFrame);
    const std::vector<unsigned char> picture = enctest::pattern(kW, kH, 7, f);
    std::memcpy(room->data(), picture.data(), picture.size());
    return room;
}

struct Packets {
    std::vector<std::vector<unsigned char>> list;
    std::vector<unsigned char> extra;
};

bool encode(X264CLI& codec, const PictureBytes& picture, Packets& p)
{
    std::vector<unsigned char> out(size_t(kW) * kH * 4);
    unsigned size = 0, key = 0;
    long long pts = -1, dts = -1;
    if (!codec.encode(const_cast<unsigned char*>(picture.data()), unsigned(picture.size()), 7, out.data(), size, key,
                      pts, dts))
        return false;
    if (size > 0)
        p.list.emplace_back(out.begin(), out.begin() + size);
    if (p.extra.empty() && codec.extraDataSize() > 0)
        p.extra.assign(codec.extraData(), codec.extraData() + codec.extraDataSize());
    return true;
}

// Every picture once, in order, upright: each decoded picture is its own frame's pattern and
// nearer to it than to its neighbours' (the moving box), and none is upside down.
void expectPictures(const Packets& p, int frames)
{
    int w = 0, h = 0;
    const auto luma = enctest::decodeLuma(AV_CODEC_ID_H264, p.list, p.extra, w, h);
    ASSERT_EQ(int(luma.size()), frames);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE(f);
        const double own = enctest::lumaError(luma[size_t(f)], w, h, f);
        EXPECT_LT(own, 6.0);
        for (int other : {f - 2, f + 2}) {
            if (other >= 0) {
                EXPECT_LT(own, enctest::lumaError(luma[size_t(f)], w, h, other));
            }
        }
        // the box stands a third down the picture, not two thirds
        std::vector<uint8_t> flipped(luma[size_t(f)].size());
        for (int y = 0; y < h; ++y)
            std::memcpy(flipped.data() + size_t(y) * w, luma[size_t(f)].data() + size_t(h - 1 - y) * w, size_t(w));
        EXPECT_LT(own, enctest::lumaError(flipped, w, h, f));
    }
}

} // namespace

// Pictures made in the slots and let go after their turn go to the helper in the slots, all of
// them; pictures held on (a reader that keeps them, a repeat) fill the ring, and the next ones
// are made on the heap and copied in: every frame is in the stream either way.
TEST(X264HelperSlots, EveryFrameInOrderWhetherInASlotOrCopied)
{
    struct Case {
        const char* name;
        bool holdPictures;
    };
    for (const Case& c : {Case{"let go after their turn", false}, Case{"held on: the ring fills", true}}) {
        SCOPED_TRACE(c.name);
        auto codec = startCodec(4);
        ASSERT_NE(codec->frameSlots(), nullptr);
        const int slotCount = codec->frameSlots()->count();
        ASSERT_EQ(slotCount, 4);
        const int frames = 3 * slotCount;
        Packets p;
        std::vector<std::shared_ptr<PictureBytes>> held;
        for (int f = 0; f < frames; ++f) {
            std::shared_ptr<PictureBytes> picture = makePicture(f);
            ASSERT_TRUE(encode(*codec, *picture, p)) << codec->errorString().toStdString();
            if (c.holdPictures)
                held.push_back(std::move(picture));
        }
        if (c.holdPictures) {
            EXPECT_EQ(codec->framesInSlots(), slotCount);
            EXPECT_EQ(codec->framesCopied(), frames - slotCount);
            EXPECT_EQ(codec->frameSlots()->freeSlots(), 0);
            // the pictures held kept what was made in them
            for (int f = 0; f < frames; ++f) {
                const std::vector<unsigned char> made = enctest::pattern(kW, kH, 7, f);
                EXPECT_TRUE(std::equal(made.begin(), made.end(), held[size_t(f)]->begin(), held[size_t(f)]->end()))
                    << f;
            }
            held.clear();
        } else {
            EXPECT_EQ(codec->framesInSlots(), frames);
            EXPECT_EQ(codec->framesCopied(), 0);
        }
        // every slot came back: the helper gave each lending back, the program let go
        EXPECT_EQ(codec->frameSlots()->freeSlots(), slotCount);
        expectPictures(p, frames);
    }
}

// A helper that stopped answering keeps the slot it was lent: while it is held, the engine's
// takes find the other slots, then none, and never wait; once it answers again the frames that
// waited for it, in slots and copied, all go into the stream in order. A helper that died with a
// slot lent never gives it back, and the slot is not handed out again.
TEST(X264HelperSlots, AHeldHelperFillsTheRingAndLosesNothing)
{
    auto codec = startCodec(3);
    ASSERT_NE(codec->frameSlots(), nullptr);
    const std::shared_ptr<FrameSlots> ring = codec->frameSlots();
    ASSERT_EQ(ring->count(), 3);
    const pid_t helper = pid_t(codec->helperPid());
    ASSERT_GT(helper, 0);
    Packets p;
    std::shared_ptr<PictureBytes> first = makePicture(0);
    ASSERT_EQ(ring->slotOf(first->data(), first->size()), 1);
    ASSERT_TRUE(encode(*codec, *first, p));
    first.reset();

    ASSERT_EQ(kill(helper, SIGSTOP), 0);
    codec->setWaitTimeout(60000);
    std::shared_ptr<PictureBytes> lent = makePicture(1);
    bool encoded = false;
    std::thread video([&] { encoded = encode(*codec, *lent, p); });
    // the frames the engine makes meanwhile: the two other slots, then heap pictures
    std::vector<std::shared_ptr<PictureBytes>> waiting;
    for (int f = 2; f < 8; ++f)
        waiting.push_back(makePicture(f));
    int inSlots = 0;
    for (const auto& w : waiting)
        inSlots += ring->slotOf(w->data(), w->size()) > 0 ? 1 : 0;
    EXPECT_EQ(inSlots, 2);
    EXPECT_EQ(ring->freeSlots(), 0);
    ASSERT_EQ(kill(helper, SIGCONT), 0);
    video.join();
    ASSERT_TRUE(encoded) << codec->errorString().toStdString();
    lent.reset();
    for (const auto& w : waiting) {
        ASSERT_TRUE(encode(*codec, *w, p)) << codec->errorString().toStdString();
    }
    waiting.clear();
    EXPECT_EQ(codec->framesInSlots(), 4);
    EXPECT_EQ(codec->framesCopied(), 4);
    EXPECT_EQ(ring->freeSlots(), 3);
    expectPictures(p, 8);

    // a helper gone with a slot lent: the slot stays its own
    ASSERT_EQ(kill(helper, SIGSTOP), 0);
    codec->setWaitTimeout(300);
    std::shared_ptr<PictureBytes> last = makePicture(8);
    const int lastSlot = ring->slotOf(last->data(), last->size());
    ASSERT_GT(lastSlot, 0);
    EXPECT_FALSE(encode(*codec, *last, p));
    EXPECT_TRUE(codec->hasFailed());
    kill(helper, SIGKILL);
    kill(helper, SIGCONT);
    last.reset();
    EXPECT_EQ(ring->freeSlots(), 2);
    // and the adapter offers no room any more: pictures come from the heap
    std::shared_ptr<PictureBytes> after = framebytes::roomFor(kFrame);
    EXPECT_EQ(ring->slotOf(after->data(), after->size()), 0);
}

// A helper of before the frame slots (it does not say its version as it becomes ready) is
// refused with the reason, and so is a channel without the program's layout by today's helper.
TEST(X264HelperSlots, HelperAndProgramOfAnotherVersionAreRefused)
{
    {
        SCOPED_TRACE("an older helper");
        // running until the program stops it, as an older helper waits for its first frame
        auto* fake = new x264test::FakeHelper();
        fake->actAsOlderHelper();
        X264CLI codec{std::unique_ptr<IHelperProcess>(fake)};
        codec.setBaseKey(x264test::uniqueKey("older"));
        codec.setHelperPath(x264test::helperProgram());
        EXPECT_FALSE(codec.configure(profile()));
        EXPECT_TRUE(codec.errorString().contains("speaks channel version 0")) << codec.errorString().toStdString();
        EXPECT_EQ(codec.frameSlots(), nullptr);
    }
    {
        SCOPED_TRACE("an older program");
        SharedMem channel;
        ASSERT_TRUE(channel.initialize(x264test::uniqueKey("olderprogram"), true, 512000));
        QProcess helper;
        helper.start(x264test::helperProgram(), X264CLI::helperArguments(profile().video, channel.key()));
        ASSERT_TRUE(helper.waitForFinished(10000));
        EXPECT_EQ(helper.exitCode(), 6);
        EXPECT_TRUE(QString::fromLocal8Bit(helper.readAllStandardError()).contains("channel is of version 0"));
    }
}
