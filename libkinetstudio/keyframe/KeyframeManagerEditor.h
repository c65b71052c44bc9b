#pragma once
// The keyframe container of an animated object: its children are the object's keyframes, of
// every channel. It keys a channel at a frame from the object's current values (refreshing the
// keyframe already standing there) and removes keyframes through the scene manager, so both
// are undone like any other object change.

#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"

#include <QPainterPath>
#include <functional>
#include <memory>

class QMenu;

namespace KStudio {

class PathShape;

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
    ~KeyframeManagerEditor() override;

    void getPropertyMapImpl(QMap<QString, PropertyValue>& map) override;
    void createProperties(QMap<QString, PropertyValue>& values) override;
    void load(bool on) override;
    void unLoad() override;
    // Keyframes keep the order they were made or read in, so a saved file reads back the same.
    void addChild(BaseLayer* child) override;
    // A Position keyframe that goes (deleted, or its creation undone) leaves the path.
    void removeChild(BaseLayer* child) override;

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

    // The movement path: one point per Position keyframe in frame order, drawn on the canvas
    // while the animated object is selected.
    void updatePath();
    // One sampled polyline per segment of the path (one on the point for a single keyframe).
    QList<QPainterPath> kinetPaths() const { return m_kinetPaths; }
    void setKinetPos(const QPointF& point) { m_kinetPos = point; }
    QPointF kinetPos() const { return m_kinetPos; }
    void selectionChange() {}
    // Runs the path backwards and mirrors the Position keyframes' frames within the scene.
    void reversePath();
    bool isEnabled() const;
    PathShape* pathShape() const { return m_pathShape.get(); }
    int hoveredFrame() const { return m_hoveredFrame; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void draw(QPainter* painter) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

    // The movement path's menu: "Linear", "Corner", "Smooth", "Symmetric", "Select All" and
    // "Delete Point". It pops up without blocking; a chosen entry finds the container again by
    // its name, so a container deleted meanwhile is left alone.
    void contextMenu(const QPoint& screenPosition);
    // Acts on a chosen entry as one undo step "Change Keyframe Geometry".
    void contextAction(const QString& entry);
    // Shows the menu; tests put their own in place of the pop-up.
    static std::function<void(QMenu*, const QPoint&)>& menuRunner();
    QRectF boundingRect() const override;
    QPainterPath shape() const override;

private:
    void spreadPosition(BaseEditor* object);
    // Places the point of a new Position keyframe on the path, before or after the others.
    void addPathPoint(int frame, const QPointF& point);
    // Gives the i-th Position keyframe the i-th point of the path.
    void writePathToKeyframes();
    void rebuildKinetPaths();

    Property<bool>* m_visiblePath = nullptr;
    std::unique_ptr<PathShape> m_pathShape;
    QList<QPainterPath> m_kinetPaths;
    QPointF m_kinetPos;
    int m_hoveredFrame = -1;
};

} // namespace KStudio
