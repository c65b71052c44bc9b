#include "libkinetstudio/media/SourceAddress.h"

#include "libcommon/presets/SecretMask.h"

#include <QFileInfo>
#include <QStringList>

namespace KStudio {

namespace SourceAddress {

namespace {

bool remote(const QUrl& url, const QStringList& schemes)
{
    return url.isValid() && schemes.contains(url.scheme().toLower()) && !url.host().isEmpty();
}

} // namespace

bool streamAllowed(const QString& address)
{
    static const QStringList schemes = {QStringLiteral("rtmp"), QStringLiteral("rtmps"), QStringLiteral("rtsp"),
                                        QStringLiteral("mms"),  QStringLiteral("tcp"),   QStringLiteral("udp"),
                                        QStringLiteral("srt"),  QStringLiteral("http"),  QStringLiteral("https")};
    return remote(QUrl(address.trimmed()), schemes);
}

bool hlsAllowed(const QString& address)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https")};
    const QString text = address.trimmed();
    const QUrl url(text);
    if (remote(url, schemes))
        return true;
    // A local play list: a plain path or a file: URL naming a .m3u8 file.
    const QString path = url.scheme() == QLatin1String("file") ? url.toLocalFile()
                                                               : (url.scheme().isEmpty() ? text : QString());
    if (path.isEmpty() || path.contains(QLatin1Char('|')))
        return false;
    return QFileInfo(path).suffix().compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0;
}

bool pageAllowed(const QString& address, bool allowLocalFiles)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https")};
    const QUrl url(address.trimmed());
    if (remote(url, schemes))
        return true;
    return allowLocalFiles && url.isValid() && url.scheme() == QLatin1String("file") && !url.toLocalFile().isEmpty();
}

QString shown(const QString& address)
{
    const QUrl url(address);
    if (url.isValid() && url.scheme().size() > 1)
        return SecretMask::url(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    return SecretMask::url(address);
}

QString stored(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

} // namespace SourceAddress

} // namespace KStudio
