/*
 * Checks the containers that carry media data: VideoQueue for a frame of up to three planes,
 * AudioQueue for a block of sound, and RingBuffer for a delay line of reusable slots. A frame's
 * endOfDelete flag decides whether it frees its buffers, and its reported size can be set apart
 * from the memory really allocated. The ring works from a write index that each accepted block
 * moves on by one slot, and reads are offsets from that index. Several ownership and bounds checks
 * only have full force when the tests run under AddressSanitizer.
 */
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/AudioQueue.h"
#include "libcommon/media/RingBuffer.h"
#include "libcommon/media/TimeStamp.h"
#include "libcommon/media/VideoQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// phase is the one number that does not start at 0, so a zero-filled structure is not the same as
// a default one.
TEST(TimeStamp, Defaults)
{
    const TimeStamp t;
    EXPECT_EQ(t.frame, 0);
    EXPECT_EQ(t.reserved, 0);
    EXPECT_EQ(t.phase, 1);
    EXPECT_EQ(t.deckLinkUpdates, 0);
    EXPECT_DOUBLE_EQ(t.frameRate, 0.0);
    EXPECT_FALSE(t.highRate);
}

TEST(VideoQueue, EmptyFrame)
{
    VideoQueue q;
    EXPECT_TRUE(q.isNull());
    EXPECT_FALSE(q.endOfDelete());
    EXPECT_EQ(q.size(), 0);
    EXPECT_EQ(q.width(), 0);
    EXPECT_EQ(q.height(), 0);
    EXPECT_EQ(q.pitch(), 0);
    EXPECT_EQ(q.format(), 0);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(q.data(p), nullptr);
        EXPECT_EQ(q.size(p), 0);
        EXPECT_EQ(q.pitch(p), 0);
    }
    // Even an empty frame has a time stamp to point at, with the usual defaults.
    EXPECT_EQ(q.timeStamp()->phase, 1);
}

// Pitch is width times bytes per pixel, truncated, and size is that pitch times height. The
// truncation comes first: 641 * 1.5 = 961.5 becomes 961, and two rows make 1922, not 1923.
TEST(VideoQueue, PackedPitchAndSizeTable)
{
    struct Case {
        int format;
        int width;
        int height;
        int pitch;
        int size;
    };
    const Case cases[] = {
        {EnumType::UYVA, 1920, 1080, 5760, 6220800},
        {EnumType::YUV420P, 1920, 1080, 2880, 3110400},
        {EnumType::YUV420P, 641, 2, 961, 1922}, // 1.5 bytes per pixel, truncated
        {EnumType::YUVJ420P, 641, 1, 961, 961},
        {EnumType::NV12, 1280, 720, 1920, 1382400},
        {EnumType::YUV422P, 1920, 1080, 3840, 4147200},
        {EnumType::UYVY, 1920, 1080, 3840, 4147200},
        {EnumType::YUYV, 2, 2, 4, 8},
        {EnumType::BGR24, 10, 10, 30, 300},
        {EnumType::RGB24, 10, 10, 30, 300},
        {EnumType::YUV422P10, 10, 10, 40, 400},
        {EnumType::BGR32, 10, 10, 40, 400},
        {EnumType::RGB32, 10, 10, 40, 400},
        {EnumType::ARGB, 10, 10, 40, 400},
        {EnumType::BGRA, 10, 10, 40, 400},
        {EnumType::BGRX, 10, 10, 40, 400},
        {EnumType::RGBA, 256, 144, 1024, 147456},
        // Formats without a packed row give an empty frame.
        {EnumType::RGBX, 1920, 1080, 0, 0},
        {EnumType::NONE, 1920, 1080, 0, 0},
        {EnumType::YUVA444P, 1920, 1080, 0, 0},
        {EnumType::YV12, 1920, 1080, 0, 0},
        {EnumType::NV21, 1920, 1080, 0, 0},
        {EnumType::NV16, 1920, 1080, 0, 0},
        {EnumType::NV61, 1920, 1080, 0, 0},
        {EnumType::V210, 1920, 1080, 0, 0},
        {EnumType::MJPG, 1920, 1080, 0, 0},
        {EnumType::H264, 1920, 1080, 0, 0},
        {EnumType::H265, 1920, 1080, 0, 0},
        {99, 1920, 1080, 0, 0},
        // Degenerate geometry.
        {EnumType::RGBA, 0, 1080, 0, 0},
        {EnumType::RGBA, -4, 1080, 0, 0},
        {EnumType::RGBA, 16, -1, 64, 0},
    };
    for (const Case& c : cases) {
        // No data and no ownership, so sizes are worked out without any allocation. Width, height
        // and format are kept as given, even when they are negative or unsupported; only pitch and
        // size fall to 0. A negative height alone keeps the pitch, as in the 16 by -1 case.
        VideoQueue q(nullptr, c.width, c.height, c.format, false, nullptr);
        EXPECT_EQ(q.pitch(), c.pitch) << "format " << c.format << " width " << c.width;
        EXPECT_EQ(q.size(), c.size) << "format " << c.format << " width " << c.width;
        EXPECT_EQ(q.width(), c.width);
        EXPECT_EQ(q.height(), c.height);
        EXPECT_EQ(q.format(), c.format);
    }
}

