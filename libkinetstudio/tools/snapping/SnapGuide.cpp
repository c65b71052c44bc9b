/*
 * Pulls a dragged position onto the nearest target that a canvas's snap strategies find, and draws
 * the mark of the last hit. Both public snap calls run through doSnap(), which asks the strategies
 * allowed by the caller and remembers the winner as the current strategy. paint() and
 * boundingRect() work from that winner, so they show the latest snap until the next one or
 * reset(). The strategies get at the canvas, the edited shape and the ignored items through a
 * SnapProxy.
 */
#include "libkinetstudio/tools/snapping/SnapGuide.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/tools/snapping/SnapProxy.h"
#include "libkinetstudio/tools/snapping/SnapStrategy.h"

#include <QPainter>

#include <limits>

namespace KStudio {

namespace {
// Every canvas base gets its snap guide from here.
const bool g_snapGuideMakerSet = [] {
    // Runs during static initialisation; the constant exists only to trigger it. CanvasBase thus
    // gets functions to make and delete guides, and the delete happens here, where SnapGuide is a
    // complete type.
    CanvasBase::SnapGuideMaker maker;
    maker.make = [](CanvasBase* canvas) { return new SnapGuide(canvas); };
    maker.destroy = [](SnapGuide* guide) { delete guide; };
    CanvasBase::setSnapGuideMaker(maker);
    return true;
}();
} // namespace

// The strategies list owns its entries. currentStrategy only points at one of them and must be
// reset before that entry is deleted.
struct SnapGuide::Private {
    CanvasBase* canvas = nullptr;
    BaseShape* editedShape = nullptr;
    QList<SnapStrategy*> strategies;
    SnapStrategy* currentStrategy = nullptr;
    Strategies enabled = SnapGuideLine;
    bool active = true;
    int snapDistance = 10;
    QList<PathPoint*> ignoredPoints;
    QList<BaseShape*> ignoredShapes;
};

SnapGuide::SnapGuide(CanvasBase* canvas) : d(new Private)
{
    d->canvas = canvas;
    d->strategies << new GridSnapStrategy << new OrthogonalSnapStrategy << new LineGuideSnapStrategy;
}

SnapGuide::~SnapGuide()
{
    qDeleteAll(d->strategies);
    delete d;
}

qreal SnapGuide::maxSnapDistance(BaseEditor* editor) const
{
    // The distance is kept in view pixels and converted on each call, so the result follows the
    // current zoom.
    qreal distance = d->canvas->viewConverter()->viewToDocument(QSizeF(d->snapDistance, d->snapDistance)).width();
    if (editor) {
        const qreal m11 = editor->sceneTransform().m11();
        SceneEditor* scene = editor->sceneEditor();
        if (m11 > 0 && scene)
            distance /= m11 + scene->cameraScale();
    }
    return distance;
}

QPointF SnapGuide::doSnap(BaseEditor* editor, const QPointF& mousePosition, Strategies strategies,
                          Qt::Orientations orientation, int* hitOrientation, QList<Guide>* hitGuides)
{
    // Cleared before the early returns, so a snap that is switched off or finds nothing also
    // leaves no old mark to paint.
    d->currentStrategy = nullptr;
    if (!d->active)
        return mousePosition;
    if (!d->canvas->isDynamicGuides())
        strategies &= ~Strategies(SnapOrthogonal);
    if (!d->canvas->isSnap())
        return mousePosition;
    // Lives on the stack for this call only, so a strategy must not keep the pointer.
    SnapProxy proxy(this);
    const qreal maxDistance = maxSnapDistance(editor);
    qreal best = std::numeric_limits<qreal>::infinity();
    for (SnapStrategy* strategy : d->strategies) {
        if (!(strategies & strategy->type()))
            continue;
        if (!strategy->snap(editor, mousePosition, &proxy, maxDistance))
            continue;
        if (hitOrientation && hitGuides && strategy->type() == SnapGuideLine) {
            // The cast relies on the type check: addCustomSnapStrategy() admits only SnapCustom,
            // so a strategy of type SnapGuideLine is the one made in the constructor.
            auto* line = static_cast<LineGuideSnapStrategy*>(strategy);
            *hitOrientation = line->orientation();
            hitGuides->append(line->hitGuides());
            // Runs backwards so that a removal does not shift entries still to be checked. The
            // filter covers the whole list, including guides the caller had in it before.
            // Qt::Horizontal is 1 and Qt::Vertical is 2.
            for (int i = hitGuides->size() - 1; i >= 0; --i)
                if (hitGuides->at(i).orientation != int(orientation))
                    hitGuides->removeAt(i);
        }
        // Squares are enough for comparing: an offset of (3, 4) gives 25 and beats (5, 1) with 26.
        // On a tie the strategy earlier in the list stays, as the test is strict.
        const qreal distance = SnapStrategy::squareDistance(strategy->snappedPosition(), mousePosition);
        if (distance < best) {
            best = distance;
            d->currentStrategy = strategy;
        }
    }
    return d->currentStrategy ? d->currentStrategy->snappedPosition() : mousePosition;
}

QPointF SnapGuide::snap(BaseEditor* editor, const QPointF& mousePosition, Qt::KeyboardModifiers,
                        Strategies strategies)
{
    // The null outputs turn off the guide report, and the orientation is then not read.
    return doSnap(editor, mousePosition, strategies, Qt::Horizontal, nullptr, nullptr);
}

QPointF SnapGuide::snapScale(BaseEditor* editor, const QPointF& mousePosition, Qt::KeyboardModifiers,
                             Strategies strategies, Qt::Orientations orientation, int* hitOrientation,
                             QList<Guide>* hitGuides)
{
    return doSnap(editor, mousePosition, strategies, orientation, hitOrientation, hitGuides);
}

QRectF SnapGuide::boundingRect()
{
    if (!d->currentStrategy)
        return QRectF(0, 0, 0, 0);
    const QRectF r = d->currentStrategy->decoration(*d->canvas->viewConverter()).boundingRect();
    return r.adjusted(-2, -2, 2, 2);
}

void SnapGuide::paint(QPainter& painter, const ViewConverter& converter)
{
    if (!d->currentStrategy || !d->active)
        return;
    // The path is mapped to device coordinates first and the transform then reset, so the pen
    // stays one pixel wide at any zoom. Transform, pen and brush remain changed on return, so a
    // caller that needs them must save the painter.
    const QPainterPath path = painter.worldTransform().map(d->currentStrategy->decoration(converter));
    painter.setWorldTransform(QTransform());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(Qt::red), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPath(path);
}

void SnapGuide::paintGuide(QPainter& painter, const ViewConverter& converter)
{
    paint(painter, converter);
}

void SnapGuide::setEditedShape(BaseShape* shape)
{
    d->editedShape = shape;
}

BaseShape* SnapGuide::editedShape() const
{
    return d->editedShape;
}

void SnapGuide::enableSnapStrategies(Strategies strategies)
{
    d->enabled = strategies;
}

SnapGuide::Strategies SnapGuide::enabledSnapStrategies() const
{
    return d->enabled;
}

bool SnapGuide::addCustomSnapStrategy(SnapStrategy* strategy)
{
    // After true the guide owns the strategy and deletes it in reset() or in its destructor. After
    // false the caller still owns it.
    if (!strategy || strategy->type() != SnapCustom)
        return false;
    d->strategies.append(strategy);
    return true;
}

void SnapGuide::enableSnapping(bool on)
{
    d->active = on;
}

bool SnapGuide::isSnapping() const
{
    return d->active;
}

void SnapGuide::setSnapDistance(int distance)
{
    // A negative distance counts by its size, so -8 is stored as 8.
    d->snapDistance = qAbs(distance);
}

int SnapGuide::snapDistance() const
{
    return d->snapDistance;
}

CanvasBase* SnapGuide::canvas() const
{
    return d->canvas;
}

void SnapGuide::setIgnoredPathPoints(const QList<PathPoint*>& points)
{
    d->ignoredPoints = points;
}

QList<PathPoint*> SnapGuide::ignoredPathPoints() const
{
    return d->ignoredPoints;
}

void SnapGuide::setIgnoredShapes(const QList<BaseShape*>& shapes)
{
    d->ignoredShapes = shapes;
}

QList<BaseShape*> SnapGuide::ignoredShapes() const
{
    return d->ignoredShapes;
}

void SnapGuide::reset()
{
    // Cleared first, as it may point at a custom strategy deleted below. The built-in strategies,
    // the switch and the snap distance outlast a reset.
    d->currentStrategy = nullptr;
    d->editedShape = nullptr;
    d->ignoredPoints.clear();
    d->ignoredShapes.clear();
    for (int i = d->strategies.size() - 1; i >= 0; --i) {
        if (d->strategies.at(i)->type() == SnapCustom)
            delete d->strategies.takeAt(i);
    }
}

SnapStrategy* SnapGuide::currentStrategy() const
{
    return d->currentStrategy;
}

} // namespace KStudio
