/*
 * Turns the processor count libavutil reports into a codec thread count; 64 processors give 16
 * threads.
 */
#include "libcommon/threads/CodecThreads.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <algorithm>

namespace CodecThreads {

int processors()
{
    return std::max(1, av_cpu_count());
}

int forProcessors(int processors)
{
    return std::clamp(processors, 1, 16);
}

int count()
{
    return forProcessors(processors());
}

} // namespace CodecThreads
