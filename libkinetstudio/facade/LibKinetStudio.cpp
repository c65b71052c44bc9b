#include "libkinetstudio/facade/LibKinetStudio.h"

#include "libcommon/module/LibCommon.h"
#include "libkinetstudio/clipboard/ClipboardManager.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/undo/UndoManager.h"

LibKinetStudio::LibKinetStudio()
{
    m_events = std::make_unique<KStudio::EventManager>();
    m_undo = std::make_unique<KStudio::UndoManager>();
    m_clipboard = std::make_unique<KStudio::ClipboardManager>();
}

LibKinetStudio::~LibKinetStudio()
{
    m_clipboard.reset();
    m_undo.reset();
    m_events.reset();
}

QString LibKinetStudio::moduleVersion()
{
    return ModuleIdentity::text("libkinetstudio");
}
