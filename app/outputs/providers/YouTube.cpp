/*
 * Signs in through the browser with a code, trades the code for a token, and fills the base
 * class's lists from the service. webAuthorize opens the page on an empty address and handles the
 * redirect in a later call, which ends in update. update joins broadcasts, streams and videos by
 * their ids. Adding, editing and removing an event change the service first and then call update,
 * so the lists show what the service holds, not what was sent. A QPointer tells after a wait
 * whether this object still exists.
 */
#include "app/outputs/providers/YouTube.h"

#include "app/outputs/providers/ServiceSettings.h"
#include "app/outputs/providers/SignInCheck.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <QUrlQuery>

namespace {

// The group name in the settings and in the client file; the provider itself is named "YouTube
// API", so the two are not interchangeable.
const QString service = QStringLiteral("YouTube");

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

YouTube::YouTube(ViewInterface* view)
    : Provider(view, QStringLiteral("YouTube API"))
    , m_signInBase(ServiceSettings::address(service, QStringLiteral("signInBase"), QStringLiteral("https://accounts.google.com")))
    , m_apiBase(ServiceSettings::address(service, QStringLiteral("apiBase"), QStringLiteral("https://www.googleapis.com")))
    , m_redirect(ServiceSettings::address(service, QStringLiteral("redirect"), QStringLiteral("http://127.0.0.1:8080/oauth2callback")))
    , m_watchBase(ServiceSettings::address(service, QStringLiteral("watchBase"), QStringLiteral("https://www.youtube.com")))
{
    // By the bits of ViewFlag: 0xa5 is ViewServer, ViewChannel, ViewSharingUrl and ViewAuthorize;
    // 0x700 is UseWebAuthorize, ViewSignUp and ViewServerSelect; 0x3f0000 runs from
    // ViewChannelSelect to ViewSharingUrlOpen; 0x3f000000 is every event field but
    // EventStreamType.
    m_flags |= ViewFlags(0x3f3f07a5);
    m_auth.clientId = ServiceSettings::clientValue(service, QStringLiteral("clientId"));
    m_auth.clientSecret = ServiceSettings::clientValue(service, QStringLiteral("clientSecret"));
    m_homeUrl = QUrl(ServiceSettings::address(service, QStringLiteral("webBase"), QStringLiteral("http://www.youtube.com")));
}

YouTube::~YouTube() = default;

// The text is parsed as a finished address, so callers encode the values they put into it. The
// token is read at the time of the call: a request built before sign-in carries none.
QNetworkRequest YouTube::apiRequest(const QString& pathAndQuery, bool json) const
{
    const QUrl url(m_apiBase + pathAndQuery);
    QNetworkRequest request = json ? jsonRequest(url) : QNetworkRequest(url);
    request.setRawHeader("Authorization", "Bearer " + m_auth.accessToken.toUtf8());
    return request;
}

// True also when the page was just opened or the address passed over. Once a code is accepted, the
// result is that of the token request and of update.
bool YouTube::webAuthorize(const QUrl& url)
{
    if (url.isEmpty()) {
        m_state = SignInCheck::randomText(32);
        // The verifier stays here and only its hash goes out with the page; authorizeObj sends the
        // verifier along with the code, which lets the service tie both to one sign-in. The 32
        // hash bytes make 43 characters in base64 without padding.
        m_verifier = SignInCheck::randomText(64);
        const QByteArray challenge = QCryptographicHash::hash(m_verifier.toLatin1(), QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        QUrlQuery query;
        const auto add = [&query](const QString& key, const QString& value) {
            query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        };
        add(QStringLiteral("client_id"), m_auth.clientId);
        // authorizeObj has to send this same text again, or the service refuses the code.
        add(QStringLiteral("redirect_uri"), m_redirect.toString());
        add(QStringLiteral("scope"), m_apiBase + QStringLiteral("/auth/youtube"));
        add(QStringLiteral("response_type"), QStringLiteral("code"));
        add(QStringLiteral("state"), m_state);
        add(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
        add(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        QUrl page(m_signInBase + QStringLiteral("/o/oauth2/auth"));
        page.setQuery(query);
        m_view->openWebAuthorize(page);
        return true;
    }
    // An empty state means that no sign-in is under way.
    if (m_state.isEmpty() || !SignInCheck::isRedirect(url, m_redirect))
        return true;
    // With response_type "code" the answer comes in the query of the redirect, not in its
    // fragment.
    const QUrlQuery query(url);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // A wrong state leaves m_state as it is, so the sign-in goes on waiting for the right
    // redirect.
    if (code.isEmpty() || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_state)
        return true;
    // One use only: the same redirect reported again no longer passes the test above.
    m_state.clear();
    QPointer<Provider> alive(this);
    m_view->closeWebAuthorize();
    if (!alive)
        return false;
    const QJsonObject reply = authorizeObj(code);
    m_verifier.clear();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("authorize"), reply);
    if (errorCheck(reply, QStringLiteral("authorize")))
        return false;
    // Has to be set before update, whose requests take it from m_auth.
    m_auth.accessToken = reply.value(QStringLiteral("access_token")).toString();
    return update();
}

// Reads everything anew, in an order that matters: the broadcasts give the stream and broadcast
// ids that the next two requests ask for, and the videos complete events already in
// m_channelDescs. The lists are emptied at the start, so after a failure they hold only what was
// read up to then.
bool YouTube::update()
{
    QPointer<Provider> alive(this);
    m_channels.clear();
    m_channelDescs.clear();
    m_categories.clear();
    m_privacies.clear();

    const QJsonObject broadcasts = channelObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("channelObj"), broadcasts);
    if (errorCheck(broadcasts, QStringLiteral("channelObj")))
        return false;
    QStringList broadcastIds;
    QStringList streamIds;
    QHash<QString, QString> titleOfStream;
    QHash<QString, QString> streamOfBroadcast;
    for (const QJsonValue& value : broadcasts.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = value.toObject();
        const QJsonObject details = item.value(QStringLiteral("contentDetails")).toObject();
        // channelObj asks for nothing but boundStreamId in this part, so an empty one means a
        // broadcast with no stream bound. It is left out of the events and of both id lists.
        if (details.isEmpty())
            continue;
        const QJsonObject snippet = item.value(QStringLiteral("snippet")).toObject();
        const QString id = item.value(QStringLiteral("id")).toString();
        const QString streamId = details.value(QStringLiteral("boundStreamId")).toString();
        broadcastIds.append(id);
        streamIds.append(streamId);
        titleOfStream.insert(streamId, snippet.value(QStringLiteral("title")).toString());
        // The link used twice below: from a stream back to its broadcast, and from a video to its
        // stream.
        streamOfBroadcast.insert(id, streamId);
        ChannelDesc desc;
        desc.id = id;
        desc.title = snippet.value(QStringLiteral("title")).toString();
        desc.description = snippet.value(QStringLiteral("description")).toString();
        desc.privacy = item.value(QStringLiteral("status")).toObject().value(QStringLiteral("privacyStatus")).toString();
        desc.startTime = snippet.value(QStringLiteral("scheduledStartTime")).toString();
        desc.endTime = snippet.value(QStringLiteral("scheduledEndTime")).toString();
        desc.isDefault = snippet.value(QStringLiteral("isDefaultBroadcast")).toBool();
        desc.liveChatId = snippet.value(QStringLiteral("liveChatId")).toString();
        m_channelDescs.append(desc);
    }

    const QJsonObject streams = streamKeyObj(streamIds.join(QLatin1Char(',')));
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("streamKeyObj"), streams);
    if (errorCheck(streams, QStringLiteral("streamKeyObj")))
        return false;
    QHash<QString, Channel> channelOfStream;
    for (const QJsonValue& value : streams.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = value.toObject();
        const QJsonObject ingestion = item.value(QStringLiteral("cdn")).toObject().value(QStringLiteral("ingestionInfo")).toObject();
        m_servers.clear();
        m_servers.append({QStringLiteral("Main Server"), ingestion.value(QStringLiteral("ingestionAddress")).toString()});
        m_servers.append({QStringLiteral("Backup Server"), ingestion.value(QStringLiteral("backupIngestionAddress")).toString()});
        const QString streamId = item.value(QStringLiteral("id")).toString();
        Channel channel;
        // Several broadcasts may share one stream, and a QHash has no fixed order. Taking the
        // smallest id gives the same result at each run: with "b7" and "b3" bound to "s1", the
        // channel of "s1" gets "b3".
        for (auto it = streamOfBroadcast.constBegin(); it != streamOfBroadcast.constEnd(); ++it) {
            if (it.value() == streamId && (channel.channelId.isEmpty() || it.key() < channel.channelId))
                channel.channelId = it.key();
        }
        channel.title = titleOfStream.value(streamId);
        channel.sharingUrl = m_watchBase + QStringLiteral("/watch?v=%1").arg(channel.channelId);
        channel.streamUrl = ingestion.value(QStringLiteral("ingestionAddress")).toString();
        channel.streamKey = ingestion.value(QStringLiteral("streamName")).toString();
        channelOfStream.insert(streamId, channel);
    }

    const QJsonObject videos = videoObj(broadcastIds.join(QLatin1Char(',')));
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("videoObj"), videos);
    if (errorCheck(videos, QStringLiteral("videoObj")))
        return false;
    for (const QJsonValue& value : videos.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = value.toObject();
        const QString id = item.value(QStringLiteral("id")).toString();
        // The pointer leads into m_channelDescs, which is not const itself, so the event can be
        // completed in place. It holds because this loop adds nothing to that list.
        ChannelDesc* desc = const_cast<ChannelDesc*>(currentChannelDesc(id));
        // A video without a listed event is passed over and gives no channel either.
        if (!desc)
            continue;
        const QJsonObject snippet = item.value(QStringLiteral("snippet")).toObject();
        desc->category = snippet.value(QStringLiteral("categoryId")).toString();
        QStringList tags;
        for (const QJsonValue& tag : snippet.value(QStringLiteral("tags")).toArray())
            tags.append(tag.toString());
        // The event keeps its tags as one text; updateVideo splits it at the same comma.
        desc->tags = tags.join(QLatin1Char(','));
        // A video has the id of its broadcast, so two lookups lead to the channel: "b3" to "s1",
        // then "s1" to its address and key.
        const Channel channel = channelOfStream.value(streamOfBroadcast.value(id));
        // The default event goes to the front: events a, b and c with b as default give the
        // channels b, a, c.
        if (desc->isDefault)
            m_channels.prepend(channel);
        else
            m_channels.append(channel);
        m_view->debugStringList(channel.title, {channel.sharingUrl, channel.streamUrl, channel.streamKey});
    }

