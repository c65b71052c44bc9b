#include "app/outputs/StreamingManager.h"

StreamingManager::StreamingManager(const ContentsSettings& folders) : m_folders(folders) {}
StreamingManager::~StreamingManager() = default;

const ContentsSettings& StreamingManager::folders() const
{
    return m_folders;
}
