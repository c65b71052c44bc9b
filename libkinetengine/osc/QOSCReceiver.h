#pragma once
// Listens for OSC messages on one UDP port on its own thread and announces each received
// message, a bundle's messages one by one in order, with messageReceived. The message is
// passed by value, so a listener on another thread reads its own copy while the next
// datagram arrives.
//
// Whom it listens to: by default the socket is bound to the loopback address, so only
// programs on this machine reach it; setBindAddress opens it to a network interface (or
// "0.0.0.0" for all), and setAllowedSenders limits the senders whose datagrams count. A
// datagram longer than the length cap is dropped whole, and so is a malformed one (logged);
// neither ends the receive loop.
//
// Threads: open, the settings, stop and the destructor on the owner's thread; run,
// ProcessPacket, ProcessMessage and the signal on the receiver's thread. Ownership: the
// receiver owns its socket.

#include "libkinetengine/osc/QOSCMessage.h"

#include <oscpack/osc/OscPacketListener.h>

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>

class UdpListeningReceiveSocket;

class QOSCReceiver : public QThread, public osc::OscPacketListener {
    Q_OBJECT
public:
    static constexpr int DefaultMaxDatagram = 4096;

    explicit QOSCReceiver(QObject* parent = nullptr);
    ~QOSCReceiver() override;

    // Settings read by the next open(). An empty or unparsable bind address means loopback.
    void setBindAddress(const QString& address) { m_bindAddress = address; }
    QString bindAddress() const { return m_bindAddress; }
    // Dotted IPv4 addresses; empty accepts every sender.
    void setAllowedSenders(const QStringList& senders);
    void setMaxDatagramSize(int bytes) { m_maxDatagram.store(bytes > 0 ? bytes : DefaultMaxDatagram); }

    // Replaces any socket by one bound to the port; false (logged, no socket) when the port
    // cannot be bound, for example because another receiver holds it.
    bool open(unsigned int port);
    bool isOpen() const;
    unsigned int port() const { return m_port; }
    // Breaks off the receive loop; safe from any thread.
    void stop();

    // How many datagrams were dropped as malformed, too long or from a sender not allowed.
    int droppedDatagrams() const { return m_dropped.load(); }

    void ProcessPacket(const char* data, int size, const IpEndpointName& remoteEndpoint) override;

signals:
    void messageReceived(const QOSCMessage& message);

protected:
    void run() override;
    void ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName& remoteEndpoint) override;

private:
    UdpListeningReceiveSocket* m_socket = nullptr;
    unsigned int m_port = 0;
    QString m_bindAddress;
    mutable QMutex m_allowMutex;
    QList<std::uint32_t> m_allowed;
    std::atomic<int> m_maxDatagram{DefaultMaxDatagram};
    std::atomic<int> m_dropped{0};
    QOSCMessage currentMessage;
};
