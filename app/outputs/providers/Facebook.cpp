#include "app/outputs/providers/Facebook.h"

#include "app/outputs/providers/ServiceSettings.h"
#include "app/outputs/providers/SignInCheck.h"

#include <QJsonArray>
#include <QPointer>
#include <QUrlQuery>

namespace {

const QString service = QStringLiteral("Facebook");

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

Facebook::Facebook(ViewInterface* view)
    : Provider(view, QStringLiteral("Facebook"))
    , m_signInBase(ServiceSettings::address(service, QStringLiteral("signInBase"), QStringLiteral("https://www.facebook.com")))
    , m_successPage(ServiceSettings::address(service, QStringLiteral("successPage"),
          QStringLiteral("https://www.facebook.com/connect/login_success.html")))
    , m_graphBase(ServiceSettings::address(service, QStringLiteral("graphBase"), QStringLiteral("https://graph.facebook.com")))
{
    m_flags |= ViewFlags(0x557f03e4);
    m_auth.clientId = ServiceSettings::clientValue(service, QStringLiteral("clientId"));
    m_auth.clientSecret = ServiceSettings::clientValue(service, QStringLiteral("clientSecret"));
    m_homeUrl = QUrl(ServiceSettings::address(service, QStringLiteral("webBase"), QStringLiteral("http://www.facebook.com")));
    m_icon = QPixmap(QStringLiteral(":/resources/facebook.png"));
}

Facebook::~Facebook() = default;

int Facebook::eventFlags(bool editing) const
{
    return editing ? 0x5000000 : 0x55000000;
}

QNetworkRequest Facebook::graphRequest(const QString& path, const QString& query) const
{
    QUrl url(m_graphBase + path);
    if (!query.isEmpty())
        url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + m_auth.accessToken.toUtf8());
    return request;
}

bool Facebook::webAuthorize(const QUrl& url)
{
    if (url.isEmpty()) {
        m_state = SignInCheck::randomText(32);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("client_id"), encoded(m_auth.clientId));
        query.addQueryItem(QStringLiteral("redirect_uri"), encoded(m_successPage.toString()));
        query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
        query.addQueryItem(QStringLiteral("scope"), QStringLiteral("manage_pages,publish_pages,public_profile,publish_actions,user_videos"));
        query.addQueryItem(QStringLiteral("state"), encoded(m_state));
        QUrl page(m_signInBase + QStringLiteral("/v2.8/dialog/oauth"));
        page.setQuery(query);
        m_view->openWebAuthorize(page);
        return true;
    }
    if (m_state.isEmpty() || !SignInCheck::isRedirect(url, m_successPage))
        return true;
    // The success page carries its items in the query or, on some paths, in the fragment.
    QUrlQuery items(url);
    if (!items.hasQueryItem(QStringLiteral("code")))
        items = QUrlQuery(url.fragment(QUrl::FullyEncoded));
    const QString code = items.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty() || items.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_state)
        return true;
    m_state.clear();
    m_auth.code = code;
    QPointer<Provider> alive(this);
    m_view->closeWebAuthorize();
    if (!alive)
        return false;
    const QJsonObject reply = userTokenObj();
    m_auth.code.clear();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("userTokenObj"), reply);
    if (errorCheck(reply, QStringLiteral("userTokenObj")))
        return false;
    m_auth.accessToken = reply.value(QStringLiteral("access_token")).toString();
    return update();
}

void Facebook::readVideos(const QJsonObject& reply, bool untitledName)
{
    const QString owner = reply.value(QStringLiteral("id")).toString();
    for (const QJsonValue& value : reply.value(QStringLiteral("live_videos")).toObject().value(QStringLiteral("data")).toArray()) {
        const QJsonObject video = value.toObject();
        const QString status = video.value(QStringLiteral("status")).toString();
        if (status != QLatin1String("LIVE_NOW") && status != QLatin1String("UNPUBLISHED"))
            continue;
        const QString id = video.value(QStringLiteral("id")).toString();
        QString title = video.value(QStringLiteral("title")).toString();
        if (untitledName && title.isEmpty())
            title = QStringLiteral("Untitled");
        const QString description = video.value(QStringLiteral("description")).toString();
        const QString embed = video.value(QStringLiteral("embed_html")).toString();
        const QStringList embedParts = embed.split(QLatin1Char('&')).first().split(QLatin1Char('='));
        const QString sharing = QUrl::fromPercentEncoding(embedParts.last().toUtf8());
        if (id.isEmpty())
            continue;
        const QStringList pieces = video.value(QStringLiteral("stream_url")).toString().split(id);
        if (pieces.size() != 2 || pieces.first().isEmpty())
            continue;
        Channel channel;
        channel.pageId = owner;
        channel.channelId = id;
        channel.title = title;
        channel.sharingUrl = sharing;
        channel.streamUrl = pieces.first().chopped(1);
        channel.streamKey = id + pieces.last();
        m_channels.append(channel);
        ChannelDesc desc;
        desc.id = id;
        desc.title = title;
        desc.description = description;
        m_channelDescs.append(desc);
    }
}

