/*
 * Turns UDP datagrams into messageReceived signals. open() binds a socket, and starting the thread
 * enters run(), which attaches this object to a receive loop; without a socket run() returns at
 * once, so open() comes first. For each datagram the loop calls ProcessPacket(), which filters by
 * length, sender and form and then lets oscpack call ProcessMessage() for every message inside.
 * Those collect in m_parsed and are emitted after the last one has parsed. stop() ends the loop
 * through an atomic flag and a wake-up under m_loopMutex.
 */
#include "libkinetengine/osc/QOSCReceiver.h"

#include "libkinetengine/osc/OscPacketCheck.h"

#include <oscpack/ip/IpEndpointName.h>
#include <oscpack/ip/TimerListener.h>
#include <oscpack/ip/UdpSocket.h>
#include <oscpack/osc/OscException.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <QDebug>
#include <QHostAddress>
#include <QMutexLocker>

#include <exception>

namespace {

// Registers the type with Qt during static initialization, so messageReceived can carry it through
// a queued connection to another thread.
const int kMessageType = qRegisterMetaType<QOSCMessage>("QOSCMessage");

std::uint32_t ipv4(const QString& text, bool* ok)
{
    QHostAddress address;
    *ok = address.setAddress(text.trimmed()) && address.protocol() == QAbstractSocket::IPv4Protocol;
    return *ok ? address.toIPv4Address() : 0;
}

// Ends the receive loop from inside once the stop flag is set: the loop's wait for a datagram
// never lasts longer than the timer's period.
class StopCheck : public TimerListener {
public:
    StopCheck(const std::atomic<bool>& stop, SocketReceiveMultiplexer& loop)
        : m_stop(stop)
        , m_loop(loop)
    {
    }
    // Runs on the loop's own thread, where a plain Break() is enough; stop() on another thread
    // needs AsynchronousBreak().
    void TimerExpired() override
    {
        if (m_stop.load())
            m_loop.Break();
    }

private:
    const std::atomic<bool>& m_stop;
    SocketReceiveMultiplexer& m_loop;
};

} // namespace

QOSCReceiver::QOSCReceiver(QObject* parent)
    : QThread(parent)
{
    Q_UNUSED(kMessageType);
}

QOSCReceiver::~QOSCReceiver()
{
    stop();
    quit();
    if (!wait(StopWaitMs)) {
        // Only a listener that blocks the signal can keep the loop; the object must not go
        // while its thread runs.
        qWarning() << "OSC receiver thread did not end in time; waiting for it";
        wait();
    }
    // Comes after the wait because the loop reads from this socket until run() is done with it.
    delete m_socket;
}

void QOSCReceiver::setAllowedSenders(const QStringList& senders)
{
    QList<std::uint32_t> allowed;
    for (const QString& sender : senders) {
        bool ok = false;
        const std::uint32_t address = ipv4(sender, &ok);
        if (ok)
            allowed.append(address);
        else
            qWarning() << "OSC receiver: sender address ignored:" << sender;
    }
    // The addresses are parsed before locking, so the receiver's thread waits only for the
    // assignment.
    QMutexLocker lock(&m_allowMutex);
    m_allowed = allowed;
}

quint32 QOSCReceiver::listenAddress(const QString& bindAddress)
{
    bool ok = false;
    const std::uint32_t bind = ipv4(bindAddress, &ok);
    return ok ? bind : QHostAddress(QHostAddress::LocalHost).toIPv4Address();
}

bool QOSCReceiver::open(unsigned int port)
{
    if (isRunning()) {
        stop();
        if (!wait(StopWaitMs)) {
            qWarning() << "OSC receiver: the receive loop did not end in time; port" << port << "not opened";
            return false;
        }
    }
    delete m_socket;
    m_socket = nullptr;
    // Cleared only after the old loop has ended; sooner, that loop could miss its stop request.
    m_stopRequested.store(false);
    // Stored before the port is checked, so port() also reports a port that could not be opened.
    m_port = port;
    const std::uint32_t bind = listenAddress(m_bindAddress);
    if (port == 0 || port > 65535) {
        qWarning() << "OSC receiver: no valid port" << port;
        return false;
    }
    try {
        m_socket = new UdpReceiveSocket(IpEndpointName(static_cast<unsigned long>(bind), int(port)));
    } catch (const std::exception& error) {
        qWarning() << "OSC receiver: cannot listen on port" << port << error.what();
        m_socket = nullptr;
        return false;
    }
    if (!m_socket->IsBound()) {
        qWarning() << "OSC receiver: cannot listen on port" << port;
        delete m_socket;
        m_socket = nullptr;
        return false;
    }
    return true;
}

bool QOSCReceiver::isOpen() const { return m_socket && m_socket->IsBound(); }

