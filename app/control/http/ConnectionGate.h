#pragma once
// The listening side of a remote-control server: a TCP port that holds at most caps.connections
// connections in all, caps.perAddress from one client address (an IPv4 address whole, also
// when it comes mapped into IPv6; an IPv6 address whole) and caps.perNetwork from one IPv6 /64
// network (the hosts of one LAN share it, and link-local fe80::/64 is every host's), so that
// clients cannot take the files the program needs for its own work and one host or one network
// cannot fill the port.
//
// A newcomer past its address's cap is refused. One past its network's cap takes the place of
// the oldest connection not settled of the network's busiest address, when that address holds
// more than the newcomer's; one past the cap in all takes the place of the oldest connection
// not settled of the busiest address of all, likewise; otherwise it is refused. Settled
// connections (clients the server has taken in, marked with settle()) keep their places; those
// settled without the server's token hold at most caps.withoutToken places between them, below
// the port's cap, so that the rest is left for clients with the token and for connections still
// settling. So a few addresses that hold connections open cannot keep out a client from another
// one, nor put out the clients already in, and clients without the token cannot keep out one
// with it.
//
// A refused connection is told why before it is closed: the gate waits a moment for the
// request's head and writes what the refusal answer (setRefusalAnswer; an HTTP 503 with the
// reason as text unless set) makes of it and the reason, then closes. At most AnsweringMax
// refusals are answered at a time; past them a connection is closed at once, unanswered. A
// connection counts from its acceptance until its socket is disconnected or destroyed. The
// listen queue is as deep as the system allows, so that a client arriving while others are
// being turned away waits in it rather than being dropped; an accept the system refuses (no
// file left) pauses the port for a moment, not for good. Connections are judged a batch at a
// time, between the thread's other events. With a settle time set, a connection not settled
// within it is closed.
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

#include <functional>

class QTcpServer;
class QTcpSocket;

class ConnectionGate : public QObject {
    Q_OBJECT
public:
    struct Caps {
        int connections = 64;
        int perAddress = 8;
        // One IPv6 /64 network; IPv4 clients count by their address alone.
        int perNetwork = 32;
        // Settled connections that came without the server's token.
        int withoutToken = 48;
    };
    // How a connection was taken in by its server.
    enum class Standing { WithToken, WithoutToken };
    // Refusals answered at a time, how long the gate waits for a refused request's head, and
    // how long it then waits for the client to close.
    enum { AnsweringMax = 8, AnswerWaitMs = 1000, AnswerLingerMs = 1000, AnswerHeadBytes = 4096 };
    // What a refused connection is sent: made from the head of its request (what came of it
    // within the wait) and the reason.
    using RefusalAnswer = std::function<QByteArray(const QByteArray& head, const QString& reason)>;

    // Caps below one are taken as one; the address's and the network's cap and the cap without
    // the token are held at the cap in all.
    explicit ConnectionGate(const Caps& caps, QObject* parent = nullptr);
    ~ConnectionGate() override;

    bool listen(const QHostAddress& address, quint16 port);
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;
    const Caps& caps() const { return m_caps; }
    void setRefusalAnswer(RefusalAnswer answer) { m_answer = std::move(answer); }

    int openConnections() const { return m_open; }
    int openFrom(const QHostAddress& peer) const { return m_perAddress.value(clientKey(peer)); }
    int openFromNetwork(const QHostAddress& peer) const;
    int settledWithoutToken() const { return m_withoutToken; }
    // Since the port was opened: connections refused at a cap (told why or not), and
    // connections closed to make room for a newcomer.
    int refusedConnections() const { return m_refused; }
    int evictedConnections() const { return m_evicted; }
    // Refused connections being told why now.
    int answeringRefusals() const { return m_answering; }

    // The connection from that peer address and port is a client the server has taken in: it
    // never makes room for a newcomer, and its settle time no longer runs. False, and the
    // connection left as it was (for the server to close), when it came without the token and
    // the connections settled without it hold their cap already.
    bool settle(const QHostAddress& peer, quint16 peerPort, Standing standing);
    // How long a connection may stay unsettled before it is closed; 0 (as made): for ever.
    void setSettleTimeout(int ms) { m_settleTimeoutMs = qMax(0, ms); }
    // Connections closed since the port was opened because their settle time ran out.
    int timedOutConnections() const { return m_timedOut; }

    // What a client counts under: its address whole, an IPv4 one also when it comes mapped into
    // IPv6.
    static QByteArray clientKey(const QHostAddress& peer);
    // The IPv6 /64 network a client counts under as well; empty for an IPv4 client.
    static QByteArray networkKey(const QHostAddress& peer);
    // The reply a refusal gets unless the gate is told another: "503 Service Unavailable" with
    // the reason as plain text, and the connection closed.
    static QByteArray httpRefusal(const QString& reason);

signals:
    // A connection let through. The receiver takes the socket (a child of the gate's listener
    // until the receiver gives it another parent).
    void admitted(QTcpSocket* socket);

private:
    struct Entry {
        QByteArray key;      // the client's address, as clientKey gives it
        QByteArray network;  // its IPv6 network, as networkKey gives it
        quint64 serial;      // order of acceptance
        bool settled;
        bool withoutToken;   // settled without the token
        QPointer<QTimer> limit;  // the settle time, while it runs
    };

    void accept();
    // The connection a newcomer whose address holds fromThere may take the place of, among the
    // connections of network (all of them when empty), or null.
    QTcpSocket* crowding(int fromThere, const QByteArray& network) const;
    void evict(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, const QString& reason);
    void answer(QTcpSocket* socket, const QString& reason);
    void release(QObject* socket);

    QTcpServer* m_server;
    QTimer* m_resume;
    QHash<QObject*, Entry> m_entries;
    QHash<QByteArray, int> m_perAddress;
    QHash<QByteArray, int> m_perNetwork;
    Caps m_caps;
    RefusalAnswer m_answer;
    int m_open = 0;
    int m_withoutToken = 0;
    int m_answering = 0;
    int m_refused = 0;
    int m_refusedUntold = 0;
    int m_evicted = 0;
    int m_timedOut = 0;
    int m_settleTimeoutMs = 0;
    quint64 m_serial = 0;
    bool m_acceptQueued = false;
    QElapsedTimer m_lastWarning;
};
