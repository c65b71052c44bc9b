/*
 * Opens one transport according to the settings' type and sends on it the bytes that a protocol
 * builder makes for a command. Control runs from command through writeData, which logs failures,
 * to write, which does the plain transport call. On a serial line the outcome arrives later:
 * m_writeData, m_bytesWritten and m_timer tie writeData to handleBytesWritten and handleTimeout.
 * On UDP, m_cameraAddress is set by openUdp and serves both as the destination and as the filter
 * for incoming datagrams.
 */
#include "libcamctl/link/PtzControl.h"

#include "libcamctl/linux/LocalRoute.h"
#include "libcamctl/protocols/PelcoD.h"
#include "libcamctl/protocols/Visca.h"
#include "libcamctl/protocols/ViscaOverIP.h"

#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

namespace {

// Upper limit for the blocking wait in openTcp, during which the calling thread's event loop
// stands still.
constexpr int kConnectWaitMs = 2000;

// Resets the camera's VISCA-over-IP sequence number: payload type 02 00, length 1, sequence 0,
// payload 01. Every UDP link sends it when it opens.
const QByteArray& startPacket()
{
    // The length is given because the packet contains zero bytes; without it the text would end at
    // the first of them.
    static const QByteArray packet("\x02\x00\x00\x01\x00\x00\x00\x00\x01", 9);
    return packet;
}

} // namespace

// The sockets and the serial port get no parent, so the destructor must delete them. The timer is
// a child of this object and goes with it.
PtzControl::PtzControl(QObject* parent)
    : QObject(parent), m_tcpSocket(new QTcpSocket), m_udpSocket(new QUdpSocket), m_serialPort(new QSerialPort),
      m_timer(new QTimer(this))
{
    m_protocols << new Visca << new ViscaOverIP << new PelcoD;
}

PtzControl::~PtzControl()
{
    // The builders are plain pointers in a list that does not own them. The transports are deleted
    // here, while the other members still exist, so a slot called by a closing transport finds
    // them intact.
    qDeleteAll(m_protocols);
    m_protocols.clear();
    delete m_tcpSocket;
    delete m_udpSocket;
    delete m_serialPort;
}

bool PtzControl::openSerialPort(const PtzSettings& settings)
{
    // Must come first: the open functions take no arguments and read m_settings, as do later
    // writes.
    m_settings = settings;
    switch (m_settings.type) {
    case PtzSettings::LINK_SERIAL: return openSerial();
    case PtzSettings::LINK_TCP: return openTcp();
    case PtzSettings::LINK_UDP: return openUdp();
    default: return true;
    }
}

bool PtzControl::openSerial()
{
    m_serialPort->setPortName(m_settings.portName);
    m_serialPort->setBaudRate(m_settings.baudRate, QSerialPort::AllDirections);
    // Opened for writing only, since replies are not read on a serial line.
    if (!m_serialPort->open(QIODevice::WriteOnly)) {
        qWarning().noquote() << tr("Can't open %1, error code %2").arg(m_settings.portName).arg(int(m_serialPort->error()));
        return false;
    }
    // Single shot, so a stalled write is reported once and not again every interval.
    m_timer->setSingleShot(true);
    // The unique connections keep a second open from making each slot run twice per signal.
    connect(m_serialPort, &QSerialPort::bytesWritten, this, &PtzControl::handleBytesWritten, Qt::UniqueConnection);
    connect(m_serialPort, &QSerialPort::errorOccurred, this, &PtzControl::handleError, Qt::UniqueConnection);
    connect(m_timer, &QTimer::timeout, this, &PtzControl::handleTimeout, Qt::UniqueConnection);
    return true;
}

