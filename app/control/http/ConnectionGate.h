#pragma once
// The listening side of a remote-control server: a TCP port that holds at most maxConnections
// connections in all and maxPerAddress from one client address (an IPv6 client counts by its
// /64 network, which one machine usually has whole), so that clients cannot take the files the
// program needs for its own work. A connection past the cap of its address is closed at once.
// One past the cap in all takes the place of the oldest connection of the address that holds
// the most, when that address holds more than the newcomer's and the connection is not
// settled (a client the server has taken in, marked with settle()); otherwise it is closed at
// once. So a few addresses that hold connections open cannot keep out a client from another
// one, nor put out the clients already in. A connection counts from its acceptance until its
// socket is disconnected or destroyed. The listen queue is as deep as the system allows, so
// that a client arriving while others are being turned away waits in it rather than being
// dropped; an accept the system refuses (no file left) pauses the port for a moment, not for
// good. Connections are judged a batch at a time, between the thread's other events. With a
// settle time set, a connection not settled within it is closed.
//
// Thread: the thread that owns the gate (the user-interface thread).

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QTcpServer;
class QTcpSocket;

class ConnectionGate : public QObject {
    Q_OBJECT
public:
    ConnectionGate(int maxConnections, int maxPerAddress, QObject* parent = nullptr);
    ~ConnectionGate() override;

    bool listen(const QHostAddress& address, quint16 port);
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;

    int openConnections() const { return m_open; }
    int openFrom(const QHostAddress& peer) const { return m_perAddress.value(clientKey(peer)); }
    // Since the port was opened: connections closed at once at a cap, and connections closed
    // to make room for a newcomer.
    int refusedConnections() const { return m_refused; }
    int evictedConnections() const { return m_evicted; }

    // The connection from that peer address and port is a client the server has taken in: it
    // never makes room for a newcomer, and its settle time no longer runs.
    void settle(const QHostAddress& peer, quint16 peerPort);
    // How long a connection may stay unsettled before it is closed; 0 (as made): for ever.
    void setSettleTimeout(int ms) { m_settleTimeoutMs = qMax(0, ms); }
    // Connections closed since the port was opened because their settle time ran out.
    int timedOutConnections() const { return m_timedOut; }

    // What a client counts under: an IPv4 address whole (also when it comes mapped into IPv6),
    // an IPv6 address by its first 64 bits.
    static QByteArray clientKey(const QHostAddress& peer);

signals:
    // A connection let through. The receiver takes the socket (a child of the gate's listener
    // until the receiver gives it another parent).
    void admitted(QTcpSocket* socket);

private:
    struct Entry {
        QByteArray key;  // the client's address, as clientKey gives it
        quint64 serial;  // order of acceptance
        bool settled;
        QPointer<QTimer> limit;  // the settle time, while it runs
    };

    void accept();
    // The connection a newcomer whose address holds fromThere may take the place of, or null.
    QTcpSocket* crowding(int fromThere) const;
    void evict(QTcpSocket* socket);
    void refuse(QTcpSocket* socket);
    void release(QObject* socket);

    QTcpServer* m_server;
    QTimer* m_resume;
    QHash<QObject*, Entry> m_entries;
    QHash<QByteArray, int> m_perAddress;
    int m_maxConnections;
    int m_maxPerAddress;
    int m_open = 0;
    int m_refused = 0;
    int m_refusedUntold = 0;
    int m_evicted = 0;
    int m_timedOut = 0;
    int m_settleTimeoutMs = 0;
    quint64 m_serial = 0;
    bool m_acceptQueued = false;
    QElapsedTimer m_lastWarning;
};
