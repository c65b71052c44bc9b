#include "testsupport/HangWatchdog.h"
#include "testsupport/TestUnderWay.h"
#include "testsupport/ThreadStacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tqtest {

namespace {

double secondsFromEnvironment(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end || value < 0) {
        std::fprintf(stderr, "%s=%s: not a number of seconds, %g is used\n", name, text, fallback);
        return fallback;
    }
    return value;
}

// The whole of a small /proc file into text (nul-terminated); its length, or -1.
ssize_t readSmall(const char* path, char* text, size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t total = 0;
    while (total < ssize_t(size) - 1) {
        const ssize_t n = read(fd, text + total, size - 1 - size_t(total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
    }
    close(fd);
    text[total] = 0;
    return total;
}

// Fields of a /proc stat file, numbered as proc(5) numbers them (3: the state); the field's
// text, or null.
const char* statField(const char* text, int wanted)
{
    const char* at = std::strrchr(text, ')');
    if (!at)
        return nullptr;
    int field = 2;
    for (; *at; ++at) {
        if (*at == ' ') {
            ++field;
            if (field == wanted)
                return at + 1;
        }
    }
    return nullptr;
}

unsigned long long statNumber(const char* text, int field)
{
    const char* value = statField(text, field);
    return value ? std::strtoull(value, nullptr, 10) : 0;
}

// The numeric entries of a /proc folder (tasks, processes), handed to each in turn, read with
// getdents64 into the stack: nothing here allocates, so a program stopped inside the allocator
// is looked at all the same.
template <class Each> void forEachNumber(const char* folder, Each&& each)
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            struct Entry {
                uint64_t inode;
                int64_t offset;
                unsigned short length;
                unsigned char type;
                char name[1];
            };
            const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
            char* end = nullptr;
            const long number = std::strtol(entry->name, &end, 10);
            if (end != entry->name && *end == 0 && number > 0)
                each(number);
            at += entry->length;
        }
    }
    close(fd);
}

// The processes pid started that are left (each task's children), handed to each in turn.
template <class Each> void forEachChild(long pid, Each&& each)
{
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%ld/task", pid);
    forEachNumber(path, [&](long task) {
        char childrenPath[96];
        char children[2048];
        std::snprintf(childrenPath, sizeof childrenPath, "/proc/%ld/task/%ld/children", pid, task);
        if (readSmall(childrenPath, children, sizeof children) <= 0)
            return;
        for (char* at = children; *at;) {
            char* end = nullptr;
            const long child = std::strtol(at, &end, 10);
            if (end == at)
                break;
            each(child);
            at = end;
        }
    });
}

// CPU time in clock ticks of the processes below pid and, for pid itself, of its children it
// has waited for (its own threads are looked at one by one, below).
unsigned long long childTicks(long pid, int depth)
{
    char path[96];
    char text[1024];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    if (readSmall(path, text, sizeof text) <= 0)
        return 0;
    unsigned long long ticks = statNumber(text, 16) + statNumber(text, 17);
    if (depth > 0)
        ticks += statNumber(text, 14) + statNumber(text, 15);
    if (depth > 16)
        return ticks;
    forEachChild(pid, [&](long child) { ticks += childTicks(child, depth + 1); });
    return ticks;
}

// A thread's time on a CPU and how many times it was put on one.
struct TaskTime {
    long task = 0;
    unsigned long long runNs = 0;
    unsigned long long waitNs = 0; // runnable, waiting for a CPU
    unsigned long long slices = 0;
    bool exact = false; // from the scheduler's own count, not clock ticks
};

TaskTime taskTime(long self, long task)
{
    TaskTime time;
    time.task = task;
    char path[96];
    char text[4096];
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/schedstat", self, task);
    if (readSmall(path, text, sizeof text) > 0) {
        char* at = text;
        time.runNs = std::strtoull(at, &at, 10);
        time.waitNs = std::strtoull(at, &at, 10);
        time.slices = std::strtoull(at, &at, 10);
        time.exact = true;
        return time;
    }
    // A kernel without scheduler statistics: clock ticks and context switches.
    static const double tickNs = 1e9 / double(sysconf(_SC_CLK_TCK));
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/stat", self, task);
    if (readSmall(path, text, sizeof text) > 0)
        time.runNs = (unsigned long long)(double(statNumber(text, 14) + statNumber(text, 15)) * tickNs);
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/status", self, task);
    if (readSmall(path, text, sizeof text) > 0) {
        for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            const char* at = std::strstr(text, key);
            if (at)
                time.slices += std::strtoull(at + std::strlen(key), nullptr, 10);
        }
    }
    return time;
}

