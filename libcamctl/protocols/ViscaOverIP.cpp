/*
 * Puts an eight-byte header before the packet that Visca::packet builds, numbering it from a
 * counter held in the object.
 */
#include "libcamctl/protocols/ViscaOverIP.h"

#include "libcamctl/protocols/Visca.h"

#include <QtEndian>

ViscaOverIP::ViscaOverIP() : IProtocol(VISCA_OVER_IP) {}

QByteArray ViscaOverIP::command(const PtzCommand& command)
{
    ++m_sequenceNumber; // unsigned: wraps from 2^32 - 1 to 0
    const QByteArray packet = Visca::packet(command);
    if (packet.isEmpty())
        return packet;
    // Bytes 2-7 start at zero; a nine-byte packet makes bytes 2-3 00 09.
    uchar header[8] = {0x01, 0x00};
    qToBigEndian(quint16(packet.size()), header + 2);
    qToBigEndian(m_sequenceNumber, header + 4);
    return QByteArray(reinterpret_cast<const char*>(header), 8) + packet;
}
