#include "app/outputs/providers/ChatTwitch.h"

#include "app/outputs/providers/ServiceSettings.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

namespace {

const QString service = QStringLiteral("Twitch");

// Text fit for one IRC line: no line break, no zero.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.remove(QChar(0));
    return text;
}

// A word of a login line (channel, nick, token): no blanks either.
QString word(const QString& text)
{
    return oneLine(text).remove(QLatin1Char(' '));
}

} // namespace

ChatTwitch::ChatTwitch(ViewInterface* view)
    : Twitch(view)
    , ChatProvider(QStringLiteral("Twitch"))
    , m_socket(new QSslSocket)
    , m_chatPort(quint16(ServiceSettings::address(service, QStringLiteral("chatPort"), QString::number(DefaultChatPort)).toUInt()))
    , m_serverName(ServiceSettings::address(service, QStringLiteral("chatServerName"), QStringLiteral("tmi.twitch.tv")))
    , m_capabilities(ServiceSettings::address(service, QStringLiteral("capabilityNamespace"), QStringLiteral("twitch.tv")))
    , m_badgeChannel(ServiceSettings::address(service, QStringLiteral("badgeChannel"), QStringLiteral("0")))
    , m_emoteBase(ServiceSettings::address(service, QStringLiteral("emoteBase"), QStringLiteral("http://static-cdn.jtvnw.net")))
    , m_tokenBase(ServiceSettings::address(service, QStringLiteral("tokenBase"), QStringLiteral("https://chat-token.invalid")))
{
    m_chatHost = ServiceSettings::address(service, QStringLiteral("chatHost"), QStringLiteral("irc.chat.twitch.tv"));
    m_chatDesc.webIcon = QImage(QStringLiteral(":resources/twitchchat.png"));
    m_tokenClientId = ServiceSettings::clientValue(QStringLiteral("ChatToken"), QStringLiteral("clientId"));
    m_tokenClientSecret = ServiceSettings::clientValue(QStringLiteral("ChatToken"), QStringLiteral("clientSecret"));
    // Queued: a message waits for its pictures in a nested event loop, which must not run
    // inside the socket's own signal (the reader, and the socket with it, may go meanwhile).
    connect(m_socket, &QSslSocket::readyRead, this, &ChatTwitch::ircReadData, Qt::QueuedConnection);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &ChatTwitch::socketError);
    connect(m_socket, &QSslSocket::encrypted, this, &ChatTwitch::sessionReady);
    connect(m_socket, &QAbstractSocket::disconnected, this, &ChatTwitch::sessionLost);
}

ChatTwitch::~ChatTwitch()
{
    m_socket->disconnect(this);
    m_socket->abort();
    delete m_socket;
}

bool ChatTwitch::chatConnect()
{
    qDebug() << "chatConnect";
    if (m_channels.isEmpty() || word(m_channels.first().name).isEmpty())
        return false;
    m_chatChannel = word(m_channels.first().name);
    m_chatNick = word(m_channels.first().displayName);
    if (m_chatNick.isEmpty())
        m_chatNick = m_chatChannel;
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        m_outgoing.clear();
        m_socket->connectToHostEncrypted(m_chatHost, m_chatPort);
    }
    writeLine(QStringLiteral("PASS oauth:%1 \r\n").arg(word(m_auth.accessToken)));
    writeLine(QStringLiteral("NICK %1 \r\n").arg(m_chatNick).toLower());
    writeLine(QStringLiteral("USER %1 :%2 \r\n").arg(m_chatNick, m_chatChannel));
    for (const char* capability : {"membership", "tags", "commands"})
        writeLine(QStringLiteral("CAP REQ :%1/%2 \r\n").arg(m_capabilities, QLatin1String(capability)));
    writeLine(QStringLiteral("JOIN #%1 \r\n").arg(m_chatChannel));
    if (m_socket->isEncrypted() && !m_connected) {
        m_connected = true;
        deliverConnected();
    }
    return true;
}

bool ChatTwitch::writeLine(const QString& line, const QString& echo)
{
    const QByteArray bytes = line.toLocal8Bit();
    if (m_socket->isEncrypted()) {
        if (m_socket->write(bytes) != bytes.size())
            return false;
        if (!echo.isEmpty())
            m_echoes.append(echo);
        return true;
    }
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return false; // not connected: the line is lost, as on any closed connection
    m_outgoing.append(Outgoing{bytes, echo});
    return true;
}