// What the program's threads (but the watchdog's) and the processes it started had used at one
// moment, and what its threads that had ended by then had used.
struct Usage {
    static constexpr int kMaxTasks = 4096;
    int count = 0;
    TaskTime tasks[kMaxTasks];
    unsigned long long childTicks = 0;
    long long endedNs = 0;
};

long long processNs()
{
    rusage used;
    if (getrusage(RUSAGE_SELF, &used) != 0)
        return 0;
    return (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000000000LL +
           (used.ru_utime.tv_usec + used.ru_stime.tv_usec) * 1000LL;
}

void takeUsage(long self, long ownTask, Usage& usage)
{
    usage.count = 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/task", self);
    long long liveNs = 0;
    bool exact = true;
    forEachNumber(path, [&](long task) {
        const TaskTime time = taskTime(self, task);
        liveNs += (long long)time.runNs;
        exact = exact && time.exact;
        if (task != ownTask && usage.count < Usage::kMaxTasks)
            usage.tasks[usage.count++] = time;
    });
    // The process's time counts its ended threads too: what is more than its live threads' is
    // theirs (where the threads' times are the scheduler's exact ones; clock ticks summed over
    // many threads would drift from it).
    usage.endedNs = exact ? std::max(0LL, processNs() - liveNs) : 0;
    usage.childTicks = childTicks(self, 0);
}

// The work done between two moments, in CPU seconds: every process the program started, and
// each of its threads that did some, but not the threads that only wake up now and then to look
// (a silent sound output's pacing, a poll of a file at its end, a frame of a stopped picture), a
// few tens of microseconds each time, hundreds of times a second.
double workBetween(const Usage& before, const Usage& after, double seconds)
{
    // A thread that ran for longer than this each time it was put on a CPU, or used this share
    // of one core, worked.
    constexpr double kWorkSliceNs = 100e3;
    constexpr double kWorkShare = 0.25;
    static const double tick = double(sysconf(_SC_CLK_TCK));
    double work = 0;
    if (after.childTicks > before.childTicks)
        work += double(after.childTicks - before.childTicks) / tick;
    // A thread that worked and ended meanwhile (a busy thread a join waited for) is gone from the
    // list of threads, its work with it: the process's own count keeps it.
    constexpr long long kEndedNoiseNs = 20000000;
    if (after.endedNs > before.endedNs + kEndedNoiseNs)
        work += double(after.endedNs - before.endedNs) / 1e9;
    for (int i = 0; i < after.count; ++i) {
        const TaskTime& now = after.tasks[i];
        TaskTime then;
        for (int j = 0; j < before.count; ++j) {
            if (before.tasks[j].task == now.task) {
                then = before.tasks[j];
                break;
            }
        }
        if (now.runNs < then.runNs || now.slices < then.slices)
            continue;
        const double ran = double(now.runNs - then.runNs);
        const unsigned long long slices = now.slices - then.slices;
        // A working thread's time waiting for a CPU is work it was kept from: on a machine loaded
        // past its cores a busy thread may get less than the idle share, and it has not stopped.
        const double waited = now.waitNs > then.waitNs ? double(now.waitNs - then.waitNs) : 0.0;
        if (slices == 0 || ran / double(slices) >= kWorkSliceNs || ran >= kWorkShare * seconds * 1e9)
            work += (ran + waited) / 1e9;
    }
    return work;
}

// The call a thread waits in, from /proc/<pid>/task/<tid>/syscall: its number and its first
// four arguments; number -1 while it runs (or when unknown).
struct Call {
    long number = -1;
    unsigned long long args[4] = {};
};

Call callOf(long self, long task)
{
    Call call;
    char path[96];
    char text[512];
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/syscall", self, task);
    if (readSmall(path, text, sizeof text) <= 0)
        return call;
    char* at = text;
    char* end = nullptr;
    const long number = std::strtol(at, &end, 10);
    if (end == at)
        return call;
    call.number = number;
    at = end;
    for (unsigned long long& arg : call.args) {
        arg = std::strtoull(at, &end, 16);
        if (end == at)
            break;
        at = end;
    }
    return call;
}

// A futex wait with no time limit: a mutex's take, a condition's wait, a join. (A wait with a
// limit ends by itself, and one that never comes back is never a timed one.)
bool untimedFutexWait(const Call& call)
{
    if (call.number != SYS_futex || call.args[3] != 0)
        return false;
    const unsigned long long command = call.args[1] & ~(128ull | 256ull); // private, realtime clock
    return command == 0 || command == 6 || command == 9 || command == 11 || command == 13;
    // FUTEX_WAIT, FUTEX_LOCK_PI, FUTEX_WAIT_BITSET, FUTEX_WAIT_REQUEUE_PI, FUTEX_LOCK_PI2
}

// Whether a thread of the program waits for a child process to end: then the program waits
// for the child, however still both are (a sleeping helper, a server's answer).
bool waitsForAChild(long self)
{
    bool waits = false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/task", self);
    forEachNumber(path, [&](long task) {
        const long number = callOf(self, task).number;
        waits = waits || number == SYS_wait4 || number == SYS_waitid;
    });
    return waits;
}

struct MainThread {
    bool inFutexWait = false;
    unsigned long long switches = 0;
};

MainThread mainThread(long self)
{
    MainThread state;
    char path[96];
    char text[4096];
    state.inFutexWait = untimedFutexWait(callOf(self, self));
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/status", self, self);
    if (readSmall(path, text, sizeof text) > 0) {
        for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            const char* at = std::strstr(text, key);
            if (at)
                state.switches += std::strtoull(at + std::strlen(key), nullptr, 10);
        }
    }
    return state;
}

