/*
 * Turns event names into 32-bit ids by hashing their bytes, four at a time and then the remaining
 * one to three.
 */
#include "libkinetstudio/events/StringId.h"

#include <cstring>

namespace HASH {

namespace {
// Built byte by byte, low byte first, so the result depends on neither alignment nor the machine's
// byte order: 0x34, 0x12 gives 0x1234.
inline quint32 get16bits(const char* d)
{
    return quint32(quint8(d[0])) | (quint32(quint8(d[1])) << 8);
}
} // namespace

quint32 SuperFastHash(const char* data, int len)
{
    if (!data || len <= 0)
        return 0;
    quint32 hash = quint32(len);
    // For the 11 characters of "scene_state", rem is 3 and the loop runs twice.
    const int rem = len & 3;
    len >>= 2;
    for (; len > 0; --len) {
        hash += get16bits(data);
        const quint32 tmp = (get16bits(data + 2) << 11) ^ hash;
        hash = (hash << 16) ^ tmp;
        data += 4;
        hash += hash >> 11;
    }
    switch (rem) {
    case 3:
        hash += get16bits(data);
        hash ^= hash << 16;
        // The odd byte is sign-extended: 0xE9 enters as 0xFFFFFFE9. An unsigned read would change
        // the ids of names with non-ASCII bytes.
        hash ^= quint32(qint32(static_cast<signed char>(data[2]))) << 18;
        hash += hash >> 11;
        break;
    case 2:
        hash += get16bits(data);
        hash ^= hash << 11;
        hash += hash >> 17;
        break;
    case 1:
        hash += quint32(qint32(static_cast<signed char>(*data)));
        hash ^= hash << 10;
        hash += hash >> 1;
        break;
    default:
        break;
    }
    hash ^= hash << 3;
    hash += hash >> 5;
    hash ^= hash << 4;
    hash += hash >> 17;
    hash ^= hash << 25;
    hash += hash >> 6;
    return hash;
}

} // namespace HASH

namespace KStudio {

// A null or empty name gives 0, the same id as a default-constructed StringId.
StringId::StringId(const char* name)
    : m_value(name ? HASH::SuperFastHash(name, int(std::strlen(name))) : 0)
{
}

StringId::StringId(const std::string& name)
    : m_value(HASH::SuperFastHash(name.data(), int(name.size())))
{
}

} // namespace KStudio
