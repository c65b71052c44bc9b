#pragma once
// Whether a machine without OpenGL or OpenCL fails the tests instead of skipping them. The test
// command (scripts/test, hence CI) sets TQ_REQUIRE_GPU=1: a broken Mesa or a missing OpenCL
// driver must not turn hundreds of tests green. Run by hand without the flag, such tests skip.

#include <gtest/gtest.h>

namespace tqtest {

// True when TQ_REQUIRE_GPU is set to anything but "" or "0".
bool gpuRequired();

} // namespace tqtest

// Skips the current test with message, or fails it when the GPU is required.
#define TQ_SKIP_UNLESS_REQUIRED(message)                                                                             \
    do {                                                                                                             \
        if (tqtest::gpuRequired())                                                                                   \
            GTEST_FAIL() << message << " (TQ_REQUIRE_GPU is set: this must not be skipped)";                         \
        else                                                                                                         \
            GTEST_SKIP() << message;                                                                                 \
    } while (0)
