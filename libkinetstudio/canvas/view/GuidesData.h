#pragma once
// The guide lines of a canvas: horizontal and vertical positions in document coordinates, the
// guide records of the current scene, a show flag and a colour, and painting of the lines.

#include "libkinetstudio/values/Guide.h"

#include <QColor>
#include <QList>

class QPainter;
class QRectF;

namespace KStudio {

class ViewConverter;

class GuidesData {
public:
    GuidesData();
    ~GuidesData();
    GuidesData(const GuidesData&) = delete;
    GuidesData& operator=(const GuidesData&) = delete;

    void clear();
    void setHorizontalGuideLines(const QList<qreal>& lines);
    void setVerticalGuideLines(const QList<qreal>& lines);
    QList<qreal> horizontalGuideLines() const;
    QList<qreal> verticalGuideLines() const;
    // Qt::Horizontal (1) adds to the horizontal lines, any other value to the vertical ones.
    void addGuideLine(Qt::Orientation orientation, qreal position);
    bool showGuideLines() const;
    void setShowGuideLines(bool show);
    QColor guidesColor() const;
    void setGuidesColor(const QColor& color);
    QList<Guide> guides() const;
    void addGuide(const Guide& guide);
    // The lines within area (document coordinates, edges included), drawn in view coordinates.
    void paintGuides(QPainter& painter, const ViewConverter& converter, const QRectF& area) const;

private:
    struct Private;
    Private* d;
};

} // namespace KStudio
