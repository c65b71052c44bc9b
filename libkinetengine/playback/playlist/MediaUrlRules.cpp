#include "libkinetengine/playback/playlist/MediaUrlRules.h"

#include <QStringList>

const QString MediaUrlRules::PROTOCOL_POSTFIX = QStringLiteral("://");
const QString MediaUrlRules::FILE_PROTOCOL = QStringLiteral("file") + MediaUrlRules::PROTOCOL_POSTFIX;
const QString MediaUrlRules::DTV_PROTOCOL = QStringLiteral("dtv") + MediaUrlRules::PROTOCOL_POSTFIX;

bool MediaUrlRules::isLocal(const QString& name)
{
    return !name.contains(PROTOCOL_POSTFIX) || name.startsWith(FILE_PROTOCOL) ||
           name.startsWith(DTV_PROTOCOL);
}

bool MediaUrlRules::isValidPlayListExt(const QString& suffix)
{
    static const QStringList words = QStringLiteral("cue m3u m3u8 pls asx wvx wax wmx wpl b4s")
                                         .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.contains(suffix, Qt::CaseInsensitive);
}

bool MediaUrlRules::isNetworkUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty() || scheme == QLatin1String("file"))
        return false;
    for (const char* part : {"rtmp", "rtsp", "mms", "http"})
        if (scheme.contains(QLatin1String(part)))
            return true;
    return scheme == QLatin1String("tcp") || scheme == QLatin1String("udp") ||
           scheme == QLatin1String("srt");
}

QString MediaUrlRules::resolveRemoteEntry(const QString& baseUrl, const QString& entry)
{
    const QString trimmed = entry.trimmed();
    if (trimmed.isEmpty())
        return QString();
    for (const QChar c : trimmed)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    const QUrl base(baseUrl);
    const QUrl resolved = base.resolved(QUrl(trimmed));
    if (!isNetworkUrl(resolved))
        return QString();
    return resolved.toString();
}
