#pragma once
// The on-canvas editing state of one gradient (fill or stroke, linear or radial) of one shape:
// its two handles in shape coordinates and its colour stops, hit tests for the handles, the
// gradient line and the stops, drawing, and the drags: a handle moves alone, the line moves both
// handles, a stop slides along the line and is removed when dragged more than 100 units away;
// a double click inserts a stop. It never writes into the object's style.

#include <QBrush>
#include <QColor>
#include <QGradient>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QVector>

class QPainter;

namespace KStudio {

class BaseShape;
class ViewConverter;
struct ColorStyle;

using GradientStops = QVector<QPair<double, QColor>>;

QPointF anchor(const QRectF& rect);
QPointF toAbsolute(const QPointF& p, const QSizeF& size, const QPointF& anchor);
QPointF toRelative(const QPointF& p, const QSizeF& size, const QPointF& anchor);
double scalarProduct(const QPointF& a, const QPointF& b);

class GradientStrategy {
public:
    enum Target { Fill = 0, Stroke = 1 };
    enum SelectionType { NoSelection = 0, HandleSelection = 1, LineSelection = 2, StopSelection = 3 };

    static const int m_handleRadius = 4;
    static constexpr double m_grabSensitivity = 4.0;

    GradientStrategy(BaseShape* shape, QGradient::Type type, const GradientStops& stops, Target target);
    virtual ~GradientStrategy();
    GradientStrategy(const GradientStrategy&) = delete;
    GradientStrategy& operator=(const GradientStrategy&) = delete;

    virtual QBrush brush() = 0;

    BaseShape* shape() { return m_shape; }
    Target target() const { return m_target; }
    QGradient::Type type() const { return m_type; }
    GradientStops& stops() { return m_stops; }
    // Handles 0 and 1 relative to the shape's size.
    QList<QPointF> handles();
    int stopIndex() const { return m_stopIndex; }
    void setStopIndex(int index) { m_stopIndex = index; }
    SelectionType selection() const { return m_selection; }
    int selectedColorStop() const { return m_selectionIndex; }
    void setSelection(SelectionType selection, int index);
    bool hasSelection() const { return m_selection != NoSelection; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }
    void setGradientLine(int first, int second);
    const QGradient* gradient() { return nullptr; }
    void applyChanges() {}
    void updateStops() {}
    static QColor invertedColor(const QColor& color);
    void repaint(const ViewConverter& converter) const;
    // The number of the stop a drag marked for removal; -1 for none.
    int pendingRemoval() const { return m_pendingRemoval; }
    QList<QPointF> absoluteHandles() const { return m_handles; }

    bool hitHandle(const QPointF& mousePos, const ViewConverter& converter, bool select);
    bool hitStop(const QPointF& mousePos, const ViewConverter& converter, bool select);
    bool hitLine(const QPointF& mousePos, const ViewConverter& converter, bool select);
    bool mouseAtLineSegment(const QPointF& mousePos, double maxDistance);
    double projectToGradientLine(const QPointF& point);

    QList<QLineF> stopHandles(const ViewConverter& converter) const;
    QRectF boundingRect(const ViewConverter& converter) const;
    QPainterPath boundingPath(const ViewConverter& converter) const;
    QRectF handleRect(const ViewConverter& converter) const;
    QRectF grabRect(const ViewConverter& converter) const;

    void handleMouseMove(const QPointF& mouseLocation, Qt::KeyboardModifiers modifiers, const ViewConverter& converter);
    void handleRelease(const QPointF& mouseLocation, Qt::KeyboardModifiers modifiers, const ViewConverter& converter);
    void addStop(const QPointF& mouseLocation);
    void delStop(const QPointF& mouseLocation);
    void startDrawing(const QPointF& mousePos);

    void paint(QPainter& painter, const ViewConverter& converter, bool selected);
    void paintHandle(QPainter& painter, const ViewConverter& converter, const QPointF& position);

protected:
    // Both ends of the stop line for a margin (start S, end E).
    QPair<QPointF, QPointF> stopLine(double margin) const;
    static QPair<QPointF, QPointF> stopLine(const QPointF& p1, const QPointF& p2, double margin);
    bool inGrabBox(const QPointF& centre, const QPointF& point, const ViewConverter& converter) const;
    QPointF relativeHandle(int index) const;

    BaseShape* m_shape;
    QBrush m_brush;
    QList<QPointF> m_handles;
    GradientStops m_stops;
    bool m_editing = false;
    Target m_target;
    QPair<int, int> m_gradientLine{0, 1};
    QPointF m_lastMousePos;
    SelectionType m_selection = StopSelection;
    int m_selectionIndex = 0;
    QGradient::Type m_type;
    int m_stopIndex = 0;
    int m_pendingRemoval = -1;
};

class LinearGradientStrategy : public GradientStrategy {
public:
    LinearGradientStrategy(BaseShape* shape, const ColorStyle* style, Target target);
    QBrush brush() override;
};

class RadialGradientStrategy : public GradientStrategy {
public:
    RadialGradientStrategy(BaseShape* shape, const ColorStyle* style, Target target);
    QBrush brush() override;
};

namespace GradientHelper {

QGradient* defaultGradient(QGradient::Type type, QGradient::Spread spread, const GradientStops& stops);
QGradient* convertGradient(const QGradient* gradient, QGradient::Type type);
QColor colorAt(double position, const GradientStops& stops);

} // namespace GradientHelper

} // namespace KStudio
