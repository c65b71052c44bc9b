#pragma once
// The studio's synchronous event bus: subscriptions per event id and user data, delivered in
// ascending order of the user-data address to those whose sender and receiver filters match.
// Used on the user-interface thread only; callbacks run inside sendEvent.

#include "libcommon/core/Singleton.h"
#include "libkinetstudio/events/Events.h"

#include <map>

namespace KStudio {

// A delegate of an object pointer and a stub that calls one of its members.
struct event_callback {
    using Stub = void (*)(void* object, IEvent* event);

    void* object = nullptr;
    Stub stub = nullptr;

    template <class C, void (C::*Method)(IEvent*)>
    static void method_stub(void* object, IEvent* event)
    {
        (static_cast<C*>(object)->*Method)(event);
    }
    template <class C, void (C::*Method)(IEvent*)>
    static event_callback from(C* object)
    {
        return event_callback{object, &method_stub<C, Method>};
    }
    void operator()(IEvent* event) const
    {
        if (stub)
            stub(object, event);
    }
};

class EventManager : public Singleton<EventManager> {
public:
    EventManager() = default;
    virtual ~EventManager();

    static const StringId LOAD_STATE_CHANGE;
    static const StringId UNDOMANAGER_NOTIFICATION;
    static const StringId SELECTION_CHANGE;
    static const StringId OBJECT_STATE;
    static const StringId SCENE_STATE;
    static const StringId CLIPBOARDMANAGER_NOTIFICATION;

    // One subscription per (id, user data): a second one is ignored, the first stays in force.
    void connectEvent(const StringId& id, void* userData, bool anySender, void* sender, bool anyReceiver,
                      void* receiver, event_callback callback);
    void disconnectEvent(const StringId& id, void* userData);
    void sendEvent(void* sender, void* receiver, IEvent* event);

private:
    struct Subscription {
        event_callback callback;
        bool anySender = true;
        bool anyReceiver = true;
        void* sender = nullptr;
        void* receiver = nullptr;
    };
    std::map<StringId, std::map<void*, Subscription>> m_events;
};

} // namespace KStudio
