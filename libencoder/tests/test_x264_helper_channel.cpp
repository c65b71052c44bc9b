// The shared-memory channel between the program and the x264 helper: chunked transfers in
// both directions, key collisions, orphaned segments, refused sizes, and waits that end.

#include "X264HelperTestSupport.h"

#include "libencoder/codecs/x264/SharedMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <numeric>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<unsigned char> bytes(int size, int seed)
{
    std::vector<unsigned char> v(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        v[size_t(i)] = uint8_t((i * 31 + seed * 7 + i / 251) & 0xff);
    return v;
}

} // namespace

// One frame from the program to the helper and one header and packet back in one message,
// across segment sizes that make one, several or a partial last chunk (the packet's first part
// behind its header, the rest after it); the peers stay in step across frames.
TEST(X264HelperChannel, RoundTripsInChunks)
{
    struct Case {
        int segment;
        int frame;
        int packet;
    };
    const Case cases[] = {
        {512000, 1382400, 70000},   // 1280x720 NV12: 512000 + 512000 + 358400
        {512000, 512000, 512000},   // exactly one chunk each way (the header's 20 bytes after)
        {512000, 512000, 511980},   // the packet just fits behind its header
        {65536, 200001, 131073},    // partial last chunks
        {4096, 1, 0},               // a one-byte frame, an empty packet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        const QString key = x264test::uniqueKey("rt");
        SharedMem creator;
        creator.setWaitTimeout(20000);
        ASSERT_TRUE(creator.initialize(key, true, c.segment));
        EXPECT_EQ(creator.key(), key);
        EXPECT_EQ(creator.size(), c.segment);

        const int frames = 3;
        std::vector<std::vector<unsigned char>> received;
        std::atomic<bool> peerOk{true};
        std::thread peer([&] {
            SharedMem helper;
            helper.setWaitTimeout(20000);
            if (!helper.initialize(key, false, 0) || helper.size() != c.segment) {
                peerOk = false;
                return;
            }
            helper.unlock();
            for (int f = 0; f < frames; ++f) {
                std::vector<unsigned char> frame(size_t(c.frame));
                if (!helper.read(frame.data(), c.frame)) {
                    peerOk = false;
                    return;
                }
                received.push_back(frame);
                const auto header = bytes(20, 100 + f);
                const auto packet = bytes(c.packet, 200 + f);
                if (!helper.writeMessage(header.data(), 20, packet.data(), c.packet)) {
                    peerOk = false;
                    return;
                }
            }
        });
        ASSERT_TRUE(creator.waitUntilPeerReady());
        for (int f = 0; f < frames; ++f) {
            const auto frame = bytes(c.frame, f);
            ASSERT_TRUE(creator.write(frame.data(), c.frame));
            const unsigned char* message = creator.awaitMessage();
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(std::vector<unsigned char>(message, message + 20), bytes(20, 100 + f));
            std::vector<unsigned char> packet(size_t(c.packet));
            const int first = std::min(c.packet, creator.chunkBytes() - 20);
            std::copy(message + 20, message + 20 + first, packet.begin());
            creator.answer();
            ASSERT_TRUE(creator.read(packet.data() + first, c.packet - first));
            EXPECT_EQ(packet, bytes(c.packet, 200 + f));
        }
        peer.join();
        EXPECT_TRUE(peerOk.load());
        ASSERT_EQ(received.size(), size_t(frames));
        for (int f = 0; f < frames; ++f)
            EXPECT_EQ(received[size_t(f)], bytes(c.frame, f)) << "frame " << f;
    }
}

// A frame that fits the segment is taken where it lies, frame after frame, each one whole while
// the helper answers it; one larger than the segment is refused at once, and the program's end
// of stream ends the wait for the next frame.
TEST(X264HelperChannel, AFrameThatFitsTheSegmentIsTakenWhereItLies)
{
    constexpr int kFrame = 1920 * 1080 * 3 / 2;
    const QString key = x264test::uniqueKey("inplace");
    SharedMem creator;
    creator.setWaitTimeout(20000);
    ASSERT_TRUE(creator.initialize(key, true, kFrame));
    const int frames = 3;
    std::vector<std::vector<unsigned char>> received;
    std::atomic<bool> peerOk{true};
    std::atomic<bool> ended{false};
    std::thread peer([&] {
        SharedMem helper;
        helper.setWaitTimeout(20000);
        if (!helper.initialize(key, false, 0) || helper.size() != kFrame || helper.readInPlace(kFrame + 1)) {
            peerOk = false;
            return;
        }
        helper.unlock();
        for (int f = 0; f < frames; ++f) {
            const unsigned char* frame = helper.readInPlace(kFrame);
            if (!frame) {
                peerOk = false;
                return;
            }
            received.emplace_back(frame, frame + kFrame);
            const auto header = bytes(20, 100 + f);
            if (!helper.writeHeader(header.data(), 20)) {
                peerOk = false;
                return;
            }
        }
        ended = !helper.readInPlace(kFrame) && helper.endRequested();
    });
    ASSERT_TRUE(creator.waitUntilPeerReady());
    for (int f = 0; f < frames; ++f) {
        const auto frame = bytes(kFrame, f);
        ASSERT_TRUE(creator.write(frame.data(), kFrame));
        unsigned char header[20];
        ASSERT_TRUE(creator.readHeader(header, 20));
        EXPECT_EQ(std::vector<unsigned char>(header, header + 20), bytes(20, 100 + f));
    }
    ASSERT_TRUE(creator.requestEnd());
    peer.join();
    EXPECT_TRUE(peerOk.load());
    EXPECT_TRUE(ended.load()) << "the end of stream ends the wait";
    ASSERT_EQ(received.size(), size_t(frames));
    for (int f = 0; f < frames; ++f)
        EXPECT_EQ(received[size_t(f)], bytes(kFrame, f)) << "frame " << f;
}

