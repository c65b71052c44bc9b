/*
 * Keeps colour, pen and line brush in a private struct and combines them only when painting. Both
 * paint overloads work on a copy of the pen, give it a brush or colour, and pass it to
 * paintBorder, so painting never alters the stored settings. The setters change the stored values
 * alone; redrawing is up to the caller.
 */
#include "libkinetstudio/shapes/ShapeStroke.h"

#include "libkinetstudio/shapes/PathShape.h"

#include <QPainter>

namespace KStudio {

struct ShapeStroke::Private {
    QColor color;
    QPen pen;
    QBrush lineBrush;

    void paintBorder(BaseShape* shape, QPainter& painter, const QPen& pen) const
    {
        // Qt counts a pen of width 0 as cosmetic, so a zero line width draws nothing here rather
        // than a hairline.
        if (pen.isCosmetic() || pen.style() == Qt::NoPen)
            return;
        if (auto* path = dynamic_cast<PathShape*>(shape)) {
            painter.fillPath(path->pathStroke(pen), pen.brush());
            return;
        }
        painter.strokePath(shape->outline(), pen);
    }
};

ShapeStroke::ShapeStroke() : d(new Private)
{
    d->color = Qt::black;
    d->pen.setWidthF(1);
}

ShapeStroke::ShapeStroke(double width, const QColor& color) : d(new Private)
{
    // Negative widths become 0. The miter join is set explicitly because a default QPen uses bevel
    // joins, as the default constructor above still does.
    d->pen.setWidthF(qMax(width, 0.0));
    d->pen.setJoinStyle(Qt::MiterJoin);
    d->color = color;
}

// The base is default-constructed because its copy constructor is deleted, which also gives the
// copy its own count of 0.
ShapeStroke::ShapeStroke(const ShapeStroke& other) : ShapeStrokeModel(), d(new Private(*other.d)) {}

ShapeStroke& ShapeStroke::operator=(const ShapeStroke& other)
{
    // Only the settings are copied; this object's reference count stays, since its holders remain
    // the same.
    if (this != &other)
        *d = *other.d;
    return *this;
}

ShapeStroke::~ShapeStroke()
{
    delete d;
}

void ShapeStroke::strokeInsets(const BaseShape*, Insets& insets) const
{
    // Half the width lies on each side of the outline. The corner of a square cap is the square
    // root of 2 times farther out: a width of 10 gives 5, then about 7.07.
    qreal half = 0.5 * (d->pen.widthF() < 0 ? 1.0 : d->pen.widthF());
    if (d->pen.capStyle() == Qt::SquareCap)
        half *= 1.4142135623730951;
    if (d->pen.joinStyle() == Qt::MiterJoin)
        half = qMax(half, d->pen.miterLimit());
    insets.top = insets.bottom = insets.left = insets.right = half;
}

bool ShapeStroke::hasTransparency() const
{
    return d->color.alpha() > 0;
}

void ShapeStroke::paint(BaseShape* shape, QPainter& painter)
{
    QPen pen = d->pen;
    // A gradient takes precedence over the colour. A line brush without one is ignored, so a plain
    // red brush with a black colour still paints black.
    if (d->lineBrush.gradient())
        pen.setBrush(d->lineBrush);
    else
        pen.setColor(d->color);
    d->paintBorder(shape, painter, pen);
}

void ShapeStroke::paint(BaseShape* shape, QPainter& painter, const QColor& color)
{
    // The given colour replaces the stored colour and any gradient for this call only.
    QPen pen = d->pen;
    pen.setColor(color);
    d->paintBorder(shape, painter, pen);
}

void ShapeStroke::setLineWidth(double width)
{
    d->pen.setWidthF(qMax(width, 0.0));
}

double ShapeStroke::lineWidth() const
{
    return d->pen.widthF();
}

void ShapeStroke::setCapStyle(Qt::PenCapStyle style)
{
    d->pen.setCapStyle(style);
}

Qt::PenCapStyle ShapeStroke::capStyle() const
{
    return d->pen.capStyle();
}

void ShapeStroke::setJoinStyle(Qt::PenJoinStyle style)
{
    d->pen.setJoinStyle(style);
}

Qt::PenJoinStyle ShapeStroke::joinStyle() const
{
    return d->pen.joinStyle();
}

void ShapeStroke::setMiterLimit(double limit)
{
    d->pen.setMiterLimit(limit);
}

double ShapeStroke::miterLimit() const
{
    return d->pen.miterLimit();
}

void ShapeStroke::setDashOffset(double offset)
{
    d->pen.setDashOffset(offset);
}

double ShapeStroke::dashOffset() const
{
    return d->pen.dashOffset();
}

void ShapeStroke::setLineStyle(Qt::PenStyle style, const QVector<double>& dashes)
{
    // setDashPattern also switches the pen to the custom style. Qt measures dashes in pen widths:
    // {3, 2} on a pen 2 wide draws 6 units and skips 4.
    if (style > Qt::DashDotDotLine)
        d->pen.setDashPattern(QVector<qreal>(dashes.begin(), dashes.end()));
    else
        d->pen.setStyle(style);
}

Qt::PenStyle ShapeStroke::lineStyle() const
{
    return d->pen.style();
}

QVector<double> ShapeStroke::lineDashes() const
{
    return d->pen.dashPattern();
}

QColor ShapeStroke::color() const
{
    return d->color;
}

void ShapeStroke::setColor(const QColor& color)
{
    d->color = color;
}

QBrush ShapeStroke::lineBrush() const
{
    return d->lineBrush;
}

void ShapeStroke::setLineBrush(const QBrush& brush)
{
    d->lineBrush = brush;
}

} // namespace KStudio
