#pragma once
// What a WebSocket port tells a connection it turns away, so that the client can show why: a
// WebSocket handshake is answered (101) and at once closed with a close frame of code 1008
// (policy) and the reason, which a browser page reads from its close event, where the status of
// a failed handshake is hidden from it; any other request gets the gate's plain "503 Service
// Unavailable" with the reason as text. Stateless.

#include <QByteArray>
#include <QString>

namespace WebSocketRefusal {
// Close reasons are cut to this many bytes (a close frame holds 125, two for the code).
constexpr int MaxReasonBytes = 123;

// The answer to a request whose head is head (what came of it), refused for reason.
QByteArray answer(const QByteArray& head, const QString& reason);
// The Sec-WebSocket-Accept value of a handshake's key.
QByteArray acceptKey(const QByteArray& key);
} // namespace WebSocketRefusal
