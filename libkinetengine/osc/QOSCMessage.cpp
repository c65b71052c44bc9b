/*
 * Holds a message as heap-allocated arguments and packs it on request into a buffer inside the
 * object. The packet stream points into that buffer, so copying builds a new stream and clones the
 * arguments instead of copying pointers. The typed getters in the header read through valueAt(),
 * which checks index and kind first.
 */
#include "libkinetengine/osc/QOSCMessage.h"

#include <oscpack/osc/OscException.h>
#include <oscpack/osc/OscOutboundPacketStream.h>

#include <QDebug>

QOSCMessage::QOSCMessage()
    : m_packetStream(std::make_unique<osc::OutboundPacketStream>(m_packetBuffer, PacketSize))
{
}

QOSCMessage::QOSCMessage(const QString& address)
    : QOSCMessage()
{
    m_address = address;
}

QOSCMessage::QOSCMessage(const QOSCMessage& other)
    : QOSCMessage(other.m_address)
{
    copyArguments(other);
}

QOSCMessage& QOSCMessage::operator=(const QOSCMessage& other)
{
    // Without this test, clearArguments() would delete the very arguments about to be copied.
    if (this == &other)
        return *this;
    clearArguments();
    m_address = other.m_address;
    copyArguments(other);
    m_packetStream->Clear();
    return *this;
}

QOSCMessage::~QOSCMessage() { clearArguments(); }

void QOSCMessage::append(QOSCArgument::Kind kind, const QVariant& value)
{
    m_arguments.append(new QOSCArgument{kind, value});
}

bool QOSCMessage::isKind(int i, QOSCArgument::Kind kind) const
{
    return i >= 0 && i < m_arguments.size() && m_arguments.at(i)->kind == kind;
}

QVariant QOSCMessage::valueAt(int i, QOSCArgument::Kind kind) const
{
    // An invalid QVariant converts to 0, false or an empty value, so asking for argument 0 as an
    // int when it holds float 1.5 gives 0, not a rounded number.
    return isKind(i, kind) ? m_arguments.at(i)->value : QVariant();
}

void QOSCMessage::copyArguments(const QOSCMessage& other)
{
    for (const QOSCArgument* argument : other.m_arguments)
        m_arguments.append(new QOSCArgument(*argument));
}

void QOSCMessage::clearArguments()
{
    qDeleteAll(m_arguments);
    // qDeleteAll() leaves the dangling pointers in the list, so it must be emptied as well.
    m_arguments.clear();
}

osc::OutboundPacketStream& QOSCMessage::getPacket()
{
    osc::OutboundPacketStream& stream = *m_packetStream;
    // Each call packs afresh into the same buffer, which overwrites the previous packet. Address
    // /a with int 7 takes 32 bytes: 16 of bundle header, 4 of element size, and 4 each for
    // address, type tags and value.
    stream.Clear();
    try {
        const QByteArray address = m_address.toUtf8();
        stream << osc::BeginBundleImmediate << osc::BeginMessage(address.constData());
        for (const QOSCArgument* argument : m_arguments) {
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
            case QOSCArgument::Bool:
                stream << argument->value.toBool();
                break;
            default:
                break;
            }
        }
        stream << osc::EndMessage << osc::EndBundle;
    } catch (const osc::Exception& error) {
        qWarning() << "OSC message does not fit its packet:" << m_address << error.what();
        stream.Clear();
    }
    return stream;
}
