#pragma once
// The abstract vector shape of the studio: an id naming its kind, a size, the transformation from
// shape to document (canvas) coordinates, the shapes that depend on it, an optional shared
// stroke model and the display scale at which the canvas shows it. Shapes are plain objects
// owned by whoever made them; they report changes only through notifyChanged() and
// shapeChanged(). User-interface thread only.

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVector2D>

class QPainter;

namespace KStudio {

class ShapeStrokeModel;
class SnapData;

class BaseShape {
public:
    enum ChangeType {
        PositionChanged = 0,
        TransformationChanged = 5,
        ShapeDeleted = 6,
        ShapeDetached = 8,
        StrokeChanged = 9,
        ParameterChanged = 13,
    };

    // Anchor points of the shape's box; any other value counts as TopLeft.
    enum Position {
        TopLeft = 0,
        TopRight = 1,
        BottomLeft = 2,
        BottomRight = 3,
        Center = 4,
    };

    BaseShape();
    virtual ~BaseShape();

    virtual void paint(QPainter& painter) = 0;
    // Change hook, called after every change of geometry, transformation or stroke.
    virtual void notifyChanged();
    virtual QPointF shapeToDocument(const QPointF& point) const;
    virtual QRectF shapeToDocument(const QRectF& rect) const;
    // Repaint hook.
    virtual void update() const;
    virtual QSizeF size() const;
    virtual void setSize(const QSizeF& size);
    virtual void setPosition(const QPointF& position);
    virtual QRectF boundingRect() const;
    // Change hook; shape is the sender of a change, null for a change of this shape itself.
    virtual void shapeChanged(ChangeType type, BaseShape* shape);
    // Extra points and segments the shape offers to snapping; none by default.
    virtual SnapData snapData() const;
    virtual QPainterPath outline() const;
    virtual QRectF outlineRect() const;

    QTransform transformation() const;
    QTransform absoluteTransformation() const;
    void setTransformation(const QTransform& matrix);
    // matrix acts in shape coordinates, before the shape's own transformation.
    void applyTransformation(const QTransform& matrix);
    // matrix acts in document coordinates, after the shape's own transformation.
    void applyAbsoluteTransformation(const QTransform& matrix);
    QPointF documentToShape(const QPointF& point) const;
    QRectF documentToShape(const QRectF& rect) const;

    // Top-left corner of an untransformed box of the same size centred where the transformed
    // box centre lies.
    QPointF position() const;
    QPointF absolutePosition(Position anchor = Center) const;
    void setAbsolutePosition(QPointF point, Position anchor = Center);

    QString shapeId() const;
    void setShapeId(const QString& id);
    bool isEditable() const { return true; }
    bool isVisible(bool recursive = false) const { return true; }

    // False for null or when this shape is among shape's own dependees.
    bool addDependee(BaseShape* shape);
    bool hasDependee(BaseShape* shape) const;
    void removeDependee(BaseShape* shape);
    QList<BaseShape*> dependees() const;

    ShapeStrokeModel* stroke() const;
    // Takes a reference on model and lets go of the previous one (deleting it with its last
    // reference).
    void setStroke(ShapeStrokeModel* model);

    const QVector2D& scale() const;
    void setScale(const QVector2D& scale);

private:
    BaseShape(const BaseShape&) = delete;
    BaseShape& operator=(const BaseShape&) = delete;

    struct Private;
    Private* d;
};

} // namespace KStudio
