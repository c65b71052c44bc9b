#include "app/control/NetworkManager.h"

#include "app/control/CommandManager.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/http/ConnectionGate.h"
#include "app/control/http/HttpServer.h"
#include "app/control/http/WebSocketRefusal.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSettings>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <cstdlib>

namespace {
const char PageResource[] = ":/resources/webclient.html";
// The page's WebSocket port as shipped; replaced by the port in use when the page is served.
const char PagePortMarker[] = "/*WS_PORT*/7776";
// The page's input slots as shipped; replaced by every slot of the program, named as the
// program names them.
const char PageSourcesMarker[] = "/*SOURCES*/[\"CAM 1\", \"CLIP 1\", \"STILL 1\", \"M/E 1\"]";

QString pageSources()
{
    QJsonArray names;
    for (int type : {int(LayoutType::Cam), int(LayoutType::Clip), int(LayoutType::Still), int(LayoutType::Me)})
        for (int index = 0; index < SlotCount::of(type); ++index)
            names.append(ModelManager::DisplayLayoutName(type, index, true, true));
    return QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact));
}

bool sameToken(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size() || x.isEmpty())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x.at(i) ^ y.at(i));
    return diff == 0;
}

bool strictInt(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok && !text.isEmpty() && !text.startsWith(QLatin1Char('+')) && text.trimmed() == text;
}

} // namespace

NetworkManager::NetworkManager(QObject* parent) : QObject(parent) {}

NetworkManager::~NetworkManager()
{
    if (CommandManager* dispatcher = CommandManager::instance())
        dispatcher->removeNetworkDelegate(this);
    // No client handler can be on the stack any more: the sockets go at once.
    release(false);
}

QHostAddress NetworkManager::bindAddress()
{
    const QString text = QSettings().value(QStringLiteral("serverAddress")).toString().trimmed();
    QHostAddress address;
    if (text.isEmpty() || !address.setAddress(text)) {
        if (!text.isEmpty())
            qWarning() << "Remote control: serverAddress" << text << "is no address; listening on 127.0.0.1";
        return QHostAddress(QHostAddress::LocalHost);
    }
    return address;
}

bool NetworkManager::needsToken(const QHostAddress& peer)
{
    // An IPv4 client of a server bound to both protocols comes as ::ffff:127.x.y.z: still the
    // loopback.
    return peer.isNull() || !peer.isLoopback();
}

bool NetworkManager::asksForToken(const QHostAddress& address)
{
    return !address.isLoopback();
}

quint16 NetworkManager::portSetting(const char* variable, quint16 fallback)
{
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return fallback;
    bool ok = false;
    const uint port = QString::fromLatin1(text).toUInt(&ok);
    return ok && port <= 65535 ? quint16(port) : fallback;
}

quint16 NetworkManager::httpPort() const
{
    return httpServer ? httpServer->serverPort() : 0;
}

quint16 NetworkManager::webSocketPort() const
{
    return webSocketGate ? webSocketGate->serverPort() : 0;
}

int NetworkManager::openConnections() const
{
    return (httpServer ? httpServer->openConnections() : 0) + (webSocketGate ? webSocketGate->openConnections() : 0);
}

QString NetworkManager::authority(const QHostAddress& address, quint16 port)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address.toString());
    url.setPort(port);
    const QString text = url.authority();
    if (!text.isEmpty())
        return text;
    // An address QUrl will not take (an IPv6 one with a scope name) is bracketed all the same.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return host + QLatin1Char(':') + QString::number(port);
}

bool NetworkManager::startServer()
{
    if (isRunning())
        return true;
    m_address = bindAddress();
    m_lastError.clear();
    // 128 random bits as 32 hex digits: each half keeps its leading zeros, so every token is
    // as long (and as hard to guess) as the next.
    m_token = QStringLiteral("%1%2")
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                  .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    if (!initHttpServer(m_address, portSetting("TQ_REMOTE_HTTP_PORT", HttpPort)) ||
        !initWebSocketServer(m_address, portSetting("TQ_REMOTE_WS_PORT", WebSocketPort))) {
        release(true);
        emit startFailed(m_lastError);
        return false;
    }
    if (CommandManager* dispatcher = CommandManager::instance())
        dispatcher->addNetworkDelegate(this);
    emit runningChanged(true);
    return true;
}

