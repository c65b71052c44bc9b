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
class QGraphicsSceneHoverEvent;
class QGraphicsSceneMouseEvent;

namespace KStudio {

class PathShape;

// Debug drawing of every movement path, off unless a host sets them: the hit area with its
// bounding rectangle, and the sampled paths with the marker of the object's place on them.
extern bool g_debugBoundingbox;
extern bool g_debugPaths;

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
    // while the animated object is selected. The path tool's selected points stay selected by
    // their places on the path.
    void updatePath();
    // One sampled polyline per segment of the path (one on the point for a single keyframe).
    QList<QPainterPath> kinetPaths() const { return m_kinetPaths; }
    void setKinetPos(const QPointF& point) { m_kinetPos = point; }
    QPointF kinetPos() const { return m_kinetPos; }
    // The direction of the path at its index-th point, in degrees counter-clockwise from the x
    // axis: from the point's first control point to the point (incoming), or from the point to its
    // second control point, the control points being those the point has as a corner.
    double kinetPathAngle(int index, bool incoming);
    // The path tool's selected points select their Position keyframes (and only those), and the
    // timeline is refreshed.
    void keyframeSelection();
    // The selected Position keyframes select their points in the path tool.
    void selectionChange();
    // Drops the path tool's point selection and its active handle.
    void unSelection();
    // Runs the path backwards and mirrors the Position keyframes' frames within the scene.
    void reversePath();
    bool isEnabled() const;
    PathShape* pathShape() const { return m_pathShape.get(); }
    int hoveredFrame() const { return m_hoveredFrame; }
    // "Keyframe : N" while the pointer rests on the point of the keyframe at frame N; empty when
    // no label is shown.
    QString frameLabel() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void draw(QPainter* painter) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    // A left press on a point selects it through the path tool; the drag moves the selected
    // points (snapped to the grid, guides and orthogonal lines) and writes them into the
    // keyframes, the whole drag one undo step "Keyframe Position Move".
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent*) override {}
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

    // The movement path's menu: "Linear", "Corner", "Smooth", "Symmetric", "Select All" and
    // "Delete Point"; the type shared by every selected point is checked, and the ends of the path
    // alone cannot be smooth or symmetric. It pops up without blocking; a chosen entry finds the
    // container again by its name, so a container deleted meanwhile is left alone.
    void contextMenu(const QPoint& screenPosition);
    // Acts on a chosen entry as one undo step "Change Keyframe Geometry".
    void contextAction(const QString& entry);
    // Shows the menu; tests put their own in place of the pop-up.
    static std::function<void(QMenu*, const QPoint&)>& menuRunner();
    QRectF boundingRect() const override;
    QPainterPath shape() const override;

private:
    void createPathTool();
    void spreadPosition(BaseEditor* object);
    // Places the point of a new Position keyframe on the path, before or after the others.
    void addPathPoint(int frame, const QPointF& point);
    // Gives the i-th Position keyframe the i-th point of the path.
    void writePathToKeyframes();
    void rebuildKinetPaths();
    // Lets the animated object show its position at the scene's current frame.
    void renderCurrentFrame();
    void drawFrameLabel(QPainter* painter, const QString& label);
    void selectAllPoints();
    void deleteSelectedPoints();

    Property<bool>* m_visiblePath = nullptr;
    std::unique_ptr<PathShape> m_pathShape;
    QList<QPainterPath> m_kinetPaths;
    QPointF m_kinetPos;
    int m_hoveredFrame = -1;
    bool m_pressed = false;
    bool m_firstMovePending = false;
    // Set while the keyframes follow the path tool's selection, so that they do not lead it back.
    bool m_followingPoints = false;
};

} // namespace KStudio
