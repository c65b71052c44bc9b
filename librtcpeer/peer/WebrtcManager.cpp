#include "librtcpeer/peer/WebrtcManager.h"

#include <QtGlobal>

WebrtcManager::WebrtcManager() = default;

WebrtcManager::~WebrtcManager() = default;

bool WebrtcManager::isInitialize() const
{
    return m_connections > 0;
}

void WebrtcManager::enqueueVideo(unsigned char* data, int width, int height, int format)
{
    Q_UNUSED(data)
    Q_UNUSED(width)
    Q_UNUSED(height)
    Q_UNUSED(format)
    // No connection to encode for.
}

void WebrtcManager::enqueueAudio(unsigned char* data, int size)
{
    Q_UNUSED(data)
    Q_UNUSED(size)
}
