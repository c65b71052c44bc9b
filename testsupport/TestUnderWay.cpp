#include "testsupport/TestUnderWay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace tqtest {

namespace {

// The test under way (gtest keeps its TestInfo for the program's life), or null between tests.
std::atomic<const ::testing::TestInfo*> g_test{nullptr};

class TestTracker : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override { g_test.store(&info); }
    void OnTestEnd(const ::testing::TestInfo&) override { g_test.store(nullptr); }
};

} // namespace

void trackTestUnderWay()
{
    static std::once_flag once;
    std::call_once(once, [] { ::testing::UnitTest::GetInstance()->listeners().Append(new TestTracker); });
}

const char* testUnderWay(char* out, size_t size)
{
    const ::testing::TestInfo* test = g_test.load();
    if (!test)
        std::snprintf(out, size, "(no test: the program before or after its tests)");
    else
        std::snprintf(out, size, "%s.%s", test->test_suite_name(), test->name());
    return out;
}

} // namespace tqtest
