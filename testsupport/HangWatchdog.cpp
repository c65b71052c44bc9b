#include "testsupport/HangWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tqtest {

namespace {

// The test under way (gtest keeps its TestInfo for the program's life), or null between tests.
std::atomic<const ::testing::TestInfo*> g_test{nullptr};

class TestTracker : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override { g_test.store(&info); }
    void OnTestEnd(const ::testing::TestInfo&) override { g_test.store(nullptr); }
};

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

// CPU time in clock ticks of process pid (its threads, and its children it has waited for),
// and of every process below it.
unsigned long long treeTicks(long pid, int depth)
{
    char path[96];
    char text[1024];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    if (readSmall(path, text, sizeof text) <= 0)
        return 0;
    unsigned long long ticks = statNumber(text, 14) + statNumber(text, 15) + statNumber(text, 16) + statNumber(text, 17);
    if (depth > 16)
        return ticks;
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
            ticks += treeTicks(child, depth + 1);
            at = end;
        }
    });
    return ticks;
}

// The program's CPU time and that of every process it started, less the watchdog's own thread.
double usedSeconds(long self, long ownTask)
{
    static const double tick = double(sysconf(_SC_CLK_TCK));
    unsigned long long ticks = treeTicks(self, 0);
    char path[96];
    char text[1024];
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/stat", self, ownTask);
    if (readSmall(path, text, sizeof text) > 0) {
        const unsigned long long own = statNumber(text, 14) + statNumber(text, 15);
        ticks = ticks > own ? ticks - own : 0;
    }
    return double(ticks) / tick;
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

// Every thread's stack, by gdb attached to this program for a moment.
void printStacks(long self)
{
    // Where the kernel lets only a process's ancestors attach to it (Yama), its child may too.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    char pid[32];
    std::snprintf(pid, sizeof pid, "%ld", self);
    const char* args[] = {"gdb", "-batch", "-nx", "-q", "-iex", "set debuginfod enabled off", "-p", pid,
                          "-ex", "set pagination off", "-ex", "thread apply all bt 60", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    pid_t gdb = 0;
    std::fflush(stderr);
    const int failed = posix_spawnp(&gdb, "gdb", &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        std::fprintf(stderr, "hang watchdog: gdb could not be run (%s): no stacks; scripts/setup --test "
                             "installs it\n", std::strerror(failed));
        return;
    }
    // gdb on a large program with its debug information takes some seconds; a minute at most.
    for (int waited = 0; waited < 1200; ++waited) {
        int status = 0;
        const pid_t done = waitpid(gdb, &status, WNOHANG);
        if (done == gdb || (done < 0 && errno != EINTR))
            return;
        usleep(50000);
    }
    std::fprintf(stderr, "hang watchdog: gdb did not finish in a minute\n");
    kill(gdb, SIGKILL);
    waitpid(gdb, nullptr, 0);
}

const char* testName(char* out, size_t size)
{
    const ::testing::TestInfo* test = g_test.load();
    if (!test)
        std::snprintf(out, size, "(no test: the program before or after its tests)");
    else
        std::snprintf(out, size, "%s.%s", test->test_suite_name(), test->name());
    return out;
}

void watch(double stillSeconds, double lateSeconds)
{
    prctl(PR_SET_NAME, "tq-hang-watch");
    const long self = long(getpid());
    const long ownTask = long(syscall(SYS_gettid));
    // A fiftieth of one core: a few threads woken now and then by their timers, no work.
    constexpr double kIdleShare = 0.02;
    const auto started = std::chrono::steady_clock::now();
    auto stillSince = started;
    double usedAtStill = usedSeconds(self, ownTask);
    MainThread last = mainThread(self);
    bool lateTold = false;
    char name[512];
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const auto now = std::chrono::steady_clock::now();
        const MainThread state = mainThread(self);
        const double used = usedSeconds(self, ownTask);
        const bool still = state.inFutexWait && last.inFutexWait && state.switches == last.switches &&
                           !waitsForAChild(self);
        last = state;
        if (!still || used < usedAtStill) {
            stillSince = now;
            usedAtStill = used;
        }
        const double stillFor = std::chrono::duration<double>(now - stillSince).count();
        if (stillSeconds > 0 && stillFor >= stillSeconds && used - usedAtStill < kIdleShare * stillFor) {
            std::fprintf(stderr,
                         "\nhang watchdog: %s has stopped: its thread has waited in one futex wait (with no time "
                         "limit) for %.1f s "
                         "while the program and the processes it started used %.2f s of CPU. Every thread:\n",
                         testName(name, sizeof name), stillFor, used - usedAtStill);
            printThreads(self);
            printStacks(self);
            std::fprintf(stderr, "hang watchdog: %s failed: its threads stopped (above); aborting\n",
                         testName(name, sizeof name));
            std::fflush(stderr);
            std::abort();
        }
        const double age = std::chrono::duration<double>(now - started).count();
        if (lateSeconds > 0 && age >= lateSeconds && !lateTold) {
            lateTold = true;
            std::fprintf(stderr, "\nhang watchdog: the program still runs after %.0f s, in %s. Every thread:\n", age,
                         testName(name, sizeof name));
            printThreads(self);
            printStacks(self);
        }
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
    const double lateSeconds = secondsFromEnvironment("TQ_HANG_LATE_SECONDS", 240);
    if (stillSeconds <= 0 && lateSeconds <= 0)
        return;
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestTracker);
    std::thread(watch, stillSeconds, lateSeconds).detach();
}

} // namespace tqtest
