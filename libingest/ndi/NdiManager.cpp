#include "libingest/ndi/NdiManager.h"

#include <QtDebug>

NdiManager::NdiManager()
{
    s_instance.store(this, std::memory_order_release);
}

NdiManager::~NdiManager()
{
    NdiManager* self = this;
    s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

bool NdiManager::initialize()
{
    if (m_library)
        return true;
    qInfo("NdiManager: NDI runtime not available");
    return false;
}
