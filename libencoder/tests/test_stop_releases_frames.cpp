// Frames reach the encoders as references into the producer's ring. Once stop() has returned
// the producer frees or reuses that ring, so from then on no encoder may read, queue or keep
// a reference to any of its frames.

#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"

#include "libcommon/media/TimeStamp.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The producer's ring: one heap block per slot, so a read after release() is a
// heap-use-after-free in the sanitizer build. release() first fills every slot with white,
// so in the other builds a frame read after it shows up as a white picture in the output.
class ProducerRing {
public:
    ProducerRing(int depth, int width, int height) : m_width(width), m_height(height), m_slots(size_t(depth)) {}
    unsigned char* fill(int frame)
    {
        auto& slot = m_slots[size_t(frame) % m_slots.size()];
        slot = std::make_unique<std::vector<unsigned char>>(enctest::pattern(m_width, m_height, 1, frame));
        return slot->data();
    }
    void release()
    {
        for (auto& slot : m_slots)
            if (slot) {
                std::memset(slot->data(), 0xff, slot->size());
                slot.reset();
            }
    }

private:
    int m_width, m_height;
    std::vector<std::unique_ptr<std::vector<unsigned char>>> m_slots;
};

bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// The encoders made so far, for a sharing encoder to find its owner.
struct EncoderList : IEncoderList, IEncodingStatus {
    QVector<IEncoder*> list;
    std::atomic<int> failures{0};
    QVector<IEncoder*> encoders() override { return list; }
    void ecodingStatus(IEncoder*, EncoderResult result) override
    {
        if (result == -1)
            failures.fetch_add(1);
    }
};

CodecPreset* smallVp8(const QString& folder)
{
    return enctest::makePreset("avi", "VP8", "MP3", 64, 36, 25, folder);
}

} // namespace

// A frame offered after stop() (an enqueue call that was still on its way) is refused, with
// or without time stamp: the stopped encoder queues no reference and counts no drop.
TEST(StopReleasesFrames, EncoderRefusesFramesAfterStop)
{
    std::unique_ptr<CodecPreset> preset(smallVp8(QString()));
    Encoder encoder;
    ASSERT_TRUE(encoder.initialize(nullptr, preset.get(), false));
    ASSERT_TRUE(encoder.start());
    ProducerRing ring(4, 64, 36);
    encoder.enqueueVideo(ring.fill(0), 64, 36, 1);
    ASSERT_TRUE(waitFor([&] { return encoder.videoQueueCount() == 0; }));
    encoder.stop();
    const auto before = *encoder.getSyncInfo();
    TimeStamp stamp;
    stamp.phase = 1;
    for (int f = 1; f <= 3; ++f) {
        encoder.enqueueVideo(ring.fill(f), 64, 36, 1);
        encoder.enqueueVideo(ring.fill(f), 64, 36, 1, &stamp);
    }
    EXPECT_EQ(encoder.videoQueueCount(), 0);
    EXPECT_EQ(encoder.getSyncInfo()->videoFramesIn, before.videoFramesIn);
    EXPECT_EQ(encoder.getSyncInfo()->outputDrops, before.outputDrops);
    ring.release();
    // a restarted encoder takes frames again
    ASSERT_TRUE(encoder.start());
    encoder.enqueueVideo(ring.fill(4), 64, 36, 1);
    ASSERT_TRUE(waitFor([&] { return encoder.videoQueueCount() == 0; }));
    encoder.stop();
    ring.release();
}

// An encoder that shares a sibling's video codec has no video thread: frames offered to it
// are the owner's to encode, so it keeps no reference to them (and records no drops).
TEST(StopReleasesFrames, SharingEncoderKeepsNoFrames)
{
    std::unique_ptr<CodecPreset> preset(smallVp8(QString()));
    EncoderList owners;
    auto owner = std::make_unique<Encoder>();
    ASSERT_TRUE(owner->initialize(&owners, preset.get(), true));
    owners.list.append(owner.get());
    auto sharer = std::make_unique<Encoder>();
    ASSERT_TRUE(sharer->initialize(&owners, preset.get(), true));
    ASSERT_TRUE(sharer->sharesVideoCodec());
    owners.list.append(sharer.get());
    ASSERT_TRUE(owner->start());
    ASSERT_TRUE(sharer->start());
    ProducerRing ring(16, 64, 36);
    for (int f = 0; f < 12; ++f)
        sharer->enqueueVideo(ring.fill(f), 64, 36, 1);
    EXPECT_EQ(sharer->videoQueueCount(), 0);
    EXPECT_EQ(sharer->getSyncInfo()->outputDrops, 0);
    sharer->stop();
    owner->stop();
    EXPECT_EQ(sharer->videoQueueCount(), 0);
    ring.release();
    sharer.reset();
    owner.reset();
    EXPECT_EQ(owners.failures.load(), 0);
}