    const QJsonObject categories = categoryObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("categoryObj"), categories);
    if (errorCheck(categories, QStringLiteral("categoryObj")))
        return false;
    for (const QJsonValue& value : categories.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = value.toObject();
        const QJsonObject snippet = item.value(QStringLiteral("snippet")).toObject();
        // Categories that the service does not let a video take are left out. The value is the id,
        // the same form as the category of an event.
        if (snippet.value(QStringLiteral("assignable")).toBool())
            m_categories.append({snippet.value(QStringLiteral("title")).toString(), item.value(QStringLiteral("id")).toString()});
    }
    // Text and value are equal: the word shown is the one sent back as privacyStatus.
    for (const char* privacy : {"public", "private", "unlisted"})
        m_privacies.append({QLatin1String(privacy), QLatin1String(privacy)});
    return true;
}

// An event takes three requests: the broadcast, the stream, and the bind that needs the ids of
// both. desc.id has to be empty, since createBroadcast would otherwise change the broadcast of
// that id instead of making one.
bool YouTube::channelAdd(const ChannelDesc& desc)
{
    QPointer<Provider> alive(this);
    const QJsonObject broadcast = createBroadcast(desc);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("createBroadcast"), broadcast);
    if (errorCheck(broadcast, QStringLiteral("createBroadcast")))
        return false;
    const QString broadcastId = broadcast.value(QStringLiteral("id")).toString();
    const QJsonObject stream = createStream(broadcast);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("createStream"), stream);
    if (errorCheck(stream, QStringLiteral("createStream")))
        return false;
    const QJsonObject bind = createBind(broadcastId, stream);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("createBind"), bind);
    if (errorCheck(bind, QStringLiteral("createBind")))
        return false;
    return update();
}

