#pragma once
// The canvas item half of every scene object: its rectangles in item coordinates, the eight
// resize handles, the anchor and rotation handles and the four preset boxes, the selection frame
// and handles drawn for the canvas tool in use, hit tests and hit shapes, the pointer handling
// that picks, selects and drags objects, the drag steps with their undo steps and keyframes, and
// the point, gradient and shape commands of the point and gradient tools.
//
// The tracker always works on its own object (the BaseEditor of which it is the second base).
// User-interface thread; draw() runs inside the host's paint pass under the canvas-change mutex.
// The handle circles are pictures shared by every tracker, made once for each device pixel
// ratio: the host's paint makes them before it takes that mutex (prepareHandleImages).

#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVector3D>
#include <memory>

class IGraphicsView;

namespace KStudio {

class BaseEditor;
class GradientTool;
class PathTool;
class PathToolSelection;

// The tracker's geometry record; every rectangle in item coordinates.
struct TrackerInfo {
    QRectF nativeRect; // the full, uncropped content rectangle
    QRectF trackerRect; // the base rectangle at the last setBaseRect or crop step
    QRectF baseRect; // the visible content rectangle (native less crop)
    QRectF handleRects[8]; // clockwise from the top-left corner
    QRectF anchorRect;
    QRectF rotateRect;
    QPointF pressPoint; // rotation handle centre at the press, tilt press in the scene, or menu point
    QPointF cursorPoint; // last press or move position
    int status = -1; // -1 idle, 0-7 handle, 200 tilt, 500 move
    bool rotating = false;
    bool dragging = false;
    QRectF presetBoxes[4];
};

// Start values of one object of the drag under way.
struct DragState {
    QVector3D rotation;
    QPointF position;
    QPointF fixedPoint; // the opposite handle's centre through the object's item transform
    QRectF crop;
    BaseEditor* editor = nullptr;
};

class TrackerItem : public QGraphicsItem {
public:
    enum Status { StatusIdle = -1, StatusTilt = 200, StatusMove = 500 };
    enum HitCode { HitNone = -1, HitRotate = 100, HitPathHandle = 300, HitPathSegment = 400, HitGradient = 600 };

    TrackerItem();
    ~TrackerItem() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Paints the frame and handles; the host's canvas view calls it for every object item with the
    // item's scene transform on the painter.
    virtual void draw(QPainter* painter);
    virtual QRectF baseRect() const { return m_info.baseRect; }
    // Copies the rectangle into the base and tracker rectangles and lays the handles out again.
    virtual void setBaseRect(const QRectF& rect);
    virtual QRectF trackerNativeRect() const { return m_info.nativeRect; }
    virtual void setTrackerNativeRect(const QRectF& rect) { m_info.nativeRect = rect; }

    // The first view of the item's scene as the host's canvas view; null without one.
    IGraphicsView* view() const;
    // The horizontal zoom of the first view of the item's scene; 1 without one.
    double viewScale() const;
    void updateTracker();
    // The hit code of a point in item coordinates: 0-7 a handle, 100 the rotation handle, 300 and
    // 400 the path tool's active handle or segment, 600 the gradient tool, -1 nothing.
    int containsTracker(const QPointF& point);
    int trackerStatus() const { return m_info.rotating ? int(HitRotate) : m_info.status; }
    const TrackerInfo& trackerInfo() const { return m_info; }
    void resetTrackerInfo();
    void setOriginalBoundingRect(bool on) { m_originalBoundingRect = on; }
    PathToolSelection* pathToolSelection() const;
    void skipPathUnSelection(bool on) { m_skipPathUnSelection = on; }
    double trackerSize() const { return m_handleSize / viewScale(); }
    // The sample count the handle circles this tracker drew last were drawn with (0 without
    // OpenGL).
    int handleSamples() const { return m_handleSamples; }
    // Makes the handle circles for the ratio unless they are made: multisampled on the current
    // OpenGL context when there is one (the canvas view's, before its paint), plainly otherwise.
    // Making them the first time takes the driver a while (a frame buffer, shaders): a paint
    // calls this before it takes the canvas-change mutex.
    static void prepareHandleImages(double ratio);
    QPointF anchorPos() const;
    // True until the object is destroyed: work put off for later holds it to know whether the
    // object is still there.
    std::shared_ptr<const bool> lifetime() const { return m_alive; }

