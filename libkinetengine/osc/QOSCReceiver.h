#pragma once
// Listens for OSC messages on one UDP port on its own thread and announces each received
// message, a bundle's messages one by one in order, with messageReceived. The message is
// passed by value, so a listener on another thread reads its own copy while the next
// datagram arrives.
//
// Every datagram is checked against its own length before it is parsed (OscPacketCheck);
// one that fails is dropped whole with one warning and nothing of it is announced. The
// receive loop wakes at least every StopCheckMs to look at the stop flag, so stop() ends it
// within about that time whatever arrived before, even when it was given before the loop
// began.
//
// Whom it listens to: by default the socket is bound to the loopback address, so only
// programs on this machine reach it; setBindAddress opens it to a network interface (or
// "0.0.0.0" for all), and setAllowedSenders limits the senders whose datagrams count. A
// datagram longer than the length cap is dropped whole, and so is a malformed one (logged);
// neither ends the receive loop.
//
// Threads: open, the settings, stop and the destructor on the owner's thread; run,
// ProcessPacket, ProcessMessage and the signal on the receiver's thread. Ownership: the
// receiver owns its socket. The destructor never leaves the thread running: owners that must
// not wait hand the stopped receiver to retireThread instead of deleting it.

#include "libkinetengine/osc/QOSCMessage.h"

#include <oscpack/osc/OscPacketListener.h>

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>

class SocketReceiveMultiplexer;
class UdpReceiveSocket;

class QOSCReceiver : public QThread, public osc::OscPacketListener {
    Q_OBJECT
public:
    // Also the largest datagram the receive loop reads whole.
    static constexpr int DefaultMaxDatagram = 4096;
    // How often the receive loop looks at the stop flag.
    static constexpr int StopCheckMs = 20;
    // How long the destructor and open() wait for the loop before they say so.
    static constexpr unsigned long StopWaitMs = 100;

    explicit QOSCReceiver(QObject* parent = nullptr);
    ~QOSCReceiver() override;

    // Settings read by the next open(). An empty or unparsable bind address means loopback.
    void setBindAddress(const QString& address) { m_bindAddress = address; }
    QString bindAddress() const { return m_bindAddress; }
    // The IPv4 address a receiver with that bind address listens on: the address itself, or
    // the loopback address when it is empty, unparsable or not IPv4 ("0.0.0.0" is every
    // interface).
    static quint32 listenAddress(const QString& bindAddress);
    // Dotted IPv4 addresses; empty accepts every sender.
    void setAllowedSenders(const QStringList& senders);
    // At most DefaultMaxDatagram.
    void setMaxDatagramSize(int bytes)
    {
        m_maxDatagram.store(bytes > 0 && bytes < DefaultMaxDatagram ? bytes : DefaultMaxDatagram);
    }

    // Replaces any socket by one bound to the port; false (logged, no socket) when the port
    // cannot be bound, for example because another receiver holds it, and when a running
    // loop does not end in time (the old socket is then kept).
    bool open(unsigned int port);
    bool isOpen() const;
    unsigned int port() const { return m_port; }
    // Breaks off the receive loop, at once when it runs, within StopCheckMs at the latest
    // (also when the loop has not begun yet); safe from any thread. open() clears it.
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
    UdpReceiveSocket* m_socket = nullptr;
    unsigned int m_port = 0;
    QString m_bindAddress;
    mutable QMutex m_allowMutex;
    QList<std::uint32_t> m_allowed;
    std::atomic<int> m_maxDatagram{DefaultMaxDatagram};
    std::atomic<int> m_dropped{0};
    std::atomic<bool> m_stopRequested{false};
    // The running loop, for the asynchronous break; guarded by m_loopMutex.
    QMutex m_loopMutex;
    SocketReceiveMultiplexer* m_loop = nullptr;
    // The messages of the datagram being parsed, announced once all of it has parsed.
    QList<QOSCMessage> m_parsed;
    QOSCMessage currentMessage;
};
