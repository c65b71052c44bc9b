#include "app/macro/MacroManager.h"

MacroManager::MacroManager(QObject* parent) : QObject(parent) {}
MacroManager::~MacroManager() = default;

void MacroManager::loadItems() {}

void MacroManager::playMacro()
{
    m_playing = true;
}
