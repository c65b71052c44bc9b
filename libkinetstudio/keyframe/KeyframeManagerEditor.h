#pragma once
// The keyframe container of an animated object: its children are the object's keyframes, of
// every channel. It keys a channel at a frame from the object's current values (refreshing the
// keyframe already standing there) and removes keyframes through the scene manager, so both
// are undone like any other object change.

#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"

namespace KStudio {

class KeyframeManagerEditorFactory : public BaseEditorFactory {
public:
    explicit KeyframeManagerEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class KeyframeManagerEditor : public BaseEditor {
public:
    // Two Position keyframes never stand on one point: a keyed position on another keyframe's
    // point moves by this much on both axes.
    static constexpr double PositionSpread = 0.000001;

    explicit KeyframeManagerEditor(BaseEditorFactory* factory);

    void getPropertyMapImpl(QMap<QString, PropertyValue>& map) override;
    void createProperties(QMap<QString, PropertyValue>& values) override;
    void load(bool on) override;
    void unLoad() override;
    // Keyframes keep the order they were made or read in, so a saved file reads back the same.
    void addChild(BaseLayer* child) override;

    // Creates the channel's keyframe at the frame from the object's values, or refreshes the
    // one standing there; types outside the channels create nothing.
    void setKeyframe(int frame, BaseEditor* object, int type);
    void removeKeyframe(BaseEditor* keyframe);
    // The keyframes of a channel (1: every channel), ascending by frame.
    QList<BaseKeyframeEditor*> channelKeyframes(int type) const;
    // The first Position keyframe, by frame, standing on the point.
    BaseEditor* findPosKeyframe(const QPointF& point) const;

    bool visiblePath() const { return propertyValue(m_visiblePath, true); }
    void setVisiblePath(const bool& value) { setPropertyValue(m_visiblePath, value); }
    bool setVisiblePath(PropertyBase*, const bool&) { return true; }

    // Hooks of the movement path drawn on the canvas.
    void updatePath() {}
    void selectionChange() {}
    // Gives the Position keyframes the reversed frames d - frame of the scene's duration d.
    void reversePath();

private:
    void spreadPosition(BaseEditor* object);

    Property<bool>* m_visiblePath = nullptr;
};

} // namespace KStudio
