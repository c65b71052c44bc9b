#include "librtcpeer/peer/WebrtcManager.h"

#include "librtcpeer/peer/PeerConnection.h"

#include <QMutexLocker>

WebrtcManager::WebrtcManager() = default;

WebrtcManager::~WebrtcManager() = default;

bool WebrtcManager::isInitialize() const
{
    QMutexLocker lock(&m_mutex);
    return !m_connections.isEmpty();
}

int WebrtcManager::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections.size();
}

void WebrtcManager::addConnection(PeerConnection* connection)
{
    QMutexLocker lock(&m_mutex);
    if (connection && !m_connections.contains(connection))
        m_connections.append(connection);
}

void WebrtcManager::removeConnection(PeerConnection* connection)
{
    QMutexLocker lock(&m_mutex);
    m_connections.removeAll(connection);
}

void WebrtcManager::enqueueVideo(unsigned char* data, int width, int height, int format)
{
    if (!data || width <= 0 || height <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    for (PeerConnection* connection : m_connections)
        connection->sendVideo(data, width, height, format);
}

void WebrtcManager::enqueueAudio(unsigned char* data, int size)
{
    if (!data || size <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    for (PeerConnection* connection : m_connections)
        connection->sendAudio(data, size);
}
