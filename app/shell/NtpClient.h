#pragma once
// Asks a time server for the current time (SNTP version 4 over UDP) and reports each answer
// with the server's address and port. Only answers to a request of ours are taken: from the
// server and port asked, echoing the transmit timestamp that was sent (anyone else could set
// our clock otherwise). No timeout and no retry: a request without an answer gives no signal.
//
// Thread: the thread that made it (answers arrive through its event loop).

#include "app/shell/NtpReply.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QUdpSocket;

class NtpClient : public QObject {
    Q_OBJECT
public:
    // Bound to any address on a port the system chooses.
    explicit NtpClient(QObject* parent = nullptr);
    NtpClient(const QHostAddress& bindAddress, quint16 bindPort, QObject* parent = nullptr);

    // Sends one request; false when the socket is not bound or the send failed.
    bool sendRequest(const QHostAddress& address, quint16 port);

    // The 48-byte request sent at utcMs (milliseconds since 1970).
    static QByteArray requestPacket(qint64 utcMs);

signals:
    void replyReceived(const QHostAddress& address, quint16 port, const NtpReply& reply);
    // The server's reference time in seconds since 1970.
    void referenceTime(uint referenceTime);

private slots:
    void readPendingDatagrams();

private:
    struct Pending {
        QHostAddress address;
        quint16 port;
        QByteArray transmit;
    };
    enum { MaxPending = 16 };

    void bindSocket(const QHostAddress& address, quint16 port);

    QUdpSocket* socket;
    QList<Pending> pending;
};
