#include "librtcpeer/media/AudioCapturer.h"
#include "librtcpeer/peer/IWebrtcReciveInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Playout : public IWebrtcReciveAudio {
    int calls = 0;
    std::vector<unsigned char> last;
    void uncompressAudio(const unsigned char* data, int bits, int rate, int channels, int frames) override
    {
        ++calls;
        EXPECT_EQ(bits, 16);
        EXPECT_EQ(rate, 48000);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(frames, 480);
        last.assign(data, data + 1920);
    }
};

} // namespace

TEST(AudioCapturer, RingCases)
{
    Playout playout;
    AudioCapturer capturer(&playout);
    std::vector<std::vector<unsigned char>> recorded;
    capturer.setRecordSink([&](const unsigned char* block, int size, unsigned long long) {
        recorded.emplace_back(block, block + size);
    });

    // Blocks of 4,096 bytes with a running byte pattern: one 1,920-byte block per tick, in
    // order, across the ring's wrap point, the remainder waiting.
    std::vector<unsigned char> stream;
    unsigned char value = 0;
    for (int b = 0; b < 40; ++b) {
        std::vector<unsigned char> block(4096);
        for (unsigned char& v : block)
            v = value++;
        stream.insert(stream.end(), block.begin(), block.end());
        capturer.onIncomingData(block.data(), block.size());
        while (capturer.recordQueued() > 40000)
            capturer.timerCallback();
    }
    while (capturer.recordQueued() >= 1920)
        capturer.timerCallback();
    EXPECT_EQ(capturer.recordQueued(), int(stream.size() % 1920));
    ASSERT_EQ(recorded.size(), stream.size() / 1920);
    for (size_t i = 0; i < recorded.size(); ++i)
        ASSERT_TRUE(std::equal(recorded[i].begin(), recorded[i].end(), stream.begin() + long(i * 1920))) << i;

    // A 60,000-byte block never fits; a block larger than the free space is dropped whole.
    std::vector<unsigned char> huge(60000, 1);
    capturer.onIncomingData(huge.data(), huge.size());
    EXPECT_EQ(capturer.recordQueued(), int(stream.size() % 1920));
    std::vector<unsigned char> big(30000, 2);
    capturer.onIncomingData(big.data(), big.size());
    const int held = capturer.recordQueued();
    capturer.onIncomingData(big.data(), big.size());
    EXPECT_EQ(capturer.recordQueued(), held);

    // No guest sound yet: the receiver is not called; with less than one block neither.
    EXPECT_EQ(playout.calls, 0);
    std::vector<unsigned char> guest(1000, 7);
    capturer.onPlayoutData(guest.data(), guest.size());
    capturer.timerCallback();
    EXPECT_EQ(playout.calls, 0);
    capturer.onPlayoutData(guest.data(), guest.size());
    capturer.timerCallback();
    EXPECT_EQ(playout.calls, 1);
    EXPECT_EQ(capturer.playoutQueued(), 80);
}

// The record sink and the receiver run without the rings' lock: the sink may end a call's
// pipeline, which waits for the streaming thread that is handing over the guest's sound.
TEST(AudioCapturer, SinksRunWithoutTheRingsLock)
{
    // Hands the capturer guest sound from another thread and waits a while for it to be taken.
    struct Handover {
        std::vector<std::thread> threads;
        bool done(AudioCapturer& c)
        {
            auto taken = std::make_shared<std::promise<void>>();
            std::future<void> result = taken->get_future();
            threads.emplace_back([&c, taken] {
                std::vector<unsigned char> block(1920, 3);
                c.onPlayoutData(block.data(), block.size());
                taken->set_value();
            });
            return result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        }
    } handover;
    struct Receiver : public IWebrtcReciveAudio {
        std::function<void()> onBlock;
        void uncompressAudio(const unsigned char*, int, int, int, int) override { onBlock(); }
    } receiver;
    AudioCapturer capturer(&receiver);
    bool sinkFree = false, receiverFree = false;
    receiver.onBlock = [&] { receiverFree = handover.done(capturer); };
    capturer.setRecordSink([&](const unsigned char*, int, unsigned long long) { sinkFree = handover.done(capturer); });
    std::vector<unsigned char> block(1920, 5);
    capturer.onIncomingData(block.data(), block.size());
    capturer.onPlayoutData(block.data(), block.size());
    capturer.timerCallback();
    for (std::thread& t : handover.threads)
        t.join();
    EXPECT_TRUE(sinkFree);
    EXPECT_TRUE(receiverFree);
}
