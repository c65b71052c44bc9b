/*
 * Builds the address of the update check from build settings and facts about the machine, and
 * decodes the key for packages. Nothing is kept between calls. An empty result from address() or
 * configuredKey() means that the setting is missing or unusable.
 */
#include "app/updater/UpdateFeed.h"

#include "app/system/SystemUtil.h"

#include <QJsonDocument>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

#ifndef TQ_UPDATE_KEY
#define TQ_UPDATE_KEY ""
#endif
#ifndef TQ_UPDATE_FEED
#define TQ_UPDATE_FEED ""
#endif

QJsonObject UpdateFeed::machineDescription()
{
    return QJsonObject{{"osversion", SystemUtil::osVersion()}, {"machine", SystemUtil::machine()},
                       {"version", QStringLiteral("4.0.0.10849")},   {"cpu", SystemUtil::cpu()},
                       {"memory", SystemUtil::memory()},           {"gpu", SystemUtil::gpu()},
                       {"gpumemory", SystemUtil::gpuMemory()}};
}

QString UpdateFeed::address(const QString& feedHost, const QString& product, const QJsonObject& meta)
{
    QUrl url(feedHost.trimmed());
    if (feedHost.trimmed().isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QString();
    // A path in the host setting is kept: one ending in /x gives /x/app.update.
    url.setPath(url.path() + QStringLiteral("/app.update"));
    QUrlQuery query;
    // Encoded before it reaches QUrlQuery, which passes a plus sign through unchanged: "C++" must
    // travel as "C%2B%2B", since servers commonly read a bare plus as a space.
    const auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    query.addQueryItem(QStringLiteral("product"), encoded(product));
    query.addQueryItem(QStringLiteral("platform"), QStringLiteral("linux"));
    query.addQueryItem(QStringLiteral("arch"), encoded(QSysInfo::currentCpuArchitecture()));
    query.addQueryItem(QStringLiteral("meta"), encoded(QString::fromUtf8(QJsonDocument(meta).toJson(QJsonDocument::Compact))));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString UpdateFeed::configuredHost()
{
    return QStringLiteral(TQ_UPDATE_FEED);
}

QByteArray UpdateFeed::configuredKey()
{
    // Strict decoding: a stray character gives an empty array instead of being skipped, and the
    // length test below then refuses it.
    const QByteArray key = QByteArray::fromBase64(QByteArrayLiteral(TQ_UPDATE_KEY), QByteArray::AbortOnBase64DecodingErrors);
    return key.size() == 32 ? key : QByteArray();
}