// Needs both requests, as neither carries the whole event: category and tags go only with the
// video, the start and end times only with the broadcast. Title, description and privacy go with
// both, so the two have to get the same desc. Its id has to be set, or createBroadcast would make
// a new broadcast.
bool YouTube::channelEdit(const ChannelDesc& desc)
{
    QPointer<Provider> alive(this);
    const QJsonObject video = updateVideo(desc);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("updateVideo"), video);
    if (errorCheck(video, QStringLiteral("updateVideo")))
        return false;
    const QJsonObject broadcast = createBroadcast(desc);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("createBroadcast"), broadcast);
    if (errorCheck(broadcast, QStringLiteral("createBroadcast")))
        return false;
    return update();
}

// Only the id of desc is used. The label "deleteStream" is what the error text begins with, though
// the request names a broadcast.
bool YouTube::channelRemove(const ChannelDesc& desc)
{
    QPointer<Provider> alive(this);
    const QJsonObject reply = deleteBroadcast(desc.id);
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("deleteStream"), reply);
    if (errorCheck(reply, QStringLiteral("deleteStream")))
        return false;
    return update();
}

bool YouTube::isConnected()
{
    return !m_auth.accessToken.isEmpty();
}

bool YouTube::revoke()
{
    QPointer<Provider> alive(this);
    const QJsonObject reply = revokeObj();
    if (!alive)
        return false;
    m_view->debugJsonObject(QStringLiteral("revokeObj"), reply);
    if (errorCheck(reply, QStringLiteral("revokeObj")))
        return false;
    // Reached only when the service has accepted; after a failure isConnected stays true and
    // revoke can be called again.
    m_auth.accessToken.clear();
    return true;
}

