#pragma once
// The TCP tally server: every client that connects gets three greeting lines, then one
// "TALLY OK <state>" line per tally state. Lines are ASCII ending with CR LF; nothing is read
// from clients. Writes never wait: a client that has gone is dropped, and so is one that lets
// more than kMaxPendingBytes pile up unsent, so a stalled light never holds up the others.
//
// Listens on every local address at port 8099 (TQ_TALLY_PORT overrides it).
// Thread: the thread that owns it (the user-interface thread).

#include "libtally/server/ITallyProtocol.h"

#include <QObject>
#include <QSet>

class QTcpServer;
class QTcpSocket;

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
    // Unsent bytes a client may hold before it is dropped (a few hundred lines).
    static constexpr qint64 kMaxPendingBytes = 16 * 1024;
    static constexpr int kSendBufferBytes = 16 * 1024;

private slots:
    void newConnection();

private:
    void send(QTcpSocket* client, const QByteArray& line);
    void broadcast(const QByteArray& line);
    void drop(QTcpSocket* client);

    QTcpServer* m_server = nullptr;
    QSet<QTcpSocket*> m_clients;
};
