#pragma once
// A test program that crashes (a segmentation fault, a bus error, an illegal instruction, an
// arithmetic fault or an abort) prints the test under way and every thread's stack before it
// ends by the same signal, so a crash that happens once in many runs on a loaded machine is
// told where it happened, not only by its exit status. Not in the sanitizer build, whose own
// report of the fault is the better one, nor in a death test's child, whose crash is expected.

namespace tqtest {

// Installs the handlers, once.
void startCrashStacks();

} // namespace tqtest
