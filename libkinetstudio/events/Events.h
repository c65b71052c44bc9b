/*
 * Carries studio notifications as small typed objects behind one interface. The bus asks getID
 * which subscriptions apply, and a callback registered for that id can cast the IEvent pointer to
 * the matching class to read its data. Payloads are set in the constructor and exposed through
 * getters only, so the receivers of one send read the same values.
 */
#pragma once
// The events of the studio bus. Each class carries its name's id; the sender owns the event,
// normally a local object that lives for one sendEvent.

#include "libkinetstudio/events/EventStates.h"
#include "libkinetstudio/events/StringId.h"

#include <QString>

namespace KStudio {

class BaseEditor;
class MultiSelEditor;

class IEvent {
public:
    virtual ~IEvent();
    virtual StringId getID() const = 0;
};

class LoadStateChangeEvent : public IEvent {
public:
    explicit LoadStateChangeEvent(LoadState type) : m_type(type) {}
    StringId getID() const override { return m_id; }
    LoadState getType() const { return m_type; }
    // Filled during static initialisation in EventManager.cpp; a static initialiser in another
    // source file may run earlier and still read 0.
    static StringId m_id;

private:
    LoadState m_type;
};

// The caption is copied, so the caller's string may change afterwards, but the non-const reference
// means that a temporary cannot be passed.
class UndoManagerNotificationEvent : public IEvent {
public:
    // type: 0 the undo side, 1 the redo side.
    UndoManagerNotificationEvent(int type, bool enabled, QString& caption)
        : m_type(type), m_enabled(enabled), m_caption(caption)
    {
    }
    StringId getID() const override { return m_id; }
    int getType() const { return m_type; }
    bool getEnabled() const { return m_enabled; }
    const QString& getCaption() const { return m_caption; }
    static StringId m_id;

private:
    int m_type;
    bool m_enabled;
    QString m_caption;
};

class ClipboardManagerNotificationEvent : public IEvent {
public:
    explicit ClipboardManagerNotificationEvent(bool enabled) : m_enabled(enabled) {}
    StringId getID() const override { return m_id; }
    // The clipboard holds something.
    bool getEnabled() const { return m_enabled; }
    static StringId m_id;

private:
    bool m_enabled;
};

// Holds a plain pointer and does not keep the selection alive, so a receiver that stores it must
// know its lifetime.
class SelectionChangeEvent : public IEvent {
public:
    explicit SelectionChangeEvent(MultiSelEditor* selection) : m_selection(selection) {}
    StringId getID() const override { return m_id; }
    MultiSelEditor* getMultiSelEditor() const { return m_selection; }
    static StringId m_id;

private:
    MultiSelEditor* m_selection;
};

// Neither object is owned or copied. With ObjectDestroying in particular, a receiver should drop
// its references during the callback rather than keep the pointers.
class ObjectStateEvent : public IEvent {
public:
    ObjectStateEvent(BaseEditor* parent, BaseEditor* object, ObjectState state)
        : m_parent(parent), m_object(object), m_state(state)
    {
    }
    StringId getID() const override { return m_id; }
    BaseEditor* parent() const { return m_parent; }
    BaseEditor* object() const { return m_object; }
    ObjectState state() const { return m_state; }
    static StringId m_id;

private:
    BaseEditor* m_parent;
    BaseEditor* m_object;
    ObjectState m_state;
};

class SceneStateEvent : public IEvent {
public:
    explicit SceneStateEvent(SceneState state) : m_state(state) {}
    StringId getID() const override { return m_id; }
    SceneState state() const { return m_state; }
    static StringId m_id;

private:
    SceneState m_state;
};

} // namespace KStudio