QJsonObject YouTube::authorizeObj(const QString& code)
{
    const QByteArray body = formBody({{QStringLiteral("code"), code},
        {QStringLiteral("client_id"), m_auth.clientId},
        {QStringLiteral("client_secret"), m_auth.clientSecret},
        {QStringLiteral("redirect_uri"), m_redirect.toString()},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code_verifier"), m_verifier}});
    return post(formRequest(QUrl(m_signInBase + QStringLiteral("/o/oauth2/token?"))), body);
}

QJsonObject YouTube::channelObj()
{
    // One page of at most 50 broadcasts. The service returns only what "fields" names, so a value
    // newly read in update has to be added here as well.
    return get(apiRequest(QStringLiteral(
        "/youtube/v3/liveBroadcasts?part=snippet,contentDetails,status&broadcastStatus=all&broadcastType=all"
        "&maxResults=50&fields=items(contentDetails/boundStreamId,id,snippet(description,isDefaultBroadcast,"
        "scheduledEndTime,scheduledStartTime,channelId,title,liveChatId),status/privacyStatus)")));
}

QJsonObject YouTube::streamKeyObj(const QString& ids)
{
    // The comma is kept out of the encoding because it separates the ids, as in "s1,s2"; other
    // reserved characters in an id are encoded.
    return get(apiRequest(QStringLiteral("/youtube/v3/liveStreams?part=id,cdn&id=%1")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(ids, ",")))));
}

QJsonObject YouTube::videoObj(const QString& ids)
{
    return get(apiRequest(QStringLiteral("/youtube/v3/videos?part=snippet&id=%1&fields=items(id,snippet(categoryId,channelId,tags))")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(ids, ",")))));
}

QJsonObject YouTube::categoryObj()
{
    // The locale "de_DE" gives two parts and the region "DE"; the locale "C" gives one part and so
    // an empty region.
    const QStringList parts = QLocale().name().split(QLatin1Char('_'));
    const QString region = parts.size() == 2 ? parts.at(1) : QString();
    return get(apiRequest(QStringLiteral("/youtube/v3/videoCategories?part=snippet&regionCode=%1&fields=items(id,snippet(assignable,title))")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(region)))));
}

