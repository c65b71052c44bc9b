/*
 * Defines the shared event ids and delivers each event to its matching subscribers before
 * sendEvent returns. Subscriptions sit in one table per id, keyed by user data, so disconnecting
 * needs the same id and user data as connecting. The event's own getID selects the table to walk.
 */
#include "libkinetstudio/events/EventManager.h"

#include <vector>

namespace KStudio {

// The names first, then the class ids copied from them (one translation unit fixes the order).
const StringId EventManager::LOAD_STATE_CHANGE("load_state_change");
const StringId EventManager::UNDOMANAGER_NOTIFICATION("undomanager_notification");
const StringId EventManager::SELECTION_CHANGE("selection_change");
const StringId EventManager::OBJECT_STATE("object_state");
const StringId EventManager::SCENE_STATE("scene_state");
const StringId EventManager::CLIPBOARDMANAGER_NOTIFICATION("clipboardmanager_notification");

StringId LoadStateChangeEvent::m_id = EventManager::LOAD_STATE_CHANGE;
StringId UndoManagerNotificationEvent::m_id = EventManager::UNDOMANAGER_NOTIFICATION;
StringId ClipboardManagerNotificationEvent::m_id = EventManager::CLIPBOARDMANAGER_NOTIFICATION;
StringId SelectionChangeEvent::m_id = EventManager::SELECTION_CHANGE;
StringId ObjectStateEvent::m_id = EventManager::OBJECT_STATE;
StringId SceneStateEvent::m_id = EventManager::SCENE_STATE;

IEvent::~IEvent() = default;

EventManager::~EventManager() = default;

void EventManager::connectEvent(const StringId& id, void* userData, bool anySender, void* sender,
                                bool anyReceiver, void* receiver, event_callback callback)
{
    auto& table = m_events[id];
    if (table.count(userData))
        return;
    // The fields follow the order of Subscription, with both flags before both pointers, unlike
    // the parameters.
    table.emplace(userData, Subscription{callback, anySender, anyReceiver, sender, receiver});
}

// An unknown id or user data changes nothing.
void EventManager::disconnectEvent(const StringId& id, void* userData)
{
    auto it = m_events.find(id);
    if (it != m_events.end())
        it->second.erase(userData);
}

void EventManager::sendEvent(void* sender, void* receiver, IEvent* event)
{
    if (!event)
        return;
    auto it = m_events.find(event->getID());
    if (it == m_events.end())
        return;
    // A callback may send further events (which never change this table's subscriptions), so
    // walking the live table is safe.
    for (auto& entry : it->second) {
        const Subscription& s = entry.second;
        // A filter pointer counts only while its "any" flag is false. It is then compared exactly,
        // so a null sender filter matches just the events sent with a null sender.
        if ((s.anySender || sender == s.sender) && (s.anyReceiver || receiver == s.receiver))
            s.callback(event);
    }
}

} // namespace KStudio
