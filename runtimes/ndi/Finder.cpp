// Finders: the announcement folder read on demand, and a wait that sleeps until the folder
// changes (inotify) rather than reading it again and again.
#include "runtimes/ndi/Directory.h"
#include "runtimes/ndi/Runtime.h"

#include <chrono>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ndirt {
namespace {

struct Finder {
    std::string folder;
    std::vector<std::pair<std::string, std::string>> listed; // what the last get returned
    std::vector<NDIlib_source_t> sources;
    int changes = -1; // the folder's change notifications, -1 where the system gave none
};

// A sender announces itself by renaming its file into the folder and withdraws by removing it.
constexpr uint32_t kFolderChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;

int watchFolder(const std::string& folder)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return -1;
    if (inotify_add_watch(fd, folder.c_str(), kFolderChanges) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Waits up to `wait` for a change of the folder; true when one came (its notifications read).
// Without notifications it sleeps a short while and says so: the caller reads the folder then.
bool folderChanged(int changes, std::chrono::steady_clock::duration wait)
{
    if (changes < 0) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(wait, std::chrono::milliseconds(20)));
        return true;
    }
    pollfd p{changes, POLLIN, 0};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
    if (::poll(&p, 1, int(std::max<long long>(1, ms))) <= 0)
        return false;
    char events[4096];
    while (::read(changes, events, sizeof events) > 0) {
    }
    return true;
}

} // namespace

NdiFindHandle findCreate(const NDIlib_find_create_t*)
{
    auto* finder = new Finder;
    finder->folder = ndidir::folder();
    finder->changes = watchFolder(finder->folder);
    return finder;
}

void findDestroy(NdiFindHandle finder)
{
    auto* f = static_cast<Finder*>(finder);
    if (f && f->changes >= 0)
        ::close(f->changes);
    delete f;
}

bool findWait(NdiFindHandle handle, uint32_t timeoutMs)
{
    auto* finder = static_cast<Finder*>(handle);
    if (!finder)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Read once at the start: a sender that went away without withdrawing (its process gone)
    // leaves no notification, and one may have come before the notifications were read.
    bool look = true;
    for (;;) {
        if (look && ndidir::senders(finder->folder) != finder->listed)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        look = folderChanged(finder->changes, end - now);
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
