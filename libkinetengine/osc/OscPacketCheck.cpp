/*
 * Checks the structure of an OSC datagram before it is parsed and returns a description of the
 * first problem, or an empty string. problem rejects empty input, then packetProblem sends the
 * data to bundleProblem or messageProblem. Bundle elements go back through packetProblem, so
 * nesting is handled by recursion with a depth limit. The data is only read, and each length found
 * in it is compared with the bytes left before it is used.
 */
#include "libkinetengine/osc/OscPacketCheck.h"

#include <cstdint>
#include <cstring>

namespace {

const char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
const int kBundleHeader = 16; // the tag and the 8-byte time tag

// OSC numbers are big-endian. Building the value from single bytes works at any alignment and on
// any host: 00 00 01 00 gives 256. The shifts are done unsigned so that a high first byte does not
// overflow a signed type.
std::int32_t int32At(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::int32_t((std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
                        std::uint32_t(b[3]));
}

// The end of the padded string that starts at p, or null when it does not end, with zero
// padding up to a multiple of four, before end.
const char* stringEnd(const char* p, const char* end)
{
    const void* nul = std::memchr(p, '\0', std::size_t(end - p));
    if (!nul)
        return nullptr;
    const std::ptrdiff_t length = static_cast<const char*>(nul) - p;
    // Adding 4 before clearing the low bits leaves room for at least one zero: length 3 takes 4
    // bytes, length 4 takes 8.
    const std::ptrdiff_t padded = (length + 4) & ~std::ptrdiff_t(3);
    if (padded > end - p)
        return nullptr;
    for (const char* q = p + length; q < p + padded; ++q) {
        if (*q != '\0')
            return nullptr;
    }
    return p + padded;
}

} // namespace

QString OscPacketCheck::problem(const char* data, int size)
{
    if (!data || size <= 0)
        return QStringLiteral("empty datagram");
    return packetProblem(data, size, 0);
}

QString OscPacketCheck::packetProblem(const char* data, int size, int depth)
{
    if (size % 4 != 0)
        return QStringLiteral("size %1 is not a multiple of four").arg(size);
    // oscpack takes anything that starts with '#' for a bundle.
    if (data[0] == '#')
        return bundleProblem(data, size, depth + 1);
    return messageProblem(data, size);
}

QString OscPacketCheck::bundleProblem(const char* data, int size, int depth)
{
    // Limits the recursion, whose depth would otherwise be set by the datagram.
    if (depth > MaxBundleDepth)
        return QStringLiteral("bundles nested deeper than %1").arg(MaxBundleDepth);
    if (size < kBundleHeader || std::memcmp(data, kBundleTag, sizeof kBundleTag) != 0)
        return QStringLiteral("not a bundle header");
    int at = kBundleHeader;
    // A bundle of just the 16-byte header skips the loop and is accepted.
    while (at < size) {
        if (size - at < 4)
            return QStringLiteral("bundle elements do not fill the bundle");
        const std::int32_t elementSize = int32At(data + at);
        at += 4;
        if (elementSize <= 0)
            return QStringLiteral("bundle element size %1").arg(elementSize);
        if (elementSize % 4 != 0)
            return QStringLiteral("bundle element size %1 is not a multiple of four").arg(elementSize);
        // at is already past the size field: in a 32-byte bundle the first element can have at
        // most 32 - 16 - 4 = 12 bytes.
        if (elementSize > size - at)
            return QStringLiteral("bundle element of %1 bytes longer than the %2 left").arg(elementSize).arg(size - at);
        const QString inner = packetProblem(data + at, int(elementSize), depth);
        if (!inner.isEmpty())
            return inner;
        at += int(elementSize);
    }
    return QString();
}

QString OscPacketCheck::messageProblem(const char* data, int size)
{
    const char* end = data + size;
    if (data[0] != '/')
        return QStringLiteral("address does not start with '/'");
    const char* p = stringEnd(data, end);
    if (!p)
        return QStringLiteral("address does not end inside the message");
    if (p == end)
        return QString(); // an old-style message without type tags or arguments
    if (*p != ',')
        return QStringLiteral("no type tags");
    const char* tags = p + 1;
    // p now stands at the first argument, while tags keeps the start of the tag list. The
    // terminating zero found here is what ends the loop below.
    p = stringEnd(p, end);
    if (!p)
        return QStringLiteral("type tags do not end inside the message");
    for (const char* tag = tags; *tag; ++tag) {
        std::ptrdiff_t need = 0;
        switch (*tag) {
        // These tags carry no argument bytes, so p does not move.
        case 'T':
        case 'F':
        case 'N':
        case 'I':
        case '[':
        case ']':
            break;
        case 'i':
        case 'f':
        case 'c':
        case 'r':
        case 'm':
            need = 4;
            break;
        case 'h':
        case 't':
        case 'd':
            need = 8;
            break;
        case 's':
        case 'S':
            // The length is known only by scanning, so p is advanced here and need stays 0. With
            // no bytes left, stringEnd finds no zero and returns null.
            p = stringEnd(p, end);
            if (!p)
                return QStringLiteral("string argument does not end inside the message");
            break;
        case 'b': {
            if (end - p < 4)
                return QStringLiteral("blob size cut off");
            const std::int32_t blobSize = int32At(p);
            p += 4;
            if (blobSize < 0)
                return QStringLiteral("blob size %1").arg(blobSize);
            // Blob data is padded to a multiple of four: 5 bytes take 8. Widening before the
            // addition keeps a size near the 32-bit limit from overflowing where ptrdiff_t has 64
            // bits.
            need = (std::ptrdiff_t(blobSize) + 3) & ~std::ptrdiff_t(3);
            if (need > end - p)
                return QStringLiteral("blob of %1 bytes longer than the message").arg(blobSize);
            break;
        }
        default:
            return QStringLiteral("unknown type tag '%1'").arg(QChar::fromLatin1(*tag));
        }
        if (need > end - p)
            return QStringLiteral("argument '%1' cut off").arg(QChar::fromLatin1(*tag));
        p += need;
    }
    return QString();
}
