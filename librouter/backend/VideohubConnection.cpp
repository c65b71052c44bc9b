/*
 * Keeps a table of router outputs in step with the text blocks arriving on a socket. Received
 * bytes go through the protocol parser, and each finished block is dispatched by its header to
 * update the table. The device block must come first, since it sizes the table that the other
 * blocks index. Until the first dump ends, changes are only collected; then the whole list is
 * reported once, and later route changes go out singly. Two single-shot timers drive the rest: one
 * reopens a lost connection, the other ends a dump that has no end marker.
 */
#include "librouter/backend/VideohubConnection.h"

#include <QDebug>
#include <QTcpSocket>

namespace {

// Any letter other than U or O, an unknown one included, reads as locked.
QString lockName(const QString& letter)
{
    if (letter == QLatin1String("U"))
        return QStringLiteral("Unlocked");
    if (letter == QLatin1String("O"))
        return QStringLiteral("Owned");
    return QStringLiteral("Locked");
}

QString hardwareName(const QString& status)
{
    if (status == QLatin1String("BNC"))
        return QStringLiteral("BNC");
    if (status == QLatin1String("None"))
        return QStringLiteral("Unplugged");
    if (status == QLatin1String("Optical"))
        return QStringLiteral("Optical");
    if (status == QLatin1String("RS422"))
        return QStringLiteral("RS422");
    return QStringLiteral("Unknown");
}

} // namespace

VideohubConnection::VideohubConnection(const QString& host, quint16 port, QObject* parent)
    : QObject(parent), m_host(host), m_port(port), m_socket(new QTcpSocket(this))
{
    registerVideohubTypes();
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    m_preludeWait.setSingleShot(true);
    m_preludeWait.setInterval(kPreludeWaitMs);
    connect(&m_retry, &QTimer::timeout, this, &VideohubConnection::open);
    connect(&m_preludeWait, &QTimer::timeout, this, &VideohubConnection::endPrelude);
    connect(m_socket, &QTcpSocket::readyRead, this, &VideohubConnection::readyRead);
    connect(m_socket, &QTcpSocket::connected, this, &VideohubConnection::connected);
    connect(m_socket, &QTcpSocket::disconnected, this, &VideohubConnection::disconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // While the socket is still connected, the retry is left to disconnected(), which starts
        // the same timer.
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            return;
        // The error number is padded to eight hex digits, so error 2 prints as 00000002.
        qDebug().noquote() << QStringLiteral("Unable to connect to the videohub device - result = %1")
                                  .arg(quint32(error), 8, 16, QLatin1Char('0'))
                           << m_socket->errorString();
        if (!m_retry.isActive())
            m_retry.start();
    });
}

VideohubConnection::~VideohubConnection()
{
    // Signals are cut before the abort, which would otherwise call disconnected() and start the
    // retry timer on an object being destroyed.
    m_socket->disconnect(this);
    m_socket->abort();
}

void VideohubConnection::open()
{
    // Also the retry timer's target, so it must do nothing while an attempt or connection is
    // already under way.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    // A half-received block from the previous connection must not run into the new dump. The
    // output table and port counts are kept until the router reports again.
    m_protocol.reset();
    m_preludeDone = false;
    m_socket->connectToHost(m_host, m_port);
}

