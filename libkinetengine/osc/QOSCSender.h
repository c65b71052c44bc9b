#pragma once
// Sends OSC messages to one UDP destination (host name or dotted IPv4 address and port).
//
// Threads: one thread at a time. Ownership: the sender owns its socket.

#include "libkinetengine/osc/QOSCBundle.h"
#include "libkinetengine/osc/QOSCMessage.h"

#include <QObject>
#include <QString>

class UdpTransmitSocket;

class QOSCSender : public QObject {
    Q_OBJECT
public:
    explicit QOSCSender(QObject* parent = nullptr);
    QOSCSender(const QString& remoteHost, int remotePort, QObject* parent = nullptr);
    ~QOSCSender() override;

    // Makes the socket for the stored destination; false (logged, no socket) when the host
    // cannot be resolved or the socket cannot be made.
    bool setup();
    bool isReady() const { return m_socket != nullptr; }
    // Packs and sends one message, inside a bundle with the immediate time tag when asBundle.
    // False when there is no socket, the message does not fit 1024 bytes or sending fails.
    bool send(QOSCMessage* message, bool asBundle);
    // Sends every message of the bundle in one bundle datagram.
    bool send(const QOSCBundle& bundle);

public slots:
    void setRemoteHost(const QString& remoteHost) { m_remoteHost = remoteHost; }
    void setRemotePort(int remotePort) { m_remotePort = remotePort; }
    void setup(const QString& remoteHost, int remotePort);

private:
    UdpTransmitSocket* m_socket = nullptr;
    QString m_remoteHost;
    int m_remotePort = -1;
};
