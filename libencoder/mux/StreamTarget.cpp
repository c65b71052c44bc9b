/*
 * Derives from a stream's settings what is needed to open, probe and log a network output: the
 * target address, the container name, the strings to mask, and a host with its port. The functions
 * keep no state and do not call one another, so they can be used in any order. The scheme of the
 * address, compared in lower case, decides first; the protocol number matters where the scheme
 * settles nothing.
 */
#include "libencoder/mux/StreamTarget.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// Catches codes below 0x20, such as line breaks and tabs, and 0x7f; a space (0x20) passes.
bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

QString schemeOf(const QString& url)
{
    return QUrl(url).scheme().toLower();
}

} // namespace

namespace StreamTarget {

QString build(const StreamSettings& stream, QString* error)
{
    // Failures leave through here: the reason goes to *error if the caller wants it, and the empty
    // string is the sign of failure.
    auto fail = [&](const char* why) {
        if (error)
            *error = QString::fromLatin1(why);
        return QString();
    };
    if (hasControlCharacters(stream.url) || hasControlCharacters(stream.key))
        return fail("control characters in the stream address");
    const QString scheme = schemeOf(stream.url);
    if (scheme == QLatin1String("srt")) {
        QUrl url(stream.url);
        if (!url.isValid())
            return fail("invalid SRT address");
        const QString mode = stream.provider.trimmed().toLower();
        // The mode is trimmed and lower-cased before the check, so " Listener " is taken as
        // "listener".
        if (!mode.isEmpty() && stream.provider != QLatin1String("Custom")) {
            if (mode != QLatin1String("caller") && mode != QLatin1String("listener")
                && mode != QLatin1String("rendezvous"))
                return fail("unknown SRT connection mode");
            QUrlQuery query(url);
            // The chosen mode replaces one already in the address: ?mode=caller&latency=200000
            // with "listener" keeps the latency and ends up with a single mode item.
            query.removeAllQueryItems(QStringLiteral("mode"));
            query.addQueryItem(QStringLiteral("mode"), mode);
            url.setQuery(query);
        }
        return url.toString(QUrl::FullyEncoded);
    }
    QString target = stream.key.isEmpty() ? stream.url : stream.url + QLatin1Char('/') + stream.key;
    if (stream.authorized && stream.provider == QLatin1String("Custom") && stream.protocol == 0) {
        if (hasControlCharacters(stream.username) || hasControlCharacters(stream.password))
            return fail("control characters in the stream credentials");
        QUrl url(target, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return fail("invalid RTMP address");
        url.setScheme(QStringLiteral("rtmp"));
        // DecodedMode takes the text literally, so a percent sign is not read as the start of an
        // escape. The encoded output then turns "a%b" into "a%25b", and an "@" cannot be mistaken
        // for the end of the user-info.
        url.setUserName(stream.username, QUrl::DecodedMode);
        url.setPassword(stream.password, QUrl::DecodedMode);
        if (url.port() < 0)
            url.setPort(1935);
        return url.toString(QUrl::FullyEncoded);
    }
    return target;
}

QString formatName(const StreamSettings& stream)
{
    const QString scheme = schemeOf(stream.url);
    // These schemes carry MPEG-TS whatever the protocol number says, so they are tested before it.
    if (scheme == QLatin1String("srt") || scheme == QLatin1String("tcp") || scheme == QLatin1String("udp"))
        return QStringLiteral("mpegts");
    switch (stream.protocol) {
    case 0: return QStringLiteral("flv");
    case 1: return QStringLiteral("rtsp");
    case 3: return QStringLiteral("webm");
    default: return QString();
    }
}

// Query values are returned decoded, while the address may hold them percent-encoded. Empty values
// are left out, since an empty string is found at every position of a text.
QStringList secrets(const StreamSettings& stream)
{
    QStringList list;
    if (!stream.key.isEmpty())
        list << stream.key;
    if (!stream.password.isEmpty())
        list << stream.password;
    const QUrlQuery query{QUrl(stream.url)};
    for (const char* name : {"passphrase", "streamid", "password", "key"}) {
        const QString v = query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
        if (!v.isEmpty())
            list << v;
    }
    return list;
}

// Looks at the address only and connects to nothing. *host and *port are written on success alone,
// and either pointer may be null.
bool probeTarget(const StreamSettings& stream, QString* host, quint16* port)
{
    const QUrl url(stream.url);
    const QString scheme = url.scheme().toLower();
    int defaultPort = -1;
    if (scheme == QLatin1String("rtmp"))
        defaultPort = 1935;
    else if (scheme == QLatin1String("rtmps"))
        defaultPort = 443;
    else if (scheme == QLatin1String("rtsp"))
        defaultPort = 554;
    else if (scheme == QLatin1String("http"))
        defaultPort = 80;
    else if (scheme == QLatin1String("https"))
        defaultPort = 443;
    else if (scheme == QLatin1String("tcp")) {
        // a listening output has no remote host; a caller would use up a one-shot receiver's
        // only connection, so TCP MPEG-TS targets rely on the muxer's own open instead
        return false;
    } else {
        return false; // srt, udp and anything unknown: no TCP probe
    }
    const int p = url.port(defaultPort);
    if (url.host().isEmpty() || p <= 0 || p > 65535)
        return false;
    if (host)
        *host = url.host();
    if (port)
        *port = quint16(p);
    return true;
}

} // namespace StreamTarget
