#include "app/control/http/WebSocketRefusal.h"

#include "app/control/http/ConnectionGate.h"

#include <QCryptographicHash>
#include <QList>

namespace {
// The value every WebSocket handshake's key is hashed with.
const char HandshakeGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// Policy violation: the code the server's other refusals close with.
constexpr int CloseCode = 1008;

// The value of the head's header name (lower case), or empty.
QByteArray header(const QByteArray& head, const QByteArray& name)
{
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

QByteArray reasonBytes(const QString& reason)
{
    QByteArray bytes = reason.toUtf8();
    if (bytes.size() <= WebSocketRefusal::MaxReasonBytes)
        return bytes;
    bytes.truncate(WebSocketRefusal::MaxReasonBytes);
    // Not through a character: continuation bytes are 10xxxxxx.
    while (!bytes.isEmpty() && (static_cast<unsigned char>(bytes.back()) & 0xC0) == 0x80)
        bytes.chop(1);
    if (!bytes.isEmpty() && (static_cast<unsigned char>(bytes.back()) & 0x80))
        bytes.chop(1);
    return bytes;
}
} // namespace

QByteArray WebSocketRefusal::acceptKey(const QByteArray& key)
{
    return QCryptographicHash::hash(key + HandshakeGuid, QCryptographicHash::Sha1).toBase64();
}

QByteArray WebSocketRefusal::answer(const QByteArray& head, const QString& reason)
{
    const QByteArray key = header(head, "sec-websocket-key");
    if (!head.contains("\r\n\r\n") || key.isEmpty() || header(head, "upgrade").toLower() != "websocket")
        return ConnectionGate::httpRefusal(reason);
    const QByteArray text = reasonBytes(reason);
    QByteArray frame;
    frame.append(char(0x88)); // the last frame of a close
    frame.append(char(2 + text.size()));
    frame.append(char(CloseCode >> 8));
    frame.append(char(CloseCode & 0xFF));
    frame.append(text);
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
           acceptKey(key) + "\r\n\r\n" + frame;
}
