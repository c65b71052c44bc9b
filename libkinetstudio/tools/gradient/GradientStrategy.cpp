/*
 * Turns a style's relative gradient points into handles in shape coordinates, lets the mouse edit
 * them, and turns them back into relative points when a brush is asked for. A hit test with select
 * set, or startDrawing, chooses what is dragged; handleMouseMove then applies each move, and
 * handleRelease carries out a removal that the drag left pending. A selecting hit test that misses
 * clears the selection, so a caller trying several in turn must stop at the first hit. The helpers
 * at the end build, convert and sample gradients without any strategy.
 */
#include "libkinetstudio/tools/gradient/GradientStrategy.h"

#include "libkinetstudio/shapes/BaseShape.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/tools/gradient/ColorStyle.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <limits>

namespace KStudio {

namespace {

// The distance kept between each handle and the nearer end of the line the stops sit on, so that a
// stop at 0 or 1 does not cover a handle.
const double stopMargin = 4.0 * GradientStrategy::m_handleRadius; // 16

double length(const QPointF& v)
{
    return std::sqrt(v.x() * v.x() + v.y() * v.y());
}

QRectF centredOn(const QPointF& centre, const QSizeF& size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

} // namespace

// The distance from the rectangle's top left corner to the origin, as positive numbers: a
// rectangle starting at (-10, -5) gives (10, 5).
QPointF anchor(const QRectF& rect)
{
    return QPointF(std::abs(rect.x()), std::abs(rect.y()));
}

// Scales a relative point to the size and shifts it by the anchor. With size 200 x 100 and anchor
// (10, 5), the point (0.5, 1) becomes (90, 95).
QPointF toAbsolute(const QPointF& p, const QSizeF& size, const QPointF& a)
{
    return QPointF(p.x() * size.width() - a.x(), p.y() * size.height() - a.y());
}

// The inverse of toAbsolute: with the same size and anchor, (90, 95) gives 100 / 200 = 0.5 and 100
// / 100 = 1. An axis of zero size yields 0 instead of a division by zero.
QPointF toRelative(const QPointF& p, const QSizeF& size, const QPointF& a)
{
    const double x = size.width() != 0 ? a.x() / size.width() + p.x() / size.width() : 0.0;
    const double y = size.height() != 0 ? a.y() / size.height() + p.y() / size.height() : 0.0;
    return QPointF(x, y);
}

double scalarProduct(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

GradientStrategy::GradientStrategy(BaseShape* shape, QGradient::Type type, const GradientStops& stops, Target target)
    : m_shape(shape), m_stops(stops), m_target(target), m_type(type)
{
}

GradientStrategy::~GradientStrategy() = default;

QPointF GradientStrategy::relativeHandle(int index) const
{
    return toRelative(m_handles.value(index), m_shape->size(), anchor(m_shape->boundingRect()));
}

QList<QPointF> GradientStrategy::handles()
{
    return {relativeHandle(0), relativeHandle(1)};
}

void GradientStrategy::setSelection(SelectionType selection, int index)
{
    m_selection = selection;
    m_selectionIndex = index;
}

void GradientStrategy::setGradientLine(int first, int second)
{
    m_gradientLine = qMakePair(first, second);
}

QColor GradientStrategy::invertedColor(const QColor& color)
{
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue(), 255);
}

void GradientStrategy::repaint(const ViewConverter&) const
{
    m_shape->update();
}

// Cuts the margin off both ends of the line. For a length of 100 and a margin of 16, d is 0.84, so
// the result runs from 16 to 84. The line must be longer than twice the margin for the ends to
// keep their order, and two equal points give NaN coordinates.
QPair<QPointF, QPointF> GradientStrategy::stopLine(const QPointF& p1, const QPointF& p2, double margin)
{
    const double l = length(p2 - p1);
    const double d = (l - margin) / l;
    return qMakePair(p1 + (1 - d) * (p2 - p1), p1 + d * (p2 - p1));
}

QPair<QPointF, QPointF> GradientStrategy::stopLine(double margin) const
{
    return stopLine(m_handles.value(m_gradientLine.first), m_handles.value(m_gradientLine.second), margin);
}

bool GradientStrategy::inGrabBox(const QPointF& centre, const QPointF& point, const ViewConverter& converter) const
{
    const QRectF box = centredOn(centre, grabRect(converter).size());
    return point.x() >= box.left() && point.x() <= box.right() && point.y() >= box.top() && point.y() <= box.bottom();
}

// Handles are tried in order, so handle 0 wins where both grab boxes cover the mouse.
bool GradientStrategy::hitHandle(const QPointF& mousePos, const ViewConverter& converter, bool select)
{
    for (int i = 0; i < m_handles.size(); ++i) {
        if (inGrabBox(m_handles.at(i), mousePos, converter)) {
            if (select)
                setSelection(HandleSelection, i);
            return true;
        }
    }
    if (select)
        setSelection(NoSelection, 0);
    return false;
}

bool GradientStrategy::hitStop(const QPointF& mousePos, const ViewConverter& converter, bool select)
{
    const QList<QLineF> places = stopHandles(converter);
    for (int i = 0; i < places.size(); ++i) {
        if (inGrabBox(places.at(i).p2(), mousePos, converter)) {
            // Stored even when nothing is selected.
            m_lastMousePos = mousePos;
            if (select) {
                setSelection(StopSelection, i);
                m_stopIndex = i;
            }
            return true;
        }
    }
    if (select)
        setSelection(NoSelection, 0);
    return false;
}

bool GradientStrategy::hitLine(const QPointF& mousePos, const ViewConverter& converter, bool select)
{
    if (mouseAtLineSegment(mousePos, converter.viewToDocumentX(int(m_grabSensitivity)))) {
        m_lastMousePos = mousePos;
        if (select)
            setSelection(LineSelection, 0);
        return true;
    }
    if (select)
        setSelection(NoSelection, 0);
    return false;
}

// The position of the point's foot on the stop line, as a fraction: 0 at its start, 1 at its end,
// and beyond that range for points past the ends. With handles at (0, 0) and (132, 0) the stop
// line runs from 16 to 116, so (66, 30) gives 50 / 100 = 0.5. Coinciding handles give NaN, which
// mouseAtLineSegment and handleMouseMove test for.
double GradientStrategy::projectToGradientLine(const QPointF& point)
{
    const QPair<QPointF, QPointF> line = stopLine(stopMargin);
    const QPointF d = line.second - line.first;
    const double len = length(d);
    // The stop line shrinks to a point when the handles are exactly twice the margin apart.
    if (len == 0)
        return 0;
    return scalarProduct(d / len, point - line.first) / len;
}

bool GradientStrategy::mouseAtLineSegment(const QPointF& mousePos, double maxDistance)
{
    // A foot outside the stop line is no hit, which leaves the stretches next to the handles out
    // of the line's reach.
    const double t = projectToGradientLine(mousePos);
    if (std::isnan(t) || t < 0 || t > 1)
        return false;
    const QPair<QPointF, QPointF> line = stopLine(stopMargin);
    const QPointF q = line.first + t * (line.second - line.first);
    const QPointF diff = q - mousePos;
    const double sx = std::abs(double(m_shape->scale().x()));
    const double sy = std::abs(double(m_shape->scale().y()));
    // Compares squared distances, which saves a root. At scale 1 and a maximum of 4, an offset of
    // (3, 2) gives 13 <= 16 and hits; at scale 2 the limit drops to 2 * 2 = 4 and it misses.
    return scalarProduct(diff, diff) <= (maxDistance / sx) * (maxDistance / sy);
}

// One entry per stop, in the order of m_stops, so an index found here is also a stop index. Both
// ends of each line are the same point, and the code here reads p2.
QList<QLineF> GradientStrategy::stopHandles(const ViewConverter& converter) const
{
    const QPair<QPointF, QPointF> line = stopLine(stopMargin * converter.viewToDocumentX(1.0));
    QList<QLineF> result;
    for (const auto& stop : m_stops) {
        const QPointF place = line.first + stop.first * (line.second - line.first);
        result.append(QLineF(place, place));
    }
    return result;
}

QRectF GradientStrategy::boundingRect(const ViewConverter& converter) const
{
    QPolygonF points;
    for (const QPointF& handle : m_handles)
        points << handle;
    for (const QLineF& place : stopHandles(converter))
        points << place.p2();
    return points.boundingRect().adjusted(-m_handleRadius, -m_handleRadius, m_handleRadius, m_handleRadius);
}

QPainterPath GradientStrategy::boundingPath(const ViewConverter& converter) const
{
    QPainterPath path;
    QPolygonF line;
    line << m_handles.value(m_gradientLine.first) << m_handles.value(m_gradientLine.second);
    path.addPolygon(line);
    // The extra 8 leaves 4 units free on each side of a handle or stop.
    const QSizeF box = handleRect(converter).size() + QSizeF(8, 8);
    for (const QLineF& place : stopHandles(converter))
        path.addRect(centredOn(place.p2(), box));
    for (const QPointF& handle : m_handles)
        path.addRect(centredOn(handle, box));
    return path;
}

QRectF GradientStrategy::handleRect(const ViewConverter& converter) const
{
    // Callers use just the size of the converted rectangle and centre it themselves.
    return converter.viewToDocument(QRectF(0, 0, 2 * m_handleRadius, 2 * m_handleRadius));
}

QRectF GradientStrategy::grabRect(const ViewConverter& converter) const
{
    const double sx = double(m_shape->scale().x());
    return converter.viewToDocument(QRectF(0, 0, 2 * m_grabSensitivity / sx, 2 * m_grabSensitivity / sx));
}

// Applies one move to whatever is selected. The selection must come from an earlier hit test or
// startDrawing; without one the move does nothing.
void GradientStrategy::handleMouseMove(const QPointF& mouseLocation, Qt::KeyboardModifiers, const ViewConverter& converter)
{
    switch (m_selection) {
    case HandleSelection:
        if (m_selectionIndex >= 0 && m_selectionIndex < m_handles.size())
            m_handles[m_selectionIndex] = mouseLocation;
        break;
    case StopSelection: {
        if (m_selectionIndex < 0 || m_selectionIndex >= m_stops.size())
            break;
        double t = projectToGradientLine(mouseLocation);
        // Clamping keeps a dragged stop between the ends of the stop line, and NaN from coinciding
        // handles becomes 0.
        t = std::isnan(t) ? 0.0 : qBound(0.0, t, 1.0);
        // The list is not reordered when one stop passes another, so m_selectionIndex still names
        // the same stop for the rest of the drag.
        m_stops[m_selectionIndex].first = t;
        m_lastMousePos = mouseLocation;
        const QPair<QPointF, QPointF> line = stopLine(stopMargin * converter.viewToDocumentX(1.0));
        const QPointF q = line.first + t * (line.second - line.first);
        // The distance runs from the clamped place to the mouse, so pulling far past an end counts
        // as well as pulling sideways. The stop is just marked here, and moving back within 100
        // takes the mark away. With two stops left nothing is marked.
        if (length(q - mouseLocation) > 100) {
            if (m_stops.size() >= 3)
                m_pendingRemoval = m_selectionIndex;
        } else {
            m_pendingRemoval = -1;
        }
        break;
    }
    case LineSelection: {
        // The shift is measured from the previous move, so the stored position has to advance each
        // time. A press at x = 10 followed by moves to 12 and 15 shifts the handles by 2 and then
        // 3, 5 in all.
        const QPointF delta = mouseLocation - m_lastMousePos;
        for (QPointF& handle : m_handles)
            handle += delta;
        m_lastMousePos = mouseLocation;
        break;
    }
    case NoSelection:
        break;
    }
}

void GradientStrategy::handleRelease(const QPointF&, Qt::KeyboardModifiers, const ViewConverter&)
{
    // With no removal pending the selection stays as it was.
    if (m_pendingRemoval < 0)
        return;
    // The stops can be changed from outside through stops(), so the marked index is checked again.
    if (m_pendingRemoval < m_stops.size())
        m_stops.remove(m_pendingRemoval);
    // Later stops move down by one after a removal, so the old indices would name the wrong stop.
    setSelection(NoSelection, 0);
    m_stopIndex = 0;
    m_pendingRemoval = -1;
}

void GradientStrategy::addStop(const QPointF& mouseLocation)
{
    const double t = projectToGradientLine(mouseLocation);
    // The colour is sampled before the new stop joins the list. Between black at 0 and white at 1,
    // a stop at 0.25 becomes a quarter grey and the blend looks unchanged. The stop goes at the
    // end of the list whatever its position.
    m_stops.append(qMakePair(t, GradientHelper::colorAt(t, m_stops)));
    m_stopIndex = m_stops.size() - 1;
}

void GradientStrategy::delStop(const QPointF&)
{
    // A gradient keeps at least two stops.
    if (m_stops.size() <= 2 || m_selectionIndex < 0 || m_selectionIndex >= m_stops.size())
        return;
    m_stops.remove(m_selectionIndex);
    setSelection(NoSelection, 0);
    m_stopIndex = 0;
}

void GradientStrategy::startDrawing(const QPointF& mousePos)
{
    // All handles start at the press point and the last one is selected, so the following moves
    // pull the end of the gradient away from its start.
    for (QPointF& handle : m_handles)
        handle = mousePos;
    setSelection(HandleSelection, m_handles.size() - 1);
    m_editing = true;
}

void GradientStrategy::paint(QPainter& painter, const ViewConverter&, bool selected)
{
    const QTransform world = painter.worldTransform();
    // Drawing happens without the world transform, with the points mapped by hand, so handles,
    // stops and the margin keep their size at any zoom. The transform is put back at the end.
    painter.setWorldTransform(QTransform());
    const QPointF p1 = world.map(m_handles.value(m_gradientLine.first));
    const QPointF p2 = world.map(m_handles.value(m_gradientLine.second));
    painter.drawLine(p1, p2);
    const QSizeF box(2 * m_handleRadius, 2 * m_handleRadius);
    if (selected) {
        painter.save();
        const QPen pen = painter.pen();
        const QPair<QPointF, QPointF> line = stopLine(p1, p2, stopMargin);
        for (int j = 0; j < m_stops.size(); ++j) {
            // A stop marked for removal vanishes during the drag, showing what the release will
            // do.
            if (j == m_pendingRemoval)
                continue;
            const QPointF place = line.first + m_stops.at(j).first * (line.second - line.first);
            // The previous round left its inverted colour in the pen.
            painter.setPen(pen);
            painter.drawLine(QLineF(place, place));
            painter.setBrush(QBrush(m_stops.at(j).second));
            // The inverted outline is fully opaque, so even a transparent stop shows a ring.
            painter.setPen(invertedColor(m_stops.at(j).second));
            QRectF r = centredOn(place, box);
            // The current stop is drawn 10 wide instead of 8.
            if (j == m_stopIndex)
                r.adjust(-1, -1, 1, 1);
            painter.drawEllipse(r);
        }
        painter.restore();
    }
    for (const QPointF& handle : m_handles)
        painter.drawEllipse(centredOn(world.map(handle), box));
    painter.setWorldTransform(world);
}

void GradientStrategy::paintHandle(QPainter& painter, const ViewConverter& converter, const QPointF& position)
{
    painter.drawRect(centredOn(position, handleRect(converter).size()));
}

// The style is read here and not kept, while the shape pointer is kept and must stay valid as long
// as the strategy is used. Handle 0 has to be the start and handle 1 the end, since brush() reads
// them in that order.
LinearGradientStrategy::LinearGradientStrategy(BaseShape* shape, const ColorStyle* style, Target target)
    : GradientStrategy(shape, QGradient::LinearGradient, style->stops, target)
{
    const QSizeF size = shape->size();
    const QPointF a = anchor(shape->boundingRect());
    m_handles << toAbsolute(style->linearStart, size, a) << toAbsolute(style->linearEnd, size, a);
    m_stopIndex = style->activeStop;
}

QBrush LinearGradientStrategy::brush()
{
    QLinearGradient gradient(relativeHandle(0), relativeHandle(1));
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setStops(m_stops);
    // The edited points and stops replace those of m_brush, but its spread and transform carry
    // over; if it holds no gradient, the spread stays at Qt's default.
    if (m_brush.gradient())
        gradient.setSpread(m_brush.gradient()->spread());
    QBrush result(gradient);
    result.setTransform(m_brush.transform());
    return result;
}

RadialGradientStrategy::RadialGradientStrategy(BaseShape* shape, const ColorStyle* style, Target target)
    : GradientStrategy(shape, QGradient::RadialGradient, style->stops, target)
{
    const QSizeF size = shape->size();
    const QPointF a = anchor(shape->boundingRect());
    m_handles << toAbsolute(style->radialCenter, size, a) << toAbsolute(style->radialEdge, size, a);
    m_gradientLine = qMakePair(0, 1);
    m_stopIndex = style->activeStop;
}

QBrush RadialGradientStrategy::brush()
{
    const QPointF centre = relativeHandle(0);
    // The radius is measured between relative points: a centre of (0.5, 0.5) and an edge of (1,
    // 0.5) give 0.5. In bounding mode that is half the width across and half the height down, so
    // an object that is not square shows an ellipse.
    QRadialGradient gradient(centre, length(relativeHandle(1) - centre));
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setStops(m_stops);
    if (m_brush.gradient())
        gradient.setSpread(m_brush.gradient()->spread());
    QBrush result(gradient);
    result.setTransform(m_brush.transform());
    return result;
}

namespace GradientHelper {

// The caller owns the result, which is null for a type other than these three.
QGradient* defaultGradient(QGradient::Type type, QGradient::Spread spread, const GradientStops& stops)
{
    QGradient* gradient = nullptr;
    switch (type) {
    case QGradient::LinearGradient:
        gradient = new QLinearGradient(QPointF(0, 0.5), QPointF(1, 0.5));
        break;
    case QGradient::RadialGradient:
        // The distance from the centre of the unit square to its corners, about 0.707, so the last
        // stop is reached exactly there.
        gradient = new QRadialGradient(QPointF(0.5, 0.5), std::sqrt(0.5));
        break;
    case QGradient::ConicalGradient:
        gradient = new QConicalGradient(QPointF(0.5, 0.5), 0);
        break;
    default:
        return nullptr;
    }
    gradient->setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient->setSpread(spread);
    gradient->setStops(stops);
    return gradient;
}

// Reduces the source to two points and builds the new type from them. A linear gradient from (0,
// 0.5) to (1, 0.5) becomes a radial one centred on (0, 0.5) with radius 1, or a conical one at
// angle 0. The caller owns the result; a null source or an unsupported target type gives null.
QGradient* convertGradient(const QGradient* source, QGradient::Type type)
{
    if (!source)
        return nullptr;
    QPointF a(0, 0);
    QPointF b(0.5, 0.5);
    switch (source->type()) {
    case QGradient::LinearGradient: {
        const auto* g = static_cast<const QLinearGradient*>(source);
        a = g->start();
        b = g->finalStop();
        break;
    }
    case QGradient::RadialGradient: {
        const auto* g = static_cast<const QRadialGradient*>(source);
        a = g->center();
        b = QPointF(g->radius(), 0);
        break;
    }
    case QGradient::ConicalGradient: {
        const auto* g = static_cast<const QConicalGradient*>(source);
        a = g->center();
        const double angle = g->angle() * M_PI / 180.0;
        b = QPointF(0.5 * std::cos(angle), 0.5 * std::sin(angle));
        break;
    }
    default:
        break;
    }
    QGradient* result = nullptr;
    switch (type) {
    case QGradient::LinearGradient:
        result = new QLinearGradient(a, b);
        break;
    case QGradient::RadialGradient:
        result = new QRadialGradient(a, length(b - a), a);
        break;
    case QGradient::ConicalGradient: {
        double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
        // atan2 returns values from -pi to pi, so a negative angle is moved up by a full turn: -90
        // degrees becomes 270.
        if (angle < 0)
            angle += 2 * M_PI;
        result = new QConicalGradient(a, angle * 180.0 / M_PI);
        break;
    }
    default:
        return nullptr;
    }
    result->setCoordinateMode(QGradient::ObjectBoundingMode);
    result->setSpread(source->spread());
    result->setStops(source->stops());
    return result;
}

QColor colorAt(double position, const GradientStops& stops)
{
    if (stops.isEmpty())
        return QColor();
    if (stops.size() == 1)
        return stops.first().second;
    const QPair<double, QColor>* left = nullptr;
    const QPair<double, QColor>* right = nullptr;
    // Finds the nearest stop on either side in one pass, so the stops need not be sorted, which
    // matters because addStop appends and drags do not reorder.
    for (const auto& stop : stops) {
        if (stop.first < position && stop.first > -1 && (!left || stop.first > left->first))
            left = &stop;
        if (stop.first > position && stop.first < 2 && (!right || stop.first < right->first))
            right = &stop;
    }
    if (left && left->first >= 0) {
        if (right && right->first <= 1) {
            // The share of the way from left to right: between stops at 0.2 and 0.6, position 0.3
            // gives 0.1 / 0.4 = 0.25. The divisor cannot be zero, because left lies strictly below
            // the position and right strictly above it.
            const double u = (position - left->first) / (right->first - left->first);
            const QColor& l = left->second;
            const QColor& r = right->second;
            return QColor::fromRgbF(l.redF() + u * (r.redF() - l.redF()), l.greenF() + u * (r.greenF() - l.greenF()),
                                    l.blueF() + u * (r.blueF() - l.blueF()),
                                    l.alphaF() + u * (r.alphaF() - l.alphaF()));
        }
        return left->second;
    }
    return right ? right->second : QColor();
}

} // namespace GradientHelper

} // namespace KStudio
