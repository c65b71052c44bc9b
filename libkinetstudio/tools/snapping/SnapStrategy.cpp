/*
 * Finds a nearby target for a mouse position in three ways: alignment with other shapes' points,
 * the nearest grid crossing, or the nearest guide lines. Each snap() stores its result through
 * setSnappedPosition() and returns whether a target lay closer than maxSnapDistance. decoration()
 * takes no position and draws from what the last snap() left behind, so it is only meaningful
 * after one. The grid and guide strategies compare in scene coordinates when an editor is given
 * and map the result back to its item coordinates; the orthogonal one compares the position as it
 * comes.
 */
#include "libkinetstudio/tools/snapping/SnapStrategy.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/canvas/view/GuidesData.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/tools/snapping/ObjectGuides.h"
#include "libkinetstudio/tools/snapping/SnapProxy.h"

#include <cmath>
#include <limits>

namespace KStudio {

qreal SnapStrategy::squareDistance(const QPointF& p1, const QPointF& p2)
{
    const qreal dx = p1.x() - p2.x();
    const qreal dy = p1.y() - p2.y();
    return dx * dx + dy * dy;
}

qreal SnapStrategy::scalarProduct(const QPointF& p1, const QPointF& p2)
{
    return p1.x() * p2.x() + p1.y() * p2.y();
}

// ---- orthogonal

bool OrthogonalSnapStrategy::snap(BaseEditor* editor, const QPointF& mousePosition, SnapProxy* proxy,
                                  qreal maxSnapDistance)
{
    // Infinity lets the first point within range win; after that only a strictly closer one
    // replaces it, so the earlier of two equal points stays.
    qreal minX = std::numeric_limits<qreal>::infinity();
    qreal minY = std::numeric_limits<qreal>::infinity();
    bool haveX = false;
    bool haveY = false;
    QPointF sourceX;
    QPointF sourceY;
    for (BaseShape* shape : proxy->shapes(false)) {
        for (const QPointF& p : proxy->pointsFromShape(editor, shape)) {
            // The two axes are searched independently, so x and y may come from different points.
            // With the mouse at (10, 10), a limit of 5 and points (12, 50) and (70, 9), the result
            // is (12, 9).
            const qreal dx = std::abs(p.x() - mousePosition.x());
            if (dx < minX && dx < maxSnapDistance) {
                minX = dx;
                sourceX = p;
                haveX = true;
            }
            const qreal dy = std::abs(p.y() - mousePosition.y());
            if (dy < minY && dy < maxSnapDistance) {
                minY = dy;
                sourceY = p;
                haveY = true;
            }
        }
    }
    QPointF snapped = mousePosition;
    if (haveX)
        snapped.setX(sourceX.x());
    if (haveY)
        snapped.setY(sourceY.y());
    // The lines run from the source point to the final position, so both coordinates must be
    // settled first. An axis without a hit gets a default line, which decoration() skips.
    m_hLine = haveX ? QLineF(sourceX, snapped) : QLineF();
    m_vLine = haveY ? QLineF(sourceY, snapped) : QLineF();
    setSnappedPosition(snapped);
    return haveX || haveY;
}

namespace {

bool isNullLine(const QLineF& line)
{
    // A default line has both ends at 0 and counts as null. So does a line whose source already
    // lies on the snapped point.
    return qFuzzyCompare(line.p1().x(), line.p2().x()) && qFuzzyCompare(line.p1().y(), line.p2().y());
}

QPainterPath crossAt(const QPointF& p, const ViewConverter& converter)
{
    // The arms reach 15 view units each way; converting them to document units keeps the cross the
    // same size in the view when the zoom changes.
    const QSizeF u = converter.viewToDocument(QSizeF(15, 15));
    QPainterPath path;
    path.moveTo(p - QPointF(u.width(), 0));
    path.lineTo(p + QPointF(u.width(), 0));
    path.moveTo(p - QPointF(0, u.height()));
    path.lineTo(p + QPointF(0, u.height()));
    return path;
}

} // namespace

QPainterPath OrthogonalSnapStrategy::decoration(const ViewConverter&) const
{
    QPainterPath path;
    for (const QLineF& line : {m_hLine, m_vLine}) {
        if (isNullLine(line))
            continue;
        path.moveTo(line.p1());
        path.lineTo(line.p2());
    }
    return path;
}

// ---- grid

bool GridSnapStrategy::snap(BaseEditor* editor, const QPointF& mousePosition, SnapProxy* proxy,
                            qreal maxSnapDistance)
{
    CanvasBase* canvas = proxy->canvas();
    if (!canvas->snapToGrid())
        return false;
    const QPointF pos = editor ? editor->mapToScene(mousePosition) : mousePosition;
    qreal gx = 0;
    qreal gy = 0;
    canvas->gridSize(&gx, &gy);
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes,
    // before the divisions below.
    if (!(gx > 0) || !(gy > 0))
        return false;
    // The tiny addend keeps a position lying on a grid line from dropping into the previous cell
    // through rounding. For x = 27 and a grid of 10, col is 2, the distances are 7 and 3, and the
    // line at 30 wins.
    const qreal col = std::trunc(pos.x() / gx + 1e-10);
    const qreal row = std::trunc(pos.y() / gy + 1e-10);
    const qreal colDist0 = std::abs(col * gx - pos.x());
    const qreal colDist1 = std::abs((col + 1) * gx - pos.x());
    const qreal rowDist0 = std::abs(row * gy - pos.y());
    const qreal rowDist1 = std::abs((row + 1) * gy - pos.y());
    const qreal dCol = qMin(colDist0, colDist1);
    const qreal dRow = qMin(rowDist0, rowDist1);
    // The limit applies to the crossing, not to each line: offsets of 3 and 4 give 25, which hits
    // with a limit of 6 (36) but not with 5, as the comparison is strict.
    const bool hit = maxSnapDistance * maxSnapDistance > dCol * dCol + dRow * dRow;
    QPointF snapped = pos;
    if (hit)
        snapped = QPointF(gx * (colDist1 < colDist0 ? col + 1 : col), gy * (rowDist1 < rowDist0 ? row + 1 : row));
    // Also set on a miss, where it is the unsnapped position mapped there and back.
    setSnappedPosition(editor ? editor->mapFromScene(snapped) : snapped);
    return hit;
}

QPainterPath GridSnapStrategy::decoration(const ViewConverter& converter) const
{
    return crossAt(snappedPosition(), converter);
}

// ---- guide lines

bool LineGuideSnapStrategy::snap(BaseEditor* editor, const QPointF& mousePosition, SnapProxy* proxy,
                                 qreal maxSnapDistance)
{
    CanvasBase* canvas = proxy->canvas();
    GuidesData* guides = canvas->guidesData();
    if (!guides || !guides->showGuideLines())
        return false;

    if (!editor) {
        m_orientation = 0;
        // The best distance starts at the limit and shrinks only on a hit, so comparing it with
        // the limit at the end tells whether this axis snapped.
        qreal minY = maxSnapDistance;
        qreal snappedY = mousePosition.y();
        for (qreal y : guides->horizontalGuideLines()) {
            const qreal distance = std::abs(y - mousePosition.y());
            if (distance < minY) {
                m_orientation |= 1;
                snappedY = y;
                minY = distance;
            }
        }
        qreal minX = maxSnapDistance;
        qreal snappedX = mousePosition.x();
        for (qreal x : guides->verticalGuideLines()) {
            const qreal distance = std::abs(x - mousePosition.x());
            if (distance < minX) {
                m_orientation |= 2;
                snappedX = x;
                minX = distance;
            }
        }
        setSnappedPosition(QPointF(snappedX, snappedY));
        return minX < maxSnapDistance || minY < maxSnapDistance;
    }

    RootEditor* root = editor->rootEditor();
    SceneEditor* scene = editor->sceneEditor();
    // Guide positions are compared in scene coordinates, so the mouse position is converted before
    // the search and the result converted back after it.
    const QPointF pos = editor->mapToScene(mousePosition);
    m_orientation = 0;
    m_hitGuides.clear();

    // The host's switches, through the library facade when it has a view manager.
    const CanvasBase* host = canvas;
    if (LibKinetStudio::instance() && LibKinetStudio::instance()->viewManager())
        host = LibKinetStudio::instance()->viewManager();

    QList<Guide> candidates;
    QList<Guide> objectGuides;
    QList<Guide> defaultGuides;
    // The order decides ties: the scene's guides come first, then the default guides, then object
    // edges, and a later guide at the same distance does not replace an earlier one.
    if (host->isShowGuides() && scene)
        candidates.append(scene->guides());
    if (host->isDynamicGuides()) {
        if (root)
            defaultGuides = root->defaultGuides();
        candidates.append(defaultGuides);
        if (scene) {
            // Edges come from unselected layers, so a selected object is not drawn to its own
            // edges.
            for (BaseEditor* object : GraphicsScene::unSelectedLayers(scene))
                objectGuides.append(objectEdgeGuides(GraphicsScene::originalSceneRect(object)));
        }
        candidates.append(objectGuides);
    }

    qreal minX = maxSnapDistance;
    qreal minY = maxSnapDistance;
    QPointF snapped = pos;
    for (const Guide& guide : candidates) {
        if (guide.orientation == 1) {
            const qreal distance = std::abs(guide.position.y() - pos.y());
            if (distance < minY) {
                m_orientation |= 1;
                snapped.setY(guide.position.y());
                minY = distance;
                m_hitGuides.append(guide);
            }
        } else if (guide.orientation == 2) {
            const qreal distance = std::abs(guide.position.x() - pos.x());
            if (distance < minX) {
                m_orientation |= 2;
                snapped.setX(guide.position.x());
                minX = distance;
                m_hitGuides.append(guide);
            }
        }
    }

    if (!m_hitGuides.isEmpty()) {
        // Without a scene there is no selection to measure, and the rectangle stays empty.
        const QRectF selection = scene ? GraphicsScene::selectedBoundingRect(scene) : QRectF();
        const QSize canvasSize = GraphicsScene::canvasSize();
        for (Guide& hit : m_hitGuides) {
            // The origin of a hit is found by comparing it with the two lists. Object guides are
            // tested first, and a guide found in neither keeps the indicatorRect it came with.
            if (objectGuides.contains(hit))
                hit.indicatorRect = selection;
            else if (defaultGuides.contains(hit))
                hit.indicatorRect = QRectF(0, 0, canvasSize.width(), canvasSize.height());
        }
    }

    setSnappedPosition(editor->mapFromScene(snapped));
    return minX < maxSnapDistance || minY < maxSnapDistance;
}

QPainterPath LineGuideSnapStrategy::decoration(const ViewConverter& converter) const
{
    return crossAt(snappedPosition(), converter);
}

} // namespace KStudio
