#pragma once
// One answer of a time server (SNTP, the NTP packet): its header fields, the four timestamps,
// the time it arrived, and from them the round-trip delay and the local clock's offset.
// A value type; copies share the received bytes (counted atomically, so replies may cross
// threads).

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>

class NtpReplyPrivate : public QSharedData {
public:
    enum { Size = 68 };
    QByteArray bytes = QByteArray(Size, '\0');
    QDateTime destinationTime;
};

class NtpReply {
public:
    enum { MinimumSize = 48 };
    // Seconds between 1900-01-01 (the NTP epoch) and 1970-01-01.
    static constexpr qint64 EpochOffsetMs = 2208988800000LL;

    NtpReply();
    // The first 68 bytes of a datagram (zero beyond what arrived) read at destination (T4).
    NtpReply(const QByteArray& datagram, const QDateTime& destination);

    int leapIndicator() const;
    int versionNumber() const;
    int mode() const;
    int stratum() const;
    double pollInterval() const;
    double precision() const;
    QDateTime referenceTime() const;
    QDateTime originTime() const;   // T1, the client's transmit time echoed
    QDateTime receiveTime() const;  // T2
    QDateTime transmitTime() const; // T3
    QDateTime destinationTime() const;
    qint64 roundTripDelay() const;
    qint64 localClockOffset() const;
    bool isNull() const;

    // The 8 bytes of the timestamp at offset (16, 24, 32 or 40).
    QByteArray rawTimestamp(int offset) const;
    // Milliseconds since 1970 of an NTP timestamp (8 bytes, big-endian).
    static qint64 timestampToMs(const char* bytes);
    // The NTP timestamp of a time in milliseconds since 1970.
    static QByteArray msToTimestamp(qint64 utcMs);

private:
    QDateTime timeAt(int offset) const;
    QSharedDataPointer<NtpReplyPrivate> d;
};

Q_DECLARE_METATYPE(NtpReply)
