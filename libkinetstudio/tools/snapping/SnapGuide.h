#pragma once
// The snapping controller of a canvas: its strategies (grid, orthogonal alignment, guide lines,
// custom ones), the switch, the snap distance in view pixels, the shape being edited and the
// points and shapes that are no targets. snap() pulls a dragged position onto the nearest target
// and paint() shows the last snap. One per canvas, made with it. User-interface thread only.

#include <QFlags>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <Qt>

class QPainter;

namespace KStudio {

class BaseEditor;
class BaseShape;
class CanvasBase;
class PathPoint;
class SnapStrategy;
class ViewConverter;
struct Guide;

class SnapGuide {
public:
    enum StrategyFlag {
        SnapOrthogonal = 1,
        SnapGrid = 16,
        SnapGuideLine = 64,
        SnapCustom = 128,
    };
    Q_DECLARE_FLAGS(Strategies, StrategyFlag)
    using Strategy = StrategyFlag;

    explicit SnapGuide(CanvasBase* canvas);
    virtual ~SnapGuide();
    SnapGuide(const SnapGuide&) = delete;
    SnapGuide& operator=(const SnapGuide&) = delete;

    // With an editor the position is in its item coordinates, and so is the result.
    QPointF snap(BaseEditor* editor, const QPointF& mousePosition, Qt::KeyboardModifiers modifiers,
                 Strategies strategies);
    // As snap(); a guide-line hit also reports its orientation and appends the hit guides of the
    // requested orientation to hitGuides. Both outputs are given together or not at all.
    QPointF snapScale(BaseEditor* editor, const QPointF& mousePosition, Qt::KeyboardModifiers modifiers,
                      Strategies strategies, Qt::Orientations orientation, int* hitOrientation,
                      QList<Guide>* hitGuides);
    QRectF boundingRect();
    void paint(QPainter& painter, const ViewConverter& converter);
    void paintGuide(QPainter& painter, const ViewConverter& converter);

    void setEditedShape(BaseShape* shape);
    BaseShape* editedShape() const;
    void enableSnapStrategies(Strategies strategies);
    Strategies enabledSnapStrategies() const;
    // Takes the strategy when it is of type SnapCustom; false (taking nothing) otherwise.
    bool addCustomSnapStrategy(SnapStrategy* strategy);
    void enableSnapping(bool on);
    bool isSnapping() const;
    void setSnapDistance(int distance);
    int snapDistance() const;
    CanvasBase* canvas() const;
    void setIgnoredPathPoints(const QList<PathPoint*>& points);
    QList<PathPoint*> ignoredPathPoints() const;
    void setIgnoredShapes(const QList<BaseShape*>& shapes);
    QList<BaseShape*> ignoredShapes() const;
    void reset();

    // The strategy the last snap took; null when it returned its input.
    SnapStrategy* currentStrategy() const;
    // The snap distance in the document units of this snap (zoom and editor scale applied).
    qreal maxSnapDistance(BaseEditor* editor) const;

private:
    QPointF doSnap(BaseEditor* editor, const QPointF& mousePosition, Strategies strategies,
                   Qt::Orientations orientation, int* hitOrientation, QList<Guide>* hitGuides);

    struct Private;
    Private* d;
};

} // namespace KStudio

Q_DECLARE_OPERATORS_FOR_FLAGS(KStudio::SnapGuide::Strategies)
