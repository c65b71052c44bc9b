#pragma once
// The packets of a remote stream's WebSocket connection: one binary message each, serialised
// with QDataStream's defaults (big-endian). The client greets with a hello packet; the server
// sends video and audio packets. Parsing checks everything the network decides before it can
// size a buffer or pick a decoder: the packet type, the codec (a short list of decoders),
// the picture size (0 < width, height <= 8192), and a payload that lies inside its message and
// fits its buffer. A message the stream cannot read whole is refused.
//
// Threads: pure functions, any thread.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace remote {

enum PacketType { VideoPacket = 101, AudioPacket = 102, HelloPacket = 105 };

constexpr int MaxPictureSide = 8192;
constexpr int AudioPayloadLimit = 192000;
// The decoders a server may ask for (FFmpeg codec identifiers).
constexpr int CodecMjpeg = 7;
constexpr int CodecH264 = 27;
constexpr int CodecQtrle = 55;
constexpr int CodecVp8 = 139;
constexpr int CodecVp9 = 167;

enum class ParseResult { Ok, UnknownType, Truncated, BadCodec, BadSize, BadLength };

struct Packet {
    int type = 0;
    int codec = 0;
    bool flag = false;
    int width = 0;
    int height = 0;
    qint64 sequence = 0;
    // Points into the parsed message; valid while it lives.
    const unsigned char* payload = nullptr;
    int length = 0;
};

bool isAllowedCodec(int codec);
// Bytes of the packed picture a stream of this codec and size needs: 4 per pixel for QTRLE,
// planar 4:2:0 otherwise (chroma rounded up for odd sizes). 0 for a size out of range.
qint64 pictureBytes(int codec, int width, int height);

ParseResult parsePacket(const QByteArray& message, Packet& packet);
// A line for the log saying why a message was dropped.
QString describe(ParseResult result, const Packet& packet);

QByteArray helloPacket(int clientNumber, const QString& first, const QString& second);

} // namespace remote
