#include "testsupport/ProcessReaper.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <initializer_list>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tqtest {

namespace {

// The write end of the watcher's pipe; the watcher reads group ids from it and takes its end
// for the program's.
int g_reaper = -1;

constexpr int kMaxGroups = 1024;

struct Group {
    pid_t id = 0;
    unsigned long long leaderStart = 0; // 0: the leader had already gone when it was handed over
};

// The fields of /proc/<pid>/stat after the command name: state, parent, group, ... start time.
struct ProcessStat {
    char state = 0;
    pid_t group = 0;
    unsigned long long start = 0;
};

bool readStat(pid_t pid, ProcessStat& stat)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[1024];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return false;
    text[n] = 0;
    const char* fields = std::strrchr(text, ')');
    if (!fields)
        return false;
    // Field 3 (the state) is the first after the name; the group is field 5, the start time 22.
    int field = 3;
    for (const char* at = fields + 1; *at; ++at) {
        if (*at != ' ')
            continue;
        ++field;
        const char* value = at + 1;
        if (field == 4)
            stat.state = *value;
        else if (field == 6)
            stat.group = pid_t(std::strtol(value, nullptr, 10));
        else if (field == 23) {
            stat.start = std::strtoull(value, nullptr, 10);
            return true;
        }
    }
    return false;
}

// Whether the group handed over is still the one that was handed over: a group id is not given
// to another group while any process of the first is left, so where the leader's id now names a
// process started later, the first group is gone.
bool stillTheGroup(const Group& group)
{
    ProcessStat leader;
    if (!readStat(group.id, leader))
        return true;
    return group.leaderStart == 0 || leader.start == group.leaderStart;
}

// Whether a process other than this one (and other than zombies) is left in one of the groups.
bool anyLeft(pid_t own, const Group* groups, int count)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    bool left = false;
    const pid_t self = getpid();
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = pid_t(std::strtol(entry->d_name, nullptr, 10));
        ProcessStat stat;
        if (pid <= 0 || pid == self || !readStat(pid, stat) || stat.state == 'Z')
            continue;
        if (stat.group == own)
            left = true;
        for (int i = 0; i < count && !left; ++i)
            left = stat.group == groups[i].id;
        if (left)
            break;
    }
    closedir(proc);
    return left;
}

void signalAll(pid_t own, const Group* groups, int count, int signal)
{
    for (int i = 0; i < count; ++i)
        if (stillTheGroup(groups[i]))
            kill(-groups[i].id, signal);
    kill(-own, signal);
}

[[noreturn]] void watch(int in, pid_t own)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE})
        std::signal(signal, SIG_IGN);
    prctl(PR_SET_NAME, "tq-test-reaper");
    // Nothing of the program's stays open here but the pipe and standard error (for the word
    // below): a pipe the test runner reads must close when the program and its children end.
    const int quiet = open("/dev/null", O_RDWR);
    if (quiet >= 0) {
        dup2(quiet, 0);
        dup2(quiet, 1);
    }
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != in)
            close(fd);

    static Group groups[kMaxGroups];
    int count = 0;
    for (;;) {
        int32_t id = 0;
        const ssize_t n = read(in, &id, sizeof id);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != ssize_t(sizeof id))
            break;
        if (id > 1 && count < kMaxGroups) {
            ProcessStat leader;
            groups[count].id = id;
            groups[count].leaderStart = readStat(id, leader) ? leader.start : 0;
            ++count;
        }
    }
    // The program is gone.
    if (!anyLeft(own, groups, count))
        _exit(0);
    std::fprintf(stderr, "test program ended with processes of its own still running: ending them\n");
    signalAll(own, groups, count, SIGTERM);
    for (int i = 0; i < 40 && anyLeft(own, groups, count); ++i)
        usleep(50000);
    for (int i = 0; i < count; ++i)
        if (stillTheGroup(groups[i]))
            kill(-groups[i].id, SIGKILL);
    // Last: the program's own group, this watcher with it.
    kill(-own, SIGKILL);
    _exit(0);
}

} // namespace

void startProcessReaper()
{
    if (g_reaper >= 0)
        return;
    if (getpgrp() != getpid())
        setpgid(0, 0);
    const pid_t own = getpgrp();
    if (own != getpid())
        return; // another's group: never end it
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    const pid_t watcher = fork();
    if (watcher < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (watcher == 0) {
        close(fds[1]);
        watch(fds[0], own);
    }
    close(fds[0]);
    g_reaper = fds[1];
}

void endGroupWithTheProgram(pid_t group)
{
    if (g_reaper < 0 || group <= 1)
        return;
    const int32_t id = int32_t(group);
    // Four bytes go through a pipe whole.
    while (write(g_reaper, &id, sizeof id) < 0 && errno == EINTR) {
    }
}

} // namespace tqtest