bool Facebook::update()
{
    QPointer<Provider> alive(this);
    m_pages.clear();
    m_channels.clear();
    m_channelDescs.clear();
    m_privacies.clear();

    const QJsonObject me = pageTokenObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("pageTokenObj"), me);
    if (errorCheck(me, QStringLiteral("pageTokenObj")))
        return false;
    m_auth.userId = me.value(QStringLiteral("id")).toString();
    m_pages.append({m_auth.accessToken, me.value(QStringLiteral("name")).toString(), m_auth.userId});

    const QJsonObject own = videoListObj(m_auth.userId);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("videoObj"), own);
    if (errorCheck(own, QStringLiteral("videoObj")))
        return false;
    readVideos(own, false);

    for (const QJsonValue& value : me.value(QStringLiteral("accounts")).toObject().value(QStringLiteral("data")).toArray()) {
        const QJsonObject account = value.toObject();
        const Page page{account.value(QStringLiteral("access_token")).toString(), account.value(QStringLiteral("name")).toString(),
            account.value(QStringLiteral("id")).toString()};
        m_pages.append(page);
        const QJsonObject videos = videoListObj(page.id);
        if (!alive)
            return false;
        m_view->debugJsonObject(QStringLiteral("videoObj"), videos);
        if (errorCheck(videos, QStringLiteral("videoObj")))
            return false;
        readVideos(videos, true);
    }
    for (const char* privacy : {"EVERYONE", "ALL_FRIENDS", "FRIENDS_OF_FRIENDS", "SELF"})
        m_privacies.append({QLatin1String(privacy), QLatin1String(privacy)});
    return true;
}

bool Facebook::channelAdd(const ChannelDesc& desc)
{
    QPointer<Provider> alive(this);
    const QJsonObject reply = streamKeyObj(desc);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("streamKeyObj"), reply);
    if (errorCheck(reply, QStringLiteral("streamKeyObj")))
        return false;
    return update();
}

bool Facebook::channelRemove(const ChannelDesc& desc)
{
    QPointer<Provider> alive(this);
    const QJsonObject reply = removeVideo(desc.id);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("removeVideo"), reply);
    if (errorCheck(reply, QStringLiteral("removeVideo")))
        return false;
    return update();
}

bool Facebook::channelEdit(const ChannelDesc& desc)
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

bool Facebook::isConnected()
{
    return !m_auth.accessToken.isEmpty();
}

bool Facebook::revoke()
{
    QPointer<Provider> alive(this);
    const QJsonObject reply = revokeObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("revokeObj"), reply);
    if (errorCheck(reply, QStringLiteral("revokeObj")))
        return false;
    m_auth.accessToken.clear();
    return true;
}

QJsonObject Facebook::userTokenObj()
{
    const QByteArray body = formBody({{QStringLiteral("client_id"), m_auth.clientId},
        {QStringLiteral("redirect_uri"), m_successPage.toString()},
        {QStringLiteral("client_secret"), m_auth.clientSecret},
        {QStringLiteral("code"), m_auth.code}});
    return post(formRequest(QUrl(m_graphBase + QStringLiteral("/v2.8/oauth/access_token"))), body);
}

QJsonObject Facebook::pageTokenObj()
{
    return get(graphRequest(QStringLiteral("/v2.8/me/"), QStringLiteral("fields=accounts,name")));
}

QJsonObject Facebook::videoListObj(const QString& id)
{
    return get(graphRequest(QStringLiteral("/v2.8/%1/").arg(encoded(id)),
        QStringLiteral("fields=live_videos{embed_html,stream_url,title,description,status}")));
}

QJsonObject Facebook::streamKeyObj(const ChannelDesc& desc)
{
    QNetworkRequest request = graphRequest(QStringLiteral("/v2.8/%1/live_videos").arg(encoded(pageId())));
    request.setRawHeader("Authorization", "Bearer " + pageToken().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = "title=" + QUrl::toPercentEncoding(desc.title) + "&description=" + QUrl::toPercentEncoding(desc.description)
        + "&privacy=%7B%22value%22%3A%22" + QUrl::toPercentEncoding(desc.privacy) + "%22%7D&stream_type="
        + QUrl::toPercentEncoding(desc.streamType) + "&access_token=" + QUrl::toPercentEncoding(pageToken());
    return post(request, body);
}

QJsonObject Facebook::removeVideo(const QString& id)
{
    QNetworkRequest request = graphRequest(QStringLiteral("/v2.8/%1").arg(encoded(id)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return post(request, formBody({{QStringLiteral("end_live_video"), QStringLiteral("true")},
                             {QStringLiteral("access_token"), m_auth.accessToken}}));
}

QJsonObject Facebook::updateVideo(const ChannelDesc& desc)
{
    QNetworkRequest request = graphRequest(QStringLiteral("/v2.8/%1").arg(encoded(desc.id)));
    request.setRawHeader("Authorization", "Bearer " + pageToken().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return post(request, formBody({{QStringLiteral("title"), desc.title},
                             {QStringLiteral("description"), desc.description},
                             {QStringLiteral("value"), desc.privacy},
                             {QStringLiteral("access_token"), pageToken()}}));
}

QJsonObject Facebook::revokeObj()
{
    return deleteResource(graphRequest(QStringLiteral("/v3.0/%1/permissions").arg(encoded(m_auth.userId))));
}
