#include "app/outputs/providers/Twitch.h"

#include "app/outputs/providers/ServiceSettings.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace {

const QString service = QStringLiteral("Twitch");

} // namespace

Twitch::Twitch(ViewInterface* view)
    : Provider(view, QStringLiteral("Twitch"))
    , m_apiBase(ServiceSettings::address(service, QStringLiteral("apiBase"), QStringLiteral("https://api.twitch.tv")))
    , m_identityBase(ServiceSettings::address(service, QStringLiteral("identityBase"), QStringLiteral("https://id.twitch.tv")))
    , m_redirect(ServiceSettings::address(service, QStringLiteral("redirect"), QStringLiteral("http://127.0.0.1:8080/oauth2callback")))
    , m_webBase(ServiceSettings::address(service, QStringLiteral("webBase"), QStringLiteral("http://www.twitch.tv")))
    , m_rtmpBase(ServiceSettings::address(service, QStringLiteral("rtmpBase"), QStringLiteral("rtmp://live.twitch.tv")))
{
    m_flags |= ViewFlags(0x300fa1);
    m_auth.clientId = ServiceSettings::clientValue(service, QStringLiteral("clientId"));
    m_homeUrl = QUrl(m_webBase);
    m_icon = QPixmap(QStringLiteral(":/resources/twitch.png"));
}

Twitch::~Twitch() = default;

bool Twitch::webAuthorize(const QUrl& url)
{
    if (url.isEmpty()) {
        const QString& state = newSignInState();
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
        query.addQueryItem(QStringLiteral("client_id"), encoded(m_auth.clientId));
        query.addQueryItem(QStringLiteral("redirect_uri"), encoded(m_redirect.toString()));
        query.addQueryItem(QStringLiteral("scope"), QStringLiteral("user_read+channel_read+chat_login"));
        query.addQueryItem(QStringLiteral("state"), encoded(state));
        openSignInPage(m_apiBase + QStringLiteral("/kraken/oauth2/authorize"), query);
        return true;
    }
    const QString token = signInValue(url, m_redirect, QStringLiteral("access_token"), SignInItems::Fragment);
    if (token.isEmpty())
        return true;
    m_auth.accessToken = token;
    if (!closeSignIn())
        return false;
    m_channels.clear();
    m_servers.clear();

    QJsonObject ingests;
    if (!requestStep(QStringLiteral("serverObj"), [&] { return serverObj(); }, &ingests))
        return false;
    for (const QJsonValue& value : ingests.value(QStringLiteral("ingests")).toArray()) {
        const QJsonObject item = value.toObject();
        QString address = item.value(QStringLiteral("url_template")).toString();
        address.remove(QStringLiteral("/{stream_key}"));
        m_servers.append({item.value(QStringLiteral("name")).toString(), address});
    }

    QJsonObject channel;
    if (!requestStep(QStringLiteral("streamKeyObj"), [&] { return streamKeyObj(); }, &channel))
        return false;
    Channel destination;
    destination.name = channel.value(QStringLiteral("name")).toString();
    destination.displayName = channel.value(QStringLiteral("display_name")).toString();
    destination.sharingUrl = m_webBase + QStringLiteral("/%1").arg(destination.name);
    destination.streamUrl = m_rtmpBase + QStringLiteral("/app");
    destination.streamKey = channel.value(QStringLiteral("stream_key")).toString();
    m_channels.append(destination);
    return true;
}

bool Twitch::isConnected()
{
    return !m_auth.accessToken.isEmpty();
}

bool Twitch::revoke()
{
    return revokeToken([this] { return revokeObj(); });
}

QJsonObject Twitch::serverObj()
{
    QUrl url(m_apiBase + QStringLiteral("/kraken/ingests"));
    url.setQuery(QStringLiteral("client_id=") + QString::fromLatin1(QUrl::toPercentEncoding(m_auth.clientId)));
    return get(QNetworkRequest(url));
}

QJsonObject Twitch::streamKeyObj()
{
    QNetworkRequest request(QUrl(m_apiBase + QStringLiteral("/kraken/channel")));
    request.setRawHeader("Authorization", "OAuth " + m_auth.accessToken.toLocal8Bit());
    request.setRawHeader("Accept", "application/vnd.twitchtv.v3+json");
    return get(request);
}

QJsonObject Twitch::revokeObj()
{
    return post(formRequest(QUrl(m_identityBase + QStringLiteral("/oauth2/revoke"))),
        formBody({{QStringLiteral("client_id"), m_auth.clientId}, {QStringLiteral("token"), m_auth.accessToken}}));
}
