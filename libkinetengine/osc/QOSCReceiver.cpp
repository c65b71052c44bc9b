#include "libkinetengine/osc/QOSCReceiver.h"

#include <oscpack/ip/IpEndpointName.h>
#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscException.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutexLocker>

#include <exception>

namespace {

const int kMessageType = qRegisterMetaType<QOSCMessage>("QOSCMessage");

std::uint32_t ipv4(const QString& text, bool* ok)
{
    QHostAddress address;
    *ok = address.setAddress(text.trimmed()) && address.protocol() == QAbstractSocket::IPv4Protocol;
    return *ok ? address.toIPv4Address() : 0;
}

} // namespace

QOSCReceiver::QOSCReceiver(QObject* parent)
    : QThread(parent)
{
    Q_UNUSED(kMessageType);
}

QOSCReceiver::~QOSCReceiver()
{
    stop();
    quit();
    // A break that comes before the receive loop has started is lost (the loop clears the
    // break when it starts), so it is given again until the thread has ended.
    QElapsedTimer waited;
    waited.start();
    while (!wait(50)) {
        if (waited.elapsed() > 5000) {
            qWarning() << "OSC receiver thread did not end in time";
            break;
        }
        stop();
    }
    delete m_socket;
}

void QOSCReceiver::setAllowedSenders(const QStringList& senders)
{
    QList<std::uint32_t> allowed;
    for (const QString& sender : senders) {
        bool ok = false;
        const std::uint32_t address = ipv4(sender, &ok);
        if (ok)
            allowed.append(address);
        else
            qWarning() << "OSC receiver: sender address ignored:" << sender;
    }
    QMutexLocker lock(&m_allowMutex);
    m_allowed = allowed;
}

bool QOSCReceiver::open(unsigned int port)
{
    if (isRunning()) {
        stop();
        wait(5000);
    }
    delete m_socket;
    m_socket = nullptr;
    m_port = port;
    bool ok = false;
    std::uint32_t bind = ipv4(m_bindAddress, &ok);
    if (!ok)
        bind = QHostAddress(QHostAddress::LocalHost).toIPv4Address();
    if (port == 0 || port > 65535) {
        qWarning() << "OSC receiver: no valid port" << port;
        return false;
    }
    try {
        m_socket = new UdpListeningReceiveSocket(IpEndpointName(static_cast<unsigned long>(bind), int(port)), this);
    } catch (const std::exception& error) {
        qWarning() << "OSC receiver: cannot listen on port" << port << error.what();
        m_socket = nullptr;
        return false;
    }
    if (!m_socket->IsBound()) {
        qWarning() << "OSC receiver: cannot listen on port" << port;
        delete m_socket;
        m_socket = nullptr;
        return false;
    }
    return true;
}

bool QOSCReceiver::isOpen() const { return m_socket && m_socket->IsBound(); }

void QOSCReceiver::stop()
{
    if (m_socket)
        m_socket->AsynchronousBreak();
}

void QOSCReceiver::run()
{
    if (!m_socket)
        return;
    try {
        m_socket->Run();
    } catch (const std::exception& error) {
        qWarning() << "OSC receiver: receive loop ended:" << error.what();
    }
}

void QOSCReceiver::ProcessPacket(const char* data, int size, const IpEndpointName& remoteEndpoint)
{
    if (size > m_maxDatagram.load()) {
        ++m_dropped;
        qWarning() << "OSC receiver: datagram of" << size << "bytes dropped (longer than the cap)";
        return;
    }
    {
        QMutexLocker lock(&m_allowMutex);
        if (!m_allowed.isEmpty() && !m_allowed.contains(std::uint32_t(remoteEndpoint.address))) {
            ++m_dropped;
            qWarning() << "OSC receiver: datagram from a sender not allowed dropped:"
                       << QHostAddress(std::uint32_t(remoteEndpoint.address)).toString();
            return;
        }
    }
    try {
        osc::OscPacketListener::ProcessPacket(data, size, remoteEndpoint);
    } catch (const osc::Exception& error) {
        ++m_dropped;
        qWarning() << "OSC receiver: malformed datagram dropped:" << error.what();
    } catch (const std::exception& error) {
        ++m_dropped;
        qWarning() << "OSC receiver: datagram dropped:" << error.what();
    }
}

void QOSCReceiver::ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName&)
{
    // Parsed completely before anything is announced: a message that breaks off halfway
    // throws here and is dropped whole.
    QOSCMessage parsed(QString::fromUtf8(message.AddressPattern()));
    for (auto argument = message.ArgumentsBegin(); argument != message.ArgumentsEnd(); ++argument) {
        switch (argument->TypeTag()) {
        case osc::TRUE_TYPE_TAG:
            parsed.add(true);
            break;
        case osc::FALSE_TYPE_TAG:
            parsed.add(false);
            break;
        case osc::FLOAT_TYPE_TAG:
            parsed.add(argument->AsFloatUnchecked());
            break;
        case osc::INT32_TYPE_TAG:
            parsed.add(int(argument->AsInt32Unchecked()));
            break;
        case osc::STRING_TYPE_TAG:
            parsed.add(QString::fromUtf8(argument->AsStringUnchecked()));
            break;
        default:
            break;
        }
    }
    currentMessage = parsed;
    emit messageReceived(currentMessage);
}
