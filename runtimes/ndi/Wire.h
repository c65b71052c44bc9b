#pragma once
// The loopback runtime's connection format and socket helpers. A sender listens on a TCP port
// of 127.0.0.1; each receiver connects, says hello (its bandwidth and name), and from then on
// both sides exchange messages: a 12-byte header (magic, type, payload length, little-endian
// as the host writes them) and the payload. Video and audio go from sender to receiver, tally
// and PTZ commands the other way, metadata both ways.
//
// Threads: the helpers work on the caller's socket only; nothing here is shared.

#include <cstdint>
#include <string>
#include <vector>

namespace ndiwire {

constexpr uint32_t kMagic = 0x314e5154; // "TQN1"
constexpr uint32_t kMaxPayload = 64u * 1024u * 1024u; // a message beyond this ends the connection

enum MessageType : uint32_t { Hello = 1, Video = 2, Audio = 3, Metadata = 4, Tally = 5, Ptz = 6 };

struct Header {
    uint32_t magic;
    uint32_t type;
    uint32_t length;
};

struct VideoHeader {
    int32_t width;
    int32_t height;
    uint32_t fourcc;
    int32_t rateN;
    int32_t rateD;
    float aspect;
    int32_t format;
    int32_t stride;
    int64_t timecode;
};

struct AudioHeader {
    int32_t sampleRate;
    int32_t channels;
    int32_t samples;
    int32_t reserved;
    int64_t timecode;
};

enum PtzOperation : int32_t { PanTiltSpeed = 1, ZoomSpeed = 2, PanTilt = 3, Zoom = 4, StorePreset = 5, RecallPreset = 6 };

struct PtzMessage {
    int32_t operation;
    float a;
    float b;
    int32_t preset;
};

// One whole message: header followed by the payload parts.
std::vector<uint8_t> message(MessageType type, const void* head, size_t headSize, const void* body, size_t bodySize);

// Writes all bytes; false on any error (the peer is gone).
bool writeAll(int fd, const void* data, size_t size);
// Reads exactly size bytes; false on end of stream or error.
bool readAll(int fd, void* data, size_t size);
// Reads one message; false on end of stream, error or a malformed header.
bool readMessage(int fd, Header& header, std::vector<uint8_t>& payload);

// "host:port" of IPv4 text; false when it is not of that form.
bool parseAddress(const std::string& address, std::string& host, int& port);

} // namespace ndiwire