// A second and a third channel under a key in use get "0" and "00" appended; every name is
// gone from the system once the channels are.
TEST(X264HelperChannel, TakenKeysGetZeroAppendedAndNamesGo)
{
    const QString key = x264test::uniqueKey("taken");
    {
        SharedMem first, second, third;
        ASSERT_TRUE(first.initialize(key, true, 65536));
        ASSERT_TRUE(second.initialize(key, true, 65536));
        ASSERT_TRUE(third.initialize(key, true, 65536));
        EXPECT_EQ(first.key(), key);
        EXPECT_EQ(second.key(), key + "0");
        EXPECT_EQ(third.key(), key + "00");
        // segment, lockSrc, lockDst, lock and lockEnd for each, readable by this user only
        const QStringList names = x264test::systemNames(key);
        EXPECT_EQ(names.size(), 15);
        for (const QString& n : names) {
            struct stat st;
            ASSERT_EQ(stat(("/dev/shm/" + n).toLocal8Bit().constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << n.toStdString();
        }
    }
    EXPECT_TRUE(x264test::systemNames(key).isEmpty()) << x264test::systemNames(key).join(", ").toStdString();
}

// A segment left by a creator that died (sized, nobody holding it) is taken over under the same
// key; one still being set up (size 0) counts as taken.
TEST(X264HelperChannel, OrphanedSegmentIsReclaimed)
{
    struct Case {
        const char* name;
        off_t size;
        bool reclaimed;
    };
    const Case cases[] = {{"orphan", 65536, true}, {"settingup", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = x264test::uniqueKey(c.name);
        const QByteArray name = SharedMem::segmentName(key).toLocal8Bit();
        const int fd = shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, c.size), 0);
        close(fd);
        sem_t* stale = sem_open(SharedMem::semaphoreName(key, "lockDst").toLocal8Bit().constData(), O_CREAT, 0600, 3);
        ASSERT_NE(stale, SEM_FAILED);
        sem_close(stale);
        {
            SharedMem channel;
            ASSERT_TRUE(channel.initialize(key, true, 65536));
            EXPECT_EQ(channel.key(), c.reclaimed ? key : key + "0");
        }
        shm_unlink(name.constData());
        sem_unlink(SharedMem::semaphoreName(key, "lockDst").toLocal8Bit().constData());
        EXPECT_TRUE(x264test::systemNames(key).isEmpty());
    }
}

// A refused segment is retried at half the size down to the first size at or below 65536 bytes;
// the chunks follow the final size.
TEST(X264HelperChannel, RefusedSizeIsHalved)
{
    struct Case {
        int limit;
        int expected; // 0 = no channel
    };
    const Case cases[] = {{0, 512000}, {300000, 256000}, {200000, 128000}, {100000, 64000}, {60000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const QString key = x264test::uniqueKey("halve");
        SharedMem channel;
        channel.setSizeLimit(c.limit);
        EXPECT_EQ(channel.initialize(key, true, 512000), c.expected > 0);
        EXPECT_EQ(channel.size(), c.expected);
        if (c.expected == 0) {
            EXPECT_TRUE(x264test::systemNames(key).isEmpty());
        }
    }
}

// Bad keys and a missing segment: no channel, no crash.
TEST(X264HelperChannel, BadKeysAndMissingSegment)
{
    struct Case {
        QString key;
        bool create;
    };
    const Case cases[] = {
        {QString(), true},
        {"a/b", true},
        {QString(300, 'k'), true},
        {x264test::uniqueKey("missing"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        SharedMem channel;
        EXPECT_FALSE(channel.initialize(c.key, c.create, 65536));
        EXPECT_FALSE(channel.isAttached());
        unsigned char b[4] = {};
        EXPECT_FALSE(channel.write(b, 4));
        EXPECT_FALSE(channel.readHeader(b, 4));
    }
}

// A wait on a peer that never answers ends: at its deadline, when the liveness check says the
// peer is gone, or when the channel is aborted from another thread.
TEST(X264HelperChannel, WaitsEnd)
{
    enum How { Deadline, PeerGone, Aborted };
    for (How how : {Deadline, PeerGone, Aborted}) {
        SCOPED_TRACE(int(how));
        SharedMem channel;
        ASSERT_TRUE(channel.initialize(x264test::uniqueKey("wait"), true, 65536));
        // The peer is never there: the creator's lock stays taken until the helper is ready.
        channel.unlock();
        std::thread aborter;
        switch (how) {
        case Deadline:
            channel.setWaitTimeout(200);
            break;
        case PeerGone:
            channel.setWaitTimeout(0);
            channel.setLivenessCheck([] { return false; });
            break;
        case Aborted:
            channel.setWaitTimeout(0);
            aborter = std::thread([&channel] {
                usleep(100000);
                channel.abort();
            });
            break;
        }
        std::vector<unsigned char> frame(100000, 1);
        EXPECT_FALSE(channel.write(frame.data(), int(frame.size())));
        unsigned char header[20];
        EXPECT_FALSE(channel.readHeader(header, 20));
        if (aborter.joinable())
            aborter.join();
    }
}

// The attacher sees when the creator removed the channel.
TEST(X264HelperChannel, AttacherSeesRemoval)
{
    const QString key = x264test::uniqueKey("gone");
    auto creator = std::make_unique<SharedMem>();
    ASSERT_TRUE(creator->initialize(key, true, 65536));
    SharedMem helper;
    ASSERT_TRUE(helper.initialize(key, false, 0));
    EXPECT_TRUE(helper.isStillShared());
    creator.reset();
    EXPECT_FALSE(helper.isStillShared());
    EXPECT_TRUE(x264test::systemNames(key).isEmpty());
}