ConnectionGate::Caps NetworkManager::connectionCaps()
{
    ConnectionGate::Caps caps;
    caps.connections = MaxConnections;
    caps.perAddress = MaxConnectionsPerAddress;
    caps.perNetwork = MaxConnectionsPerNetwork;
    caps.withoutToken = MaxClientsWithoutToken;
    return caps;
}

bool NetworkManager::initHttpServer(const QHostAddress& address, quint16 port)
{
    httpServer = new HttpServer(nullptr, connectionCaps());
    connect(httpServer, &HttpServer::newRequest, this, &NetworkManager::handleRequest);
    if (!httpServer->listen(address, port)) {
        qWarning() << "Remote control: HTTP port" << port << "on" << address.toString() << ":"
                   << httpServer->errorString();
        m_lastError = tr("The remote control cannot listen on %1: %2.")
                          .arg(authority(address, port), httpServer->errorString());
        return false;
    }
    qDebug() << "QHttpServer listening on port" << httpServer->serverPort();
    return true;
}

bool NetworkManager::initWebSocketServer(const QHostAddress& address, quint16 port)
{
    webSocketServer = new QWebSocketServer(QStringLiteral("Sync Server"), QWebSocketServer::NonSecureMode, nullptr);
    webSocketServer->setMaxPendingConnections(16);
    connect(webSocketServer, &QWebSocketServer::originAuthenticationRequired, this, &NetworkManager::checkOrigin);
    // The server does not listen itself: the gate does, and hands it what it lets through.
    webSocketGate = new ConnectionGate(connectionCaps(), nullptr);
    // A refused handshake is answered and closed with the reason, which a page can show.
    webSocketGate->setRefusalAnswer(&WebSocketRefusal::answer);
    // The server's own time limit runs only for connections it accepts itself: the gate's runs
    // from acceptance until the client is taken in.
    webSocketGate->setSettleTimeout(HandshakeTimeoutMs);
    if (!webSocketGate->listen(address, port)) {
        qWarning() << "Remote control: WebSocket port" << port << "on" << address.toString() << ":"
                   << webSocketGate->errorString();
        m_lastError = tr("The remote control cannot listen on %1: %2.")
                          .arg(authority(address, port), webSocketGate->errorString());
        return false;
    }
    qDebug() << "SyncServer listening on port" << webSocketGate->serverPort();
    QWebSocketServer* server = webSocketServer;
    connect(webSocketGate, &ConnectionGate::admitted, server, [server](QTcpSocket* socket) {
        // A handshake that never ends holds no more than this until its time is up; the lines
        // that follow it are far smaller.
        socket->setReadBufferSize(ReadBufferBytes);
        server->handleConnection(socket);
    });
    connect(webSocketServer, &QWebSocketServer::newConnection, this, &NetworkManager::onNewConnection);
    return true;
}

void NetworkManager::stopServer()
{
    if (CommandManager* dispatcher = CommandManager::instance())
        dispatcher->removeNetworkDelegate(this);
    const bool wasRunning = isRunning();
    release(true);
    if (wasRunning)
        emit runningChanged(false);
}

void NetworkManager::release(bool deferred)
{
    if (httpServer)
        httpServer->close();
    if (webSocketGate)
        webSocketGate->close();
    if (webSocketServer)
        webSocketServer->close();
    // A client's own handler may be on the stack: the sockets go once it has returned.
    for (QWebSocket* client : qAsConst(clients)) {
        disconnect(client, nullptr, this, nullptr);
        client->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("server stopped"));
        if (deferred)
            client->deleteLater();
        else
            delete client;
    }
    clients.clear();
    rates.clear();
    delete httpServer;
    httpServer = nullptr;
    delete webSocketServer;
    webSocketServer = nullptr;
    // Handshakes still under way go with the gate's listener.
    delete webSocketGate;
    webSocketGate = nullptr;
}

