#include "app/outputs/providers/DailyMotion.h"

#include "app/outputs/providers/ServiceSettings.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace {

const QString service = QStringLiteral("DailyMotion");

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
    readClient(service);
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
        const QString& state = newSignInState();
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
        query.addQueryItem(QStringLiteral("client_id"), encoded(m_auth.clientId));
        query.addQueryItem(QStringLiteral("redirect_uri"), encoded(m_redirect.toString()));
        query.addQueryItem(QStringLiteral("scope"), QStringLiteral("userinfo+manage_videos"));
        query.addQueryItem(QStringLiteral("state"), encoded(state));
        openSignInPage(m_signInBase + QStringLiteral("/oauth/authorize"), query);
        return true;
    }
    const QString code = signInValue(url, m_redirect, QStringLiteral("code"), SignInItems::Query);
    if (code.isEmpty())
        return true;
    QJsonObject reply;
    if (!closeSignIn() || !requestStep(QStringLiteral("authorize"), [&] { return authorizeObj(code); }, &reply))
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
    m_channels.clear();
    m_channelDescs.clear();
    m_categories.clear();

    QJsonObject videos;
    if (!requestStep(QStringLiteral("channelObj"), [&] { return channelObj(m_auth.userId); }, &videos))
        return false;
    for (const QJsonValue& value : videos.value(QStringLiteral("list")).toArray()) {
        if (!listVideo(value.toObject(), false))
            return false;
    }

    QJsonObject categories;
    if (!requestStep(QStringLiteral("categoryObj"), [&] { return categoryObj(); }, &categories))
        return false;
    for (const QJsonValue& value : categories.value(QStringLiteral("list")).toArray()) {
        const QJsonObject item = value.toObject();
        m_categories.append({item.value(QStringLiteral("name")).toString(), text(item.value(QStringLiteral("id")))});
    }
    return true;
}

bool DailyMotion::channelAdd(const ChannelDesc& desc)
{
    QJsonObject created;
    if (!requestStep(QStringLiteral("createObj"), [&] { return createObj(desc); }, &created))
        return false;
    return listVideo(created, true);
}

bool DailyMotion::listVideo(const QJsonObject& video, bool first)
{
    const QString id = text(video.value(QStringLiteral("id")));
    QJsonObject key;
    if (!requestStep(QStringLiteral("streamKeyObj"), [&] { return streamKeyObj(id); }, &key))
        return false;
    Channel channel;
    ChannelDesc desc;
    if (makeEntries(id, video.value(QStringLiteral("title")).toString(), text(video.value(QStringLiteral("channel"))),
            key.value(QStringLiteral("live_publish_url")).toString(), &channel, &desc)) {
        if (first) {
            m_channelDescs.prepend(desc);
            m_channels.prepend(channel);
        } else {
            m_channelDescs.append(desc);
            m_channels.append(channel);
        }
    }
    return true;
}

bool DailyMotion::channelRemove(const ChannelDesc& desc)
{
    if (!requestStep(QStringLiteral("deleteStream"), [&] { return deleteVideo(desc.id); }))
        return false;
    return update();
}

bool DailyMotion::channelEdit(const ChannelDesc& desc)
{
    if (!requestStep(QStringLiteral("updateVideo"), [&] { return updateVideo(desc); }))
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
