/*
 * Stores guide positions and guide records and draws the lines that cross a given area. Positions
 * stay in document coordinates and pass through the view converter only while painting, so a zoom
 * change needs no update here. The line lists and the guide records are independent: painting
 * reads only the two line lists.
 */
#include "libkinetstudio/canvas/view/GuidesData.h"

#include "libkinetstudio/canvas/view/ViewConverter.h"

#include <QPainter>
#include <QRectF>

namespace KStudio {

struct GuidesData::Private {
    QList<qreal> horizontal;
    QList<qreal> vertical;
    bool show = true;
    QColor color = Qt::lightGray;
    QList<Guide> guides;
};

GuidesData::GuidesData() : d(new Private) {}

GuidesData::~GuidesData()
{
    delete d;
}

void GuidesData::clear()
{
    // The show flag and the colour survive a clear, since they are settings rather than content.
    d->horizontal.clear();
    d->vertical.clear();
    d->guides.clear();
}

void GuidesData::setHorizontalGuideLines(const QList<qreal>& lines)
{
    d->horizontal = lines;
}

void GuidesData::setVerticalGuideLines(const QList<qreal>& lines)
{
    d->vertical = lines;
}

QList<qreal> GuidesData::horizontalGuideLines() const
{
    return d->horizontal;
}

QList<qreal> GuidesData::verticalGuideLines() const
{
    return d->vertical;
}

void GuidesData::addGuideLine(Qt::Orientation orientation, qreal position)
{
    if (orientation == Qt::Horizontal)
        d->horizontal.append(position);
    else
        d->vertical.append(position);
}

bool GuidesData::showGuideLines() const
{
    return d->show;
}

void GuidesData::setShowGuideLines(bool show)
{
    d->show = show;
}

QColor GuidesData::guidesColor() const
{
    return d->color;
}

void GuidesData::setGuidesColor(const QColor& color)
{
    d->color = color;
}

QList<Guide> GuidesData::guides() const
{
    // Returned by value, so changing the result does not change the stored records; addGuide() is
    // the way to add one.
    return d->guides;
}

void GuidesData::addGuide(const Guide& guide)
{
    d->guides.append(guide);
}

void GuidesData::paintGuides(QPainter& painter, const ViewConverter& converter, const QRectF& area) const
{
    if (!d->show)
        return;
    // The painter keeps this pen after the call; a caller that needs its own pen must save and
    // restore it.
    painter.setPen(d->color);
    for (qreal y : d->horizontal) {
        // A horizontal line is a single y. With a top of 100 and a height of 50, lines at 100 and
        // 150 are drawn and one at 151 is skipped. Lines span exactly the area's width.
        if (y >= area.top() && y <= area.top() + area.height())
            painter.drawLine(converter.documentToView(QPointF(area.left(), y)),
                             converter.documentToView(QPointF(area.left() + area.width(), y)));
    }
    for (qreal x : d->vertical) {
        if (x >= area.left() && x <= area.left() + area.width())
            painter.drawLine(converter.documentToView(QPointF(x, area.top())),
                             converter.documentToView(QPointF(x, area.top() + area.height())));
    }
}

} // namespace KStudio
