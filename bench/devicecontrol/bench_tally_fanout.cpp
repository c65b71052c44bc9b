// One tally line to 50 clients of which 5 never read: the time each tallyCommand call takes on
// the calling thread, over 2000 lines, and what the readers and stallers end with. Target: the
// call under 5 ms (a form that waits for each slow client takes up to 1 s per client).
//
//   bench_tally_fanout [lines]
#include "BenchStats.h"
#include "libtally/server/FlexTally.h"
#include "libtally/server/TallyManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        qputenv("TQ_TALLY_PORT", QByteArray::number(probe.serverPort()));
    }
    TallyManager manager;
    if (manager.outputCount() != 1)
        return 1;
    const int readers = 45, stallers = 5;
    std::vector<int> fds;
    for (int i = 0; i < readers + stallers; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (i >= readers) {
            const int window = 2048;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        }
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(FlexTally::port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
            return 2;
        fds.push_back(fd);
    }
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents();

    // The readers drain on a thread of their own and count the lines they get.
    std::atomic<bool> stop {false};
    std::vector<long> got(readers, 0);
    std::thread drain([&] {
        char buffer[4096];
        while (!stop.load()) {
            for (int i = 0; i < readers; ++i) {
                pollfd p {fds[i], POLLIN, 0};
                while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
                    const ssize_t n = ::recv(fds[i], buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    for (ssize_t k = 0; k < n; ++k)
                        got[i] += buffer[k] == '\n';
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<double> us;
    QElapsedTimer t;
    const QString state = QStringLiteral("120000000000000000000000");
    for (int i = 0; i < lines; ++i) {
        t.start();
        manager.tallyCommand(state);
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
        QCoreApplication::processEvents();
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents();
    stop = true;
    drain.join();
    printPercentiles("tally line to 50 clients (5 stalled)", us, 5000);
    long least = got.empty() ? 0 : *std::min_element(got.begin(), got.end());
    std::printf("every reader got at least %ld of %d lines (+3 greeting)\n", least, lines);
    for (int fd : fds)
        ::close(fd);
    return 0;
}
