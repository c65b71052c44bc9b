#pragma once
// The pen tool of the studio canvas, kept as an object so that the undo history records the
// drawing through its "geometry". Clicks place corner points, press and drag places a smooth
// point with symmetric handles, a click on the first point closes the path; a double click, a
// right click, Shift+click or finish() ends it without the point following the pointer, Escape
// discards it. Placed points can be grabbed and moved while drawing. A finished path of two or
// more points goes to the host's view manager (addShape), which makes the scene object.
//
// User-interface thread only.

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/tools/base/ToolBase.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/values/GeometryData.h"

namespace KStudio {

class PathPoint;
class PathShape;
class SceneManager;

class CreatePathEditorFactory : public BaseEditorFactory {
public:
    explicit CreatePathEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class CreatePathEditor : public BaseEditor, public ToolBase {
public:
    explicit CreatePathEditor(BaseEditorFactory* factory);
    ~CreatePathEditor() override;

    // The document's pen tool: the object named "CreatePath" when it is one, else a new one.
    // An object of another kind under that name is never driven as the tool.
    static CreatePathEditor* find(SceneManager* manager);

    void load(bool on) override;
    void unLoad() override;

    virtual QList<GeometryList> geometry() const;
    virtual void setGeometry(const QList<GeometryList>& geometry);
    void paint(QPainter& painter) override;
    void mousePressEvent(PointerEvent* event) override;
    void mouseDoubleClickEvent(PointerEvent* event) override;
    void mouseMoveEvent(PointerEvent* event, bool changeCursor) override;
    void mouseReleaseEvent(PointerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void activate(ToolBase::ToolActivation, const QSet<BaseShape*>&) override {}
    virtual bool setGeometry(PropertyBase* property, const QList<GeometryList>& geometry);

    PathShape* pathShape() const { return m_path; }
    void setEnableSnap(bool on) { m_snap = on; }
    bool isSnapEnabled() const { return m_snap; }
    // Ends the path without the point that follows the pointer.
    void finish() { endPathWithoutLastPoint(); }
    CanvasBase* canvas() const { return ToolBase::canvas(); }

private:
    void endPathWithoutLastPoint();
    void cancelPath();
    void cleanUp();
    // Hands a path of two or more points over, then cleans up.
    void handOver();
    void addPathShape(PathShape* path);
    void paintPath(PathShape& path, QPainter& painter);
    QPointF snapped(const PointerEvent* event, int strategies) const;
    void updateCanvas(const QRectF& rect) const;
    QRectF snapRect() const;
    PathPoint* pointBefore(PathPoint* point) const;
    void makePathTool();
    PathToolSelection* pointSelection() const;
    // The path's geometry with point marked selected.
    QList<GeometryList> geometryOf(PathPoint* point) const;

    Property<QList<GeometryList>>* m_geometry = nullptr;
    PathShape* m_path = nullptr;
    PathPoint* m_firstPoint = nullptr;
    PathPoint* m_activePoint = nullptr;
    int m_handleRadius = 4;
    bool m_overFirst = false;
    bool m_pointDragged = false;
    bool m_finishAfterThis = false;
    bool m_buttonDown = false;
    bool m_firstStepPending = false;
    bool m_twoPointPress = false;
    PathPoint* m_editPoint = nullptr;
    PathTool::SegmentHit* m_editSegment = nullptr;
    bool m_addingPoint = false;
    bool m_movingPoint = false;
    bool m_snap = true;
    bool m_editedThisMove = false;
};

} // namespace KStudio
