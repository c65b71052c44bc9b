/*
 * Fills the base class's fields from the constructor's arguments and the stored key; it sends no
 * request.
 */
#include "app/outputs/providers/SimpleProvider.h"

#include "app/outputs/providers/StreamKeys.h"

SimpleProvider::SimpleProvider(ViewInterface* view, ViewFlags flags, const QString& name, const QString& homeUrl,
                               const QString& streamUrl, const QList<Server>& servers)
    : Provider(view, name)
{
    m_flags = flags;
    m_channel.streamUrl = streamUrl;
    m_servers = servers;
    m_homeUrl = QUrl(homeUrl, QUrl::TolerantMode);
    // The name is also what the key is stored under, so a renamed destination finds no key.
    const QString key = StreamKeys::read(name);
    if (!key.isEmpty())
        setStreamKey(key);
}

SimpleProvider::~SimpleProvider() = default;
