#include "app/outputs/providers/ChatYouTube.h"

#include "app/outputs/providers/ServiceSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace {

const QString service = QStringLiteral("YouTube");

} // namespace

ChatYouTube::ChatYouTube(ViewInterface* view)
    : YouTube(view)
    , ChatProvider(QStringLiteral("YouTube"))
    , m_timer(new QTimer(this))
    , m_chatManager(new QNetworkAccessManager(this))
    , m_contentApiBase(ServiceSettings::address(service, QStringLiteral("contentApiBase"), QStringLiteral("https://content.googleapis.com")))
    , m_tokenBase(ServiceSettings::address(service, QStringLiteral("tokenBase"), QStringLiteral("https://chat-token.invalid")))
{
    m_chatDesc.webIcon = QImage(QStringLiteral(":resources/youtubechat.png"));
    m_tokenClientId = ServiceSettings::clientValue(QStringLiteral("ChatToken"), QStringLiteral("clientId"));
    m_tokenClientSecret = ServiceSettings::clientValue(QStringLiteral("ChatToken"), QStringLiteral("clientSecret"));
    m_timer->setInterval(int(m_pollInterval));
    connect(m_timer, &QTimer::timeout, this, &ChatYouTube::nextPageCall);
}

ChatYouTube::~ChatYouTube()
{
    // Replies still running are aborted with their manager; none reaches a slot now.
    m_chatManager->disconnect(this);
    for (QNetworkReply* reply : {m_pollReply.data(), m_sendReply.data()})
        if (reply)
            reply->disconnect(this);
}

bool ChatYouTube::chatConnect()
{
    const ChannelDesc* event = currentChannelDesc(channelId());
    if (!event)
        return false;
    m_chatEvent = *event;
    const std::shared_ptr<bool> alive = readerAlive();
    const QJsonObject reply = liveChatObj(m_chatEvent->liveChatId);
    if (!*alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("liveChatObj"), reply);
    if (errorCheck(reply, QStringLiteral("liveChatObj")))
        return false;
    // The messages already in the chat are not shown: reading starts after them.
    m_chatPageToken = reply.value(QStringLiteral("nextPageToken")).toString();
    m_connected = true;
    deliverConnected();
    return true;
}

void ChatYouTube::chatStartTimer()
{
    m_timer->start(int(m_pollInterval));
}

void ChatYouTube::chatStopTimer()
{
    m_timer->stop();
}

void ChatYouTube::nextPageCall()
{
    if (const ChannelDesc* event = currentChannelDesc(channelId()))
        m_chatEvent = *event;
    else
        m_chatEvent.reset();
    if (!m_chatEvent || m_parsing || (m_pollReply && !m_pollReply->isFinished()))
        return;
    nextPageObj(m_chatEvent->liveChatId, m_chatPageToken);
}

void ChatYouTube::nextPageObj(const QString& liveChatId, const QString& pageToken)
{
    QNetworkRequest request = apiRequest(QStringLiteral("/youtube/v3/liveChat/messages?liveChatId=%1&pageToken=%2&part=id,snippet,authorDetails")
                                             .arg(encoded(liveChatId), encoded(pageToken)));
    m_pollReply = m_chatManager->get(request);
    // Queued: reading a page waits for pictures in a nested event loop, which must not run
    // inside the reply's own signal (the reader, and the reply with it, may go meanwhile).
    connect(m_pollReply.data(), &QNetworkReply::finished, this, &ChatYouTube::chatParse, Qt::QueuedConnection);
}

