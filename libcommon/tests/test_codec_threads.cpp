#include "libcommon/threads/CodecThreads.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// The processors the calling thread may run on, by number.
std::vector<int> allowedProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> processors;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    return processors;
}

struct Counted {
    bool pinned = false;
    int allowed = 0; // as the kernel tells the thread
    int processors = 0;
    int count = 0;
};

// Counts on a thread of its own told to run on the first `take` of `processors`, so the test's
// own thread keeps its processors whatever happens.
Counted countOn(const std::vector<int>& processors, int take)
{
    Counted counted;
    std::thread([&] {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int i = 0; i < take; ++i)
            CPU_SET(processors[size_t(i)], &some);
        counted.pinned = sched_setaffinity(0, sizeof(some), &some) == 0;
        counted.allowed = int(allowedProcessors().size());
        counted.processors = CodecThreads::processors();
        counted.count = CodecThreads::count();
    }).join();
    return counted;
}

} // namespace

// A codec opened on a thread that may run on one, two or all of the process's processors takes
// that many threads (up to libavcodec's 16), the count the kernel gives the thread itself, not
// the machine's.
TEST(CodecThreads, CountsTheProcessorsTheThreadMayRunOn)
{
    const std::vector<int> processors = allowedProcessors();
    ASSERT_FALSE(processors.empty());
    for (int take : {1, 2, int(processors.size())}) {
        if (take > int(processors.size()))
            continue;
        const Counted counted = countOn(processors, take);
        ASSERT_TRUE(counted.pinned) << take;
        EXPECT_EQ(counted.allowed, take);
        EXPECT_EQ(counted.processors, counted.allowed) << take << " processors";
        EXPECT_EQ(counted.count, std::min(take, 16)) << take << " processors";
    }
    EXPECT_EQ(CodecThreads::processors(), int(processors.size()));
}

TEST(CodecThreads, KeepsLibavcodecsRange)
{
    const int cases[][2] = {{64, 16}, {17, 16}, {16, 16}, {8, 8}, {2, 2}, {1, 1}, {0, 1}, {-1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CodecThreads::forProcessors(c[0]), c[1]) << c[0];
}
