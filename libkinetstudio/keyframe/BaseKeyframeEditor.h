#pragma once
// A keyframe: the frame on the scene's timeline where one channel of an animated object takes a
// stored value, and the easing of the section that starts there. Keyframes draw nothing on the
// canvas and are never hit or dragged there; their container is the object's KeyframeManager.

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/events/EventStates.h"

namespace KStudio {

class KeyframeManagerEditor;

// The easing codes a keyframe may carry: QEasingCurve's types from Linear (0) up to 46.
constexpr int LastEasingCode = 46;

class BaseKeyframeEditorFactory : public BaseEditorFactory {
public:
    explicit BaseKeyframeEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;

    void addValueDefinition(const char* id, const char* group, const char* description, PropertyType type);

protected:
    // The creation steps every keyframe kind shares: identity for "init", the frame from the map,
    // the values, the parent record and the count.
    BaseEditor* finishKeyframe(class BaseKeyframeEditor* keyframe, BaseEditor** parent,
                               QMap<QString, PropertyValue>& values, bool frameFromMap);
};

class BaseKeyframeEditor : public BaseEditor {
public:
    explicit BaseKeyframeEditor(BaseEditorFactory* factory);

    void setSelected(bool on) override;
    void getPropertyMapImpl(QMap<QString, PropertyValue>& map) override;
    void createProperties(QMap<QString, PropertyValue>& values) override;
    void load(bool on) override;
    void unLoad() override;

    // Copies the animated object's current values of the channel into the keyframe.
    virtual void setKeyframe(BaseEditor* object);
    int keyframe() const { return propertyValue(m_keyframe, 0); }
    virtual void setKeyframe(int frame);
    int easing() const { return propertyValue(m_easing, 0); }
    void setEasing(int code);
    virtual bool setKeyframe(PropertyBase* property, const int& frame);

    // The container this keyframe belongs to; null before it is linked.
    KeyframeManagerEditor* keyframeManager();
    // The object the container animates; null without one.
    BaseEditor* animatedObject();
    // Applies a frame from a value map without the setter (the creation step).
    void initKeyframe(int frame);

protected:
    static const PropertyDef* definition(BaseEditorFactory* factory, const char* id)
    {
        return factory->getPropertyDefinition(QString::fromLatin1(id));
    }
    template <class P>
    P* addValue(P* property)
    {
        m_properties.addProperty(property);
        return property;
    }
    // Copies the object's property of that id into the keyframe's, through its setter.
    template <class T>
    static void copyProperty(BaseEditor* object, const char* id, Property<T>* into)
    {
        PropertyBase* from = object ? object->getProperty(QString::fromLatin1(id)) : nullptr;
        if (!from || !into)
            return;
        const QVariant value = from->variantValue();
        if (value.canConvert<T>())
            into->setValue(qvariant_cast<T>(value), false);
    }

    // Sends the keyframe's object state in edit mode.
    void sendState(ObjectState state);

    Property<int>* m_keyframe = nullptr;
    Property<int>* m_easing = nullptr;
};

} // namespace KStudio