TEST(VideoQueue, PackedOwnership)
{
    // 4 by 4 pixels of 4 bytes, each byte holding its own index so that a misplaced copy is
    // noticed.
    std::vector<unsigned char> bytes(4 * 4 * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    TimeStamp stamp;
    stamp.frame = 77;
    stamp.highRate = true;

    {
        // Owning: a copy of the bytes, freed by the frame.
        VideoQueue q(bytes.data(), 4, 4, EnumType::RGBA, true, &stamp);
        ASSERT_NE(q.data(), nullptr);
        EXPECT_NE(q.data(), bytes.data());
        EXPECT_EQ(0, std::memcmp(q.data(), bytes.data(), bytes.size()));
        EXPECT_TRUE(q.endOfDelete());
        EXPECT_EQ(q.timeStamp()->frame, 77);
        EXPECT_TRUE(q.timeStamp()->highRate);
        EXPECT_FALSE(q.isNull());
    }
    {
        // Non-owning: the caller's pointer, never freed (ASan would report a bad free).
        VideoQueue q(bytes.data(), 4, 4, EnumType::RGBA, false, nullptr);
        EXPECT_EQ(q.data(), bytes.data());
        EXPECT_FALSE(q.endOfDelete());
        // A null time stamp is allowed and leaves the frame with the default one.
        EXPECT_EQ(q.timeStamp()->frame, 0);
    }
    {
        // A texture handle is kept and never freed, even when the frame owns its buffers.
        unsigned char* handle = reinterpret_cast<unsigned char*>(bytes.data() + 3);
        VideoQueue q(handle, 4, 4, EnumType::TEXTURE, true, nullptr);
        EXPECT_EQ(q.data(), handle);
        EXPECT_TRUE(q.endOfDelete());
    }
    {
        // Owning without data: nothing to copy, nothing allocated.
        VideoQueue q(nullptr, 4, 4, EnumType::RGBA, true, nullptr);
        // The size is still computed from the geometry, so a size above 0 does not prove that
        // there is data; isNull() does.
        EXPECT_TRUE(q.isNull());
        EXPECT_EQ(q.size(), 64);
    }
    EXPECT_EQ(bytes[5], 5); // caller's buffer untouched
}

// Plane 0 takes pitch times height. The 4:2:0 formats add two planes of a quarter of that, and
// YUV422P, UYVY and YUYV two of a half: 64 * 36 = 2304 gives 576 or 1152 each. RGBA and NV12 get
// plane 0 alone, so NV12 is 2304 here, without the extra half that the packed layout counts.
TEST(VideoQueue, PlanarSizesTable)
{
    struct Case {
        int format;
        int pitch;
        int height;
        int sizes[3];
        int total;
    };
    const Case cases[] = {
        {EnumType::YUV420P, 1920, 1080, {2073600, 518400, 518400}, 3110400},
        {EnumType::YUVJ420P, 64, 36, {2304, 576, 576}, 3456},
        {EnumType::YUV422P, 64, 36, {2304, 1152, 1152}, 4608},
        {EnumType::UYVY, 128, 36, {4608, 2304, 2304}, 9216},
        {EnumType::YUYV, 128, 36, {4608, 2304, 2304}, 9216},
        {EnumType::RGBA, 256, 36, {9216, 0, 0}, 9216},
        {EnumType::NV12, 64, 36, {2304, 0, 0}, 2304},
        {EnumType::YUV420P, 0, 36, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // Without sources this constructor still allocates and owns its planes, unlike the packed
        // one, which stays null.
        VideoQueue q(nullptr, nullptr, nullptr, c.pitch, c.height, c.pitch, c.format);
        EXPECT_TRUE(q.endOfDelete());
        EXPECT_EQ(q.pitch(), c.pitch);
        // Only plane 0 records a pitch; code that reads the other planes cannot get theirs from
        // the frame.
        EXPECT_EQ(q.pitch(1), 0);
        EXPECT_EQ(q.pitch(2), 0);
        EXPECT_EQ(q.size(), c.total) << "format " << c.format;
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(q.size(p), c.sizes[p]) << "format " << c.format << " plane " << p;
            // A plane of size 0 has no buffer at all, so its pointer must be checked before use.
            EXPECT_EQ(q.data(p) != nullptr, c.sizes[p] > 0) << "format " << c.format << " plane " << p;
            // Planes start zero-filled.
            for (int i = 0; i < c.sizes[p]; i += 97)
                ASSERT_EQ(q.data(p)[i], 0);
        }
    }
}

TEST(VideoQueue, PlanarCopiesOnlyWithAllThreeSources)
{
    const int pitch = 8, height = 4;
    // 8 * 4 gives 32 bytes for the first plane and 8 for each of the others, filled with different
    // values to tell them apart.
    std::vector<unsigned char> y(pitch * height, 0x10), u(pitch * height / 4, 0x80), v(pitch * height / 4, 0xf0);

    VideoQueue all(y.data(), u.data(), v.data(), pitch, height, pitch, EnumType::YUV420P);
    EXPECT_NE(all.data(0), y.data());
    EXPECT_EQ(0, std::memcmp(all.data(0), y.data(), y.size()));
    EXPECT_EQ(0, std::memcmp(all.data(1), u.data(), u.size()));
    EXPECT_EQ(0, std::memcmp(all.data(2), v.data(), v.size()));

    // One missing source stops all three copies: planes 0 and 2 stay zero although their sources
    // were supplied.
    VideoQueue partial(y.data(), nullptr, v.data(), pitch, height, pitch, EnumType::YUV420P);
    EXPECT_EQ(partial.data(0)[0], 0);
    EXPECT_EQ(partial.data(2)[0], 0);

    // setCopyData fills an existing plane by its size.
    std::vector<unsigned char> newU(u.size(), 0x42);
    EXPECT_TRUE(partial.setCopyData(1, newU.data()));
    EXPECT_EQ(0, std::memcmp(partial.data(1), newU.data(), newU.size()));
    // A null source and a plane index outside 0 to 2 are refused with false, not treated as a
    // request to clear.
    EXPECT_FALSE(partial.setCopyData(1, nullptr));
    EXPECT_FALSE(partial.setCopyData(3, newU.data()));
}

TEST(VideoQueue, SetCopyDataNeverWritesPastThePlane)
{
    VideoQueue q(nullptr, nullptr, nullptr, 8, 4, 8, EnumType::YUV420P);
    ASSERT_EQ(q.size(1), 8);
    std::vector<unsigned char> big(4096, 0x55);
    // setSize() changes the reported number only. The buffer still has its 8 bytes, so the copy
    // has to be limited by what was allocated, or it would write 4088 bytes past the end.
    q.setSize(1, 4096); // a size that no longer matches the allocation
    EXPECT_TRUE(q.setCopyData(1, big.data())); // ASan-clean: only the 8 allocated bytes
    // The last allocated byte was filled, so the limit does not cut the copy short either.
    EXPECT_EQ(q.data(1)[7], 0x55);
}

TEST(VideoQueue, BadPlaneIndexesAreHarmless)
{
    VideoQueue q(nullptr, 16);
    // -1 and 3 lie right beside the valid planes 0 to 2. Getters answer with null or 0, and
    // setters have to ignore the call rather than write outside the plane arrays.
    for (int plane : {-1, 3, 100}) {
        EXPECT_EQ(q.data(plane), nullptr);
        EXPECT_EQ(q.size(plane), 0);
        EXPECT_EQ(q.pitch(plane), 0);
        q.setData(plane, nullptr);
        q.setSize(plane, 5);
        q.setPitch(plane, 5);
    }
}

TEST(VideoQueue, OwningBufferAndSetters)
{
    const unsigned char src[6] = {1, 2, 3, 4, 5, 6};
    // The cast only satisfies the non-const parameter: the frame copies the bytes and does not
    // write to src.
    VideoQueue q(const_cast<unsigned char*>(src), 6);
    EXPECT_TRUE(q.endOfDelete());
    EXPECT_EQ(q.size(), 6);
    ASSERT_NE(q.data(), nullptr);
    EXPECT_NE(q.data(), src);
    EXPECT_EQ(q.data()[5], 6);
    EXPECT_EQ(q.width(), 0);
    EXPECT_EQ(q.format(), 0);
    q.setWidth(3);
    q.setHeight(1);
    q.setPitch(0, 6);
    q.setFormat(EnumType::RGB24);
    EXPECT_EQ(q.width(), 3);
    EXPECT_EQ(q.height(), 1);
    EXPECT_EQ(q.pitch(), 6);
    EXPECT_EQ(q.format(), EnumType::RGB24);

    // With a length but no source, this constructor gives a zeroed buffer, so the frame is not
    // null.
    VideoQueue zeroed(nullptr, 4);
    ASSERT_NE(zeroed.data(), nullptr);
    EXPECT_EQ(zeroed.data()[3], 0);

    // A negative length counts as 0 and must not reach the allocator, where it would turn into a
    // huge unsigned size.
    VideoQueue negative(nullptr, -5);
    EXPECT_EQ(negative.size(), 0);
    EXPECT_TRUE(negative.isNull());

    // A handed-over buffer is freed by an owning frame.
    VideoQueue adopt;
    // The buffer comes from malloc because the frame releases its planes with free; memory from
    // new[] must not be handed over this way.
    adopt.setData(0, static_cast<unsigned char*>(std::malloc(32)));
    // A default frame does not own its data, so without this call the 32 bytes would leak.
    adopt.setEndOfDelete(true);
    EXPECT_FALSE(adopt.isNull());
}

TEST(AudioQueue, CopiesAndZeroFills)
{
    const unsigned char src[4] = {9, 8, 7, 6};
    AudioQueue a(const_cast<unsigned char*>(src), 4);
    ASSERT_NE(a.data(), nullptr);
    EXPECT_NE(a.data(), src);
    EXPECT_EQ(a.size(), 4);
    EXPECT_EQ(0, std::memcmp(a.data(), src, 4));

    // A null source with a positive size means silence: the block is allocated and filled with
    // zeros.
    AudioQueue silent(nullptr, 8);
    ASSERT_NE(silent.data(), nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(silent.data()[i], 0);

    // For a size of 0 only the size is fixed; the test leaves open whether data() is null.
    AudioQueue empty(nullptr, 0);
    EXPECT_EQ(empty.size(), 0);
    AudioQueue negative(nullptr, -1);
    EXPECT_EQ(negative.size(), 0);
    EXPECT_EQ(negative.data(), nullptr);
}

namespace {

std::vector<unsigned char> block(int size, unsigned char value)
{
    return std::vector<unsigned char>(size_t(size), value);
}

} // namespace

// dequeue() removes nothing. It returns a pointer into the slot at write index plus offset, modulo
// the count, so a later enqueue() can overwrite what the pointer shows. The offset -1 is a special
// case that means the oldest slot, the same as 0.
TEST(RingBuffer, FullAndOldestOrder)
{
    RingBuffer ring;
    EXPECT_FALSE(ring.isBufferFull());
    // With no slots the lookup has to stop before the modulo, which would divide by zero.
    EXPECT_EQ(ring.dequeue(-1), nullptr);

    ASSERT_TRUE(ring.initialize(3, 4));
    EXPECT_EQ(ring.count(), 3);
    EXPECT_EQ(ring.slotSize(), 4);
    EXPECT_EQ(ring.dequeue(0), nullptr); // never written

    struct Step {
        unsigned char value;
        bool fullAfter;
        unsigned char oldest; // dequeue(-1) after the step; 0 for a slot never written
    };
    // The ring is full from the third block on. Block 4 then overwrites slot 0 and the write index
    // moves to slot 1, which holds 2, now the oldest. In a full ring of three the oldest is always
    // the newest value minus 2.
    const Step steps[] = {
        {1, false, 0},
        {2, false, 0},
        {3, true, 1},
        {4, true, 2},
        {5, true, 3},
        {6, true, 4},
    };
    for (const Step& s : steps) {
        std::vector<unsigned char> b = block(4, s.value);
        ASSERT_TRUE(ring.enqueue(b.data(), 4));
        EXPECT_EQ(ring.isBufferFull(), s.fullAfter) << "after block " << int(s.value);
        unsigned char* oldest = ring.dequeue(-1);
        if (s.oldest == 0) {
            EXPECT_EQ(oldest, nullptr);
        } else {
            ASSERT_NE(oldest, nullptr);
            EXPECT_EQ(oldest[0], s.oldest) << "after block " << int(s.value);
            // Asking twice gives the same pointer, which shows that reading does not move the ring
            // on.
            EXPECT_EQ(ring.dequeue(0), oldest);
        }
    }
    // After 6 blocks in 3 slots: 4 is the oldest, 5 and 6 newer.
    EXPECT_EQ(ring.dequeue(1)[0], 5);
    EXPECT_EQ(ring.dequeue(2)[0], 6);
    EXPECT_EQ(ring.dequeue(3)[0], 4); // wraps
    EXPECT_EQ(ring.dequeue(-2)[0], 5); // positive modulo: -2 is one place newer than the oldest
    // -3 modulo 3 is 0, the oldest slot. By the same rule -1 would be 2, the newest block, which
    // is why -1 needs its own handling.
    EXPECT_EQ(ring.dequeue(-3)[0], 4);
}

TEST(RingBuffer, SameCountAndSizeKeepsTheBlocks)
{
    RingBuffer ring;
    ASSERT_TRUE(ring.initialize(3, 4));
    std::vector<unsigned char> a = block(4, 0xaa), b = block(4, 0xbb);
    ring.enqueue(a.data(), 4);
    ring.enqueue(b.data(), 4);

    // initialize() returns true only when it rebuilds the slots. The same count and size returns
    // false and keeps both the blocks and the write index, so it can be called before every block.
    EXPECT_FALSE(ring.initialize(3, 4));
    EXPECT_EQ(ring.writeIndex(), 2);
    EXPECT_EQ(ring.dequeue(-1), nullptr); // slot 2, not yet written
    // The write index is 2, so offset 1 reaches slot (2 + 1) % 3 = 0 and offset 2 reaches slot 1.
    // Before the ring is full, the lower offsets can hit slots that were never written.
    ASSERT_NE(ring.dequeue(1), nullptr);
    EXPECT_EQ(ring.dequeue(1)[0], 0xaa);
    ASSERT_NE(ring.dequeue(2), nullptr);
    EXPECT_EQ(ring.dequeue(2)[0], 0xbb);

    // Another count rebuilds the ring.
    EXPECT_TRUE(ring.initialize(2, 4));
    EXPECT_EQ(ring.writeIndex(), 0);
    EXPECT_FALSE(ring.isBufferFull());
    EXPECT_EQ(ring.dequeue(0), nullptr);
    EXPECT_EQ(ring.dequeue(1), nullptr);
}

TEST(RingBuffer, LargerBlockAfterSameCountInitializeStaysInsideItsSlot)
{
    // A delay line whose block size grows while its slot count stays the same.
    RingBuffer ring;
    ASSERT_TRUE(ring.initialize(2, 16));
    std::vector<unsigned char> small = block(16, 1);
    ring.enqueue(small.data(), 16);
    ring.enqueue(small.data(), 16);
    ASSERT_TRUE(ring.isBufferFull());

    // The new size rebuilds the ring: callers see true and restart their line.
    EXPECT_TRUE(ring.initialize(2, 4096));
    EXPECT_EQ(ring.slotSize(), 4096);
    EXPECT_FALSE(ring.isBufferFull());
    EXPECT_EQ(ring.dequeue(-1), nullptr);

    std::vector<unsigned char> large = block(4096, 2);
    // A different last byte shows that the whole block arrived, not just the part that fitted the
    // earlier 16-byte slots.
    large.back() = 3;
    ASSERT_TRUE(ring.enqueue(large.data(), 4096));
    ASSERT_TRUE(ring.enqueue(large.data(), 4096));
    unsigned char* oldest = ring.dequeue(-1);
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest[0], 2);
    EXPECT_EQ(oldest[4095], 3); // read inside the slot: ASan-clean
}

TEST(RingBuffer, BlockLongerThanItsSlotGrowsTheSlot)
{
    // A caller that writes a longer block without a new initialize().
    RingBuffer ring;
    ASSERT_TRUE(ring.initialize(2, 8));
    std::vector<unsigned char> small = block(8, 1), large = block(1000, 7);
    ring.enqueue(small.data(), 8);
    ring.enqueue(small.data(), 8);
    ASSERT_TRUE(ring.enqueue(large.data(), 1000)); // into slot 0, made for 8 bytes
    ASSERT_TRUE(ring.enqueue(small.data(), 8));
    // Four blocks in two slots bring the write index back to 0, so the oldest block is the long
    // one in slot 0.
    unsigned char* grown = ring.dequeue(-1);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[999], 7);
    // A shorter block into the grown slot keeps the slot's buffer.
    ring.enqueue(small.data(), 8);
    // The fifth block went into slot 0 and left the write index at 1, so offset 1 leads to (1 + 1)
    // % 2 = 0, the slot just written.
    EXPECT_EQ(ring.dequeue(1)[0], 1);
}

