/*
 * Keeps a shape's size and its transformation to document coordinates, and derives position,
 * outline and bounding box from them. The setters of the transformation store the new matrix first
 * and then call notifyChanged() and shapeChanged(), so overrides see the new state. Geometry is
 * read through the virtual size() and outlineRect(), so overriding those changes the derived
 * results too. Dependees are plain pointers the shape does not own, while the stroke is shared by
 * reference count.
 */
#include "libkinetstudio/shapes/BaseShape.h"

#include "libkinetstudio/shapes/ShapeStrokeModel.h"
#include "libkinetstudio/shapes/SnapData.h"

namespace KStudio {

struct BaseShape::Private {
    QString shapeId;
    QSizeF size{0, 0};
    QTransform transformation;
    QList<BaseShape*> dependees;
    ShapeStrokeModel* stroke = nullptr;
    QVector2D scale{1.0f, 1.0f};
};

BaseShape::BaseShape() : d(new Private) {}

BaseShape::~BaseShape()
{
    // Shapes that follow this one (a text on this path) let go of it.
    const QList<BaseShape*> following = d->dependees;
    // The loop runs over a copy because a follower may call removeDependee() from its
    // shapeChanged(). The subclass part of this shape is already destroyed here, so followers can
    // use only what BaseShape itself provides.
    for (BaseShape* shape : following)
        shape->shapeChanged(ShapeDeleted, this);
    if (d->stroke && !d->stroke->deref())
        delete d->stroke;
    delete d;
}

void BaseShape::notifyChanged() {}

void BaseShape::update() const {}

void BaseShape::shapeChanged(ChangeType, BaseShape*) {}

SnapData BaseShape::snapData() const
{
    return SnapData();
}

QPointF BaseShape::shapeToDocument(const QPointF& point) const
{
    return absoluteTransformation().map(point);
}

QRectF BaseShape::shapeToDocument(const QRectF& rect) const
{
    return absoluteTransformation().mapRect(rect);
}

QPointF BaseShape::documentToShape(const QPointF& point) const
{
    // QTransform::inverted() returns the identity for a matrix that has no inverse, so a shape
    // scaled to zero gets the point back unchanged.
    return absoluteTransformation().inverted().map(point);
}

QRectF BaseShape::documentToShape(const QRectF& rect) const
{
    return absoluteTransformation().inverted().mapRect(rect);
}

QSizeF BaseShape::size() const
{
    return d->size;
}

void BaseShape::setSize(const QSizeF& size)
{
    d->size = size;
}

QTransform BaseShape::transformation() const
{
    return d->transformation;
}

QTransform BaseShape::absoluteTransformation() const
{
    // A shape has no parent shape: its absolute transformation is its own.
    return d->transformation * QTransform();
}

void BaseShape::setTransformation(const QTransform& matrix)
{
    d->transformation = matrix;
    notifyChanged();
    shapeChanged(TransformationChanged, nullptr);
}

void BaseShape::applyTransformation(const QTransform& matrix)
{
    // In Qt the left factor acts first. With an own scale of 2 and a matrix moving by 10, x = 1
    // becomes 11 and then 22.
    d->transformation = matrix * d->transformation;
    notifyChanged();
    shapeChanged(TransformationChanged, nullptr);
}

void BaseShape::applyAbsoluteTransformation(const QTransform& matrix)
{
    const QTransform absolute = absoluteTransformation();
    // While the transformation can be inverted, this comes to the own transformation followed by
    // matrix. With an own scale of 2 and a move by 10, x = 1 becomes 2 and then 12.
    d->transformation = absolute * matrix * absolute.inverted() * d->transformation;
    notifyChanged();
    shapeChanged(TransformationChanged, nullptr);
}

QPointF BaseShape::position() const
{
    // Measured at the centre, so a rotation about the centre leaves the position as it is. A 100
    // by 50 shape scaled by 2 about its origin has its centre moved from (50, 25) to (100, 50),
    // hence position (50, 25).
    const QSizeF s = size();
    const QPointF centre(s.width() * 0.5, s.height() * 0.5);
    return d->transformation.map(centre) - centre;
}

void BaseShape::setPosition(const QPointF& newPosition)
{
    const QPointF current = position();
    if (newPosition == current)
        return;
    const QPointF delta = newPosition - current;
    // The translation is the right factor, so it acts last and moves in document units whatever
    // the scale or rotation.
    d->transformation = d->transformation * QTransform::fromTranslate(delta.x(), delta.y());
    notifyChanged();
    shapeChanged(PositionChanged, nullptr);
}

QPointF BaseShape::absolutePosition(Position anchor) const
{
    const QSizeF s = size();
    QPointF local(0, 0);
    // The corner is chosen in the untransformed box and then mapped, so TopLeft of a shape turned
    // by 180 degrees lies at the bottom right in the document.
    switch (anchor) {
    case TopRight:
        local = QPointF(s.width(), 0);
        break;
    case BottomLeft:
        local = QPointF(0, s.height());
        break;
    case BottomRight:
        local = QPointF(s.width(), s.height());
        break;
    case Center:
        local = QPointF(s.width() / 2, s.height() / 2);
        break;
    case TopLeft:
    default:
        break;
    }
    return absoluteTransformation().map(local);
}

void BaseShape::setAbsolutePosition(QPointF point, Position anchor)
{
    const QPointF delta = point - absolutePosition(anchor);
    // This call already runs both hooks with TransformationChanged; the lines below run them again
    // with PositionChanged, even when delta is zero.
    applyAbsoluteTransformation(QTransform::fromTranslate(delta.x(), delta.y()));
    notifyChanged();
    shapeChanged(PositionChanged, nullptr);
}

QRectF BaseShape::outlineRect() const
{
    const QSizeF s = size();
    // The minimum keeps the box from being empty: a vertical line of size 0 by 40 gives 0.0001 by
    // 40.
    return QRectF(QPointF(0, 0), QSizeF(qMax(s.width(), 0.0001), qMax(s.height(), 0.0001)));
}

QPainterPath BaseShape::outline() const
{
    QPainterPath path;
    path.addRect(outlineRect());
    return path;
}

QRectF BaseShape::boundingRect() const
{
    // The stroke's insets are added in shape coordinates, so they scale and turn with the shape.
    // Insets of 2 on each side make a 100 by 50 box (-2, -2, 104, 54) before mapping.
    QRectF rect = outlineRect();
    if (d->stroke) {
        Insets insets;
        d->stroke->strokeInsets(this, insets);
        rect = QRectF(rect.x() - insets.left, rect.y() - insets.top, rect.width() + insets.left + insets.right,
                      rect.height() + insets.top + insets.bottom);
    }
    return absoluteTransformation().mapRect(rect);
}

QString BaseShape::shapeId() const
{
    return d->shapeId;
}

void BaseShape::setShapeId(const QString& id)
{
    d->shapeId = id;
}

bool BaseShape::addDependee(BaseShape* shape)
{
    // The check looks one level deep, at the direct dependees of shape. Adding a shape that is
    // already listed returns true without a second entry, so a single removeDependee() takes it
    // out.
    if (!shape || shape->hasDependee(this))
        return false;
    if (!d->dependees.contains(shape))
        d->dependees.append(shape);
    return true;
}

bool BaseShape::hasDependee(BaseShape* shape) const
{
    return d->dependees.contains(shape);
}

void BaseShape::removeDependee(BaseShape* shape)
{
    d->dependees.removeOne(shape);
}

QList<BaseShape*> BaseShape::dependees() const
{
    return d->dependees;
}

ShapeStrokeModel* BaseShape::stroke() const
{
    return d->stroke;
}

void BaseShape::setStroke(ShapeStrokeModel* model)
{
    // The new reference is taken before the old one is dropped; otherwise setting the current
    // model again could delete it while it is still in use.
    if (model)
        model->ref();
    if (d->stroke && !d->stroke->deref())
        delete d->stroke;
    d->stroke = model;
    shapeChanged(StrokeChanged, nullptr);
    notifyChanged();
}

const QVector2D& BaseShape::scale() const
{
    return d->scale;
}

void BaseShape::setScale(const QVector2D& scale)
{
    d->scale = scale;
}

} // namespace KStudio