void ChatTwitch::sessionReady()
{
    const QList<Outgoing> lines = m_outgoing;
    m_outgoing.clear();
    for (const Outgoing& line : lines)
        if (m_socket->write(line.bytes) == line.bytes.size() && !line.echo.isEmpty())
            m_echoes.append(line.echo);
    m_connected = true;
    const std::shared_ptr<bool> alive = readerAlive();
    deliverConnected();
    // Echoes of lines sent during the handshake: handled outside the socket's signal, since a
    // message may wait for its pictures.
    if (*alive && !m_echoes.isEmpty())
        QTimer::singleShot(0, this, [this] { drain(); });
}

void ChatTwitch::sessionLost()
{
    m_outgoing.clear(); // nothing queued goes out on a session that failed
    m_connected = false;
}

void ChatTwitch::socketError(QAbstractSocket::SocketError code)
{
    sessionLost();
    const char* name = QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(code);
    chatDebugMessage(m_chatInterfaces, QStringLiteral("Connect Failed"),
        QStringLiteral("%1 (%2)").arg(QLatin1String(name ? name : "UnknownSocketError")).arg(int(code)));
}

void ChatTwitch::chatSendMessage(const QString& text)
{
    const QString line = oneLine(text);
    const QString echo = QStringLiteral("@badges=broadcaster/1;color=#008000;display-name=%1 :%2 PRIVMSG #%1 :%3")
                             .arg(m_chatChannel, m_serverName, line);
    if (writeLine(QStringLiteral("PRIVMSG #%1 :%2 \r\n").arg(m_chatChannel, line), echo))
        drain();
}

void ChatTwitch::ircReadData()
{
    drain();
}

void ChatTwitch::drain()
{
    if (m_handling)
        return; // the line under way finishes first; its loop picks up what came meanwhile
    m_handling = true;
    const std::shared_ptr<bool> alive = readerAlive();
    for (;;) {
        if (!m_echoes.isEmpty()) {
            m_readLine = m_echoes.takeFirst();
            parseMessage();
            if (!*alive)
                return;
            continue;
        }
        if (!m_socket->canReadLine()) {
            if (m_socket->bytesAvailable() > MaxLineLength)
                m_socket->readAll();
            break;
        }
        QByteArray raw = m_socket->readLine(MaxLineLength + 1);
        const int zero = raw.indexOf('\0');
        if (zero >= 0)
            raw.truncate(zero);
        m_readLine = QString::fromUtf8(raw);
        chatDebugMessage(m_chatInterfaces, QStringLiteral("m_readLine"), m_readLine);
        if (!*alive)
            return;
        if (m_readLine.startsWith(QLatin1String("PING "))) {
            writeLine(QStringLiteral("PONG :%1 \r\n").arg(m_serverName));
        } else if (m_readLine.contains(QLatin1String("PRIVMSG"))) {
            parseMessage();
            if (!*alive)
                return;
        }
    }
    m_handling = false;
}

