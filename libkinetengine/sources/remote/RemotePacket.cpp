/*
 * Reads one binary message into a Packet and builds the client's greeting. parsePacket reads the
 * header fields in wire order, refuses a bad codec, size or length, and only then lets takePayload
 * point the packet at the bytes behind the header. Nothing is copied, so a packet must not outlive
 * its message. describe turns a refusal into a log line from the fields parsed so far.
 */
#include "libkinetengine/sources/remote/RemotePacket.h"

#include <QDataStream>

namespace remote {

bool isAllowedCodec(int codec)
{
    switch (codec) {
    case CodecMjpeg:
    case CodecH264:
    case CodecQtrle:
    case CodecVp8:
    case CodecVp9:
        return true;
    default:
        return false;
    }
}

qint64 pictureBytes(int codec, int width, int height)
{
    if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide)
        return 0;
    const qint64 w = width, h = height;
    if (codec == CodecQtrle)
        return w * h * 4;
    // Each chroma side is rounded up: 5 × 3 gives 15 + 2 × 3 × 2 = 27 bytes.
    return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

namespace {

// Takes length payload bytes at the stream's position; false when they are not all there.
bool takePayload(const QByteArray& message, QDataStream& in, qint32 length, Packet& packet)
{
    // The position is now just past the header, byte 37 for video and 28 for audio. The sum below
    // is 64-bit, so a huge length cannot wrap round and pass the check.
    const qint64 at = in.device()->pos();
    if (length < 0 || at + length > message.size())
        return false;
    packet.payload = reinterpret_cast<const unsigned char*>(message.constData()) + at;
    packet.length = length;
    return true;
}

} // namespace

ParseResult parsePacket(const QByteArray& message, Packet& packet)
{
    packet = Packet();
    QDataStream in(message);
    qint32 type = 0;
    in >> type;
    if (in.status() != QDataStream::Ok)
        return ParseResult::Truncated;
    packet.type = type;
    qint32 length = 0;
    if (type == VideoPacket) {
        qint32 codec = 0, width = 0, height = 0, reserved1 = 0, reserved2 = 0;
        in >> codec >> packet.flag >> width >> height >> reserved1 >> reserved2 >> packet.sequence >> length;
        // The stream keeps its first error through later reads, so one check after the last field
        // covers them all.
        if (in.status() != QDataStream::Ok)
            return ParseResult::Truncated;
        packet.codec = codec;
        packet.width = width;
        packet.height = height;
        if (!isAllowedCodec(codec))
            return ParseResult::BadCodec;
        if (pictureBytes(codec, width, height) == 0)
            return ParseResult::BadSize;
    } else if (type == AudioPacket) {
        qint32 reserved[3] = {0, 0, 0};
        in >> reserved[0] >> reserved[1] >> reserved[2] >> packet.sequence >> length;
        if (in.status() != QDataStream::Ok)
            return ParseResult::Truncated;
        // A negative length passes this test; takePayload refuses it, and it is reported as
        // BadLength below.
        if (length > AudioPayloadLimit) {
            packet.length = length;
            return ParseResult::BadLength;
        }
    } else {
        return ParseResult::UnknownType;
    }
    if (!takePayload(message, in, length, packet)) {
        // takePayload leaves the packet's length at 0 when it refuses, so the claimed length is
        // stored here for describe.
        packet.length = length;
        return length < 0 ? ParseResult::BadLength : ParseResult::Truncated;
    }
    return ParseResult::Ok;
}

QString describe(ParseResult result, const Packet& packet)
{
    switch (result) {
    case ParseResult::Ok:
        return QString();
    case ParseResult::UnknownType:
        return QString("packetType error %1").arg(packet.type);
    case ParseResult::Truncated:
        return QString("remote stream: message of type %1 cut short (payload length %2); dropped")
            .arg(packet.type)
            .arg(packet.length);
    case ParseResult::BadCodec:
        return QString("remote stream: codec %1 is not accepted; dropped").arg(packet.codec);
    case ParseResult::BadSize:
        return QString("remote stream: picture size %1x%2 out of range; dropped").arg(packet.width).arg(packet.height);
    case ParseResult::BadLength:
        return QString("remote stream: payload length %1 out of range; dropped").arg(packet.length);
    }
    return QString();
}

QByteArray helloPacket(int clientNumber, const QString& first, const QString& second)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The casts fix each number at four bytes on the wire.
    out << qint32(HelloPacket) << qint32(clientNumber) << first << second;
    return bytes;
}

} // namespace remote
