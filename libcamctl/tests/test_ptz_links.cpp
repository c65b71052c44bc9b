// Camera links on real transports: a pseudo-terminal pair for the serial line (the link opens
// the slave, the test reads the master), a TCP camera on 127.0.0.1, a UDP camera on 127.0.0.2
// with a stranger on 127.0.0.3.
#include "libcamctl/link/PtzControl.h"
#include "libcamctl/registry/PtzManager.h"
#include "PtzTestSupport.h"
#include "testsupport/LogCapture.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace ptztest;
using tqtest::LogCapture;

namespace {

// A raw pseudo-terminal pair; the link opens the slave by its path.
struct Pty {
    // On failure the path stays empty, which is what a test has to check before it uses the pair.
    Pty()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        // Raw mode switches off the terminal's own processing. Without it an output byte 0A, such
        // as tilt speed 10, could reach the master as 0D 0A.
        termios raw {};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        // Set last, so a non-empty path means that both ends are open.
        path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    // Reads from the master until `count` bytes came or the time is up (events keep running).
    QByteArray read(int count, int timeoutMs = 3000)
    {
        // May return more than `count` bytes when more were waiting, or fewer when the time ran
        // out, so comparing the result also catches surplus bytes that have already arrived.
        QByteArray got;
        pumpUntil(
            [&] {
                // A poll with timeout 0 takes only what is there now; the waiting is left to
                // pumpUntil, which keeps the link's events running between rounds.
                char buffer[256];
                pollfd p {master, POLLIN, 0};
                while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
                    const ssize_t n = ::read(master, buffer, sizeof buffer);
                    if (n <= 0)
                        break;
                    got.append(buffer, int(n));
                }
                return got.size() >= count;
            },
            timeoutMs);
        return got;
    }
    // -1 marks an end that is not open, and the destructor skips it.
    int master = -1;
    int slave = -1;
    QString path;
};

// Baud rate 9600, VISCA and address 1 come from defaultSetting; the port matters for TCP and UDP
// links only.
PtzSettings linkSettings(int type, const QString& name, int port = 0)
{
    PtzSettings settings = PtzManager::defaultSetting();
    settings.type = type;
    settings.portName = name;
    settings.port = port;
    return settings;
}

// Waits up to pumpUntil's 3 seconds for one datagram. When none comes the result is empty and the
// two output arguments keep their values.
QByteArray readUdp(QUdpSocket& socket, QHostAddress* from = nullptr, quint16* fromPort = nullptr)
{
    if (!pumpUntil([&] { return socket.hasPendingDatagrams(); }))
        return QByteArray();
    const QNetworkDatagram datagram = socket.receiveDatagram();
    if (from)
        *from = datagram.senderAddress();
    if (fromPort)
        *fromPort = quint16(datagram.senderPort());
    return datagram.data();
}

} // namespace

// The same open link sends a Pelco-D and then a VISCA frame: the protocol argument of each call
// picks the builder, while the settings say VISCA throughout.
TEST(PtzLinks, SerialLineCarriesPelcoDAndViscaFrames)
{
    // Declared before the link, so it is destroyed after it and the terminal outlives the open
    // port.
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty()) << "openpty failed";
    LogCapture log;
    PtzControl link;
    PtzSettings settings = linkSettings(PtzSettings::LINK_SERIAL, pty.path);
    settings.baudRate = 9600;
    ASSERT_TRUE(link.openSerialPort(settings)) << qPrintable(LogCapture::all());
    link.command(PELCO_D, cmd(PtzCommand::PRESET_RECALL, 2, 1));
    EXPECT_EQ(spaced(pty.read(7)), "FF 02 00 07 00 01 0A");
    link.command(VISCA, cmd(PtzCommand::UP, 1, 0, 12, 10));
    EXPECT_EQ(spaced(pty.read(9)), "81 01 06 01 0C 0A 03 01 FF");
    // The success message may come only once the event loop has run, so it is waited for, not
    // checked at once.
    EXPECT_TRUE(pumpUntil([] { return LogCapture::has(QtDebugMsg, "Data successfully sent to port " + QString()); }));
    EXPECT_TRUE(LogCapture::warnings().isEmpty()) << qPrintable(LogCapture::all());

    // A failed open returns false and warns, yet the link still reports the settings it was given.
    PtzControl missing;
    EXPECT_FALSE(missing.openSerialPort(linkSettings(PtzSettings::LINK_SERIAL, "/dev/tq-no-such-port")));
    EXPECT_TRUE(LogCapture::has(QtWarningMsg, "Can't open /dev/tq-no-such-port, error code"));
    EXPECT_EQ(missing.settings().portName, "/dev/tq-no-such-port") << "settings are kept when opening fails";
}

