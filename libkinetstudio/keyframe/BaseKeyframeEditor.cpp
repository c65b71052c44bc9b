/*
 * Creates keyframe objects, which draw nothing and hold a frame number and an easing code, and
 * reports their changes as events. The factory defines the two properties, the constructor builds
 * them from those definitions, and finishKeyframe then settles identity, parent, frame and
 * remaining values in that order. Loading, unloading and frame changes go through sendState, which
 * is silent outside edit mode. A keyframe sits in a container whose own parent is the animated
 * object.
 */
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/events/Events.h"
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"

namespace KStudio {

// The definitions added here must exist before a keyframe is constructed, since its constructor
// looks them up by id.
BaseKeyframeEditorFactory::BaseKeyframeEditorFactory(SceneManager* manager) : BaseEditorFactory(manager)
{
    m_typeName = QStringLiteral("BaseKeyframeEditor");
    m_editorType = EditorBaseKeyframe;
    m_kind = true;
    m_iconFileName = QStringLiteral("node.svg");
    addValueDefinition("keyframe", "keyframe", "The keyframe of the object.", PT_INT);
    addValueDefinition("easing", "easing", "The easing of the object.", PT_INT);
}

void BaseKeyframeEditorFactory::addValueDefinition(const char* id, const char* group, const char* description,
                                                   PropertyType type)
{
    addPropertyDefinition(QString::fromLatin1(id), QString::fromLatin1(group), QString::fromLatin1(description),
                          type, true, true, true);
}

BaseEditorFactory* BaseKeyframeEditorFactory::duplicate()
{
    // The constructor adds the definitions again, so only the registration index has to be carried
    // over.
    auto* copy = new BaseKeyframeEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* BaseKeyframeEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    return finishKeyframe(new BaseKeyframeEditor(this), parent, values, false);
}

// Completes a keyframe that is already constructed. With frameFromMap the frame is set before
// createProperties runs, so code called from there can already rely on it.
BaseEditor* BaseKeyframeEditorFactory::finishKeyframe(BaseKeyframeEditor* keyframe, BaseEditor** parent,
                                                      QMap<QString, PropertyValue>& values, bool frameFromMap)
{
    // The "init" key marks a newly made keyframe: it gets a fresh id that replaces any name passed
    // in. Without the key the map's own name stands. The map is changed in place, so
    // createProperties and the caller see the same id.
    if (values.contains(QStringLiteral("init"))) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        keyframe->setName(id);
        keyframe->setAliasName(m_typeName);
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, m_typeName, QString()});
    }
    // The parent is recorded first so a channel can look at the object it animates.
    keyframe->initParent(parent ? *parent : nullptr);
    if (frameFromMap) {
        auto it = values.constFind(QStringLiteral("keyframe"));
        if (it != values.constEnd()) {
            bool ok = false;
            const int frame = it->value.toInt(&ok);
            // A value that does not convert to an integer starts the keyframe at frame 0.
            keyframe->initKeyframe(ok ? frame : 0);
        }
    }
    keyframe->createProperties(values);
    ++m_objectCount;
    return keyframe;
}

BaseKeyframeEditor::BaseKeyframeEditor(BaseEditorFactory* factory) : BaseEditor(factory)
{
    setFlag(ItemHasNoContents, true);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    using K = BaseKeyframeEditor;
    // If the factory lacks a definition the property is not created, which is why initKeyframe and
    // createProperties test the pointers before use.
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("keyframe"))) {
        // The bound hook is the setKeyframe overload that returns bool. Easing below is created
        // without a hook, so changing it does not send KeyframeFrameChanging.
        m_keyframe = Property<int>::bound<K, &K::setKeyframe>(d, 0, this);
        m_properties.addProperty(m_keyframe);
    }
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("easing"))) {
        m_easing = new Property<int>(d, 0);
        m_properties.addProperty(m_easing);
    }
}

void BaseKeyframeEditor::setSelected(bool on)
{
    BaseEditor::setSelected(on);
}

void BaseKeyframeEditor::getPropertyMapImpl(QMap<QString, PropertyValue>& map)
{
    // These ids are taken out of the map for keyframes; removing an id that is absent does
    // nothing.
    for (const char* id : {"locked", "visible", "zindex", "selected"})
        map.remove(QString::fromLatin1(id));
}

void BaseKeyframeEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    // The base runs first so that the check below sees the easing taken from values. Codes 0 to
    // LastEasingCode are kept; -1 or LastEasingCode + 1 becomes 0.
    BaseEditor::createProperties(values);
    // A code no easing curve knows would be warned about at every frame it is used: such a
    // keyframe eases linearly.
    if (m_easing && (m_easing->current < 0 || m_easing->current > LastEasingCode))
        m_easing->initValue(0);
}

void BaseKeyframeEditor::initKeyframe(int frame)
{
    // Uses initValue for the starting frame, whereas setKeyframe(int) goes through
    // setPropertyValue as a change.
    if (m_keyframe)
        m_keyframe->initValue(frame);
}

void BaseKeyframeEditor::load(bool on)
{
    // A repeated call returns here, so KeyframeLoaded is not sent twice for one load. The event
    // follows the base call, so receivers meet a keyframe whose base has been loaded.
    if (isLoaded())
        return;
    BaseEditor::load(on);
    sendState(KeyframeLoaded);
}

void BaseKeyframeEditor::unLoad()
{
    BaseEditor::unLoad();
    sendState(KeyframeUnloaded);
}

void BaseKeyframeEditor::setKeyframe(BaseEditor*) {}

void BaseKeyframeEditor::setKeyframe(int frame)
{
    setPropertyValue(m_keyframe, frame);
}

void BaseKeyframeEditor::setEasing(int code)
{
    setPropertyValue(m_easing, code);
}

// Announces the change without looking at the new frame, and returns true whatever it is.
bool BaseKeyframeEditor::setKeyframe(PropertyBase*, const int&)
{
    sendState(KeyframeFrameChanging);
    return true;
}

void BaseKeyframeEditor::sendState(ObjectState state)
{
    SceneManager* manager = sceneManager();
    if (!manager || !manager->isEditMode() || !EventManager::instance())
        return;
    // The event lives on the stack and is gone when this method returns, so a receiver must not
    // keep its address.
    ObjectStateEvent event(parentEditor(), this, state);
    EventManager::instance()->sendEvent(manager, nullptr, &event);
}

KeyframeManagerEditor* BaseKeyframeEditor::keyframeManager()
{
    // Null when there is no parent or the parent is of another kind; callers have to check.
    return dynamic_cast<KeyframeManagerEditor*>(parentEditor());
}

BaseEditor* BaseKeyframeEditor::animatedObject()
{
    // Goes up two levels, from keyframe to container to animated object, and gives null if either
    // is missing.
    BaseEditor* container = parentEditor();
    return container ? container->parentEditor() : nullptr;
}

} // namespace KStudio