void QOSCReceiver::stop()
{
    // The flag must be set before m_loop is looked at: if run() has not published its loop yet,
    // there is nothing to wake, and the flag is what stops it.
    m_stopRequested.store(true);
    QMutexLocker lock(&m_loopMutex);
    if (m_loop)
        m_loop->AsynchronousBreak();
}

void QOSCReceiver::run()
{
    if (!m_socket)
        return;
    try {
        SocketReceiveMultiplexer loop;
        StopCheck check(m_stopRequested, loop);
        loop.AttachSocketListener(m_socket, this);
        loop.AttachPeriodicTimerListener(StopCheckMs, &check);
        {
            QMutexLocker lock(&m_loopMutex);
            m_loop = &loop;
        }
        // Tested after m_loop is published, so a stop() that found no loop is seen here; a later
        // one is caught by the wake-up or the timer.
        if (!m_stopRequested.load())
            loop.Run();
        {
            QMutexLocker lock(&m_loopMutex);
            m_loop = nullptr;
        }
        loop.DetachPeriodicTimerListener(&check);
        loop.DetachSocketListener(m_socket, this);
    } catch (const std::exception& error) {
        QMutexLocker lock(&m_loopMutex);
        m_loop = nullptr;
        qWarning() << "OSC receiver: receive loop ended:" << error.what();
    }
}

void QOSCReceiver::ProcessPacket(const char* data, int size, const IpEndpointName& remoteEndpoint)
{
    // The loop reads at most a little more than DefaultMaxDatagram bytes of a datagram, so
    // anything longer shows as longer than the cap here.
    if (size > m_maxDatagram.load()) {
        ++m_dropped;
        qWarning() << "OSC receiver: datagram of" << size << "bytes dropped (longer than the cap)";
        return;
    }
    {
        // The lock's scope ends before parsing and emitting, so a directly connected slot may call
        // setAllowedSenders() without deadlock. An empty list skips the test.
        QMutexLocker lock(&m_allowMutex);
        if (!m_allowed.isEmpty() && !m_allowed.contains(std::uint32_t(remoteEndpoint.address))) {
            ++m_dropped;
            qWarning() << "OSC receiver: datagram from a sender not allowed dropped:"
                       << QHostAddress(std::uint32_t(remoteEndpoint.address)).toString();
            return;
        }
    }
    const QString problem = OscPacketCheck::problem(data, size);
    if (!problem.isEmpty()) {
        ++m_dropped;
        qWarning().noquote() << "OSC receiver: malformed datagram dropped:" << problem;
        return;
    }
    m_parsed.clear();
    try {
        // Walks the datagram, going into nested bundles, and calls ProcessMessage() for each
        // message.
        osc::OscPacketListener::ProcessPacket(data, size, remoteEndpoint);
    } catch (const osc::Exception& error) {
        ++m_dropped;
        m_parsed.clear();
        qWarning() << "OSC receiver: malformed datagram dropped:" << error.what();
        return;
    } catch (const std::exception& error) {
        ++m_dropped;
        m_parsed.clear();
        qWarning() << "OSC receiver: datagram dropped:" << error.what();
        return;
    }
    // Announced only once the whole datagram has parsed, so a bundle is taken whole or not.
    const QList<QOSCMessage> parsed = std::move(m_parsed);
    // A moved-from list has no promised content, so it is emptied explicitly.
    m_parsed.clear();
    for (const QOSCMessage& message : parsed) {
        currentMessage = message;
        emit messageReceived(currentMessage);
    }
}

void QOSCReceiver::ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName&)
{
    // Parsed completely before anything is announced: a message that breaks off halfway
    // throws here and the datagram is dropped whole.
    QOSCMessage parsed(QString::fromUtf8(message.AddressPattern()));
    for (auto argument = message.ArgumentsBegin(); argument != message.ArgumentsEnd(); ++argument) {
        // The tag selects the accessor, so the unchecked reads match the stored type. A tag
        // without a case adds nothing and later arguments move up: int, blob, float arrives as two
        // arguments, with the float at index 1.
        switch (argument->TypeTag()) {
        case osc::TRUE_TYPE_TAG:
            parsed.add(true);
            break;
        case osc::FALSE_TYPE_TAG:
            parsed.add(false);
            break;
        case osc::FLOAT_TYPE_TAG:
            parsed.add(argument->AsFloatUnchecked());
            break;
        case osc::INT32_TYPE_TAG:
            parsed.add(int(argument->AsInt32Unchecked()));
            break;
        case osc::STRING_TYPE_TAG:
            parsed.add(QString::fromUtf8(argument->AsStringUnchecked()));
            break;
        default:
            break;
        }
    }
    m_parsed.append(parsed);
}
