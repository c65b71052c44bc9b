#pragma once
// One of the canvas's two rulers (along the top edge and the left edge, 16 view pixels thick),
// numbered in scene units from the scene origin, following the view's zoom (its view converter)
// and scrolling (its offset). Its painting strategy draws it into a cached GL frame buffer,
// rebuilt only when the ruler's rectangle or offset changes, and copies that onto the canvas.
//
// Thread: the user-interface thread, painting with the canvas's GL context current.

#include "libkinetstudio/canvas/view/Unit.h"

#include <QLineF>
#include <QRectF>
#include <QSize>
#include <memory>

class GLFramebufferObject;
class QPainter;
class Ruler;

namespace KStudio {
class ViewConverter;
}

// A vertical line of the canvas's marks (ruler ticks, guides) on the view column at x. The GL
// paint engine sets an aliased vertical line one pixel left of its x (a horizontal one on its y):
// the line goes through the middle of the column instead.
inline QLineF columnLine(double x, double top, double bottom)
{
    return QLineF(x + 0.5, top, x + 0.5, bottom);
}

class PaintingStrategy {
public:
    virtual ~PaintingStrategy();
    virtual void drawMeasurements(Ruler* ruler, QPainter& painter) = 0;
    virtual QSize sizeHint();

    // The cached picture of the ruler (null before the first build).
    const GLFramebufferObject* cache() const { return m_cache.get(); }
    // How often the picture was built.
    int builds() const { return m_builds; }

protected:
    // Rebuilds (when the ruler is dirty) and copies the picture; vertical exchanges the axes.
    void draw(Ruler* ruler, QPainter& painter, bool vertical);

    std::unique_ptr<GLFramebufferObject> m_cache;
    double m_pixelRatio = 1.0;
    double m_lengthInPixel = 1.0;
    int m_builds = 0;
};

class HorizontalPaintingStrategy : public PaintingStrategy {
public:
    void drawMeasurements(Ruler* ruler, QPainter& painter) override { draw(ruler, painter, false); }
};

class VerticalPaintingStrategy : public PaintingStrategy {
public:
    void drawMeasurements(Ruler* ruler, QPainter& painter) override { draw(ruler, painter, true); }
};

class Ruler {
public:
    Ruler(Qt::Orientation orientation, const KStudio::ViewConverter* converter);
    ~Ruler();
    Ruler(const Ruler&) = delete;
    Ruler& operator=(const Ruler&) = delete;

    const KStudio::Unit& unit() const { return m_unit; }
    void setUnit(const KStudio::Unit& unit) { m_unit = unit; }
    // The scene distance between numbered ticks before widening, in the ruler's unit.
    double numberStepForUnit() const;
    double rulerLength() const { return m_length; }
    void setRulerLength(double length) { m_length = length; }
    Qt::Orientation orientation() const { return m_orientation; }
    const KStudio::ViewConverter* viewConverter() const { return m_converter; }

    void setRect(const QRectF& rect);
    QRectF boundingRect() const { return m_rect; }
    // Edges included.
    bool contains(const QPointF& point) const;
    int offset() const { return m_offset; }
    void setOffset(int offset);
    bool isDirty() const { return m_dirty; }
    void setDirty(bool on) { m_dirty = on; }

    void paint(QPainter& painter);
    PaintingStrategy* paintingStrategy() const { return m_strategy.get(); }

private:
    KStudio::Unit m_unit{KStudio::Unit::Point, 1.0};
    Qt::Orientation m_orientation;
    std::unique_ptr<PaintingStrategy> m_strategy;
    const KStudio::ViewConverter* m_converter;
    int m_offset = 0;
    double m_length = 0;
    QRectF m_rect;
    bool m_dirty = false;
};
