#include "app/outputs/providers/Hitbox.h"

#include "app/outputs/providers/ServiceSettings.h"

#include <QPointer>

namespace {

const QString service = QStringLiteral("Hitbox");

} // namespace

Hitbox::Hitbox(ViewInterface* view)
    : Provider(view, QStringLiteral("Smashcast API"))
    , m_apiBase(ServiceSettings::address(service, QStringLiteral("apiBase"), QStringLiteral("https://api.smashcast.tv")))
    , m_revokeBase(ServiceSettings::address(service, QStringLiteral("revokeBase"), QStringLiteral("https://www.smashcast.tv/api")))
    , m_appPath(ServiceSettings::address(service, QStringLiteral("appPath"), QStringLiteral("tornquil/1")))
    , m_webBase(ServiceSettings::address(service, QStringLiteral("webBase"), QStringLiteral("http://www.smashcast.tv")))
    , m_rtmpBase(ServiceSettings::address(service, QStringLiteral("rtmpBase"), QStringLiteral("rtmp://live.smashcast.tv")))
{
    m_flags |= ViewFlags(0x300ea1);
    m_homeUrl = QUrl(m_webBase);
}

Hitbox::~Hitbox() = default;

bool Hitbox::authorize(const QString& login, const QString& password)
{
    Provider::authorize(login, password);
    m_channels.clear();
    QPointer<Provider> alive(this);

    QJsonObject auth;
    if (!requestStep(QStringLiteral("authorizeObj"), [&] { return authorizeObj(); }, &auth))
        return false;
    m_auth.accessToken = auth.value(QStringLiteral("authToken")).toString();

    const QJsonArray ingests = serverArray();
    if (!alive)
        return false;
    m_view->debugJsonArray(QStringLiteral("serverArray"), ingests);
    m_servers.clear();
    for (const QJsonValue& value : ingests) {
        const QJsonObject item = value.toObject();
        m_servers.append({item.value(QStringLiteral("ingest_location")).toString(), item.value(QStringLiteral("ingest_url")).toString()});
    }

    QJsonObject key;
    if (!requestStep(QStringLiteral("streamKeyObj"), [&] { return streamKeyObj(); }, &key))
        return false;
    Channel channel;
    channel.sharingUrl = m_webBase + QStringLiteral("/%1").arg(m_auth.userId);
    channel.streamUrl = m_rtmpBase + QStringLiteral("/push");
    channel.streamKey = QStringLiteral("%1?key=%2").arg(m_auth.userId, key.value(QStringLiteral("streamKey")).toString());
    m_channels.append(channel);
    return true;
}

bool Hitbox::isConnected()
{
    return !m_auth.accessToken.isEmpty();
}

bool Hitbox::revoke()
{
    return revokeToken([this] { return revokeObj(); });
}

QJsonObject Hitbox::authorizeObj()
{
    const QByteArray body = QByteArrayLiteral("login=") + QUrl::toPercentEncoding(m_auth.userId) + "&pass="
        + QUrl::toPercentEncoding(m_auth.password) + "&app=desktop";
    return post(formRequest(QUrl(m_apiBase + QStringLiteral("/auth/login"))), body);
}

QJsonArray Hitbox::serverArray()
{
    return getArray(QNetworkRequest(QUrl(m_apiBase + QStringLiteral("/ingests/default_list"))));
}

QJsonObject Hitbox::streamKeyObj()
{
    return get(QNetworkRequest(QUrl(m_apiBase + QStringLiteral("/mediakey/%1?authToken=%2").arg(encoded(m_auth.userId), encoded(m_auth.accessToken)))));
}

QJsonObject Hitbox::revokeObj()
{
    return deleteResource(QNetworkRequest(
        QUrl(m_revokeBase + QStringLiteral("/oauthapps/") + m_appPath + QStringLiteral("?authToken=") + encoded(m_auth.accessToken))));
}
