#include "app/outputs/CodecManager.h"

CodecManager::CodecManager(const ContentsSettings& folders) : m_folders(folders) {}
CodecManager::~CodecManager() = default;

const ContentsSettings& CodecManager::folders() const
{
    return m_folders;
}
