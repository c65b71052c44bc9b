#include "app/outputs/providers/DailyMotion.h"

#include "app/outputs/providers/ServiceSettings.h"
#include "app/outputs/providers/SignInCheck.h"

#include <QJsonArray>
#include <QPointer>
#include <QUrlQuery>

namespace {

const QString service = QStringLiteral("DailyMotion");

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A JSON value read as text: numbers as their digits.
QString text(const QJsonValue& value)
{
    return value.isDouble() ? QString::number(qint64(value.toDouble())) : value.toString();
}

} // namespace

DailyMotion::DailyMotion(ViewInterface* view)
    : Provider(view, QStringLiteral("DailyMotion"))
    , m_signInBase(ServiceSettings::address(service, QStringLiteral("signInBase"), QStringLiteral("https://www.dailymotion.com")))
    , m_apiBase(ServiceSettings::address(service, QStringLiteral("apiBase"), QStringLiteral("https://api.dailymotion.com")))
    , m_webBase(ServiceSettings::address(service, QStringLiteral("webBase"), QStringLiteral("http://www.dailymotion.com")))
    , m_redirect(ServiceSettings::address(service, QStringLiteral("redirect"), QStringLiteral("http://127.0.0.1:8080/oauth2callback")))
{
    m_flags |= ViewFlags(0x213f03a4);
    m_auth.clientId = ServiceSettings::clientValue(service, QStringLiteral("clientId"));
    m_auth.clientSecret = ServiceSettings::clientValue(service, QStringLiteral("clientSecret"));
    m_homeUrl = QUrl(m_webBase);
    m_icon = QPixmap(QStringLiteral(":/resources/dailymotion.png"));
}

DailyMotion::~DailyMotion() = default;

QNetworkRequest DailyMotion::apiRequest(const QString& path, const QString& query) const
{
    QUrl url(m_apiBase + path);
    if (!query.isEmpty())
        url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + m_auth.accessToken.toLocal8Bit());
    return request;
}

bool DailyMotion::webAuthorize(const QUrl& url)
{
    if (url.isEmpty()) {
        m_state = SignInCheck::randomText(32);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
        query.addQueryItem(QStringLiteral("client_id"), encoded(m_auth.clientId));
        query.addQueryItem(QStringLiteral("redirect_uri"), encoded(m_redirect.toString()));
        query.addQueryItem(QStringLiteral("scope"), QStringLiteral("userinfo+manage_videos"));
        query.addQueryItem(QStringLiteral("state"), encoded(m_state));
        QUrl page(m_signInBase + QStringLiteral("/oauth/authorize"));
        page.setQuery(query);
        m_view->openWebAuthorize(page);
        return true;
    }
    if (m_state.isEmpty() || !SignInCheck::isRedirect(url, m_redirect))
        return true;
    const QUrlQuery query(url);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty() || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_state)
        return true;
    m_state.clear();
    QPointer<Provider> alive(this);
    m_view->closeWebAuthorize();
    if (!alive)
        return false;
    const QJsonObject reply = authorizeObj(code);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("authorize"), reply);
    if (errorCheck(reply, QStringLiteral("authorize")))
        return false;
    m_auth.accessToken = reply.value(QStringLiteral("access_token")).toString();
    m_auth.userId = text(reply.value(QStringLiteral("uid")));
    m_auth.authorized = true;
    return update();
}

bool DailyMotion::makeEntries(const QString& id, const QString& title, const QString& category, const QString& publishUrl,
    Channel* channel, ChannelDesc* desc) const
{
    if (id.isEmpty())
        return false;
    const QStringList pieces = publishUrl.split(id);
    if (pieces.size() != 2 || pieces.first().isEmpty())
        return false;
    desc->id = id;
    desc->title = title;
    desc->category = category;
    channel->channelId = id;
    channel->title = title;
    channel->sharingUrl = m_webBase + QStringLiteral("/video/%1_%2_%3").arg(id, title, category);
    channel->streamUrl = pieces.first().chopped(1);
    channel->streamKey = id + pieces.last();
    return true;
}

