/*
 * Delays threads at random at marked meeting points, and keeps the table that says which mutexes
 * are such points. With TQ_GAP_WIDENING set, enable() publishes the settings, watch() enters a
 * mutex, watchedPoint() looks it up by address, and at() counts the reach, calls the observer,
 * then draws whether and how long to sleep. Shared state is held in atomics, so at() takes no lock
 * of its own, while the random state is per thread. Otherwise stubs stand in; reading the
 * environment and naming points are compiled either way.
 */
#include "libcommon/threads/GapWidening.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#if TQ_GAP_WIDENING

#include <atomic>
#include <thread>

namespace GapWidening {

namespace {

// The watched mutexes: each slot holds a mutex's address with its point in the two low bits
// (a mutex is aligned to more than four bytes), or 0. Slots from g_used on were never taken.
constexpr int kSlots = 256;
// Address and point share one atomic word, so a reader can't pair one mutex with another's point.
std::atomic<uintptr_t> g_watched[kSlots];
std::atomic<int> g_used{0};

std::atomic<bool> g_enabled{false};
std::atomic<int> g_maxDelayUs{2000};
std::atomic<int> g_oneIn{4};
std::atomic<uint64_t> g_seed{1};
// Raised at each enable(): every thread starts a new sequence from the new seed.
std::atomic<uint64_t> g_generation{1};
std::atomic<uint64_t> g_threads{0};
std::atomic<uint64_t> g_reached[kMeetingPoints];
std::atomic<uint64_t> g_delayed[kMeetingPoints];
std::atomic<Observer> g_observer{nullptr};

// Generation 0 never matches at first, since g_generation starts at 1, so a thread seeds itself on
// its first enabled at().
struct Draws {
    uint64_t state = 0;
    uint64_t generation = 0;
};
thread_local Draws t_draws;

uint64_t draw(uint64_t& state)
{
    // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

bool built()
{
    return true;
}

bool enabled()
{
    return g_enabled.load(std::memory_order_relaxed);
}

void enable(const Settings& settings)
{
    g_maxDelayUs.store(settings.maxDelayUs < 0 ? 0 : settings.maxDelayUs);
    g_oneIn.store(settings.oneIn < 1 ? 1 : settings.oneIn);
    g_seed.store(settings.seed);
    // Raised after the seed is stored: a thread that sees the new generation in at() also sees the
    // new seed.
    g_generation.fetch_add(1);
    g_enabled.store(true);
}

void disable()
{
    g_enabled.store(false);
}

void at(MeetingPoint point)
{
    if (!g_enabled.load(std::memory_order_relaxed))
        return;
    const int index = int(point);
    g_reached[index].fetch_add(1, std::memory_order_relaxed);
    if (const Observer observer = g_observer.load(std::memory_order_acquire))
        observer(point);
    Draws& draws = t_draws;
    const uint64_t generation = g_generation.load(std::memory_order_acquire);
    if (draws.generation != generation) {
        draws.generation = generation;
        // g_threads is not reset by enable(), so each seeding gets a new number and a different
        // start; enabling twice with one seed doesn't repeat the sequences.
        draws.state = g_seed.load() ^ ((g_threads.fetch_add(1) + 1) * 0xD1B54A32D192ED03ull);
    }
    const int oneIn = g_oneIn.load(std::memory_order_relaxed);
    if (oneIn > 1 && draw(draws.state) % uint64_t(oneIn) != 0)
        return;
    const uint64_t most = uint64_t(g_maxDelayUs.load(std::memory_order_relaxed));
    // The + 1 makes the longest delay reachable and keeps the divisor from being 0: 2000 gives 0
    // to 2000, and 0 gives 0, which counts as delayed but doesn't sleep.
    const uint64_t delayUs = draw(draws.state) % (most + 1);
    g_delayed[index].fetch_add(1, std::memory_order_relaxed);
    if (delayUs > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
}

bool watchedPoint(const void* mutex, MeetingPoint& point)
{
    const uintptr_t address = uintptr_t(mutex);
    const int used = g_used.load(std::memory_order_acquire);
    for (int i = 0; i < used; ++i) {
        const uintptr_t entry = g_watched[i].load(std::memory_order_acquire);
        // A cleared slot is skipped before addresses are compared. Masking drops the point: 0x1002
        // yields address 0x1000 and point 2, BusLock.
        if (entry && (entry & ~uintptr_t(3)) == address) {
            point = MeetingPoint(entry & 3);
            return true;
        }
    }
    return false;
}

uint64_t reached(MeetingPoint point)
{
    return g_reached[int(point)].load();
}

uint64_t delayed(MeetingPoint point)
{
    return g_delayed[int(point)].load();
}

void setObserver(Observer observer)
{
    g_observer.store(observer, std::memory_order_release);
}

void watch(const void* mutex, MeetingPoint point)
{
    const uintptr_t entry = uintptr_t(mutex) | uintptr_t(point);
    for (int i = 0; i < kSlots; ++i) {
        // Reset for each slot, because a failed exchange overwrites it with the slot's content.
        uintptr_t empty = 0;
        if (!g_watched[i].compare_exchange_strong(empty, entry))
            continue;
        int used = g_used.load();
        // Only ever raises g_used: taking slot 5 needs at least 6, and if another thread got
        // further the loop stops.
        while (used < i + 1 && !g_used.compare_exchange_weak(used, i + 1)) {
        }
        return;
    }
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        std::fprintf(stderr, "gap widening: more than %d mutexes watched, the rest are not\n", kSlots);
}

void unwatch(const void* mutex)
{
    const int used = g_used.load();
    for (int i = 0; i < used; ++i) {
        const uintptr_t entry = g_watched[i].load();
        if (entry && (entry & ~uintptr_t(3)) == uintptr_t(mutex)) {
            // Frees the slot for a later watch(); g_used stays, as slots beyond may be in use. One
            // entry goes per call, so a mutex watched twice needs two.
            g_watched[i].store(0);
            return;
        }
    }
}

} // namespace GapWidening

#else

namespace GapWidening {

bool built()
{
    return false;
}

bool enabled()
{
    return false;
}

void enable(const Settings&) {}
void disable() {}
void at(MeetingPoint) {}

bool watchedPoint(const void*, MeetingPoint&)
{
    return false;
}

uint64_t reached(MeetingPoint)
{
    return 0;
}

uint64_t delayed(MeetingPoint)
{
    return 0;
}

void setObserver(Observer) {}

void watch(const void*, MeetingPoint) {}
void unwatch(const void*) {}

} // namespace GapWidening

#endif

namespace GapWidening {

namespace {

int intFromEnvironment(const char* name, int fallback, int least, int most)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Trailing text such as 12ms is refused, not cut to 12; the limits themselves are accepted.
    if (*end || value < least || value > most) {
        std::fprintf(stderr, "%s=%s: not a number from %d to %d, %d is used\n", name, text, least, most, fallback);
        return fallback;
    }
    return int(value);
}

} // namespace

bool requested()
{
    const char* value = std::getenv("TQ_WIDEN_GAPS");
    // Only unset, empty or exactly 0 mean no; 00 or off count as a request.
    return value && *value && !(value[0] == '0' && value[1] == 0);
}

Settings settingsFromEnvironment()
{
    Settings settings;
    settings.maxDelayUs = intFromEnvironment("TQ_WIDEN_GAPS_MAX_US", settings.maxDelayUs, 0, 1000000);
    settings.oneIn = intFromEnvironment("TQ_WIDEN_GAPS_ONE_IN", settings.oneIn, 1, 1000000);
    // A new seed for each run unless one is asked for (the test main prints it).
    const char* seed = std::getenv("TQ_WIDEN_GAPS_SEED");
    if (seed && *seed)
        settings.seed = std::strtoull(seed, nullptr, 10);
    else
        settings.seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint64_t(getpid());
    return settings;
}

const char* name(MeetingPoint point)
{
    switch (point) {
    case MeetingPoint::ListenerCall:
        return "listener call";
    case MeetingPoint::FrameLock:
        return "frame lock";
    case MeetingPoint::BusLock:
        return "bus lock";
    }
    return "?";
}

} // namespace GapWidening