TEST(PtzLinks, TcpCameraGetsCommandsAndAClosedCameraMakesWritesWarn)
{
    // listen() without a port takes a free one, which serverPort() then reports to the link
    // settings.
    QTcpServer camera;
    ASSERT_TRUE(camera.listen(QHostAddress::LocalHost));
    LogCapture log;
    PtzControl link;
    ASSERT_TRUE(link.openSerialPort(linkSettings(PtzSettings::LINK_TCP, "127.0.0.1", camera.serverPort())));
    ASSERT_TRUE(camera.waitForNewConnection(3000));
    QTcpSocket* peer = camera.nextPendingConnection();
    link.command(VISCA, cmd(PtzCommand::PRESET_RECALL, 1, 4));
    link.command(VISCA_OVER_IP, cmd(PtzCommand::POWER_ON));
    QByteArray got;
    // TCP keeps no packet boundaries, so the test gathers bytes until both commands are in: 7 for
    // the VISCA packet plus 8 + 6 for the one over IP makes 21.
    pumpUntil([&] {
        got += peer->readAll();
        return got.size() >= 21;
    });
    // The number in the second packet is 1: the plain VISCA command before it did not advance the
    // VISCA-over-IP counter.
    EXPECT_EQ(spaced(got), "81 01 04 3F 02 04 FF 01 00 00 06 00 00 00 01 81 01 04 00 02 FF");

    peer->close();
    // The link learns of the closed connection through the event loop; writing before that could
    // still succeed without a warning.
    ASSERT_TRUE(pumpUntil([] { return LogCapture::has(QtInfoMsg, "The PTZ camera is disconnected."); }));
    link.command(VISCA, cmd(PtzCommand::PAN_TILT_STOP));
    EXPECT_TRUE(LogCapture::has(QtWarningMsg, "Failed to write the data to port, error:")) << qPrintable(LogCapture::all());

    PtzControl refused;
    // Read before close(), because a server that no longer listens reports port 0.
    const quint16 closedPort = camera.serverPort();
    camera.close();
    EXPECT_FALSE(refused.openSerialPort(linkSettings(PtzSettings::LINK_TCP, "127.0.0.1", closedPort)));
    EXPECT_TRUE(LogCapture::has(QtWarningMsg, "Can not connect to the specific camera, error code"));
}

// The camera has its own loopback address because the link binds the camera's port number locally
// as well; on one shared address the two sockets would compete for it.
TEST(PtzLinks, UdpCameraGetsTheStartPacketFirstAndOnlyItsRepliesAreRead)
{
    QUdpSocket camera;
    ASSERT_TRUE(camera.bind(QHostAddress("127.0.0.2"), 0)) << "loopback 127.0.0.2 is not usable";
    const quint16 port = camera.localPort();
    LogCapture log;
    PtzControl link;
    ASSERT_TRUE(link.openSerialPort(linkSettings(PtzSettings::LINK_UDP, "127.0.0.2", port))) << qPrintable(LogCapture::all());
    QHostAddress from;
    quint16 fromPort = 0;
    // Opening alone sends this packet, before any command is given.
    EXPECT_EQ(spaced(readUdp(camera, &from, &fromPort)), "02 00 00 01 00 00 00 00 01");
    // The link sends from the camera port on the interface toward the camera.
    EXPECT_EQ(fromPort, port);
    EXPECT_EQ(from.toString(), "127.0.0.1");
    link.command(VISCA_OVER_IP, cmd(PtzCommand::PRESET_RECALL, 1, 0));
    // The first command still has number 1, so the start packet does not use up a number of the
    // builder.
    EXPECT_EQ(spaced(readUdp(camera)), "01 00 00 07 00 00 00 01 81 01 04 3F 02 00 FF");

    // Replies: the camera's own are read; a stranger's address, or the camera's address from
    // another port, are dropped.
    QUdpSocket stranger, otherPort;
    // Each false sender differs from the camera in one respect only: this one has the right port
    // and a wrong address, the next the right address and another port. A check of just one of the
    // two would let one of them through.
    ASSERT_TRUE(stranger.bind(QHostAddress("127.0.0.3"), port));
    ASSERT_TRUE(otherPort.bind(QHostAddress("127.0.0.2"), 0));
    const QByteArray ack = hex("90 41 FF");
    stranger.writeDatagram(ack, from, port);
    otherPort.writeDatagram(ack, from, port);
    camera.writeDatagram(ack, from, port);
    camera.writeDatagram(hex("90 51 FF"), from, port);
    // Waits for both outcomes together: two camera datagrams counted and two others logged as
    // dropped, whatever order they are handled in.
    EXPECT_TRUE(pumpUntil([&] { return link.cameraReplies() == 2 && LogCapture::count(QtDebugMsg, "stranger") == 2; }))
        << link.cameraReplies() << qPrintable(LogCapture::all());
    // Leaves time for a late datagram to raise the count past 2.
    pumpFor(100);
    EXPECT_EQ(link.cameraReplies(), 2);
    EXPECT_TRUE(LogCapture::warnings().isEmpty()) << qPrintable(LogCapture::all());
}

