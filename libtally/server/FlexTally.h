#pragma once
// The TCP tally server: every client that connects gets three greeting lines, then one
// "TALLY OK <state>" line per tally state. Lines are ASCII ending with CR LF; nothing is read
// from clients. Writes never wait: each client has a queue of its own, and the server hands the
// system what fits at once and the rest as the client reads. A client that has gone is dropped.
// A queue is bounded (kMaxQueuedBytes): when a line does not fit, the oldest whole lines give
// way (a light shows the latest state), and a client whose queue stays full for kStallTimeoutMs
// (a light that stopped reading) is dropped, so it never holds up the others; a burst of lines
// within one pass of the event loop never drops a client that reads.
//
// Listens on every local address at port 8099 (TQ_TALLY_PORT overrides it).
// Thread: the thread that owns it (the user-interface thread).

#include "libtally/server/ITallyProtocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QTimer;

class FlexTally : public QObject, public ITallyProtocol {
    Q_OBJECT
public:
    explicit FlexTally(QObject* parent = nullptr);
    ~FlexTally() override;

    // Starts the server; false (and a warning) when the port cannot be bound.
    bool initialize();

    void command(int a, int b) override;
    void command(const QString& tally) override;

    int clientCount() const { return m_clients.size(); }
    quint16 serverPort() const;

    // The port to listen on: TQ_TALLY_PORT when set to a valid port, else 8099.
    static quint16 port();
    static constexpr quint16 kDefaultPort = 8099;
    // Bytes a client's queue holds besides what the system took (some 60,000 lines).
    static constexpr qint64 kMaxQueuedBytes = 1024 * 1024;
    // How long a client's queue may stay full before the client is dropped.
    static constexpr int kStallTimeoutMs = 5000;
    // Bytes handed to a socket at a time; the rest waits in the client's queue.
    static constexpr qint64 kWriteChunkBytes = 16 * 1024;
    static constexpr int kSendBufferBytes = 16 * 1024;

    // Other bounds for this server (tests use small ones).
    void setQueueLimits(qint64 maxQueuedBytes, int stallTimeoutMs);

private slots:
    void newConnection();

private:
    struct Client {
        QByteArray queue; // whole lines not yet handed to the socket
        QElapsedTimer fullSince; // valid while the queue has been full
        bool pumping = false;
    };

    void send(QTcpSocket* socket, const QByteArray& line);
    void broadcast(const QByteArray& line);
    // Hands the socket what fits of the client's queue.
    void pump(QTcpSocket* socket);
    void checkStalled();
    void drop(QTcpSocket* socket);

    QTcpServer* m_server = nullptr;
    QTimer* m_stallCheck = nullptr;
    QHash<QTcpSocket*, Client> m_clients;
    qint64 m_maxQueuedBytes = kMaxQueuedBytes;
    int m_stallTimeoutMs = kStallTimeoutMs;
};
