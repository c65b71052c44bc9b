#include "app/hotkeys/HotkeyManager.h"

HotkeyManager::HotkeyManager() = default;
HotkeyManager::~HotkeyManager() = default;

void HotkeyManager::loadValues() {}

bool HotkeyManager::hotkeyContains(const QKeySequence& key) const
{
    if (key.isEmpty())
        return false;
    for (QKeySequence::StandardKey reserved :
         {QKeySequence::New, QKeySequence::Open, QKeySequence::Save, QKeySequence::SaveAs, QKeySequence::Close})
        if (QKeySequence::keyBindings(reserved).contains(key))
            return true;
    return false;
}
