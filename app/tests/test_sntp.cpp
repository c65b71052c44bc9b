// The SNTP client against a tiny time server on 127.0.0.1: the request's bytes, the delay and
// offset of an answer, and which datagrams are taken (only answers to our request, from the
// server and port asked, at least 48 bytes, cut at 68).
#include "app/shell/NtpClient.h"
#include "app/tests/AppTestSupport.h"

#include <QTest>
#include <QUdpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

namespace {
quint32 word(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData() + offset));
}

// An answer to request with T2, T3 (ms since 1970) and the given length.
QByteArray answer(const QByteArray& request, qint64 t2, qint64 t3, int length = 48)
{
    QByteArray out(48, '\0');
    out[0] = char(0x24); // version 4, mode 4 (server)
    out[1] = char(2);
    out[2] = char(6);
    out[3] = char(-20);
    out.replace(16, 8, NtpReply::msToTimestamp(1700000000000LL));
    out.replace(24, 8, request.mid(40, 8));
    out.replace(32, 8, NtpReply::msToTimestamp(t2));
    out.replace(40, 8, NtpReply::msToTimestamp(t3));
    out.resize(length);
    return out;
}

struct Server {
    Server() { EXPECT_TRUE(socket.bind(QHostAddress(QHostAddress::LocalHost), 0)); }
    // The next request, with its sender.
    QByteArray take(QHostAddress* from, quint16* port)
    {
        if (!apptest::waitUntil([this] { return socket.hasPendingDatagrams(); }, 3000))
            return QByteArray();
        QByteArray data(int(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(data.data(), data.size(), from, port);
        return data;
    }
    QUdpSocket socket;
};
} // namespace

TEST(SntpTest, TheRequestCarriesVersionModeAndTheTransmitTime)
{
    const QByteArray packet = NtpClient::requestPacket(500);
    ASSERT_EQ(packet.size(), 48);
    EXPECT_EQ(quint8(packet.at(0)), 0x23);
    EXPECT_EQ(word(packet, 40), 2208988800u);
    EXPECT_EQ(word(packet, 44), 2147483648u);
    QByteArray rest = packet;
    rest[0] = 0;
    rest.replace(40, 8, QByteArray(8, '\0'));
    EXPECT_EQ(rest, QByteArray(48, '\0'));
}

TEST(SntpTest, DelayAndOffsetComeFromTheFourTimes)
{
    const qint64 base = 1600000000000LL;
    QByteArray bytes = answer(NtpClient::requestPacket(base), base + 50, base + 60);
    const NtpReply reply(bytes, QDateTime::fromMSecsSinceEpoch(base + 100));
    EXPECT_FALSE(reply.isNull());
    EXPECT_EQ(reply.roundTripDelay(), 90);
    EXPECT_EQ(reply.localClockOffset(), 5);
    EXPECT_EQ(reply.versionNumber(), 4);
    EXPECT_EQ(reply.mode(), 4);
    EXPECT_EQ(reply.leapIndicator(), 0);
    EXPECT_EQ(reply.stratum(), 2);
    EXPECT_DOUBLE_EQ(reply.pollInterval(), 64.0);
    EXPECT_DOUBLE_EQ(reply.precision(), std::pow(2.0, -20));
    EXPECT_EQ(reply.referenceTime().toMSecsSinceEpoch(), 1700000000000LL);
    EXPECT_TRUE(NtpReply().isNull());
    const NtpReply copy = reply;
    EXPECT_EQ(copy.roundTripDelay(), 90);
}

TEST(SntpTest, OnlyAnswersToOurRequestFromTheServerAskedAreTaken)
{
    Server server;
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress(QHostAddress::LocalHost), 0));
    NtpClient client(QHostAddress(QHostAddress::LocalHost), 0);
    struct Reply {
        QHostAddress address;
        quint16 port;
        NtpReply reply;
    };
    QList<Reply> replies;
    QList<uint> references;
    QObject::connect(&client, &NtpClient::replyReceived,
                     [&](const QHostAddress& a, quint16 p, const NtpReply& r) { replies.append({a, p, r}); });
    QObject::connect(&client, &NtpClient::referenceTime, [&](uint t) { references.append(t); });

    const auto ask = [&](QHostAddress* from, quint16* port) {
        EXPECT_TRUE(client.sendRequest(QHostAddress(QHostAddress::LocalHost), server.socket.localPort()));
        return server.take(from, port);
    };
    QHostAddress from;
    quint16 port = 0;
    QByteArray request = ask(&from, &port);
    ASSERT_EQ(request.size(), 48);
    EXPECT_EQ(quint8(request.at(0)), 0x23);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();

    struct Case {
        const char* what;
        int length;
        bool fromStranger;
        bool echoed;
    };
    // Dropped, each of them: too short, from another port, an origin that is not ours.
    for (const Case& c : {Case{"47 bytes", 47, false, true}, Case{"foreign port", 48, true, true}, Case{"foreign origin", 48, false, false}}) {
        SCOPED_TRACE(c.what);
        QByteArray datagram = answer(request, now, now, c.length);
        if (!c.echoed)
            datagram.replace(24, 8, NtpReply::msToTimestamp(now - 1000));
        (c.fromStranger ? stranger : server.socket).writeDatagram(datagram, from, port);
        QTest::qWait(150);
        EXPECT_EQ(replies.count(), 0);
    }
    // A 100-byte answer is taken with its first 68 bytes.
    QByteArray longer = answer(request, now, now, 100);
    longer.replace(48, 52, QByteArray(52, '\x7f'));
    server.socket.writeDatagram(longer, from, port);
    ASSERT_TRUE(apptest::waitUntil([&] { return !replies.isEmpty(); }, 2000));
    ASSERT_EQ(replies.count(), 1);
    EXPECT_EQ(replies.at(0).address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(replies.at(0).port, server.socket.localPort());
    EXPECT_EQ(replies.at(0).reply.rawTimestamp(40), longer.mid(40, 8));
    EXPECT_LE(std::abs(replies.at(0).reply.roundTripDelay()), 5000);
    ASSERT_EQ(references.count(), 1);
    EXPECT_EQ(references.at(0), 1700000000u);
    // The same answer again is no answer to a request of ours any more.
    server.socket.writeDatagram(longer, from, port);
    QTest::qWait(150);
    EXPECT_EQ(replies.count(), 1);

    // A 68-byte answer to a second request is taken whole.
    request = ask(&from, &port);
    server.socket.writeDatagram(answer(request, now, now, 68), from, port);
    ASSERT_TRUE(apptest::waitUntil([&] { return replies.size() == 2; }, 2000));
    EXPECT_EQ(replies.count(), 2);
}

TEST(SntpTest, AClientWhosePortIsTakenDoesNotSend)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(QHostAddress::LocalHost), 0));
    NtpClient client(QHostAddress(QHostAddress::LocalHost), holder.localPort());
    EXPECT_FALSE(client.sendRequest(QHostAddress(QHostAddress::LocalHost), 123));
}
