// The shared picture bytes and their pool: a picture's memory is used again only once its last
// share has gone, with another size never, and a copy holds what it was given; a road that
// reserves pictures finds them there, as many as it reserved, and keeps them.

#include "libcommon/media/FrameBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

TEST(FrameBytes, MemoryIsUsedAgainOnlyOnceTheLastShareHasGone)
{
    PictureBytes picture(3000);
    std::iota(picture.begin(), picture.end(), 0);
    FrameBytes first = framebytes::copy(picture.data(), picture.size());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, picture);
    FrameBytes held = first; // a queue entry still holds it

    std::shared_ptr<PictureBytes> next = framebytes::blank(picture.size());
    ASSERT_EQ(next->size(), picture.size());
    EXPECT_NE(next.get(), first.get()) << "a picture still shared is never handed out to be written";
    std::fill(next->begin(), next->end(), 0xff);
    EXPECT_EQ(*held, picture);

    const void* memory = first.get();
    first.reset();
    held.reset();
    std::shared_ptr<PictureBytes> again = framebytes::blank(picture.size());
    EXPECT_EQ(again.get(), memory) << "the picture's memory comes back for the next one of its size";
    std::shared_ptr<PictureBytes> other = framebytes::blank(100);
    EXPECT_EQ(other->size(), 100u);

    EXPECT_EQ(framebytes::copy(nullptr, 10), nullptr);
    EXPECT_EQ(framebytes::copy(picture.data(), 0), nullptr);
}

TEST(FrameBytes, AReservedNumberOfPicturesIsThereAndKept)
{
    constexpr size_t kSize = 12347; // a size of this test's own
    constexpr size_t kReserved = 12; // more than the pool keeps unasked
    framebytes::reserve(kSize, kReserved);
    std::vector<std::shared_ptr<PictureBytes>> taken;
    std::set<const void*> first;
    for (size_t i = 0; i < kReserved; ++i) {
        taken.push_back(framebytes::blank(kSize));
        ASSERT_EQ(taken.back()->size(), kSize);
        first.insert(taken.back().get());
    }
    EXPECT_EQ(first.size(), kReserved);
    taken.clear();
    std::set<const void*> again;
    for (size_t i = 0; i < kReserved; ++i) {
        taken.push_back(framebytes::blank(kSize));
        again.insert(taken.back().get());
    }
    EXPECT_EQ(again, first) << "every reserved picture was kept when let go, and came back";
}

// Room one reader alone takes: pictures of the offered size come from its source, in memory of
// its own, as long as it has some and is the only source for that size; else from the pool.
TEST(FrameBytes, RoomComesFromTheOneSourceOfferedForTheSize)
{
    constexpr size_t kSize = 4096;
    static unsigned char rooms[2][kSize];
    int given = 0;
    bool exhausted = false;
    const auto source = [&](int which) {
        return [&, which](size_t size) -> std::shared_ptr<PictureBytes> {
            if (exhausted)
                return nullptr;
            ++given;
            return std::make_shared<PictureBytes>(size, PictureAllocator(rooms[which], kSize));
        };
    };
    int owners[2];
    framebytes::offerRoom(&owners[0], kSize, source(0));
    std::shared_ptr<PictureBytes> room = framebytes::roomFor(kSize);
    EXPECT_EQ(room->data(), rooms[0]);
    EXPECT_EQ(room->size(), kSize);
    // a copy of it is the heap's
    const PictureBytes copied(*room);
    EXPECT_NE(copied.data(), rooms[0]);
    EXPECT_NE(framebytes::roomFor(kSize / 2)->data(), rooms[0]) << "another size";
    exhausted = true;
    EXPECT_NE(framebytes::roomFor(kSize)->data(), rooms[0]) << "a source with none free";
    exhausted = false;
    framebytes::offerRoom(&owners[1], kSize, source(1));
    const int before = given;
    std::shared_ptr<PictureBytes> shared = framebytes::roomFor(kSize);
    EXPECT_NE(shared->data(), rooms[0]);
    EXPECT_NE(shared->data(), rooms[1]);
    EXPECT_EQ(given, before) << "two readers of the size: neither source is asked";
    framebytes::withdrawRoom(&owners[0]);
    EXPECT_EQ(framebytes::roomFor(kSize)->data(), rooms[1]);
    framebytes::withdrawRoom(&owners[1]);
    EXPECT_NE(framebytes::roomFor(kSize)->data(), rooms[1]);
}
