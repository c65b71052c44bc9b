/*
 * Runs the browser sign-in over several calls of webAuthorize: an empty address opens the page,
 * and later addresses are tested until one brings the token. That same call then asks for the
 * ingest servers and the channel and fills m_servers and m_channels. Each request waits in an
 * event loop in which this object may be deleted, so the QPointer is tested before a member is
 * used again. errorCheck judges the last request, so it has to run before the next one is sent.
 */
#include "app/outputs/providers/Twitch.h"

#include "app/outputs/providers/ServiceSettings.h"
#include "app/outputs/providers/SignInCheck.h"

#include <QJsonArray>
#include <QPointer>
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
    // By the bits of ViewFlag: 0xa1 is ViewServer, ViewSharingUrl and ViewAuthorize; 0xf00 is
    // UseWebAuthorize, ViewSignUp, ViewServerSelect and ViewServerBandwidth; 0x300000 is
    // ViewSharingUrlInput and ViewSharingUrlOpen.
    m_flags |= ViewFlags(0x300fa1);
    m_auth.clientId = ServiceSettings::clientValue(service, QStringLiteral("clientId"));
    m_homeUrl = QUrl(m_webBase);
    m_icon = QPixmap(QStringLiteral(":/resources/twitch.png"));
}

Twitch::~Twitch() = default;

// True also when the page was just opened or the address was passed over, so it does not mean
// signed in; isConnected tells that. False means a failed request or that this object was deleted
// meanwhile.
bool Twitch::webAuthorize(const QUrl& url)
{
    if (url.isEmpty()) {
        m_state = SignInCheck::randomText(32);
        // QUrlQuery leaves a "+" as it is, and a server reads it as a space. Values are therefore
        // encoded first, while the scope below uses the plain "+" to part its names.
        const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
        query.addQueryItem(QStringLiteral("client_id"), encoded(m_auth.clientId));
        query.addQueryItem(QStringLiteral("redirect_uri"), encoded(m_redirect.toString()));
        query.addQueryItem(QStringLiteral("scope"), QStringLiteral("user_read+channel_read+chat_login"));
        query.addQueryItem(QStringLiteral("state"), encoded(m_state));
        QUrl page(m_apiBase + QStringLiteral("/kraken/oauth2/authorize"));
        page.setQuery(query);
        m_view->openWebAuthorize(page);
        return true;
    }
    // Only the redirect address, opened by this sign-in, may hand over a token.
    if (m_state.isEmpty() || !SignInCheck::isRedirect(url, m_redirect))
        return true;
    // Split while still encoded, decoded value by value afterwards: an escaped "&" (%26) inside a
    // value then does not cut it in two.
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    const QString token = fragment.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    if (token.isEmpty() || fragment.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_state)
        return true;
    // Cleared before the browser is closed, so the same redirect reported again is passed over by
    // the test above.
    m_state.clear();
    m_auth.accessToken = token;
    QPointer<Provider> alive(this);
    m_view->closeWebAuthorize();
    if (!alive)
        return false;
    m_channels.clear();
    m_servers.clear();

    const QJsonObject ingests = serverObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("serverObj"), ingests);
    if (errorCheck(ingests, QStringLiteral("serverObj")))
        return false;
    for (const QJsonValue& value : ingests.value(QStringLiteral("ingests")).toArray()) {
        const QJsonObject item = value.toObject();
        // A template "host/app/{stream_key}" becomes "host/app"; the key is kept apart, in the
        // channel.
        QString address = item.value(QStringLiteral("url_template")).toString();
        address.remove(QStringLiteral("/{stream_key}"));
        m_servers.append({item.value(QStringLiteral("name")).toString(), address});
    }

    const QJsonObject channel = streamKeyObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("streamKeyObj"), channel);
    if (errorCheck(channel, QStringLiteral("streamKeyObj")))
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
    QPointer<Provider> alive(this);
    const QJsonObject reply = revokeObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("revokeObj"), reply);
    if (errorCheck(reply, QStringLiteral("revokeObj")))
        return false;
    // Forgotten only once the service has accepted: after a failure the token is still there for
    // another try.
    m_auth.accessToken.clear();
    return true;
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
