/*
 * Decodes the fixed layout of an NTP packet on demand from a 68-byte buffer. The accessors read
 * header bits or hand an offset to timeAt(), which converts through timestampToMs(); delay and
 * offset are computed from the four resulting times.
 */
#include "app/shell/NtpReply.h"

#include <QtEndian>

#include <cmath>

NtpReply::NtpReply() : d(new NtpReplyPrivate) {}

NtpReply::NtpReply(const QByteArray& datagram, const QDateTime& destination) : d(new NtpReplyPrivate)
{
    // Overwrites only as many bytes as arrived, so a 48-byte answer leaves bytes 48 to 67 zero and
    // no accessor reads past the end.
    d->bytes.replace(0, qMin<int>(datagram.size(), NtpReplyPrivate::Size), datagram.left(NtpReplyPrivate::Size));
    d->bytes.resize(NtpReplyPrivate::Size);
    d->destinationTime = destination;
}

int NtpReply::leapIndicator() const
{
    // The first byte packs three fields: 0x24 gives leap indicator 0, version 4 and mode 4.
    return (quint8(d->bytes.at(0)) >> 6) & 0x3;
}

int NtpReply::versionNumber() const
{
    return (quint8(d->bytes.at(0)) >> 3) & 0x7;
}

int NtpReply::mode() const
{
    return quint8(d->bytes.at(0)) & 0x7;
}

int NtpReply::stratum() const
{
    return quint8(d->bytes.at(1));
}

double NtpReply::pollInterval() const
{
    // The byte is a signed power of two in seconds: 6 means 64 seconds.
    return std::pow(2.0, double(qint8(d->bytes.at(2))));
}

double NtpReply::precision() const
{
    return std::pow(2.0, double(qint8(d->bytes.at(3))));
}

qint64 NtpReply::timestampToMs(const char* bytes)
{
    const quint64 seconds = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes));
    const quint64 fraction = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes + 4));
    // To the nearest millisecond: a whole millisecond written as a truncated fraction reads back
    // whole instead of one less.
    return qint64(seconds * 1000 + ((fraction * 1000 + (quint64(1) << 31)) >> 32)) - EpochOffsetMs;
}

QByteArray NtpReply::msToTimestamp(qint64 utcMs)
{
    const quint64 ntpMs = quint64(utcMs + EpochOffsetMs);
    const quint32 seconds = quint32(ntpMs / 1000);
    // Shifts before dividing to keep the precision: 500 ms becomes 2147483648, half of 2^32. The
    // largest value, 999 shifted by 32, still fits 64 bits.
    const quint32 fraction = quint32(((ntpMs % 1000) << 32) / 1000);
    QByteArray out(8, '\0');
    qToBigEndian(seconds, reinterpret_cast<uchar*>(out.data()));
    qToBigEndian(fraction, reinterpret_cast<uchar*>(out.data() + 4));
    return out;
}

QByteArray NtpReply::rawTimestamp(int offset) const
{
    return d->bytes.mid(offset, 8);
}

QDateTime NtpReply::timeAt(int offset) const
{
    return QDateTime::fromMSecsSinceEpoch(timestampToMs(d->bytes.constData() + offset));
}

QDateTime NtpReply::referenceTime() const
{
    return timeAt(16);
}

QDateTime NtpReply::originTime() const
{
    return timeAt(24);
}

QDateTime NtpReply::receiveTime() const
{
    return timeAt(32);
}

QDateTime NtpReply::transmitTime() const
{
    return timeAt(40);
}

QDateTime NtpReply::destinationTime() const
{
    return d->destinationTime;
}

qint64 NtpReply::roundTripDelay() const
{
    const QDateTime t1 = originTime(), t2 = receiveTime(), t3 = transmitTime(), t4 = destinationTime();
    // Total time away minus the server's own time. With T1 = 0, T2 = 110, T3 = 115 and T4 = 25 ms
    // the delay is 25 - 5 = 20 ms.
    return t1.msecsTo(t4) - t2.msecsTo(t3);
}

qint64 NtpReply::localClockOffset() const
{
    const QDateTime t1 = originTime(), t2 = receiveTime(), t3 = transmitTime(), t4 = destinationTime();
    // The mean of both directions, which assumes equally long ways. The same times give (110 + 90)
    // / 2 = 100 ms; a positive result means the local clock is behind.
    return (t1.msecsTo(t2) + t4.msecsTo(t3)) / 2;
}

bool NtpReply::isNull() const
{
    return d->destinationTime.isNull();
}
