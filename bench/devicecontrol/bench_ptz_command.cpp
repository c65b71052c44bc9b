// A camera command from PtzControl::command to the bytes read by a loopback camera, over TCP
// and over UDP (VISCA over IP), 2000 commands each. Target: p99 under 1 ms.
//
//   bench_ptz_command [count]
#include "BenchStats.h"
#include "libcamctl/link/PtzControl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

PtzCommand drive(int i)
{
    PtzCommand c;
    c.type = PtzCommand::UP_LEFT + i % 8;
    c.panSpeed = 1 + i % 24;
    c.tiltSpeed = 1 + i % 24;
    return c;
}

// Runs the event loop until `count` bytes can be read from fd.
bool readBytes(int fd, int count)
{
    char buffer[256];
    int got = 0;
    QElapsedTimer limit;
    limit.start();
    while (got < count && limit.elapsed() < 1000) {
        QCoreApplication::processEvents();
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0)
                got += int(n);
        }
    }
    return got >= count;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;

    // TCP: the camera is a plain socket accepted from a loopback server.
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        PtzControl link;
        PtzSettings settings;
        settings.type = PtzSettings::LINK_TCP;
        settings.portName = QStringLiteral("127.0.0.1");
        settings.port = server.serverPort();
        if (!link.openSerialPort(settings) || !server.waitForNewConnection(2000))
            return 1;
        QTcpSocket* peer = server.nextPendingConnection();
        const int fd = int(peer->socketDescriptor());
        std::vector<double> us;
        QElapsedTimer t;
        for (int i = 0; i < count; ++i) {
            t.start();
            link.command(VISCA, drive(i));
            if (!readBytes(fd, 9))
                return 2;
            us.push_back(double(t.nsecsElapsed()) / 1000.0);
        }
        printPercentiles("TCP VISCA command to camera", us, 1000);
    }
    // UDP: VISCA over IP to a camera on 127.0.0.2.
    {
        QUdpSocket camera;
        if (!camera.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0))
            return 3;
        PtzControl link;
        PtzSettings settings;
        settings.type = PtzSettings::LINK_UDP;
        settings.portName = QStringLiteral("127.0.0.2");
        settings.port = camera.localPort();
        if (!link.openSerialPort(settings))
            return 4;
        const int fd = int(camera.socketDescriptor());
        readBytes(fd, 9); // the start packet
        std::vector<double> us;
        QElapsedTimer t;
        for (int i = 0; i < count; ++i) {
            t.start();
            link.command(VISCA_OVER_IP, drive(i));
            if (!readBytes(fd, 17))
                return 5;
            us.push_back(double(t.nsecsElapsed()) / 1000.0);
        }
        printPercentiles("UDP VISCA-over-IP command to camera", us, 1000);
    }
    return 0;
}
