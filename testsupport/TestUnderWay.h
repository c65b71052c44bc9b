#pragma once
// The name of the test under way, for the reports a test program gives of itself when it stops
// or crashes (read from any thread, a signal handler's among them).
#include <cstddef>

namespace tqtest {

// Follows gtest's tests from now on (once, whoever asks first).
void trackTestUnderWay();

// "Suite.Name" of the test under way into out, or what the program is doing between tests.
const char* testUnderWay(char* out, size_t size);

} // namespace tqtest