// The facade drives two outputs that share one VP8 codec, with audio, from a ring that is
// freed right after stop() returns; destroying the facade (which finishes the files) then
// reads none of its frames, and both files hold every frame as it was fed.
TEST(StopReleasesFrames, RingFreedRightAfterFacadeStop)
{
    auto dirA = tqtest::scratchDir();
    auto dirB = tqtest::scratchDir();
    const int frames = 20, w = 64, h = 36;
    auto facade = std::make_unique<LibEncoder>();
    std::atomic<int> first{-99};
    enctest::keepFirstResult(*facade.get(), first);
    facade->addCodecProfile(smallVp8(dirA->path()));
    facade->addCodecProfile(smallVp8(dirB->path()));
    ASSERT_TRUE(facade->start(0));
    ASSERT_TRUE(waitFor([&] { return first.load() != -99; }, 20000));
    ASSERT_EQ(first.load(), 0);
    ASSERT_TRUE(waitFor([&] { return facade->isEncoding(); }));
    auto encoders = facade->encoders();
    ASSERT_EQ(encoders.size(), 2);
    auto* owner = dynamic_cast<Encoder*>(encoders[0]);
    auto* sharer = dynamic_cast<Encoder*>(encoders[1]);
    ASSERT_TRUE(owner && sharer);
    ASSERT_TRUE(sharer->sharesVideoCodec());

    // deeper than every queue on the way, so no slot is refilled while it is still queued
    ProducerRing ring(frames, w, h);
    long long sample = 0;
    for (int f = 0; f < frames; ++f) {
        unsigned char* data = ring.fill(f);
        unsigned char* rows[2][3] = {{data, data, data}, {nullptr, nullptr, nullptr}};
        QSize sizes[3] = {QSize(w, h), QSize(w, h), QSize(w, h)};
        int formats[3] = {1, 1, 1};
        TimeStamp stamp;
        stamp.frame = f;
        stamp.frameRate = 25;
        facade->enqueueVideo(rows, sizes, formats, &stamp);
        auto audio = enctest::tone(1920, 48000, sample);
        sample += 1920;
        unsigned char* blocks[3] = {audio.data(), audio.data(), audio.data()};
        facade->enqueueAudio(blocks, int(audio.size()));
        // the last frames are still queued when stop() comes: stop() encodes them
        if (f < frames - 3) {
            ASSERT_TRUE(waitFor([&] { return facade->queuedVideoFrames(0) == 0 && owner->videoQueueCount() == 0; }));
        }
    }
    facade->stop();
    ring.release();
    EXPECT_EQ(facade->queuedVideoFrames(0), 0);
    EXPECT_EQ(owner->videoQueueCount(), 0);
    EXPECT_EQ(sharer->videoQueueCount(), 0);
    const QStringList files = {owner->currentFile(), sharer->currentFile()};
    EXPECT_EQ(owner->getSyncInfo()->outputDrops, 0);
    EXPECT_EQ(sharer->getSyncInfo()->outputDrops, 0);
    facade.reset();

    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        auto p = enctest::probe(file);
        EXPECT_EQ(p.value("stream.0.codec_name"), "vp8");
        EXPECT_EQ(p.value("stream.1.codec_name"), "mp3");
        int dw = 0, dh = 0;
        auto decoded = enctest::decodeFileLuma(file, frames, dw, dh);
        ASSERT_EQ(int(decoded.size()), frames);
        for (int f = 0; f < frames; ++f)
            EXPECT_LT(enctest::lumaError(decoded[size_t(f)], dw, dh, f), 12) << "frame " << f;
    }
}
