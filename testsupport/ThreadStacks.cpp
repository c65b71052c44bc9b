#include "testsupport/ThreadStacks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tqtest {

void printEveryStack(long self, const char* who)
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
        std::fprintf(stderr, "%s: gdb could not be run (%s): no stacks; scripts/setup --test installs it\n", who,
                     std::strerror(failed));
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
    std::fprintf(stderr, "%s: gdb did not finish in a minute\n", who);
    kill(gdb, SIGKILL);
    waitpid(gdb, nullptr, 0);
}

} // namespace tqtest
