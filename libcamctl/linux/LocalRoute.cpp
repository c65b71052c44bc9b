/*
 * Lets the kernel choose a route by connecting a datagram socket, then reads back the local
 * address it picked. Failures and remotes that are not IPv4 give a null address, which callers
 * must handle.
 */
#include "libcamctl/linux/LocalRoute.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

QHostAddress localAddressToward(const QHostAddress& remote, quint16 port)
{
    if (remote.protocol() != QAbstractSocket::IPv4Protocol)
        return QHostAddress();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QHostAddress();
    sockaddr_in to {};
    to.sin_family = AF_INET;
    // Port 0 is replaced by 9, so the connect always has a non-zero port.
    to.sin_port = htons(port ? port : 9);
    to.sin_addr.s_addr = htonl(remote.toIPv4Address());
    QHostAddress local;
    // Connecting a datagram socket only picks the route; nothing goes on the wire.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        sockaddr_in from {};
        socklen_t length = sizeof from;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&from), &length) == 0)
            local = QHostAddress(ntohl(from.sin_addr.s_addr));
    }
    ::close(fd);
    return local;
}
