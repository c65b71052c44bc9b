// Finders: the announcement folder read on demand.
#include "runtimes/ndi/Directory.h"
#include "runtimes/ndi/Runtime.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ndirt {
namespace {

struct Finder {
    std::string folder;
    std::vector<std::pair<std::string, std::string>> listed; // what the last get returned
    std::vector<NDIlib_source_t> sources;
};

} // namespace

NdiFindHandle findCreate(const NDIlib_find_create_t*)
{
    auto* finder = new Finder;
    finder->folder = ndidir::folder();
    return finder;
}

void findDestroy(NdiFindHandle finder)
{
    delete static_cast<Finder*>(finder);
}

bool findWait(NdiFindHandle handle, uint32_t timeoutMs)
{
    auto* finder = static_cast<Finder*>(handle);
    if (!finder)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (ndidir::senders(finder->folder) != finder->listed)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(20)));
    }
}

const NDIlib_source_t* findSources(NdiFindHandle handle, uint32_t* count)
{
    auto* finder = static_cast<Finder*>(handle);
    if (!finder) {
        if (count)
            *count = 0;
        return nullptr;
    }
    finder->listed = ndidir::senders(finder->folder);
    finder->sources.clear();
    for (const auto& entry : finder->listed)
        finder->sources.push_back({entry.first.c_str(), entry.second.c_str()});
    if (count)
        *count = uint32_t(finder->sources.size());
    return finder->sources.empty() ? nullptr : finder->sources.data();
}

} // namespace ndirt
