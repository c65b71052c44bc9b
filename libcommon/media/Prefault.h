#pragma once
// Pages of memory made ready ahead of the writes that would otherwise fault them in one by one
// (a read-back ring of 1080p frames is tens of MB of fresh pages): each page is made present
// and writable without a byte of it changed, so this may run on any thread beside the memory's
// readers and writers, and memory let go meanwhile is left as it is. Where the system cannot
// (a kernel before 5.14), nothing is done and the first writes fault the pages in as before.

#include <cstddef>

namespace prefault {

// The whole pages within bytes from data.
void pages(void* data, size_t bytes);

} // namespace prefault
