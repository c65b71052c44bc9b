#pragma once
// Clients that hold connections to a server open with a request that never ends, as hostile
// hosts do: each connects from one of the given local addresses in turn, sends the opening bytes
// and no more, and a connection the server closes is opened again at once. They run in a process of their own
// (forked, doing nothing but system calls), so that their files are not the test program's and
// the server's count alone; the process raises its own open-files limit and ends with the flood
// object, with the test program (also when it aborts), or when its parent is gone.
//
// Thread: the test's main thread.

#include <QByteArray>
#include <QHostAddress>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

namespace apptest {

class HalfOpenFlood {
public:
    struct Target {
        quint16 port;
        QByteArray opening; // what each connection sends, and nothing after
        int connections;
    };

    // from and to are IPv4 addresses of this machine (from 127.0.0.2 and 127.0.0.3 to
    // 127.0.0.1, say).
    HalfOpenFlood(const std::vector<QHostAddress>& from, const QHostAddress& to, const std::vector<Target>& targets)
        : m_targets(targets)
    {
        void* shared = mmap(nullptr, sizeof(Counters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return;
        m_counters = new (shared) Counters;
        // Everything the flooding process touches is made before the fork: it may not allocate.
        for (size_t t = 0; t < m_targets.size(); ++t)
            for (int i = 0; i < m_targets[t].connections; ++i)
                m_slots.push_back({int(t), Slot::Closed});
        m_polls.assign(m_slots.size(), pollfd{-1, 0, 0});
        for (const QHostAddress& host : from)
            m_from.push_back(address(host, 0));
        if (m_from.empty())
            return;
        m_firstPort = clientPorts();
        m_to.reserve(m_targets.size());
        for (const Target& target : m_targets)
            m_to.push_back(address(to, target.port));
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() == parent)
                run();
            _exit(0);
        }
    }
    ~HalfOpenFlood()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (m_counters)
            munmap(m_counters, sizeof(Counters));
    }
    HalfOpenFlood(const HalfOpenFlood&) = delete;
    HalfOpenFlood& operator=(const HalfOpenFlood&) = delete;

    bool started() const { return m_pid > 0 && m_counters; }
    int connectionsWanted() const { return int(m_slots.size()); }
    // Connections made so far, open now, and closed by the server, over every target.
    quint64 connects() const { return m_counters ? m_counters->connects.load() : 0; }
    int open() const { return m_counters ? m_counters->open.load() : 0; }
    quint64 closedByServer() const { return m_counters ? m_counters->closed.load() : 0; }

private:
    struct Counters {
        std::atomic<quint64> connects{0};
        std::atomic<quint64> closed{0};
        std::atomic<int> open{0};
    };
    struct Slot {
        enum State { Closed, Connecting, Open };
        int target;
        State state;
    };

    // The first of PortCount ports outside the system's ephemeral range: below it, or above it
    // when it starts too low.
    static int clientPorts()
    {
        int low = 32768, high = 60999;
        if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
            if (std::fscanf(range, "%d %d", &low, &high) != 2) {
                low = 32768;
                high = 60999;
            }
            std::fclose(range);
        }
        if (low - PortCount >= 1024)
            return low - PortCount;
        return std::min(high + 1, 65536 - PortCount);
    }

    static sockaddr_in address(const QHostAddress& host, quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(host.toIPv4Address());
        return a;
    }

    // The flooding process: system calls only.
    void run()
    {
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        for (;;) {
            for (size_t i = 0; i < m_slots.size(); ++i)
                if (m_slots[i].state == Slot::Closed)
                    openSlot(i);
            if (poll(m_polls.data(), nfds_t(m_polls.size()), 100) <= 0)
                continue;
            for (size_t i = 0; i < m_slots.size(); ++i) {
                const short events = m_polls[i].revents;
                if (!events || m_polls[i].fd < 0)
                    continue;
                if (m_slots[i].state == Slot::Connecting) {
                    int error = 0;
                    socklen_t size = sizeof error;
                    getsockopt(m_polls[i].fd, SOL_SOCKET, SO_ERROR, &error, &size);
                    if (error || (events & (POLLERR | POLLHUP))) {
                        closeSlot(i, false);
                        continue;
                    }
                    const QByteArray& opening = m_targets[size_t(m_slots[i].target)].opening;
                    if (::send(m_polls[i].fd, opening.constData(), size_t(opening.size()), MSG_NOSIGNAL) < 0) {
                        closeSlot(i, false);
                        continue;
                    }
                    m_slots[i].state = Slot::Open;
                    m_polls[i].events = POLLIN;
                    m_counters->connects++;
                    m_counters->open++;
                } else {
                    char buffer[4096];
                    const ssize_t got = ::recv(m_polls[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR)))
                        continue; // an answer: read on until the server closes
                    closeSlot(i, true);
                }
            }
        }
    }
    void openSlot(size_t i)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        const sockaddr_in& to = m_to[size_t(m_slots[i].target)];
        sockaddr_in from = m_from[i % m_from.size()];
        // The next free port of the flood's own range.
        bool bound = false;
        for (int attempt = 0; attempt < 16 && !bound; ++attempt) {
            from.sin_port = htons(quint16(m_firstPort + m_nextPort));
            m_nextPort = (m_nextPort + 1) % PortCount;
            bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0;
        }
        if (!bound ||
            (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
            ::close(fd);
            return;
        }
        m_polls[i] = pollfd{fd, POLLOUT, 0};
        m_slots[i].state = Slot::Connecting;
    }
    void closeSlot(size_t i, bool wasOpen)
    {
        ::close(m_polls[i].fd);
        m_polls[i] = pollfd{-1, 0, 0};
        m_slots[i].state = Slot::Closed;
        if (wasOpen) {
            m_counters->open--;
            m_counters->closed++;
        }
    }

    std::vector<Target> m_targets;
    std::vector<Slot> m_slots;
    std::vector<pollfd> m_polls;
    std::vector<sockaddr_in> m_to;
    std::vector<sockaddr_in> m_from;
    // The flood's client ports: a range beside the system's ephemeral one, so that the flood's
    // thousands of connections never hold a port the system hands to another program's server.
    enum { PortCount = 10000 };
    int m_firstPort = 20000;
    int m_nextPort = 0;
    Counters* m_counters = nullptr;
    pid_t m_pid = -1;
};

} // namespace apptest
