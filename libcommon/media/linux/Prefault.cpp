#include "libcommon/media/Prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace prefault {

void pages(void* data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const long page = sysconf(_SC_PAGESIZE);
    if (!data || bytes == 0 || page <= 0)
        return;
    const uintptr_t size = uintptr_t(page);
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + size - 1) / size * size;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / size * size;
    // Refused (an older kernel, memory no longer mapped): the writes fault the pages in.
    if (end > start)
        (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace prefault
