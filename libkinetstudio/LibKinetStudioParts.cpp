// The library entry's construction. It makes the event bus, the undo history and the clipboard
// and names its host as the source of the texts' defaults, so it knows folders of every layer:
// it sits at the library's root, above them all, while the entry itself (facade/) sits below
// the scene objects that reach the host through it.

#include "libkinetstudio/clipboard/ClipboardManager.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"

namespace {

KStudio::TextDefaults* hostTextDefaults()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->systemManager() : nullptr;
}

} // namespace

LibKinetStudio::LibKinetStudio()
{
    m_events = std::make_unique<KStudio::EventManager>();
    m_undo = std::make_unique<KStudio::UndoManager>();
    m_clipboard = std::make_unique<KStudio::ClipboardManager>();
    KStudio::TextDefaults::setSource(&hostTextDefaults);
}

LibKinetStudio::~LibKinetStudio()
{
    m_clipboard.reset();
    m_undo.reset();
    m_events.reset();
}