bool PtzControl::openTcp()
{
    m_tcpSocket->connectToHost(m_settings.portName, quint16(m_settings.port), QIODevice::ReadWrite,
                               QAbstractSocket::AnyIPProtocol);
    // connectToHost only starts the attempt, so the result is known after this wait. portName
    // holds the host here, not a serial device.
    if (!m_tcpSocket->waitForConnected(kConnectWaitMs)) {
        qWarning().noquote() << tr("Can not connect to the specific camera, error code %1").arg(m_tcpSocket->errorString());
        // Drops the half-made connection at once, so the socket is unconnected again for another
        // attempt.
        m_tcpSocket->abort();
        return false;
    }
    connect(m_tcpSocket, &QTcpSocket::connected, this, &PtzControl::clientConnect, Qt::UniqueConnection);
    connect(m_tcpSocket, &QTcpSocket::disconnected, this, &PtzControl::clientDisconnect, Qt::UniqueConnection);
    return true;
}

bool PtzControl::openUdp()
{
    connect(m_udpSocket, &QUdpSocket::errorOccurred, this, &PtzControl::onSocketError, Qt::UniqueConnection);
    // The camera answers on the port it was sent from, so the link binds that port; toward a
    // camera with a known address only on the interface that reaches it.
    m_cameraAddress = QHostAddress(m_settings.portName);
    QHostAddress local = localAddressToward(m_cameraAddress, quint16(m_settings.port));
    // The address is null when portName is a host name, when the camera's address is not IPv4, or
    // when no route was found. The link then listens on all IPv4 interfaces.
    if (local.isNull())
        local = QHostAddress(QHostAddress::AnyIPv4);
    if (!m_udpSocket->bind(local, quint16(m_settings.port))) {
        qWarning().noquote() << tr("Can not connect to the specific camera, error code %1").arg(m_udpSocket->errorString());
        return false;
    }
    connect(m_udpSocket, &QUdpSocket::readyRead, this, &PtzControl::udpReadyRead, Qt::UniqueConnection);
    connect(m_udpSocket, &QUdpSocket::connected, this, &PtzControl::clientConnect, Qt::UniqueConnection);
    connect(m_udpSocket, &QUdpSocket::disconnected, this, &PtzControl::clientDisconnect, Qt::UniqueConnection);
    // Only after the bind: writeData drops UDP data while the socket is not in the bound state.
    writeData(startPacket());
    return true;
}

void PtzControl::command(CameraProtocol protocol, const PtzCommand& command)
{
    // The first builder with the requested protocol handles the command and ends the search. A
    // protocol without a builder sends nothing. qAsConst keeps the loop from detaching the shared
    // list.
    for (IProtocol* builder : qAsConst(m_protocols)) {
        if (builder->protocol() != protocol)
            continue;
        const QByteArray bytes = builder->command(command);
        // An empty result means the protocol has no bytes for this command, so the transport is
        // left alone.
        if (!bytes.isEmpty())
            writeData(bytes);
        return;
    }
}

// Does no logging and does not touch m_writeData or the timer; a serial write made directly
// through it is not watched for a time-out.
qint64 PtzControl::write(const QByteArray& data)
{
    switch (m_settings.type) {
    case PtzSettings::LINK_SERIAL: return m_serialPort->write(data);
    case PtzSettings::LINK_TCP: return m_tcpSocket->write(data);
    case PtzSettings::LINK_UDP:
        // Datagrams need the camera's IP address; a host name would send them to this machine.
        if (m_cameraAddress.isNull())
            return -1;
        return m_udpSocket->writeDatagram(data, m_cameraAddress, quint16(m_settings.port));
    default: return 0;
    }
}