void printThreads(long self)
{
    std::fprintf(stderr, "threads (id, name, state, kernel wait, call):\n");
    char path[96];
    forEachNumber("/proc/self/task", [&](long task) {
        char name[64] = "";
        char stat[1024] = "";
        char wchan[128] = "";
        char call[256] = "";
        std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/comm", self, task);
        readSmall(path, name, sizeof name);
        std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/stat", self, task);
        readSmall(path, stat, sizeof stat);
        std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/wchan", self, task);
        readSmall(path, wchan, sizeof wchan);
        std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/syscall", self, task);
        readSmall(path, call, sizeof call);
        for (char* text : {name, call})
            if (char* newline = std::strchr(text, '\n'))
                *newline = 0;
        const char* state = statField(stat, 3);
        std::fprintf(stderr, "  %ld %s %c %s [%s]\n", task, name, state ? *state : '?', wchan, call);
    });
}

// The processes the program started that are left (a server, a helper, its own X server), with
// each one's state and the call it waits in.
void printChildren(long self)
{
    std::fprintf(stderr, "processes of its own left (id, state, call, command):\n");
    forEachChild(self, [](long child) {
        char path[96];
        char stat[1024] = "";
        char call[256] = "";
        char command[512] = "";
        std::snprintf(path, sizeof path, "/proc/%ld/stat", child);
        readSmall(path, stat, sizeof stat);
        std::snprintf(path, sizeof path, "/proc/%ld/syscall", child);
        readSmall(path, call, sizeof call);
        std::snprintf(path, sizeof path, "/proc/%ld/cmdline", child);
        const ssize_t length = readSmall(path, command, sizeof command);
        for (ssize_t i = 0; i + 1 < length; ++i)
            if (!command[i])
                command[i] = ' ';
        if (char* newline = std::strchr(call, '\n'))
            *newline = 0;
        const char* state = statField(stat, 3);
        std::fprintf(stderr, "  %ld %c [%s] %s\n", child, state ? *state : '?', call, command);
    });
}

