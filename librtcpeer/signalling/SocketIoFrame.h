#pragma once
// Engine.IO v4 and socket.io v4 text frames as they travel over the WebSocket: parsing of
// what the server sends and formatting of what the client sends. Pure functions, any thread.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace SocketIoFrame {

enum class EngineType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6, Invalid = -1 };
enum class SocketType { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4, BinaryEvent = 5,
                        BinaryAck = 6, Invalid = -1 };

struct Frame {
    EngineType engine = EngineType::Invalid;
    // Open: the handshake (sid, pingInterval, pingTimeout).
    QJsonObject handshake;
    // Message: the socket.io packet.
    SocketType socket = SocketType::Invalid;
    QString nsp = QStringLiteral("/");
    int ackId = -1;
    QString eventName; // Event: the first element
    QJsonArray args; // Event: the elements after the name
    QJsonObject data; // Connect / ConnectError: the object
};

// Parses one text frame; engine Invalid for a malformed one, socket Invalid for a malformed
// message packet.
Frame parse(const QString& text);

// "40" (connect to the default namespace).
QString connectFrame();
// "3" (the answer to a ping).
QString pongFrame();
// "42[\"name\",args...]".
QString eventFrame(const QString& name, const QJsonArray& args);

} // namespace SocketIoFrame
