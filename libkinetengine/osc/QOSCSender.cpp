/*
 * Packs messages into a 1024-byte stack buffer and sends each packet as one UDP datagram. setup()
 * must succeed before either send() can work, because it resolves the host and creates the socket
 * both use. setRemoteHost() and setRemotePort() only store values, so a changed destination takes
 * effect with the next setup().
 */
#include "libkinetengine/osc/QOSCSender.h"

#include <oscpack/ip/IpEndpointName.h>
#include <oscpack/ip/NetworkingUtils.h>
#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscException.h>
#include <oscpack/osc/OscOutboundPacketStream.h>

#include <QDebug>

#include <exception>

namespace {

// Writes into a message the caller has already begun and leaves ending it to the caller. The
// stream throws when the buffer is full, which both send() methods catch.
void writeArguments(osc::OutboundPacketStream& stream, const QOSCMessage& message)
{
    for (const QOSCArgument* argument : message.getArguments()) {
        switch (argument->kind) {
        case QOSCArgument::Int:
            stream << osc::int32(argument->value.toInt());
            break;
        case QOSCArgument::Float:
            stream << argument->value.toFloat();
            break;
        case QOSCArgument::String:
            stream << argument->value.toString().toUtf8().constData();
            break;
        case QOSCArgument::Blob: {
            // osc::Blob holds just a pointer and a size, so the byte array must live until the
            // stream has copied it.
            const QByteArray bytes = argument->value.toByteArray();
            stream << osc::Blob(bytes.constData(), osc::osc_bundle_element_size_t(bytes.size()));
            break;
        }
        case QOSCArgument::Bool:
            stream << argument->value.toBool();
            break;
        case QOSCArgument::Nil:
            stream << osc::OscNil;
            break;
        case QOSCArgument::Impulse:
            stream << osc::Infinitum;
            break;
        case QOSCArgument::Time:
            qDebug() << "TODO" << "oscSender type time";
            break;
        }
    }
}

} // namespace

QOSCSender::QOSCSender(QObject* parent)
    : QObject(parent)
{
}

QOSCSender::QOSCSender(const QString& remoteHost, int remotePort, QObject* parent)
    : QObject(parent)
    , m_remoteHost(remoteHost)
    , m_remotePort(remotePort)
{
    // The result is not kept, so a caller learns through isReady() whether the socket exists.
    setup();
}

QOSCSender::~QOSCSender() { delete m_socket; }

void QOSCSender::setup(const QString& remoteHost, int remotePort)
{
    m_remoteHost = remoteHost;
    m_remotePort = remotePort;
    setup();
}

bool QOSCSender::setup()
{
    // The old socket goes first, so after a failed setup() nothing is sent to the previous
    // destination.
    delete m_socket;
    m_socket = nullptr;
    if (m_remotePort <= 0 || m_remotePort > 65535 || m_remoteHost.isEmpty()) {
        qWarning() << "OSC sender: no destination" << m_remoteHost << m_remotePort;
        return false;
    }
    try {
        const unsigned long address = GetHostByName(m_remoteHost.toUtf8().constData());
        if (address == 0) {
            qWarning() << "OSC sender: cannot resolve" << m_remoteHost;
            return false;
        }
        m_socket = new UdpTransmitSocket(IpEndpointName(address, m_remotePort));
    } catch (const std::exception& error) {
        qWarning() << "OSC sender: cannot open a socket to" << m_remoteHost << m_remotePort << error.what();
        m_socket = nullptr;
        return false;
    }
    return true;
}

bool QOSCSender::send(QOSCMessage* message, bool asBundle)
{
    if (!m_socket || !message)
        return false;
    char buffer[QOSCMessage::PacketSize];
    osc::OutboundPacketStream stream(buffer, sizeof buffer);
    try {
        if (asBundle)
            stream << osc::BeginBundleImmediate;
        stream << osc::BeginMessage(message->getAddress().toUtf8().constData());
        writeArguments(stream, *message);
        stream << osc::EndMessage;
        if (asBundle)
            stream << osc::EndBundle;
        // Reached only when everything fitted, since an overflowing stream throws, so no partial
        // packet goes out. Address /a with one int takes 12 bytes alone and 32 in a bundle.
        m_socket->Send(stream.Data(), stream.Size());
    } catch (const std::exception& error) {
        qWarning() << "OSC sender: message not sent" << message->getAddress() << error.what();
        return false;
    }
    return true;
}

bool QOSCSender::send(const QOSCBundle& bundle)
{
    if (!m_socket)
        return false;
    char buffer[QOSCMessage::PacketSize];
    osc::OutboundPacketStream stream(buffer, sizeof buffer);
    try {
        stream << osc::BeginBundleImmediate;
        // All messages share the one buffer: 16 bytes of bundle header, then each message with a
        // 4-byte size before it. Ten messages of 12 bytes take 16 + 10 x 16 = 176 bytes. An empty
        // bundle is sent as the header alone.
        for (const QOSCMessage& message : bundle.getMessages()) {
            stream << osc::BeginMessage(message.getAddress().toUtf8().constData());
            writeArguments(stream, message);
            stream << osc::EndMessage;
        }
        stream << osc::EndBundle;
        m_socket->Send(stream.Data(), stream.Size());
    } catch (const std::exception& error) {
        qWarning() << "OSC sender: bundle not sent" << error.what();
        return false;
    }
    return true;
}
