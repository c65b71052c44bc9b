#pragma once
// The lock meeting points of the gap widening in a test program (GapWideningLocks.cpp).

namespace tqtest {

// Whether this test program sees the takes of watched mutexes (a build with TQ_GAP_WIDENING).
// The test main calls it first, which also keeps the definitions in every test program.
bool gapWideningLocksBuilt();

} // namespace tqtest