// Every thread's stack, then the abort, which ends the program as it is.
[[noreturn]] void abortWithStacks(long self, const char* failed)
{
    printEveryStack(self, "hang watchdog");
    std::signal(SIGABRT, SIG_DFL);
    std::fprintf(stderr, "%s", failed);
    std::fflush(stderr);
    std::abort();
}

// Since when the program's end has been under way (the steady clock's nanoseconds), 0 while its
// tests run.
std::atomic<long long> g_endSinceNs{0};

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The end has gone on longer than its bound: however it waits, it is reported and ended here.
[[noreturn]] void reportTheEnd(long self, double endFor)
{
    std::fprintf(stderr,
                 "\nhang watchdog: the program's end after its tests has stopped: it has not ended %.1f s after "
                 "them (TQ_END_SECONDS). Every thread:\n",
                 endFor);
    printThreads(self);
    printChildren(self);
    abortWithStacks(self, "hang watchdog: the program's end failed: it did not end (above); aborting\n");
}

void watch(double stillSeconds, double endSeconds)
{
    prctl(PR_SET_NAME, "tq-hang-watch");
    const long self = long(getpid());
    const long ownTask = long(syscall(SYS_gettid));
    // A tenth of one core: no more than a stopped picture's frames, a few timers. A thread that
    // works or a process that does (an encoder, a fixture's ffmpeg, a server that answers) takes
    // more, also beside the other tests' load.
    constexpr double kIdleShare = 0.10;
    static Usage atStill;
    static Usage now;
    // The stretch the test's thread has been still for, once it is (what its threads and
    // processes had used then is taken only then: the test's thread mostly moves).
    bool stretch = false;
    auto stillSince = std::chrono::steady_clock::now();
    MainThread last = mainThread(self);
    char name[512];
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto at = std::chrono::steady_clock::now();
        const long long endSince = g_endSinceNs.load();
        if (endSeconds > 0 && endSince > 0 && double(steadyNs() - endSince) / 1e9 >= endSeconds)
            reportTheEnd(self, double(steadyNs() - endSince) / 1e9);
        // The end is judged by its own bound (where it has one): a wait there for the X server,
        // a thread or the application object is no test's.
        if (stillSeconds <= 0 || (endSeconds > 0 && endSince > 0))
            continue;
        const MainThread state = mainThread(self);
        const bool still = state.inFutexWait && last.inFutexWait && state.switches == last.switches &&
                           !waitsForAChild(self);
        last = state;
        if (!still) {
            stretch = false;
            continue;
        }
        if (!stretch) {
            stretch = true;
            stillSince = at;
            takeUsage(self, ownTask, atStill);
            continue;
        }
        const double stillFor = std::chrono::duration<double>(at - stillSince).count();
        if (stillFor < stillSeconds)
            continue;
        takeUsage(self, ownTask, now);
        const double work = workBetween(atStill, now, stillFor);
        if (work >= kIdleShare * stillFor) {
            // Still working: the wait is judged again over the next stretch.
            stillSince = at;
            atStill = now;
            continue;
        }
        std::fprintf(stderr,
                     "\nhang watchdog: %s has stopped: its thread has waited in one futex wait (with no time "
                     "limit) for %.1f s while the program's threads and the processes it started did %.2f s of "
                     "work. Every thread:\n",
                     testUnderWay(name, sizeof name), stillFor, work);
        printThreads(self);
        char failed[640];
        std::snprintf(failed, sizeof failed, "hang watchdog: %s failed: its threads stopped (above); aborting\n",
                      testUnderWay(name, sizeof name));
        abortWithStacks(self, failed);
    }
}

} // namespace

void startHangWatchdog()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    const double stillSeconds = secondsFromEnvironment("TQ_HANG_SECONDS", 30);
    const double endSeconds = secondsFromEnvironment("TQ_END_SECONDS", 60);
    if (stillSeconds <= 0 && endSeconds <= 0)
        return;
    trackTestUnderWay();
    std::thread(watch, stillSeconds, endSeconds).detach();
}

void watchTheEnd()
{
    long long expected = 0;
    g_endSinceNs.compare_exchange_strong(expected, steadyNs());
}

} // namespace tqtest
