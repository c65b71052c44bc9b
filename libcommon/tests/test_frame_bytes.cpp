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
    std::vector<unsigned char> picture(3000);
    std::iota(picture.begin(), picture.end(), 0);
    FrameBytes first = framebytes::copy(picture.data(), picture.size());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, picture);
    FrameBytes held = first; // a queue entry still holds it

    std::shared_ptr<std::vector<unsigned char>> next = framebytes::blank(picture.size());
    ASSERT_EQ(next->size(), picture.size());
    EXPECT_NE(next.get(), first.get()) << "a picture still shared is never handed out to be written";
    std::fill(next->begin(), next->end(), 0xff);
    EXPECT_EQ(*held, picture);

    const void* memory = first.get();
    first.reset();
    held.reset();
    std::shared_ptr<std::vector<unsigned char>> again = framebytes::blank(picture.size());
    EXPECT_EQ(again.get(), memory) << "the picture's memory comes back for the next one of its size";
    std::shared_ptr<std::vector<unsigned char>> other = framebytes::blank(100);
    EXPECT_EQ(other->size(), 100u);

    EXPECT_EQ(framebytes::copy(nullptr, 10), nullptr);
    EXPECT_EQ(framebytes::copy(picture.data(), 0), nullptr);
}

TEST(FrameBytes, AReservedNumberOfPicturesIsThereAndKept)
{
    constexpr size_t kSize = 12347; // a size of this test's own
    constexpr size_t kReserved = 12; // more than the pool keeps unasked
    framebytes::reserve(kSize, kReserved);
    std::vector<std::shared_ptr<std::vector<unsigned char>>> taken;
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
