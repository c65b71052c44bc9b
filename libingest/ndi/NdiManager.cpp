#include "libingest/ndi/NdiManager.h"

#include <QtDebug>

NdiManager::NdiManager() = default;

NdiManager::~NdiManager() = default;

bool NdiManager::initialize()
{
    if (m_library)
        return true;
    qInfo("NdiManager: NDI runtime not available");
    return false;
}