bool DailyMotion::update()
{
    QPointer<Provider> alive(this);
    m_channels.clear();
    m_channelDescs.clear();
    m_categories.clear();

    const QJsonObject videos = channelObj(m_auth.userId);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("channelObj"), videos);
    if (errorCheck(videos, QStringLiteral("channelObj")))
        return false;
    for (const QJsonValue& value : videos.value(QStringLiteral("list")).toArray()) {
        const QJsonObject video = value.toObject();
        const QString id = text(video.value(QStringLiteral("id")));
        const QJsonObject key = streamKeyObj(id);
        if (!alive)
            return false;
        m_view->debugJsonObject(QStringLiteral("streamKeyObj"), key);
        if (errorCheck(key, QStringLiteral("streamKeyObj")))
            return false;
        Channel channel;
        ChannelDesc desc;
        if (makeEntries(id, video.value(QStringLiteral("title")).toString(), text(video.value(QStringLiteral("channel"))),
                key.value(QStringLiteral("live_publish_url")).toString(), &channel, &desc)) {
            m_channelDescs.append(desc);
            m_channels.append(channel);
        }
    }

    const QJsonObject categories = categoryObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("categoryObj"), categories);
    if (errorCheck(categories, QStringLiteral("categoryObj")))
        return false;
    for (const QJsonValue& value : categories.value(QStringLiteral("list")).toArray()) {
        const QJsonObject item = value.toObject();
        m_categories.append({item.value(QStringLiteral("name")).toString(), text(item.value(QStringLiteral("id")))});
    }
    return true;
}

bool DailyMotion::channelAdd(const ChannelDesc& desc)
{
    QPointer<Provider> alive(this);
    const QJsonObject created = createObj(desc);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("createObj"), created);
    if (errorCheck(created, QStringLiteral("createObj")))
        return false;
    const QString id = text(created.value(QStringLiteral("id")));
    const QJsonObject key = streamKeyObj(id);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("streamKeyObj"), key);
    if (errorCheck(key, QStringLiteral("streamKeyObj")))
        return false;
    Channel channel;
    ChannelDesc entry;
    if (makeEntries(id, created.value(QStringLiteral("title")).toString(), text(created.value(QStringLiteral("channel"))),
            key.value(QStringLiteral("live_publish_url")).toString(), &channel, &entry)) {
        m_channelDescs.prepend(entry);
        m_channels.prepend(channel);
    }
    return true;
}

bool DailyMotion::channelRemove(const ChannelDesc& desc)
{
    QPointer<Provider> alive(this);
    const QJsonObject reply = deleteVideo(desc.id);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("deleteStream"), reply);
    if (errorCheck(reply, QStringLiteral("deleteStream")))
        return false;
    return update();
}

bool DailyMotion::channelEdit(const ChannelDesc& desc)
{
    QPointer<Provider> alive(this);
    const QJsonObject reply = updateVideo(desc);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("updateVideo"), reply);
    if (errorCheck(reply, QStringLiteral("updateVideo")))
        return false;
    return update();
}

QJsonObject DailyMotion::authorizeObj(const QString& code)
{
    const QByteArray body = formBody({{QStringLiteral("code"), code},
        {QStringLiteral("client_id"), m_auth.clientId},
        {QStringLiteral("client_secret"), m_auth.clientSecret},
        {QStringLiteral("redirect_uri"), m_redirect.toString()},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")}});
    return post(formRequest(QUrl(m_apiBase + QStringLiteral("/oauth/token"))), body);
}

QJsonObject DailyMotion::channelObj(const QString& userId)
{
    return get(apiRequest(QStringLiteral("/user/%1/videos").arg(encoded(userId))));
}

QJsonObject DailyMotion::streamKeyObj(const QString& videoId)
{
    return get(apiRequest(QStringLiteral("/video/%1").arg(encoded(videoId)), QStringLiteral("fields=live_publish_url")));
}

QJsonObject DailyMotion::categoryObj()
{
    return get(QNetworkRequest(QUrl(m_apiBase + QStringLiteral("/channels?fields=created_time,id,name,updated_time&sort=popular&page=1&limit=50"))));
}

QJsonObject DailyMotion::createObj(const ChannelDesc& desc)
{
    QNetworkRequest request = apiRequest(QStringLiteral("/videos"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return post(request, formBody({{QStringLiteral("mode"), QStringLiteral("live")},
                             {QStringLiteral("title"), desc.title},
                             {QStringLiteral("channel"), desc.category}}));
}

QJsonObject DailyMotion::updateVideo(const ChannelDesc& desc)
{
    QNetworkRequest request = apiRequest(QStringLiteral("/video/%1").arg(encoded(desc.id)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return post(request, formBody({{QStringLiteral("title"), desc.title}, {QStringLiteral("channel"), desc.category}}));
}

QJsonObject DailyMotion::deleteVideo(const QString& videoId)
{
    return deleteResource(apiRequest(QStringLiteral("/video/%1").arg(encoded(videoId))));
}
