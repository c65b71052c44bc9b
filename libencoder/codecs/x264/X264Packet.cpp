/*
 * Packs and parses the fixed header in front of each packet and finds where the codec
 * configuration starts in a packet's data. Integers go through put32 and get32 byte by byte, so
 * the layout does not depend on the host's byte order.
 */
#include "libencoder/codecs/x264/X264Packet.h"

#include <cstring>

namespace x264packet {

namespace {

void put32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Each byte is widened before its shift: 78 56 34 12 gives 0x12345678.
uint32_t get32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

bool Header::isPacket() const
{
    return std::memcmp(magic, kMagic, 4) == 0;
}

bool Header::isNoPacket() const
{
    return std::memcmp(magic, kNoPacketMagic, 4) == 0;
}

void writeHeader(const Header& h, unsigned char out[kHeaderSize])
{
    std::memcpy(out, h.magic, 4);
    put32(out + 4, h.size);
    put32(out + 8, h.key);
    put32(out + 12, uint32_t(h.pts));
    put32(out + 16, uint32_t(h.dts));
}

// Accepts whatever magic it finds; the caller asks isPacket() or isNoPacket() before using the
// fields.
Header readHeader(const unsigned char in[kHeaderSize])
{
    Header h;
    std::memcpy(h.magic, in, 4);
    h.size = get32(in + 4);
    h.key = get32(in + 8);
    h.pts = int32_t(get32(in + 12));
    h.dts = int32_t(get32(in + 16));
    return h;
}

int findSeiStart(const unsigned char* data, unsigned size)
{
    if (!data || size < 5)
        return -1;
    // For 00 00 00 01 06 and more data the result is 1.
    for (unsigned i = 0; i + 5 <= size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 6)
            return int(i);
    }
    return -1;
}

} // namespace x264packet
