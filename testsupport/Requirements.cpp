/*
 * Reads the environment afresh on each call; "no" counts as set too.
 */
#include "testsupport/Requirements.h"

#include <cstdlib>
#include <cstring>

namespace tqtest {

bool gpuRequired()
{
    const char* value = std::getenv("TQ_REQUIRE_GPU");
    return value && *value && std::strcmp(value, "0") != 0;
}

} // namespace tqtest
