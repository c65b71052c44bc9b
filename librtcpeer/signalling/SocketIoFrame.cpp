/*
 * Turns socket.io text into a Frame and back. parse() peels a frame from the left: the Engine.IO
 * digit, the socket.io digit, an optional namespace, an optional ack number, then JSON. The
 * formatting functions build the few frames a client sends.
 */
#include "librtcpeer/signalling/SocketIoFrame.h"

#include <QJsonDocument>

namespace SocketIoFrame {

Frame parse(const QString& text)
{
    Frame f;
    if (text.isEmpty())
        return f;
    const QChar t = text.at(0);
    // EngineType names the values 0 to 6, so the check keeps the cast below within them.
    if (t < QLatin1Char('0') || t > QLatin1Char('6'))
        return f;
    f.engine = EngineType(t.unicode() - '0');
    const QString rest = text.mid(1);
    if (f.engine == EngineType::Open) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(rest.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            f.engine = EngineType::Invalid;
            return f;
        }
        f.handshake = doc.object();
        return f;
    }
    if (f.engine != EngineType::Message)
        return f;
    if (rest.isEmpty())
        return f;
    const QChar s = rest.at(0);
    if (s < QLatin1Char('0') || s > QLatin1Char('6'))
        return f;
    const SocketType type = SocketType(s.unicode() - '0');
    // Traced for the rest 2/room,7["a",1]: nsp becomes "/room", pos moves past the comma, ack
    // becomes 7 and the payload is ["a",1], which gives the event "a" with the argument 1.
    int pos = 1;
    QString nsp = QStringLiteral("/");
    if (pos < rest.size() && rest.at(pos) == QLatin1Char('/')) {
        const int comma = rest.indexOf(QLatin1Char(','), pos);
        if (comma < 0) {
            nsp = rest.mid(pos);
            pos = rest.size();
        } else {
            nsp = rest.mid(pos, comma - pos);
            pos = comma + 1;
        }
    }
    int ack = -1;
    int start = pos;
    while (pos < rest.size() && rest.at(pos).isDigit())
        ++pos;
    // Without digits ack stays -1; a number too large for int becomes 0, since toInt() gives 0 on
    // failure.
    if (pos > start)
        ack = rest.mid(start, pos - start).toInt();
    const QByteArray payload = rest.mid(pos).toUtf8();
    QJsonDocument doc;
    if (!payload.isEmpty()) {
        QJsonParseError error;
        doc = QJsonDocument::fromJson(payload, &error);
        if (error.error != QJsonParseError::NoError)
            return f;
    }
    switch (type) {
    case SocketType::Event:
    case SocketType::BinaryEvent: {
        if (!doc.isArray() || doc.array().isEmpty() || !doc.array().at(0).isString())
            return f;
        QJsonArray all = doc.array();
        f.eventName = all.at(0).toString();
        all.removeFirst();
        f.args = all;
        break;
    }
    case SocketType::Ack:
    case SocketType::BinaryAck:
        if (doc.isArray())
            f.args = doc.array();
        break;
    case SocketType::Connect:
    case SocketType::ConnectError:
        if (doc.isObject())
            f.data = doc.object();
        break;
    default:
        break;
    }
    // The packet's type is stored last, so an early return above leaves socket Invalid while
    // engine already says Message.
    f.socket = type;
    f.nsp = nsp;
    f.ackId = ack;
    return f;
}

QString connectFrame()
{
    return QStringLiteral("40");
}

QString pongFrame()
{
    return QStringLiteral("3");
}

QString eventFrame(const QString& name, const QJsonArray& args)
{
    QJsonArray all;
    all.append(name);
    for (const QJsonValue& v : args)
        all.append(v);
    return QStringLiteral("42") + QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

} // namespace SocketIoFrame