void NetworkManager::checkOrigin(QWebSocketCorsAuthenticator* authenticator)
{
    const QString origin = authenticator->origin();
    // Programs other than browsers send no origin; browsers always do.
    if (origin.isEmpty()) {
        authenticator->setAllowed(true);
        return;
    }
    const QUrl url(origin);
    const int port = url.port(80);
    bool allowed = url.scheme() == QLatin1String("http") && httpServer && port == httpServer->serverPort();
    if (allowed) {
        const QString host = url.host();
        QHostAddress hostAddress;
        const bool isAddress = hostAddress.setAddress(host);
        if (host == QLatin1String("localhost") || (isAddress && hostAddress.isLoopback()))
            allowed = true;
        else if (!isAddress)
            allowed = false;
        else if (m_address == QHostAddress::Any || m_address == QHostAddress::AnyIPv4 || m_address == QHostAddress::AnyIPv6)
            allowed = QNetworkInterface::allAddresses().contains(hostAddress);
        else
            allowed = hostAddress.isEqual(m_address, QHostAddress::TolerantConversion);
    }
    if (!allowed)
        qWarning() << "Remote control: refused a WebSocket from the page at" << origin;
    authenticator->setAllowed(allowed);
}

void NetworkManager::onNewConnection()
{
    if (!webSocketServer)
        return;
    while (QWebSocket* client = webSocketServer->nextPendingConnection()) {
        // The manager owns its clients (the server would delete them with itself).
        client->setParent(nullptr);
        const QString presented = QUrlQuery(client->requestUrl()).queryItemValue(QStringLiteral("token"));
        const bool withToken = sameToken(presented, m_token);
        if (!withToken && needsToken(client->peerAddress())) {
            qWarning() << "Remote control: refused a client from" << client->peerAddress().toString()
                       << "without the server's token";
            client->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("token required"));
            client->deleteLater();
            continue;
        }
        // A client taken in keeps its place on the port, whoever else comes; those without the
        // token (on the loopback) hold at most MaxClientsWithoutToken places between them, so
        // that a client with the token finds one.
        const ConnectionGate::Standing standing =
            withToken ? ConnectionGate::Standing::WithToken : ConnectionGate::Standing::WithoutToken;
        if (webSocketGate && !webSocketGate->settle(client->peerAddress(), client->peerPort(), standing)) {
            qWarning() << "Remote control: refused a client from" << client->peerAddress().toString()
                       << "without the token:" << MaxClientsWithoutToken << "such clients are connected";
            client->close(QWebSocketProtocol::CloseCodePolicyViolated,
                          QStringLiteral("%1 clients without the token are connected: open the page with its token")
                              .arg(MaxClientsWithoutToken));
            client->deleteLater();
            continue;
        }
        client->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
        client->setMaxAllowedIncomingFrameSize(MaxMessageBytes);
        connect(client, &QWebSocket::textMessageReceived, this, &NetworkManager::processMessage);
        connect(client, &QWebSocket::binaryMessageReceived, client, [client] {
            client->sendTextMessage(errorLine(QStringLiteral("only text lines are read")));
        });
        connect(client, &QWebSocket::disconnected, this, &NetworkManager::socketDisconnected);
        Rate rate;
        rate.clock.start();
        rates.insert(client, rate);
        clients.append(client);
    }
}

bool NetworkManager::takeMessage(QWebSocket* client)
{
    auto it = rates.find(client);
    if (it == rates.end())
        return false;
    Rate& rate = it.value();
    const double seconds = rate.clock.restart() / 1000.0;
    rate.allowance = qMin<double>(MaxMessagesPerSecond, rate.allowance + seconds * MaxMessagesPerSecond);
    if (rate.allowance < 1.0)
        return false;
    rate.allowance -= 1.0;
    return true;
}