bool VideohubConnection::setRoute(quint32 portType, quint32 output, quint32 input)
{
    if (portType != kVideoOutputPort || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // True means only that the socket took the whole request for sending. A refusal by the router
    // arrives later as a NAK block, and the table changes only when a routing block comes in.
    const QByteArray request = VideohubProtocol::routeRequest(int(output), int(input));
    return m_socket->write(request) == request.size();
}

void VideohubConnection::connected()
{
    if (m_wasConnected)
        qDebug("\n******\tVideohub RECONNECTED\t******");
    m_wasConnected = true;
}

void VideohubConnection::disconnected()
{
    qDebug("\n******\tVideohub DISCONNECTED\t******");
    m_preludeWait.stop();
    m_retry.start();
}

void VideohubConnection::readyRead()
{
    for (const VideohubBlock& block : m_protocol.feed(m_socket->readAll()))
        apply(block);
}

void VideohubConnection::apply(const VideohubBlock& block)
{
    const QString& header = block.header;
    if (header == QLatin1String("VIDEOHUB DEVICE:")) {
        applyDevice(block);
    } else if (header == QLatin1String("VIDEO OUTPUT ROUTING:")) {
        applyRouting(block);
    } else if (header == QLatin1String("END PRELUDE:")) {
        endPrelude();
    } else if (header == QLatin1String("NAK")) {
        qDebug() << "Route Error";
    } else if (header == QLatin1String("OUTPUT LABELS:") || header == QLatin1String("VIDEO OUTPUT LOCKS:") ||
               header == QLatin1String("VIDEO OUTPUT STATUS:")) {
        // These three blocks share one line format and differ only in the field they fill. No
        // signal is sent from here; during the dump the values go out with the list from
        // endPrelude(). The index is used directly, so indexedLine must turn down lines outside
        // the table.
        for (const QString& line : block.lines) {
            int index = 0;
            QString text;
            if (!VideohubProtocol::indexedLine(line, m_states.size(), &index, &text))
                continue;
            VideohubState& state = m_states[index];
            if (header.startsWith(QLatin1String("OUTPUT LABELS")))
                state.portLabel = text;
            else if (header.endsWith(QLatin1String("LOCKS:")))
                state.lockState = lockName(text.trimmed());
            else
                state.hardwareType = hardwareName(text.trimmed());
        }
    }
    // Every other block (preamble, input labels, ACK, serial ports, ...) is not needed here.
}

void VideohubConnection::applyDevice(const VideohubBlock& block)
{
    // Starting from the known counts lets a block that names only one of them keep the other. On
    // the first dump both are -1, so nothing is reported until both have been read.
    int inputs = m_inputs, outputs = m_outputs;
    for (const QString& line : block.lines) {
        QString key, value;
        if (!VideohubProtocol::keyValue(line, &key, &value))
            continue;
        bool ok = false;
        const int count = value.toInt(&ok);
        const bool inRange = ok && count >= 0 && count <= VideohubProtocol::kMaxPorts;
        if (key == QLatin1String("Video inputs") || key == QLatin1String("Video outputs")) {
            if (!inRange) {
                qWarning() << "Videohub: port count out of range ignored:" << line.left(80);
                continue;
            }
            (key == QLatin1String("Video inputs") ? inputs : outputs) = count;
        }
    }
    // Unchanged counts are ignored only after the dump has ended; after a reconnect they must
    // still pass, to report them again and start the wait timer.
    if (inputs < 0 || outputs < 0 || (inputs == m_inputs && outputs == m_outputs && m_preludeDone))
        return;
    m_inputs = inputs;
    m_outputs = outputs;
    QList<VideohubState> states;
    states.reserve(outputs);
    for (int i = 0; i < outputs; ++i) {
        // Known outputs keep their label, lock and route when the table is resized. If inputs
        // shrink from 40 to 16, an output fed by input 20 falls back to -1, while one fed by input
        // 15 keeps it.
        VideohubState state = i < m_states.size() ? m_states.at(i) : VideohubState();
        state.output = i;
        if (state.input >= inputs)
            state.input = -1;
        states.append(state);
    }
    m_states = states;
    emit stateChange(inputs, outputs);
    if (!m_preludeDone)
        m_preludeWait.start();
}

void VideohubConnection::applyRouting(const VideohubBlock& block)
{
    for (const QString& line : block.lines) {
        int index = 0;
        QString text;
        if (!VideohubProtocol::indexedLine(line, m_states.size(), &index, &text))
            continue;
        bool ok = false;
        const int input = text.trimmed().toInt(&ok);
        // Inputs are numbered from zero, so with 16 inputs 15 is accepted and 16 is skipped,
        // leaving the old route in place.
        if (!ok || input < 0 || input >= m_inputs)
            continue;
        m_states[index].input = input;
        if (m_preludeDone)
            emit stateChange(m_states.at(index));
    }
}

void VideohubConnection::endPrelude()
{
    m_preludeWait.stop();
    // Both the end marker and the wait timer lead here; whichever comes second finds the flag set,
    // so the list is reported once per connection.
    if (m_preludeDone)
        return;
    m_preludeDone = true;
    emit stateChange(m_states);
}
