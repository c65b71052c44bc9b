#pragma once
// The 20-byte little-endian header the x264 helper puts in front of each packet, and the
// search for the codec configuration at the front of the first packet.
//
//   offset 0  magic "X264" ("NONE": the encoder holds the frame back, no packet follows)
//   offset 4  packet size in bytes (unsigned 32-bit)
//   offset 8  key-frame flag (unsigned 32-bit, 1 = key frame)
//   offset 12 pts (signed 32-bit, frame units)
//   offset 16 dts (signed 32-bit, frame units)

#include <cstdint>

namespace x264packet {

constexpr int kHeaderSize = 20;
constexpr char kMagic[4] = {'X', '2', '6', '4'};
constexpr char kNoPacketMagic[4] = {'N', 'O', 'N', 'E'};

struct Header {
    char magic[4] = {'X', '2', '6', '4'};
    uint32_t size = 0;
    uint32_t key = 0;
    int32_t pts = 0;
    int32_t dts = 0;

    bool isPacket() const;   // magic "X264"
    bool isNoPacket() const; // magic "NONE"
};

void writeHeader(const Header& h, unsigned char out[kHeaderSize]);
Header readHeader(const unsigned char in[kHeaderSize]);

// Position of the first start code followed by an SEI unit (00 00 01 06) at positions 0 to
// size - 5; -1 when there is none.
int findSeiStart(const unsigned char* data, unsigned size);

} // namespace x264packet