    // The eight handles, the anchor and the rotation handle.
    QList<QRectF> handleRects() const;
    QRectF originalRect() const { return m_info.nativeRect; }
    void setOriginalRect(const QRectF& rect) { m_info.nativeRect = rect; }

    // The objects a drag or command acts on: the selected ones sharing a channel with types
    // (every selected one for 1), without those inside another of them.
    QList<BaseEditor*> enableLayers(int types);
    // Which dimension drives a corner drag.
    int getDirection(const QPointF& point);

    // Transform commands of the drag steps.
    void moveObject();
    void scaleObjects(float dx, float dy);
    void rotateObjects(double radians);
    void perspectiveObjects(const QPointF& scenePos, bool snap);

    // Point, gradient and shape commands.
    bool contextMenu();
    void lnearPoints();
    void cornerPoints();
    void smoothPoints();
    void symmetricPoints();
    void geometryChange();
    void parameterChange();
    void gradientChange();
    void gradientRampSelect();
    void addPoint();
    bool deletePoints(bool store);
    void convertToPath();
    void movePoints(const QPointF& offset);

    // The rotation label: "z : " and the z rotation in whole degrees.
    static QString rotationText(double radians);

    // The modifier of the crop and scale-about-anchor gestures (Alt unless the user chose
    // another: many desktops take Alt+drag for moving windows).
    static Qt::KeyboardModifiers gestureModifier();
    static void setGestureModifier(Qt::KeyboardModifiers modifiers);
    // The crop gesture is held: with Alt, the host's last key press was Alt alone; with another
    // modifier, exactly that modifier is held now.
    static bool isCropGesture();
    // The scale-about-anchor gesture: the modifier is among the ones held now.
    static bool isAnchorScaleGesture();

    PathTool* pathTool = nullptr; // made, owned and deleted by the object's editing code
    GradientTool* gradientTool = nullptr; // likewise
    bool geometryWriteGuard = false; // the geometry being stored is already on the path shape
    bool settingGradient = false; // the fill or stroke being stored came from the gradient tool
    int hoveredPoint = -1;
    QPointF contextMenuPosition;

protected:
    bool sceneEvent(QEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    BaseEditor* object() const;
    int toolType() const;
    int lastToolType() const;
    void drawTracker(QPainter* painter, const QTransform& transform);
    void drawInfo(QPainter* painter, const QTransform& transform);
    // Opens the undo collection of a drag's first changing step.
    void beginStep(const QString& caption);
    // Closes it; false when the collection held nothing.
    bool endStep();

    TrackerInfo m_info;
    int m_hoverPresetBox = -1;
    int m_presetBoxSize = 30;
    static constexpr double kHandleSize = 8.0;
    double m_handleSize = kHandleSize;
    bool m_firstDragStep = false;
    bool m_originalBoundingRect = false;
    mutable QPainterPath m_grownOutline;
    mutable QPainterPath m_grownOutlineSource;
    QVector3D m_pressRotation;
    QList<DragState> m_dragStates;
    int m_controlPointIndex = -1;
    bool m_skipPathUnSelection = false;
    bool m_hovered = false;
    int m_pressedButton = 0;
    int m_handleSamples = 0; // samples of the GL buffer the circles last drawn were made in; 0 plain
    QPointF m_lastHover;
    bool m_stepOpen = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // false once destroyed

private:
    void pressSelected(QGraphicsSceneMouseEvent* event, bool tilt);
    void applyMoveRule(const QPointF& point);
    void moveStep(QGraphicsSceneMouseEvent* event);
    void resizeStep(const QPointF& point, Qt::KeyboardModifiers modifiers, bool snapped);
    void cropStep(const QPointF& point);
    void rotateStep(const QPointF& point, Qt::KeyboardModifiers modifiers);
    // The circles every tracker draws at one device pixel ratio: white, green and red.
    struct HandleImages {
        double ratio = 0.0;
        int samples = 0; // of the GL buffer they were drawn in; 0 drawn plainly
        QImage images[3];
    };
    // The circles for the ratio, made now when missing: with the painter's (or, without a
    // painter, the current) OpenGL context when gl is set, else plainly.
    static const HandleImages& handleImages(double ratio, bool gl, QPainter* painter);
    static bool makeGLHandleImages(HandleImages& made, double ratio, QPainter* painter);
    static void makePlainHandleImages(HandleImages& made, double ratio);
};

} // namespace KStudio