QJsonObject YouTube::createBroadcast(const ChannelDesc& desc)
{
    QJsonObject snippet{{QStringLiteral("title"), desc.title},
        {QStringLiteral("description"), desc.description},
        {QStringLiteral("scheduledStartTime"), desc.startTime}};
    // The end is optional. It is left out altogether when empty, as an empty text is not a time.
    if (!desc.endTime.isEmpty())
        snippet.insert(QStringLiteral("scheduledEndTime"), desc.endTime);
    const QJsonObject monitor{{QStringLiteral("broadcastStreamDelayMs"), 0}, {QStringLiteral("enableMonitorStream"), true}};
    // These choices are fixed and go with an edit as well as with a new broadcast, so an edit sets
    // them again.
    const QJsonObject content{{QStringLiteral("enableContentEncryption"), false},
        {QStringLiteral("enableDvr"), true},
        {QStringLiteral("enableEmbed"), false},
        {QStringLiteral("recordFromStart"), true},
        {QStringLiteral("startWithSlate"), true},
        {QStringLiteral("monitorStream"), monitor}};
    const QJsonObject body{{QStringLiteral("id"), desc.id},
        {QStringLiteral("snippet"), snippet},
        {QStringLiteral("status"), QJsonObject{{QStringLiteral("privacyStatus"), desc.privacy}}},
        {QStringLiteral("contentDetails"), content}};
    const QNetworkRequest request = apiRequest(
        QStringLiteral("/youtube/v3/liveBroadcasts?part=id,snippet,contentDetails,status&fields=contentDetails,id,snippet,statistics,status"),
        true);
    // The id decides: without one POST makes a new broadcast, with one PUT changes the existing
    // one. channelAdd and channelEdit share this method for that reason.
    return desc.id.isEmpty() ? post(request, compact(body)) : put(request, compact(body));
}

QJsonObject YouTube::createStream(const QJsonObject& broadcast)
{
    // Taken from the service's reply, not from the event typed in, since a ChannelDesc has no
    // channel id. It relies on createBroadcast naming snippet in its "fields".
    const QJsonObject from = broadcast.value(QStringLiteral("snippet")).toObject();
    const QJsonObject snippet{{QStringLiteral("channelId"), from.value(QStringLiteral("channelId")).toString()},
        {QStringLiteral("title"), from.value(QStringLiteral("title")).toString()},
        {QStringLiteral("description"), from.value(QStringLiteral("description")).toString()}};
    const QJsonObject cdn{{QStringLiteral("format"), QString()},
        {QStringLiteral("ingestionType"), QStringLiteral("rtmp")},
        {QStringLiteral("frameRate"), QStringLiteral("variable")},
        {QStringLiteral("resolution"), QStringLiteral("variable")}};
    const QJsonObject body{{QStringLiteral("snippet"), snippet}, {QStringLiteral("cdn"), cdn}};
    return post(apiRequest(QStringLiteral("/youtube/v3/liveStreams?part=id,snippet,cdn,status&fields=cdn,contentDetails,etag,id,kind,snippet,status"), true),
        compact(body));
}

QJsonObject YouTube::createBind(const QString& broadcastId, const QJsonObject& stream)
{
    QNetworkRequest request = apiRequest(QStringLiteral("/youtube/v3/liveBroadcasts/bind?part=contentDetails&fields=contentDetails,id,snippet,status"));
    // The body is a form and not JSON, unlike those of the other requests that create or change
    // something, so its type is set here.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return post(request, formBody({{QStringLiteral("id"), broadcastId}, {QStringLiteral("streamId"), stream.value(QStringLiteral("id")).toString()}}));
}

QJsonObject YouTube::updateVideo(const ChannelDesc& desc)
{
    QJsonArray tags;
    // The reverse of the join in update: "news,live" becomes the two tags "news" and "live".
    for (const QString& tag : desc.tags.split(QLatin1Char(',')))
        tags.append(tag);
    const QJsonObject snippet{{QStringLiteral("categoryId"), desc.category},
        {QStringLiteral("title"), desc.title},
        {QStringLiteral("description"), desc.description},
        {QStringLiteral("tags"), tags}};
    const QJsonObject body{{QStringLiteral("id"), desc.id},
        {QStringLiteral("snippet"), snippet},
        {QStringLiteral("status"), QJsonObject{{QStringLiteral("privacyStatus"), desc.privacy}}}};
    return put(apiRequest(QStringLiteral("/youtube/v3/videos?part=snippet,contentDetails,fileDetails,player,processingDetails,"
                                         "recordingDetails,statistics,status,suggestions&fields=id,snippet,status"),
                   true),
        compact(body));
}

QJsonObject YouTube::deleteBroadcast(const QString& id)
{
    return deleteResource(apiRequest(QStringLiteral("/youtube/v3/liveBroadcasts?id=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(id)))));
}

QJsonObject YouTube::revokeObj()
{
    // The token alone is sent, without the client id, and goes to the sign-in host rather than to
    // m_apiBase.
    return post(formRequest(QUrl(m_signInBase + QStringLiteral("/o/oauth2/revoke"))),
        formBody({{QStringLiteral("token"), m_auth.accessToken}}));
}
