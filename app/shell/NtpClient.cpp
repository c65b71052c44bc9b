/*
 * Sends time requests over one UDP socket and matches the answers to them. sendRequest() records
 * address, port and transmit timestamp in pending; readPendingDatagrams() looks for that entry
 * when a datagram arrives, removes it and emits the signals. A datagram without an entry is
 * dropped silently.
 */
#include "app/shell/NtpClient.h"

#include <QDateTime>
#include <QUdpSocket>

NtpClient::NtpClient(QObject* parent) : QObject(parent), socket(new QUdpSocket(this))
{
    bindSocket(QHostAddress::Any, 0);
}

NtpClient::NtpClient(const QHostAddress& bindAddress, quint16 bindPort, QObject* parent)
    : QObject(parent), socket(new QUdpSocket(this))
{
    bindSocket(bindAddress, bindPort);
}

void NtpClient::bindSocket(const QHostAddress& address, quint16 port)
{
    // A failed bind is not reported here; sendRequest() notices it from the socket's state.
    socket->bind(address, port);
    connect(socket, &QUdpSocket::readyRead, this, &NtpClient::readPendingDatagrams);
}

QByteArray NtpClient::requestPacket(qint64 utcMs)
{
    QByteArray packet(NtpReply::MinimumSize, '\0');
    packet[0] = char(0x23); // leap indicator 0, version 4, mode 3 (client)
    // Bytes 40 to 47 are the transmit timestamp, which a server echoes as the origin timestamp at
    // offset 24.
    packet.replace(40, 8, NtpReply::msToTimestamp(utcMs));
    return packet;
}

bool NtpClient::sendRequest(const QHostAddress& address, quint16 port)
{
    if (socket->state() != QAbstractSocket::BoundState)
        return false;
    const QByteArray packet = requestPacket(QDateTime::currentMSecsSinceEpoch());
    if (socket->writeDatagram(packet, address, port) != packet.size())
        return false;
    // The oldest requests are forgotten when many go unanswered.
    if (pending.size() >= MaxPending)
        pending.removeFirst();
    // Keeps the very bytes that were sent, so the echo can be compared without rounding.
    pending.append({address, port, packet.mid(40, 8)});
    return true;
}

void NtpClient::readPendingDatagrams()
{
    while (socket->hasPendingDatagrams()) {
        QByteArray datagram(NtpReplyPrivate::Size, '\0');
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = socket->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        // Also skips a failed read, which returns -1.
        if (size < NtpReply::MinimumSize)
            continue;
        datagram.resize(int(size));
        const QByteArray origin = datagram.mid(24, 8);
        int match = -1;
        for (int i = 0; i < pending.size() && match < 0; ++i) {
            const Pending& asked = pending.at(i);
            // An IPv4 server answers a socket bound to any address as an IPv4-mapped address.
            const bool fromServer = asked.port == senderPort && asked.address.isEqual(sender, QHostAddress::TolerantConversion);
            if (fromServer && asked.transmit == origin)
                match = i;
        }
        if (match < 0)
            continue;
        // Each request is answered once: a repeated datagram finds no entry any more.
        pending.removeAt(match);
        // The arrival time is taken here, as T4 of the delay and offset calculation.
        const NtpReply reply(datagram, QDateTime::currentDateTime());
        emit referenceTime(uint(reply.referenceTime().toUTC().toSecsSinceEpoch()));
        emit replyReceived(sender, senderPort, reply);
    }
}