bool NetworkManager::parseLine(const QString& line, Model* model, QString* reason)
{
    const QStringList fields = line.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (fields.size() != 5) {
        *reason = QStringLiteral("a line has five fields: command valuetype value layout index");
        return false;
    }
    int command = 0, valueType = 0, layout = 0, index = 0;
    if (!strictInt(fields.at(0), &command) || !strictInt(fields.at(1), &valueType) ||
        !strictInt(fields.at(3), &layout) || !strictInt(fields.at(4), &index)) {
        *reason = QStringLiteral("command valuetype layout and index are whole numbers");
        return false;
    }
    if (command < 0 || command >= CommandType::Count || valueType < 0 || valueType >= ValueType::Count ||
        layout < 0 || layout >= LayoutType::Count || index < 0) {
        *reason = QStringLiteral("no such command valuetype or layout");
        return false;
    }
    if (command == CommandType::RunningServer) {
        *reason = QStringLiteral("the server switch is not set remotely");
        return false;
    }
    Model record(command, layout, index, valueType, fields.at(2));
    record.delayTime = 0;
    record.available = true;
    // Its value is the dispatcher's to judge, as the control's own type (a whole number, then
    // the control's range), where a macro's is judged too.
    *model = record;
    return true;
}

QString NetworkManager::errorLine(const QString& reason)
{
    // One comma, after the mark: a client splitting the line at commas reads the mark and the
    // whole reason, and never takes it for a state line.
    QString text = reason;
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    return QStringLiteral("ERROR,") + text;
}

void NetworkManager::processMessage(QString message)
{
    auto* client = qobject_cast<QWebSocket*>(sender());
    if (!client || !clients.contains(client))
        return;
    if (!takeMessage(client)) {
        client->sendTextMessage(errorLine(QStringLiteral("too many lines; slow down")));
        return;
    }
    qDebug() << "Remote control line:" << message.left(200);
    Model model;
    QString reason;
    if (!parseLine(message, &model, &reason)) {
        client->sendTextMessage(errorLine(reason));
        return;
    }
    // A line the program cannot carry out (it names a control, slot, bus, keyer, row or value
    // the program does not have) changes nothing, is not passed on, and its sender is told why.
    CommandManager* dispatcher = CommandManager::instance();
    if (!dispatcher) {
        client->sendTextMessage(errorLine(QStringLiteral("the program takes no commands now")));
        return;
    }
    if (!dispatcher->command(model, &reason)) {
        qDebug().noquote() << "Remote control: refused" << message.left(200) << ":" << reason;
        client->sendTextMessage(errorLine(reason));
        return;
    }
    const QString relayed = QStringLiteral("RELAY,") + message;
    const QList<QWebSocket*> others = clients;
    for (QWebSocket* other : others)
        if (other != client && clients.contains(other))
            other->sendTextMessage(relayed);
}

void NetworkManager::commandChange(const Model& model)
{
    const QString text = QStringLiteral("%1,%2,%3").arg(model.commandType).arg(model.valueType).arg(model.strValue);
    const QList<QWebSocket*> targets = clients;
    for (QWebSocket* client : targets)
        client->sendTextMessage(text);
    qDebug() << "NetworkManager :" << text;
}

void NetworkManager::socketDisconnected()
{
    auto* client = qobject_cast<QWebSocket*>(sender());
    if (!client)
        return;
    clients.removeAll(client);
    rates.remove(client);
    client->deleteLater();
}

void NetworkManager::handleRequest(HttpRequest*, HttpResponse* resp)
{
    resp->setHeader(QStringLiteral("Content-Type"), QStringLiteral("text/html"));
    QFile page(QString::fromLatin1(PageResource));
    if (!page.open(QIODevice::ReadOnly)) {
        resp->writeHead(500);
        resp->end(QByteArrayLiteral("<!DOCTYPE html><title>Web Switcher Client</title><p>The page is missing.</p>"));
        return;
    }
    QString text = QString::fromUtf8(page.readAll());
    text.replace(QLatin1String(PagePortMarker), QString::number(webSocketPort()));
    text.replace(QLatin1String(PageSourcesMarker), pageSources());
    resp->writeHead(200);
    resp->end(text.toUtf8());
}