void ChatYouTube::chatParse()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    const QByteArray body = reply->readAll();
    noteReply(reply);
    reply->deleteLater();
    if (reply == m_pollReply)
        m_pollReply = nullptr;

    const std::shared_ptr<bool> alive = readerAlive();
    m_parsing = true;
    const QJsonObject page = QJsonDocument::fromJson(body).object();
    m_view->debugJsonObject(QStringLiteral("nextPageObj"), page);
    if (errorCheck(page, QStringLiteral("nextPageObj"))) {
        m_pollInterval = std::min(m_pollInterval, MaxPollInterval);
        m_timer->setInterval(int(m_pollInterval));
        m_parsing = false;
        return;
    }
    const double asked = page.value(QStringLiteral("pollingIntervalMillis")).toDouble();
    if (asked > 0)
        m_pollInterval = std::min(asked, MaxPollInterval);
    if (m_timer->interval() != int(m_pollInterval))
        m_timer->setInterval(int(m_pollInterval));
    const QString next = page.value(QStringLiteral("nextPageToken")).toString();
    if (!next.isEmpty())
        m_chatPageToken = next;

    for (const QJsonValue& value : page.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = value.toObject();
        const QJsonObject author = item.value(QStringLiteral("authorDetails")).toObject();
        if (author.isEmpty())
            continue;
        const QJsonObject snippet = item.value(QStringLiteral("snippet")).toObject();
        m_chatDesc.kind = ChatDesc::YouTube;
        m_chatDesc.authorName = author.value(QStringLiteral("displayName")).toString() + QLatin1Char(' ');
        m_chatDesc.text = snippet.value(QStringLiteral("displayMessage")).toString();
        m_chatDesc.words = snippet.value(QStringLiteral("textMessageDetails")).toObject().value(QStringLiteral("messageText")).toString().split(QLatin1Char(' '));
        const QString picture = author.value(QStringLiteral("profileImageUrl")).toString();
        m_chatDesc.avatarUrl = QUrl(picture);
        if (m_imageCache.contains(m_chatDesc.avatarUrl)) {
            m_chatDesc.avatarImage = m_imageCache.value(m_chatDesc.avatarUrl);
        } else {
            const QByteArray bytes = imageDownloader(picture);
            if (!*alive)
                return;
            m_chatDesc.avatarImage = bytes;
            m_imageCache.insert(m_chatDesc.avatarUrl, bytes);
        }
        chatDebugMessage(m_chatInterfaces, QStringLiteral("imageDownloader"), debugText(m_chatDesc.avatarImage));
        if (!*alive)
            return;
        m_chatDesc.authorColor = getUserColor(m_chatDesc.authorName);
        deliverMessage();
        if (!*alive)
            return;
    }
    m_parsing = false;
}

void ChatYouTube::chatSendMessage(const QString& text)
{
    if (!m_chatEvent)
        return;
    const QJsonObject details{{QStringLiteral("messageText"), text}};
    const QJsonObject snippet{{QStringLiteral("type"), QStringLiteral("textMessageEvent")},
        {QStringLiteral("liveChatId"), m_chatEvent->liveChatId},
        {QStringLiteral("textMessageDetails"), details}};
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("snippet"), snippet}}).toJson(QJsonDocument::Compact);
    QNetworkRequest request(QUrl(m_contentApiBase + QStringLiteral("/youtube/v3/liveChat/messages?part=snippet&alt=json")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + accessToken().toUtf8());
    m_sendReply = m_chatManager->post(request, body);
    connect(m_sendReply.data(), &QNetworkReply::finished, this, &ChatYouTube::chatSendFinished);
}

void ChatYouTube::chatSendFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    noteReply(reply);
    reply->deleteLater();
    m_view->debugJsonObject(QStringLiteral("chatSendObj"), answer);
    errorCheck(answer, QStringLiteral("chatSendObj")); // kept as the error text only
}

QJsonObject ChatYouTube::liveChatObj(const QString& liveChatId)
{
    return get(apiRequest(QStringLiteral("/youtube/v3/liveChat/messages?liveChatId=%1&maxResults=200&part=id,snippet,authorDetails")
                              .arg(encoded(liveChatId))));
}

QJsonObject ChatYouTube::superChatObj()
{
    return get(apiRequest(QStringLiteral("/youtube/v3/superChatEvents?part=id,snippet")));
}

QByteArray ChatYouTube::imageDownloader(const QString& address)
{
    const QUrl url(address);
    // Pictures come from web addresses only, never from local files or resources.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return {};
    return getImage(QNetworkRequest(url));
}

QJsonObject ChatYouTube::tokenObj(const QString& code)
{
    return post(formRequest(QUrl(m_tokenBase + QStringLiteral("/api/v1.0/token"))),
        formBody({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
            {QStringLiteral("client_id"), m_tokenClientId},
            {QStringLiteral("client_secret"), m_tokenClientSecret},
            {QStringLiteral("redirect_uri"), redirect().toString()},
            {QStringLiteral("code"), code}}));
}
