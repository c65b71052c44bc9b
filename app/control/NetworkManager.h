#pragma once
// The remote-control servers, running while "RUNNING SERVER" is on: an HTTP server that
// answers every request with the web client page, and a WebSocket server ("Sync Server")
// whose clients send five-field lines 'command,valuetype,value,layout,index' that set control
// values through the dispatcher, and hear every carried-out change as a three-field line
// 'command,valuetype,value'.
//
// Both servers listen on 127.0.0.1 unless the setting "serverAddress" names another local
// address. A WebSocket handshake from a browser page must come from the served page's
// origin. A client on this machine's loopback (127.0.0.0/8, ::1) goes without more, whatever
// address the servers are bound to; every other client must also carry the server's token in
// its URL query ("?token=..."), which the operator reads in the preferences (shown whenever
// the servers are bound where such clients reach them) and the page passes on from its own
// address. Each port holds at most MaxConnections connections in all, MaxConnectionsPerAddress
// from one client address and MaxConnectionsPerNetwork from one IPv6 /64 network
// (ConnectionGate: past the caps a newcomer takes the place of a connection still under way of
// the busiest address, or is told why and closed; clients taken in keep theirs), of which the
// clients taken in without the token hold at most MaxClientsWithoutToken (one past it is told
// why and closed), and closes a request or handshake that has not come whole within its time
// limit; so clients cannot take the files the program needs for its own work, clients that
// hold connections open cannot keep out a client at another address, and clients without the
// token cannot keep out one with it. Lines are capped in size and
// rate. A valid line is passed on to the other clients marked "RELAY," so that it cannot pass
// for a state line; a malformed line, or one that names a control, slot, bus, keyer, row or
// value the program does not have (CommandManager::refusal), changes nothing, is not passed on,
// and its sender alone gets an "ERROR,<reason>" line.
//
// The ports are 7777 (HTTP) and 7776 (WebSocket); the environment variables
// TQ_REMOTE_HTTP_PORT and TQ_REMOTE_WS_PORT replace them (0 picks a free port), so that
// several programs can run side by side. The page is told the WebSocket port it must use and
// every input slot by the name the program gives it. A start that fails says why
// (startFailed, lastError).
//
// One instance (Singleton), made after the dispatcher. Thread: the user-interface thread.
// Owns its servers and client sockets; sockets are released with deleteLater().

#include "app/control/ICommandDelegate.h"
#include "app/control/http/ConnectionGate.h"
#include "libcommon/core/Singleton.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class HttpRequest;
class HttpResponse;
class HttpServer;
class QWebSocket;
class QWebSocketCorsAuthenticator;
class QWebSocketServer;

class NetworkManager : public QObject, public ICommandDelegate, public Singleton<NetworkManager> {
    Q_OBJECT
public:
    enum : quint16 { HttpPort = 7777, WebSocketPort = 7776 };
    // Largest line a client may send, and how many lines per second it may send (bursts of
    // up to one second's worth are allowed).
    enum { MaxMessageBytes = 4096, MaxMessagesPerSecond = 200 };
    // Connections each port holds open at most, in all, from one client address and from one
    // IPv6 /64 network; the WebSocket clients taken in without the token at most; the time a
    // WebSocket handshake may take to come whole (the page's request has the HTTP server's).
    enum {
        MaxConnections = 64,
        MaxConnectionsPerAddress = 8,
        MaxConnectionsPerNetwork = 32,
        MaxClientsWithoutToken = 48,
        HandshakeTimeoutMs = 2000
    };
    // What a WebSocket connection buffers of what its client sent (the handshake, then lines).
    enum { ReadBufferBytes = 4 * MaxMessageBytes };

    explicit NetworkManager(QObject* parent = nullptr);
    ~NetworkManager() override;

    // Starts both servers and registers with the dispatcher; false (nothing left listening)
    // when a port cannot be bound.
    bool startServer();
    // Unregisters, closes both servers and releases every client; safe in any state.
    void stopServer();
    bool initHttpServer(const QHostAddress& address, quint16 port);
    bool initWebSocketServer(const QHostAddress& address, quint16 port);

    void commandChange(const Model& model) override;

    bool isRunning() const { return webSocketServer != nullptr; }
    // The ports in use while running (0 when stopped).
    quint16 httpPort() const;
    quint16 webSocketPort() const;
    // Connections open on the two ports now.
    int openConnections() const;
    // Why the last start failed; empty after a start that succeeded.
    const QString& lastError() const { return m_lastError; }
    // "host:port" as a browser takes it: an IPv6 host in brackets.
    static QString authority(const QHostAddress& address, quint16 port);
    // The address the servers listen on: "serverAddress", or 127.0.0.1.
    static QHostAddress bindAddress();
    // The token clients beyond the loopback must present; made anew at every start.
    const QString& token() const { return m_token; }
    // Whether a client connecting from peer must present the token: every client but one on
    // this machine's loopback.
    static bool needsToken(const QHostAddress& peer);
    // Whether servers bound to address can be reached by a client that needs the token (any
    // address but a loopback one): where the preferences show the token.
    static bool asksForToken(const QHostAddress& address);
    int clientCount() const { return clients.size(); }
    // The caps of both ports.
    static ConnectionGate::Caps connectionCaps();

    // A client line read against the five-field form: true and the record, or false and the
    // reason told to the sender.
    static bool parseLine(const QString& line, Model* model, QString* reason);
    // The line that tells a client its line was refused: "ERROR,<reason>", the reason without
    // commas.
    static QString errorLine(const QString& reason);

signals:
    // A start failed (a port in use, an address not on this machine); reason is for the
    // operator.
    void startFailed(const QString& reason);
    // The servers have started, or have stopped (the stop runs after the switch has changed).
    void runningChanged(bool running);

private slots:
    void handleRequest(HttpRequest* req, HttpResponse* resp);
    void onNewConnection();
    void processMessage(QString message);
    void socketDisconnected();

private:
    struct Rate {
        QElapsedTimer clock;
        double allowance = MaxMessagesPerSecond;
    };

    void checkOrigin(QWebSocketCorsAuthenticator* authenticator);
    bool takeMessage(QWebSocket* client);
    static quint16 portSetting(const char* variable, quint16 fallback);
    // Closes and frees the servers and the clients (the clients later when deferred).
    void release(bool deferred);

    QWebSocketServer* webSocketServer = nullptr;
    // The WebSocket port's listener, which hands the connections it lets through to
    // webSocketServer for their handshake.
    ConnectionGate* webSocketGate = nullptr;
    QList<QWebSocket*> clients;
    HttpServer* httpServer = nullptr;
    QHash<QWebSocket*, Rate> rates;
    QString m_token;
    QString m_lastError;
    QHostAddress m_address;
};
