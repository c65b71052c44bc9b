#include "librtcpeer/peer/PeerConnection.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Keeps copies of what it is sent.
class RecordingConnection : public PeerConnection {
public:
    void sendVideo(const unsigned char* data, int width, int height, int format) override
    {
        frames.emplace_back(data, data + width * height * 3 / 2);
        sizes.push_back({width, height, format});
    }
    void sendAudio(const unsigned char* data, int size) override { blocks.emplace_back(data, data + size); }
    struct Shape {
        int width, height, format;
    };
    std::vector<std::vector<unsigned char>> frames;
    std::vector<Shape> sizes;
    std::vector<std::vector<unsigned char>> blocks;
};

std::vector<unsigned char> numbered(size_t size, int seed)
{
    std::vector<unsigned char> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<unsigned char>((i * 7 + size_t(seed)) & 0xff);
    return v;
}

} // namespace

TEST(WebrtcManager, WithoutPeerConnectionsNothingIsTaken)
{
    WebrtcManager manager;
    EXPECT_FALSE(manager.isInitialize());
    EXPECT_EQ(manager.connectionCount(), 0);
    std::vector<unsigned char> frame = numbered(64 * 36 * 3 / 2, 1);
    manager.enqueueVideo(frame.data(), 64, 36, 7);
    manager.enqueueAudio(frame.data(), 4096);

    // A connection added afterwards gets nothing of what came before it.
    RecordingConnection late;
    manager.addConnection(&late);
    EXPECT_TRUE(manager.isInitialize());
    EXPECT_TRUE(late.frames.empty());
    EXPECT_TRUE(late.blocks.empty());
    manager.removeConnection(&late);
    EXPECT_FALSE(manager.isInitialize());
}

TEST(WebrtcManager, EveryConnectionGetsEachFrameAndBlockInOrder)
{
    WebrtcManager manager;
    RecordingConnection a, b;
    manager.addConnection(&a);
    manager.addConnection(&b);
    manager.addConnection(&a); // once only
    manager.addConnection(nullptr);
    EXPECT_EQ(manager.connectionCount(), 2);

    const std::vector<unsigned char> f1 = numbered(64 * 36 * 3 / 2, 1), f2 = numbered(32 * 18 * 3 / 2, 2);
    const std::vector<unsigned char> s1 = numbered(4096, 3);
    manager.enqueueVideo(const_cast<unsigned char*>(f1.data()), 64, 36, 7);
    // Nothing to send: refused before any connection sees it.
    manager.enqueueVideo(nullptr, 64, 36, 7);
    manager.enqueueVideo(const_cast<unsigned char*>(f2.data()), 0, 18, 7);
    manager.enqueueVideo(const_cast<unsigned char*>(f2.data()), 32, 18, 7);
    manager.enqueueAudio(const_cast<unsigned char*>(s1.data()), int(s1.size()));
    manager.enqueueAudio(nullptr, 4096);
    manager.enqueueAudio(const_cast<unsigned char*>(s1.data()), 0);

    for (RecordingConnection* c : {&a, &b}) {
        ASSERT_EQ(c->frames.size(), 2u);
        EXPECT_EQ(c->frames[0], f1);
        EXPECT_EQ(c->frames[1], f2);
        EXPECT_EQ(c->sizes[1].width, 32);
        EXPECT_EQ(c->sizes[1].height, 18);
        EXPECT_EQ(c->sizes[1].format, 7);
        ASSERT_EQ(c->blocks.size(), 1u);
        EXPECT_EQ(c->blocks[0], s1);
    }

    manager.removeConnection(&a);
    manager.enqueueVideo(const_cast<unsigned char*>(f1.data()), 64, 36, 7);
    EXPECT_EQ(a.frames.size(), 2u) << "a removed connection gets nothing more";
    EXPECT_EQ(b.frames.size(), 3u);
}

TEST(WebrtcManager, ConnectionsComeAndGoWhileFramesFlow)
{
    WebrtcManager manager;
    std::atomic<bool> run{true};
    const std::vector<unsigned char> frame = numbered(16 * 8 * 3 / 2, 4);
    std::thread feeder([&] {
        while (run.load())
            manager.enqueueVideo(const_cast<unsigned char*>(frame.data()), 16, 8, 7);
    });
    for (int i = 0; i < 200; ++i) {
        RecordingConnection c;
        manager.addConnection(&c);
        manager.removeConnection(&c); // c goes right after: no feeding call may still use it
        for (const auto& f : c.frames)
            ASSERT_EQ(f, frame);
    }
    run = false;
    feeder.join();
    EXPECT_FALSE(manager.isInitialize());
}
