/*
 * Finds the path field for a source kind and removes credentials from addresses. Reading and
 * writing a path branch on the kind in the same way, so the kind must be set before the path and
 * stay the same for the path to be found again. The address functions treat text without a scheme
 * of at least two letters as a plain path, which is returned unchanged and counts as having no
 * secrets.
 */
#include "app/inputs/SourcePath.h"

#include "libcommon/constants/SharedConstants.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// Kinds whose sources open the text in the media info's id.
bool pathInId(int kind)
{
    switch (kind) {
    case EnumType::MediaCapture:
    case EnumType::MediaDeckLink:
    case EnumType::MediaAja:
    case EnumType::MediaAudioInput:
    case EnumType::MediaImage:
    case EnumType::MediaRemote:
    case EnumType::MediaBrowser:
    case EnumType::MediaChat:
        return true;
    default:
        return false;
    }
}

bool secretItem(const QString& name)
{
    static const QStringList secret{QStringLiteral("passphrase"), QStringLiteral("key"), QStringLiteral("token"),
                                    QStringLiteral("password"), QStringLiteral("pass"), QStringLiteral("secret"),
                                    QStringLiteral("auth"), QStringLiteral("streamkey")};
    // The list is in lower case, so Key and KEY match too; only whole names match, and keyframe
    // stays.
    return secret.contains(name.toLower());
}

// A URL with a scheme of more than one letter (a one-letter scheme is a drive letter).
bool isAddress(const QUrl& url)
{
    return url.isValid() && url.scheme().size() > 1;
}

} // namespace

namespace SourcePath {

QString of(const MediaPreset& preset)
{
    const MediaModel::MediaInfo* info = preset.mediaInfo();
    if (info->kind == EnumType::MediaNdi)
        return info->display;
    return pathInId(info->kind) ? info->id : info->url;
}

void set(MediaPreset& preset, const QString& path)
{
    MediaModel::MediaInfo* info = preset.mediaInfo();
    if (info->kind == EnumType::MediaNdi)
        info->display = path;
    else if (pathInId(info->kind))
        info->id = path;
    else
        info->url = path;
}

QString withoutSecrets(const QString& address)
{
    QUrl url(address);
    if (!isAddress(url))
        return address;
    // Leaves early so that an address with nothing to remove keeps its exact text instead of being
    // re-encoded by QUrl.
    if (!hasSecrets(address))
        return address;
    url.setUserInfo(QString());
    if (url.hasQuery()) {
        QUrlQuery query(url);
        QUrlQuery kept;
        // Items stay encoded so that kept values survive as written; only the name is decoded for
        // the comparison. From mode=a&Token=b, mode=a remains.
        for (const auto& item : query.queryItems(QUrl::FullyEncoded))
            if (!secretItem(QUrl::fromPercentEncoding(item.first.toUtf8())))
                kept.addQueryItem(item.first, item.second);
        url.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
        // A null query also removes the question mark, which an empty one would leave behind.
        if (kept.isEmpty())
            url.setQuery(QString());
    }
    return url.toString(QUrl::FullyEncoded);
}

bool hasSecrets(const QString& address)
{
    const QUrl url(address);
    if (!isAddress(url))
        return false;
    if (!url.userInfo().isEmpty())
        return true;
    const QUrlQuery query(url);
    for (const auto& item : query.queryItems())
        if (secretItem(item.first))
            return true;
    return false;
}

QString loggable(const QString& address)
{
    const QUrl url(address);
    if (!isAddress(url))
        return address;
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

} // namespace SourcePath
