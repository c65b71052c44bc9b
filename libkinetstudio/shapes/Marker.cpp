/*
 * Scales a marker's path to a requested width and keeps the per-end marker data behind a pointer
 * that may be null. While it is null, the getters of MarkerData answer with defaults and the
 * setters do nothing. Copies get their own data block but share the Marker pointer, which is not
 * deleted here.
 */
#include "libkinetstudio/shapes/Marker.h"

#include <QTransform>

namespace KStudio {

Marker::Marker() : d(new Private) {}

Marker::~Marker()
{
    delete d;
}

QString Marker::name() const
{
    return d->name;
}

QPainterPath Marker::path(double width) const
{
    const QRect& box = d->viewBox;
    if (box.left() > box.right() || box.top() > box.bottom() || width == 0)
        return QPainterPath();
    // QRect::right() is left + width - 1, so the 1 is added back: a box from 0 to 9 counts as 10
    // wide, and a width of 20 gives a factor of 2.
    const double factor = width / (box.right() - box.left() + 1);
    return QTransform::fromScale(factor, factor).map(d->path);
}

bool Marker::operator==(const Marker& other) const
{
    return d->pathText == other.d->pathText && d->viewBox == other.d->viewBox;
}

MarkerData::MarkerData() = default;

MarkerData::MarkerData(Marker* marker, double baseWidth, MarkerPosition position, bool center) : d(new Private)
{
    d->marker = marker;
    d->baseWidth = baseWidth;
    d->position = position;
    d->center = center;
}

MarkerData::MarkerData(MarkerPosition position) : d(new Private)
{
    d->position = position;
}

MarkerData::MarkerData(const MarkerData& other) : d(other.d ? new Private(*other.d) : nullptr) {}

MarkerData& MarkerData::operator=(const MarkerData& other)
{
    if (this == &other)
        return *this;
    if (!other.d) {
        delete d;
        d = nullptr;
    } else if (d) {
        *d = *other.d;
    } else {
        d = new Private(*other.d);
    }
    return *this;
}

MarkerData::~MarkerData()
{
    delete d;
}

Marker* MarkerData::marker() const
{
    return d ? d->marker : nullptr;
}

void MarkerData::setMarker(Marker* marker)
{
    if (d)
        d->marker = marker;
}

MarkerData::MarkerPosition MarkerData::position() const
{
    return d ? d->position : MarkerStart;
}

void MarkerData::setPosition(MarkerPosition position)
{
    if (d)
        d->position = position;
}

bool MarkerData::center() const
{
    return d && d->center;
}

void MarkerData::setCenter(bool center)
{
    if (d)
        d->center = center;
}

double MarkerData::width(double penWidth) const
{
    return (d ? d->baseWidth : 0) + 1.5 * penWidth;
}

void MarkerData::setWidth(double width, double penWidth)
{
    if (!d)
        return;
    // With a pen of 2, a width of 10 stores a base of 7. A width of 2 would give -1, so 0 is
    // stored and width(2) then returns 3.
    const double base = width - 1.5 * penWidth;
    d->baseWidth = base > 0 ? base : 0;
}

} // namespace KStudio
