/*
 * Signs in within one call of authorize, which sends its requests in a fixed order: the token, the
 * channel list, then one key request for each channel. Each step needs the one before, since
 * apiRequest puts the stored token in the header and streamKeyObj takes an id from the list. This
 * object may be deleted during any of the waits, so the QPointer is tested after each.
 */
#include "app/outputs/providers/UStream.h"

#include "app/outputs/providers/ServiceSettings.h"

#include <QPointer>

namespace {

const QString service = QStringLiteral("UStream");

} // namespace

UStream::UStream(ViewInterface* view)
    : Provider(view, QStringLiteral("UStream"))
    , m_signInBase(ServiceSettings::address(service, QStringLiteral("signInBase"), QStringLiteral("https://www.ustream.tv")))
    , m_apiBase(ServiceSettings::address(service, QStringLiteral("apiBase"), QStringLiteral("https://api.ustream.tv")))
{
    // By the bits of ViewFlag: 0xa4 is ViewChannel, ViewSharingUrl and ViewAuthorize, 0x200
    // ViewSignUp, 0x10000 ViewChannelSelect, 0x300000 ViewSharingUrlInput and ViewSharingUrlOpen.
    // UseWebAuthorize is not among them, so the sign-in is by password.
    m_flags |= ViewFlags(0x3102a4);
    m_auth.clientId = ServiceSettings::clientValue(service, QStringLiteral("clientId"));
    m_auth.clientSecret = ServiceSettings::clientValue(service, QStringLiteral("clientSecret"));
    m_homeUrl = QUrl(ServiceSettings::address(service, QStringLiteral("webBase"), QStringLiteral("http://www.ustream.tv")));
    m_icon = QPixmap(QStringLiteral(":/resources/ustream.png"));
}

UStream::~UStream() = default;

QNetworkRequest UStream::apiRequest(const QString& path) const
{
    // The base and the path are joined as they stand, so the path has to begin with "/".
    QNetworkRequest request(QUrl(m_apiBase + path));
    request.setRawHeader("Authorization", "Bearer " + m_auth.accessToken.toLocal8Bit());
    return request;
}

bool UStream::authorize(const QString& userId, const QString& password)
{
    // authorizeObj reads the user name and password from m_auth, not from these arguments.
    Provider::authorize(userId, password);
    m_channels.clear();
    QPointer<Provider> alive(this);

    const QJsonObject token = authorizeObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("authorizeObj"), token);
    if (errorCheck(token, QStringLiteral("authorizeObj")))
        return false;
    m_auth.accessToken = token.value(QStringLiteral("access_token")).toString();

    const QJsonObject list = channelsObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("channelsObj"), list);
    if (errorCheck(list, QStringLiteral("channelsObj")))
        return false;
    // The list is an object, not an array: its values are the channels, and the member names are
    // not used.
    const QJsonObject channels = list.value(QStringLiteral("channels")).toObject();
    for (auto it = channels.constBegin(); it != channels.constEnd(); ++it) {
        const QJsonObject item = it.value().toObject();
        const QJsonValue idValue = item.value(QStringLiteral("id"));
        // The id may come as a number or as text. Going through qint64 keeps the digits: 12345678
        // stays "12345678", where formatting the double itself would give "1.23457e+07".
        const QString id = idValue.isDouble() ? QString::number(qint64(idValue.toDouble())) : idValue.toString();
        // Requests run one after another, so three channels make five in all, each with its own
        // time-out.
        const QJsonObject key = streamKeyObj(id);
        if (!alive)
            return false;
        if (errorCheck(key, QStringLiteral("streamKeyObj")))
            return false;
        Channel channel;
        channel.title = item.value(QStringLiteral("title")).toString();
        channel.sharingUrl = item.value(QStringLiteral("url")).toString();
        channel.streamUrl = key.value(QStringLiteral("broadcast_url")).toString() + QStringLiteral("/ustreamVideo/") + id;
        channel.streamKey = key.value(QStringLiteral("channel_key")).toString();
        m_channels.append(channel);
        m_view->debugStringList(channel.title, {channel.sharingUrl, channel.streamUrl, channel.streamKey});
    }
    // Set last, so a sign-in that fails halfway through the channels does not set it.
    m_auth.authorized = true;
    return true;
}

QJsonObject UStream::authorizeObj()
{
    QNetworkRequest request = formRequest(QUrl(m_signInBase + QStringLiteral("/oauth2/token")));
    request.setRawHeader("Authorization", "Basic " + m_auth.clientSecret.toLocal8Bit());
    // formBody encodes the values, so a password with "&" or "=" stays one field.
    const QByteArray body = formBody({{QStringLiteral("grant_type"), QStringLiteral("password")},
        {QStringLiteral("client_id"), m_auth.clientId},
        {QStringLiteral("client_secret"), m_auth.clientSecret},
        {QStringLiteral("username"), m_auth.userId},
        {QStringLiteral("password"), m_auth.password},
        {QStringLiteral("device_name"), QStringLiteral("tornquil")},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("scope"), QStringLiteral("offline broadcaster")}});
    return post(request, body);
}

QJsonObject UStream::channelsObj()
{
    return get(apiRequest(QStringLiteral("/users/self/channels.json")));
}

QJsonObject UStream::streamKeyObj(const QString& channelId)
{
    return get(apiRequest(QStringLiteral("/channels/%1/authorizations/broadcasting/channel_key.json")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(channelId)))));
}