TEST(RingBuffer, RefusalsAndEmptyRings)
{
    RingBuffer ring;
    std::vector<unsigned char> b = block(4, 1);
    EXPECT_FALSE(ring.enqueue(b.data(), 4)); // no slots yet

    // The first call reports a rebuild even for 0 slots, because the slot size differs from that
    // of a new ring; the repeat finds nothing changed.
    EXPECT_TRUE(ring.initialize(0, 4));
    EXPECT_FALSE(ring.initialize(0, 4));
    EXPECT_FALSE(ring.enqueue(b.data(), 4));
    EXPECT_EQ(ring.dequeue(-1), nullptr);
    EXPECT_FALSE(ring.isBufferFull());

    EXPECT_FALSE(ring.initialize(-3, 4)); // a negative count makes no slots, as 0 does
    // The count is still taken as 0, so it is the new slot size alone that makes this a rebuild.
    EXPECT_TRUE(ring.initialize(-3, 8));
    EXPECT_EQ(ring.count(), 0);
    EXPECT_FALSE(ring.enqueue(b.data(), 4));

    ASSERT_TRUE(ring.initialize(2, 4));
    EXPECT_FALSE(ring.enqueue(nullptr, 4));
    EXPECT_FALSE(ring.enqueue(b.data(), -1));
    // Refused blocks leave the write index where it was, so they do not use up a slot.
    EXPECT_EQ(ring.writeIndex(), 0);

    ring.enqueue(b.data(), 4);
    ring.clear();
    // The slots are gone after clear() although count() still says 2, so a positive count does not
    // mean that the ring can take a block; the result of enqueue() has to be checked.
    EXPECT_FALSE(ring.enqueue(b.data(), 4));
    EXPECT_EQ(ring.dequeue(0), nullptr);
    EXPECT_EQ(ring.count(), 2); // kept until the next initialize
    // A cleared ring can be set up again with its old count.
    EXPECT_TRUE(ring.initialize(2, 4));
    EXPECT_TRUE(ring.enqueue(b.data(), 4));
}