// Opening succeeds although the link is given a host name and not an address; the trouble shows
// only as one warning for each write.
TEST(PtzLinks, HostNameUdpLinkWarnsOnEveryWrite)
{
    // Binding to port 0 finds a free port. The probe is closed again because the link needs that
    // number as its own local port.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 port = probe.localPort();
    probe.close();
    LogCapture log;
    PtzControl link;
    ASSERT_TRUE(link.openSerialPort(linkSettings(PtzSettings::LINK_UDP, "localhost", port)));
    // This first warning comes from the write made while opening; the command below adds the
    // second.
    EXPECT_EQ(LogCapture::count(QtWarningMsg, "Failed to write the data to port, error:"), 1) << qPrintable(LogCapture::all());
    link.command(VISCA, cmd(PtzCommand::POWER_ON));
    EXPECT_EQ(LogCapture::count(QtWarningMsg, "Failed to write the data to port, error:"), 2);
}

TEST(PtzLinks, UnopenedNdiAndUnknownLinksAndProtocolsWriteNothing)
{
    // A listening camera is there so that a connection made by mistake would be seen.
    QTcpServer camera;
    ASSERT_TRUE(camera.listen(QHostAddress::LocalHost));
    LogCapture log;
    PtzControl unopened;
    EXPECT_EQ(unopened.settings().type, -1);
    unopened.command(VISCA, cmd(PtzCommand::POWER_ON));
    EXPECT_EQ(unopened.write(hex("81 01 FF")), 0);

    PtzControl ndi;
    PtzSettings settings = PtzManager::ndiSetting();
    // Given the port of a real listener to show that the link type alone decides: an NDI link
    // opens successfully but connects to nothing.
    settings.port = camera.serverPort();
    EXPECT_TRUE(ndi.openSerialPort(settings));
    ndi.command(VISCA, cmd(PtzCommand::POWER_ON));
    EXPECT_EQ(ndi.write(hex("81 01 FF")), 0);
    EXPECT_FALSE(camera.waitForNewConnection(100));

    PtzControl tcp;
    ASSERT_TRUE(tcp.openSerialPort(linkSettings(PtzSettings::LINK_TCP, "127.0.0.1", camera.serverPort())));
    ASSERT_TRUE(camera.waitForNewConnection(3000));
    QTcpSocket* peer = camera.nextPendingConnection();
    // The value 3 lies within the range of the enum, whose largest enumerator 2 needs two bits, so
    // the cast is well defined.
    tcp.command(CameraProtocol(3), cmd(PtzCommand::POWER_ON)); // no builder
    tcp.command(PELCO_D, cmd(19));                            // no such kind
    tcp.command(VISCA, cmd(-1));
    // TCP keeps the order of writes, so bytes from the three calls above would arrive ahead of
    // this frame and spoil the comparison.
    tcp.command(PELCO_D, cmd(PtzCommand::POWER_OFF, 1));      // the marker that does arrive
    QByteArray got;
    pumpUntil([&] {
        got += peer->readAll();
        return got.size() >= 7;
    });
    // A short extra wait and a second read catch bytes that follow the marker.
    pumpFor(50);
    got += peer->readAll();
    EXPECT_EQ(spaced(got), "FF 01 08 00 00 00 09");
    EXPECT_TRUE(LogCapture::warnings().isEmpty()) << qPrintable(LogCapture::all());
}
