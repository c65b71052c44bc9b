/*
 * Starts helper servers as child processes and ties their lifetime to C++ objects. Both
 * constructors go through spawnQuiet and then wait for a sign that the server is up: a display
 * number on a pipe, or a socket that accepts a connection. Both destructors go through endProcess.
 * Failure is not thrown, so callers check display or ready before use. Pulse also changes the
 * process environment, so it has to be created before any client that should find its server.
 */
#pragma once
// The servers a device benchmark measures against, started and ended by the benchmark: a
// private Xvfb and a PulseAudio server in user mode with a 48 kHz null sink "null".

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace benchservers {

// Returns the child's pid, or -1 if it could not be started. The strings are taken by value
// because the argument array points into them and needs writable characters. If extraFd is given,
// the child sees it as descriptor extraTarget.
inline pid_t spawnQuiet(std::vector<std::string> argv, int extraFd = -1, int extraTarget = -1)
{
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (extraFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, extraFd, extraTarget);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline void endProcess(pid_t pid)
{
    // The guard matters: kill with 0 signals the caller's own process group, and with -1 every
    // process it may signal.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Allows 100 polls of 20 ms, about two seconds, for an orderly exit before SIGKILL. The
    // waitpid calls also reap the child, so no zombie remains.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Xvfb {
    explicit Xvfb(const char* size)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = spawnQuiet({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", size}, fds[1], 3);
        // The parent must drop its write end before reading. Otherwise a server that exits without
        // reporting would never produce end-of-file, and the read would block.
        close(fds[1]);
        char buffer[32] = {};
        const ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
        close(fds[0]);
        // The server writes the number with a newline, so "7\n" becomes ":7". If nothing arrives,
        // display stays empty.
        if (got > 0)
            display = ":" + QString::fromLatin1(buffer).trimmed();
    }
    ~Xvfb() { endProcess(pid); }
    pid_t pid = -1;
    QString display;
};

struct Pulse {
    Pulse()
    {
        const std::string dir = home.path().toStdString();
        const std::string socket = dir + "/native";
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        pid = spawnQuiet({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                          "--use-pid-file=no", "--system=false", "-F", "/dev/null",
                          "--load=module-null-sink sink_name=null rate=48000",
                          "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        // Tries to connect every 20 ms, up to 500 times or about ten seconds, because the socket
        // appears only some time after the spawn.
        for (int i = 0; i < 500; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socket.c_str());
            const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(fd);
            if (ok) {
                ready = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    }
    // The destructor body runs before members are destroyed, so the server has ended before its
    // home directory is removed.
    ~Pulse() { endProcess(pid); }
    QTemporaryDir home;
    pid_t pid = -1;
    bool ready = false;
};

} // namespace benchservers