void ChatTwitch::parseMessage()
{
    const std::shared_ptr<bool> alive = readerAlive();
    QPointer<Provider> self(this);
    const QString line = m_readLine;
    m_chatDesc.kind = ChatDesc::Twitch;

    const int first = line.indexOf(QLatin1String("PRIVMSG"));
    const int next = first < 0 ? -1 : line.indexOf(QLatin1String("PRIVMSG"), first + 7);
    const QString part = first < 0 ? QString() : line.mid(first, next < 0 ? -1 : next - first);
    const int colon = part.indexOf(QLatin1Char(':'));
    QString text = colon < 0 ? QString() : part.mid(colon + 1);
    text.remove(QLatin1String("\r\n"));
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    m_chatDesc.words = text.split(QLatin1Char(' '));
    m_chatDesc.text.clear();

    const int space = line.indexOf(QLatin1Char(' '));
    const QStringList parts = line.left(space < 0 ? line.size() : space).split(QLatin1Char(';'));
    QMap<QString, QString> tags;
    for (const QString& tag : parts) {
        const QStringList pieces = tag.split(QLatin1Char('='));
        if (pieces.size() == 2)
            tags.insert(pieces.at(0), pieces.at(1));
    }
    const QString name = tags.contains(QStringLiteral("display-name")) ? tags.value(QStringLiteral("display-name"))
                                                                       : tags.value(QStringLiteral("@display-name"));
    m_chatDesc.authorName = name + QLatin1Char(' ');
    const QString colour = tags.value(QStringLiteral("color"));
    m_chatDesc.authorColor = colour.isEmpty() ? getUserColor(m_chatDesc.authorName) : colour;

    const QJsonObject badges = badgesObj();
    if (!*alive || !self)
        return;
    m_view->debugJsonObject(QStringLiteral("badgesObj"), badges);
    // A refused badge set drops the message; one that did not come leaves it without a badge.
    if (!badges.isEmpty() && errorCheck(badges, QStringLiteral("badgesObj")))
        return;
    QString badge = tags.value(QStringLiteral("@badges"));
    badge.remove(QLatin1String("/1"));
    QJsonObject badgeObject;
    for (const char* known : {"admin", "broadcaster", "global_mod", "mod", "staff", "subscriber", "turbo"}) {
        if (badge == QLatin1String(known)) {
            badgeObject = badges.value(QLatin1String(known)).toObject();
            break;
        }
    }
    const QString image = badgeObject.value(QStringLiteral("image")).toString();
    m_chatDesc.avatarUrl = QUrl(image);
    if (m_imageCache.contains(m_chatDesc.avatarUrl)) {
        m_chatDesc.avatarImage = m_imageCache.value(m_chatDesc.avatarUrl);
    } else {
        const QByteArray bytes = image.isEmpty() ? QByteArray() : imageDownloader(image);
        if (!*alive)
            return;
        m_chatDesc.avatarImage = bytes;
        m_imageCache.insert(m_chatDesc.avatarUrl, bytes);
        chatDebugMessage(m_chatInterfaces, QStringLiteral("imageDownloader"), debugText(bytes));
        if (!*alive)
            return;
    }

    const QString emotes = tags.value(QStringLiteral("emotes"));
    if (emotes.isEmpty()) {
        m_chatDesc.emotes.clear();
    } else {
        QStringList handled;
        for (const QString& spec : emotes.split(QLatin1Char('/'))) {
            const int separator = spec.indexOf(QLatin1Char(':'));
            if (separator <= 0)
                continue;
            const QString id = spec.left(separator);
            const QStringList ranges = spec.mid(separator + 1).split(QLatin1Char(','));
            for (const QString& range : ranges) {
                const int dash = range.indexOf(QLatin1Char('-'));
                if (dash < 0)
                    continue;
                bool startOk = false;
                bool endOk = false;
                const int start = range.left(dash).toInt(&startOk);
                const int end = range.mid(dash + 1).toInt(&endOk);
                if (!startOk || !endOk || start < 0 || end < start || end >= text.size())
                    continue; // a range outside the text names nothing
                const QString code = text.mid(start, end - start + 1);
                const QString pair = id + QLatin1Char('@') + code;
                if (ranges.size() > 1 && handled.contains(pair))
                    continue;
                handled.append(pair);
                const QString address = m_emoteBase
                    + QStringLiteral("/emoticons/v1/%1/1.0").arg(QString::fromLatin1(QUrl::toPercentEncoding(id)));
                const QByteArray bytes = imageDownloader(address);
                if (!*alive)
                    return;
                m_chatDesc.emotes.insert(code + QLatin1Char('@') + address, bytes);
                chatDebugMessage(m_chatInterfaces, QStringLiteral("imageDownloader"), debugText(bytes));
                if (!*alive)
                    return;
            }
        }
    }
    deliverMessage();
}

QJsonObject ChatTwitch::badgesObj()
{
    QUrl url(m_apiBase + QStringLiteral("/kraken/chat/%1/badges").arg(QString::fromLatin1(QUrl::toPercentEncoding(m_badgeChannel))));
    url.setQuery(QStringLiteral("client_id=") + QString::fromLatin1(QUrl::toPercentEncoding(m_auth.clientId)));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "OAuth " + m_auth.accessToken.toLocal8Bit());
    request.setRawHeader("Accept", "application/vnd.twitchtv.v5+json");
    return get(request);
}

QByteArray ChatTwitch::imageDownloader(const QString& address)
{
    const QUrl url(address);
    // Pictures come from web addresses only, never from local files or resources.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return {};
    return getImage(QNetworkRequest(url));
}

QJsonObject ChatTwitch::tokenObj(const QString& code)
{
    return post(formRequest(QUrl(m_tokenBase + QStringLiteral("/api/v1.0/token"))),
        formBody({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
            {QStringLiteral("client_id"), m_tokenClientId},
            {QStringLiteral("client_secret"), m_tokenClientSecret},
            {QStringLiteral("redirect_uri"), m_redirect.toString()},
            {QStringLiteral("code"), code}}));
}
