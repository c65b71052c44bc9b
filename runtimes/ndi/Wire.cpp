/*
 * Frames messages for a stream socket, reads them back, and splits "host:port" text. A message is
 * built as one block, so that a single writeAll can send header and payload together; readMessage
 * takes the header first, because its length says how much payload follows. After a false from the
 * read or write helpers part of a message may already have passed, so the stream can't be picked
 * up again at a message boundary.
 */
#include "runtimes/ndi/Wire.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace ndiwire {

std::vector<uint8_t> message(MessageType type, const void* head, size_t headSize, const void* body, size_t bodySize)
{
    std::vector<uint8_t> out(sizeof(Header) + headSize + bodySize);
    // The length counts head and body but not the header. Together they must stay within
    // kMaxPayload, or readMessage at the other end refuses the message.
    Header header{kMagic, type, uint32_t(headSize + bodySize)};
    std::memcpy(out.data(), &header, sizeof header);
    // A part of size 0 is never touched, so its pointer may be null.
    if (headSize)
        std::memcpy(out.data() + sizeof header, head, headSize);
    if (bodySize)
        std::memcpy(out.data() + sizeof header + headSize, body, bodySize);
    return out;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // send may take fewer bytes than asked, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size)
{
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool readMessage(int fd, Header& header, std::vector<uint8_t>& payload)
{
    if (!readAll(fd, &header, sizeof header))
        return false;
    // Checked before the resize, so a corrupt length can't demand gigabytes of memory.
    if (header.magic != kMagic || header.length > kMaxPayload)
        return false;
    payload.resize(header.length);
    return header.length == 0 || readAll(fd, payload.data(), header.length);
}

bool parseAddress(const std::string& address, std::string& host, int& port)
{
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size())
        return false;
    host = address.substr(0, colon);
    port = 0;
    for (size_t i = colon + 1; i < address.size(); ++i) {
        const char c = address[i];
        if (c < '0' || c > '9')
            return false;
        port = port * 10 + (c - '0');
        // Tested after each digit, so a long run of digits can't overflow the int: 6553 followed
        // by 6 gives 65536 and stops here. By then host is already set, so callers must ignore
        // both outputs on false.
        if (port > 65535)
            return false;
    }
    return port > 0;
}

} // namespace ndiwire
