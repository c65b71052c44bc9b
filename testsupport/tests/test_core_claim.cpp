// Two claims never hold the same CPU, and a CPU comes free with its claim.
#include "testsupport/CoreClaim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

TEST(CoreClaim, TwoClaimsHoldOtherCpusAndACpuComesFreeWithItsClaim)
{
    auto first = std::make_unique<tqtest::CoreClaim>(1, 0);
    tqtest::CoreClaim second(1, 0);
    ASSERT_TRUE(first->claimed());
    ASSERT_TRUE(second.claimed());
    EXPECT_NE(first->cores(), second.cores());
    cpu_set_t both;
    const cpu_set_t a = first->set(), b = second.set();
    CPU_AND(&both, &a, &b);
    EXPECT_EQ(CPU_COUNT(&both), 0);
    EXPECT_EQ(first->list(), QString::number(first->cores().front()));

    // Once the first goes its CPU can be claimed again (the lock goes with the object, not only
    // with the process).
    const int freed = first->cores().front();
    first.reset();
    bool reclaimed = false;
    std::vector<std::unique_ptr<tqtest::CoreClaim>> claims;
    for (;;) {
        auto claim = std::make_unique<tqtest::CoreClaim>(1, 0);
        if (!claim->claimed())
            break;
        reclaimed = reclaimed || claim->cores().front() == freed;
        claims.push_back(std::move(claim));
    }
    EXPECT_TRUE(reclaimed);
}
