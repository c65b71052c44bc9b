#include "app/hotkeys/HotkeyManager.h"

HotkeyManager::HotkeyManager() = default;
HotkeyManager::~HotkeyManager() = default;

void HotkeyManager::loadValues() {}