void PtzControl::writeData(const QByteArray& data)
{
    // Kept so that handleBytesWritten knows how many bytes to wait for.
    m_writeData = data;
    switch (m_settings.type) {
    case PtzSettings::LINK_SERIAL: {
        const qint64 written = write(data);
        if (written == -1) {
            qWarning().noquote() << tr("Failed to write the data to port %1, error: %2")
                                        .arg(m_settings.portName, m_serialPort->errorString());
        } else if (written != data.size()) {
            qWarning().noquote() << tr("Failed to write all the data to port %1, error: %2")
                                        .arg(m_settings.portName, m_serialPort->errorString());
        } else {
            // The write only queued the bytes. The timer now runs until handleBytesWritten has
            // counted them all, and a new command starts its 2000 ms afresh.
            m_timer->start(kSerialWriteTimeoutMs);
        }
        break;
    }
    case PtzSettings::LINK_TCP:
    case PtzSettings::LINK_UDP: {
        QAbstractSocket* socket = m_settings.type == PtzSettings::LINK_TCP ? static_cast<QAbstractSocket*>(m_tcpSocket)
                                                                           : m_udpSocket;
        // An unbound UDP socket drops the data without a message. TCP has no such test, so there a
        // failed write reaches the log below.
        if (m_settings.type == PtzSettings::LINK_UDP && socket->state() != QAbstractSocket::BoundState)
            return;
        const qint64 written = write(data);
        // Read after the write, so the socket's text belongs to this attempt. With a null address
        // write never reached the socket, and its text would say nothing about the cause.
        const QString error = m_settings.type == PtzSettings::LINK_UDP && m_cameraAddress.isNull()
                                  ? tr("%1 is not an IP address").arg(m_settings.portName)
                                  : socket->errorString();
        if (written == -1)
            qWarning().noquote() << tr("Failed to write the data to port, error: %1").arg(error);
        else if (written != data.size())
            qWarning().noquote() << tr("Failed to write all the data to port, error: %1").arg(error);
        break;
    }
    default:
        break;
    }
}

void PtzControl::handleBytesWritten(qint64 bytes)
{
    // The port may report one command in parts: for 7 bytes, a first signal of 3 leaves the timer
    // running, and a second of 4 reaches 7, resets the count and stops it.
    m_bytesWritten += bytes;
    if (m_bytesWritten == m_writeData.size()) {
        m_bytesWritten = 0;
        m_timer->stop();
        if (m_settings.type == PtzSettings::LINK_SERIAL)
            qDebug().noquote() << tr("Data successfully sent to port %1").arg(m_settings.portName);
    }
}

// Only reports; the port stays open and nothing is sent again.
void PtzControl::handleTimeout()
{
    if (m_settings.type == PtzSettings::LINK_SERIAL)
        qWarning().noquote() << tr("Operation timed out for port %1, error: %2")
                                    .arg(m_settings.portName, m_serialPort->errorString());
}

void PtzControl::handleError(QSerialPort::SerialPortError error)
{
    // Other errors are passed over here; a failed open has already been logged by openSerial.
    if (error == QSerialPort::WriteError && m_settings.type == PtzSettings::LINK_SERIAL)
        qWarning().noquote() << tr("An I/O error occurred while writing the data to port %1, error: %2")
                                    .arg(m_settings.portName, m_serialPort->errorString());
}

void PtzControl::clientConnect()
{
    qInfo().noquote() << tr("The PTZ camera is connected successfully.");
}

void PtzControl::clientDisconnect()
{
    qInfo().noquote() << tr("The PTZ camera is disconnected.");
}

void PtzControl::udpReadyRead()
{
    // One readyRead can stand for several datagrams, so the loop empties the queue.
    while (m_udpSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udpSocket->receiveDatagram(m_udpSocket->pendingDatagramSize());
        // Acknowledgements and completions are not evaluated; anything not from the camera's
        // own address and port is dropped as well.
        const bool fromCamera = datagram.senderAddress().isEqual(m_cameraAddress, QHostAddress::ConvertV4MappedToIPv4) &&
                                datagram.senderPort() == m_settings.port;
        if (fromCamera)
            ++m_cameraReplies;
        else
            qDebug() << "PTZ datagram from a stranger dropped:" << datagram.senderAddress().toString() << datagram.senderPort();
    }
}

void PtzControl::onSocketError(QAbstractSocket::SocketError error)
{
    qDebug() << "socket error occured and the error is : " << error;
}
