/*
 * Paints the canvas's overlays (safe areas, grid, guides, rulers) and turns mouse drags into guide
 * changes. Until initialize() hands over the view, draw() and the mouse methods return at once;
 * resize() gives the rulers their rectangles. A drag runs from mousePress() through mouseMove() to
 * mouseRelease(), which share m_creatingGuide, m_movingGuide, m_dragOrientation and m_dragPos;
 * within it only the release writes the scene's guides, through storeGuides(). draw() shows the
 * drag from the same fields and sets m_canvasArea, by which the release tells a drop on the canvas
 * from one outside.
 */
#include "app/studio/canvas/ViewManager.h"

#include "app/studio/canvas/GraphicsView.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/canvas/view/GuidesData.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/CreatePathEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/WidgetPalette.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QMouseEvent>
#include <QPainter>
#include <QVector>

namespace {

const QColor kGuideColour(127, 124, 255, 255);

KStudio::SceneManager* document()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->sceneManager() : nullptr;
}

QPen cosmeticPen(const QColor& colour)
{
    QPen pen(colour, 0, Qt::SolidLine);
    pen.setCosmetic(true);
    return pen;
}

// The rectangle scaled by factor about its integer centre, as whole pixels.
QRect scaledAboutCentre(const QRect& rect, double factor)
{
    // right() and bottom() are the last pixel, so 0 to 1919 gives a centre of 959. Each QTransform
    // call acts on a point before the calls already made, which is why the shift back from the
    // centre is written first. 1920 by 1080 at factor 0.9 becomes 1728 by 972 at (96, 54).
    const QPoint centre((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.scale(factor, factor);
    transform.translate(-centre.x(), -centre.y());
    return transform.mapRect(rect);
}

// Sets the painter's transformation aside for painting in view pixels, and back.
class ViewPixels {
public:
    explicit ViewPixels(QPainter* painter) : m_painter(painter), m_saved(painter->transform())
    {
        painter->resetTransform();
    }
    // Made after the painter's save() in the methods below, whose restore() runs before this
    // destructor; it then sets the same transformation once more.
    ~ViewPixels() { m_painter->setTransform(m_saved); }

private:
    QPainter* m_painter;
    QTransform m_saved;
};

void plainHints(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

} // namespace

ViewManager::ViewManager()
{
    // The rulers keep a plain pointer to the converter, so it is made before them and, in the
    // destructor, freed after them.
    m_converter = std::make_unique<KStudio::ViewConverter>();
    m_horizontalRuler = std::make_unique<Ruler>(Qt::Horizontal, m_converter.get());
    m_verticalRuler = std::make_unique<Ruler>(Qt::Vertical, m_converter.get());
}

ViewManager::~ViewManager()
{
    m_horizontalRuler.reset();
    m_verticalRuler.reset();
    m_converter.reset();
}

void ViewManager::initialize(GraphicsView* view)
{
    m_view = view;
}

KStudio::SceneEditor* ViewManager::currentScene()
{
    KStudio::SceneManager* manager = document();
    return manager ? manager->currentScene() : nullptr;
}

void ViewManager::repaint()
{
    if (m_view)
        m_view->update();
}

// View options.

void ViewManager::showRulers(bool on)
{
    m_rulers = on;
    if (m_view)
        m_view->fitInWindow(m_view->isFitZoom());
}

void ViewManager::showGuides(bool on)
{
    m_showGuides = on;
    repaint();
}

void ViewManager::dynamicGuides(bool on)
{
    m_dynamicGuides = on;
    repaint();
}

void ViewManager::showGrid(bool on)
{
    m_grid = on;
    repaint();
}

void ViewManager::snap(bool on)
{
    if (KStudio::SnapGuide* guide = snapGuide())
        guide->enableSnapping(on);
    m_snap = on;
}

void ViewManager::lockGuides(bool on)
{
    m_lockGuides = on;
}

void ViewManager::showSafeArea(bool on)
{
    m_safeArea.type = on ? SafeArea::NinetyEighty : SafeArea::None;
    repaint();
}

// Safe areas.

void ViewManager::setSafeArea(const SafeArea& area)
{
    // The list is emptied first and passed on at the end in either case, so an area without the
    // magnet also takes the former guides away from the root editor.
    m_safeGuides.clear();
    if (area.type > 0 && area.magnet) {
        const QRect title = scaledAboutCentre(KStudio::GraphicsScene::canvasRect(), area.titleScale);
        const int l = title.left(), t = title.top(), r = title.right(), b = title.bottom();
        // A QRect's right and bottom are one short of its far edges, hence the + 1: 96 to 1823 is
        // 1728 wide.
        const QRectF extent(l, t, r - l + 1, b - t + 1);
        const auto guide = [&](int orientation, QPointF position, bool vertical) {
            KStudio::Guide g;
            g.orientation = orientation;
            g.position = position;
            // Snap flags 0-1 are the top and bottom edges, 2-3 the left and right ones.
            for (int i = 0; i < 5; ++i)
                g.switches[i] = vertical ? (i == 2 || i == 3) : (i == 0 || i == 1);
            g.rect = extent;
            return g;
        };
        m_safeGuides << guide(1, QPointF(l, t), false) << guide(1, QPointF(l, b), false)
                     << guide(2, QPointF(l, t), true) << guide(2, QPointF(r, t), true);
    }
    m_safeArea = area;
    repaint();
    updateSafeGuides();
}

void ViewManager::updateSafeGuides()
{
    KStudio::SceneManager* manager = document();
    if (!manager)
        return;
    if (KStudio::RootEditor* root = manager->rootEditor())
        root->setSafeAreaGuides(m_safeGuides);
}

// Canvas services.

void ViewManager::gridSize(qreal* x, qreal* y) const
{
    *x = 80.0;
    *y = 80.0;
}

void ViewManager::setHandleRadius(int radius)
{
    m_handleRadius = qMax(3, radius);
}

void ViewManager::setGrabSensitivity(int sensitivity)
{
    m_grabSensitivity = qMax(3, sensitivity);
}

void ViewManager::addShape(KStudio::PathShape* shape)
{
    if (m_view)
        m_view->addShape(shape);
}

void ViewManager::updateCanvas(const QRectF&)
{
    // The rectangle is not used: the whole view is repainted.
    repaint();
}

void ViewManager::setCursor(const QCursor& cursor)
{
    if (m_view)
        m_view->setCursor(cursor);
}

QList<KStudio::BaseShape*> ViewManager::shapes()
{
    QList<KStudio::BaseShape*> list;
    if (!m_view)
        return list;
    // With the curve tool the path being drawn is the only candidate, and the selection is not
    // looked at.
    if (m_view->toolType() == ToolCurve) {
        if (KStudio::CreatePathEditor* pen = m_view->createPathEditor(false))
            if (KStudio::PathShape* path = pen->pathShape())
                list.append(path);
        return list;
    }
    for (QGraphicsItem* item : m_view->items()) {
        auto* shape = dynamic_cast<KStudio::ShapeEditor*>(item);
        if (!shape)
            continue;
        // The first selected item that passes ends the search, so the list holds one shape at
        // most, and none when that item has no path.
        const int type = shape->editorType();
        if (type < 103 || type > 106 || !item->isSelected() || shape->trackerInfo().status < 0)
            continue;
        if (shape->pathShape())
            list.append(shape->pathShape());
        break;
    }
    return list;
}

QList<KStudio::BaseShape*> ViewManager::shapesAt(const QRectF& rect, bool)
{
    qDebug() << "shapesAt" << rect;
    return {};
}

void ViewManager::setContainGuides(const QList<KStudio::Guide>& guides)
{
    m_containGuides = guides;
}

// The reach of a guide for hitGuide(), not the spacing of the grid. The tolerance counts in view
// pixels and is divided by the zoom to give scene units: 6 at scale 2 gives 3. Without a view, or
// at a scale of zero or less, it is returned as it is.
double ViewManager::gridSize() const
{
    const double scale = m_view ? m_view->viewScale() : 1.0;
    return scale > 0 ? m_guideTolerance / scale : m_guideTolerance;
}

void ViewManager::updateTimeLine()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    if (IBaseTimeLine* timeLine = library ? library->timeLine() : nullptr)
        timeLine->update(IBaseTimeLine::UpdateSecondView);
}

// Guides.

void ViewManager::changedGuides()
{
    KStudio::GuidesData* data = guidesData();
    if (!data)
        return;
    // Cleared before the scene is asked for, so that with no current scene the data ends up empty.
    data->clear();
    KStudio::SceneEditor* scene = currentScene();
    if (!scene)
        return;
    for (const KStudio::Guide& guide : scene->guides()) {
        if (guide.orientation == 1)
            data->addGuideLine(Qt::Horizontal, guide.position.y());
        else
            data->addGuideLine(Qt::Vertical, guide.position.x());
        data->addGuide(guide);
    }
}

void ViewManager::clearGuides()
{
    if (!currentScene())
        return;
    storeGuides(QStringLiteral("Clear Guide"), {});
    repaint();
}

// Takes the whole new list, not a single change: callers pass an edited copy of the scene's
// guides, or an empty list to clear them. The scene is checked before the collection opens, so no
// begin is left without its end, and without an undo manager the guides are still set.
void ViewManager::storeGuides(const QString& caption, const QList<KStudio::Guide>& guides)
{
    KStudio::SceneEditor* scene = currentScene();
    if (!scene)
        return;
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (undo)
        undo->beginCollection(caption);
    scene->setGuides(guides);
    if (undo)
        undo->endCollection(true, false);
}

int ViewManager::hitGuide(const QList<KStudio::Guide>& guides, const QPointF& s) const
{
    const double g = gridSize();
    for (int i = 0; i < guides.size(); ++i) {
        const KStudio::Guide& guide = guides[i];
        // A (2g - 1) square whose top-left corner lies g before the point along the guide and g
        // before the guide across it, edges included.
        QPointF corner = guide.orientation == 1 ? QPointF(s.x() - g, guide.position.y() - g)
                                                : QPointF(guide.position.x() - g, s.y() - g);
        // With g = 4 and a horizontal guide at y = 100 the square spans 96 to 103, so a point at
        // 103 hits and one at 104 does not. Where guides cross, the one earlier in the list wins.
        const double size = 2 * g - 1;
        if (s.x() >= corner.x() && s.x() <= corner.x() + size && s.y() >= corner.y() && s.y() <= corner.y() + size)
            return i;
    }
    return -1;
}

// Handles are tested in each item's own coordinates, where -1 means no handle. mousePress() asks
// this before looking for a guide, so that a handle lying over a guide can still be dragged.
bool ViewManager::onTrackerHandle(const QPointF& scenePoint) const
{
    QGraphicsScene* scene = m_view ? m_view->scene() : nullptr;
    if (!scene)
        return false;
    for (QGraphicsItem* item : scene->selectedItems())
        if (auto* tracker = dynamic_cast<KStudio::TrackerItem*>(item))
            if (tracker->containsTracker(item->mapFromScene(scenePoint)) != -1)
                return true;
    return false;
}

bool ViewManager::mousePress(QMouseEvent* event)
{
    if (!m_view)
        return false;
    const QPoint pos = event->localPos().toPoint();
    if (m_rulers) {
        struct Start {
            bool hit;
            int orientation;
            Qt::CursorShape cursor;
        };
        // The corner lies inside both rulers' rectangles, so it has to be tried first: (5, 5) is
        // in all three and would otherwise start a horizontal guide only.
        const Start starts[] = {{m_corner.contains(QPointF(pos)), DragBoth, Qt::CrossCursor},
                                {m_horizontalRuler->contains(pos), DragHorizontal, Qt::SplitVCursor},
                                {m_verticalRuler->contains(pos), DragVertical, Qt::SplitHCursor}};
        for (const Start& start : starts) {
            if (!start.hit)
                continue;
            // Nothing is added to the scene yet: mouseRelease() creates the guide, or both guides
            // for the corner.
            m_creatingGuide = true;
            m_dragOrientation = start.orientation;
            m_view->setCursor(QCursor(start.cursor));
            return true;
        }
    }
    if (m_view->toolType() > ToolEditGradient || !m_rulers || !m_showGuides || m_lockGuides)
        return false;
    const QPointF scenePoint = m_view->mapToScene(pos);
    if (onTrackerHandle(scenePoint))
        return false;
    KStudio::SceneEditor* scene = currentScene();
    if (!scene)
        return false;
    const QList<KStudio::Guide> guides = scene->guides();
    const int hit = hitGuide(guides, scenePoint);
    if (hit < 0)
        return false;
    // An index into the scene's list as it is now; mouseRelease() fetches the list again and
    // checks the index against its size.
    m_movingGuide = hit;
    m_dragOrientation = guides[hit].orientation == 1 ? DragHorizontal : DragVertical;
    // The drag starts from the guide's own place, so a click without a move does not pull the
    // guide to the pointer.
    m_dragPos = m_view->mapFromScene(guides[hit].position);
    // Keeps the view from selecting or moving items during the drag; mouseRelease() turns it on
    // again.
    m_view->setInteractive(false);
    repaint();
    return true;
}

void ViewManager::mouseMove(QMouseEvent* event)
{
    if (!m_view)
        return;
    const QPoint pos = event->localPos().toPoint();
    if (m_creatingGuide) {
        m_dragPos = pos;
        repaint();
        return;
    }
    if (!m_rulers || !m_showGuides)
        return;
    if (m_movingGuide >= 0) {
        if (!m_lockGuides) {
            m_dragPos = pos;
            repaint();
        }
        return;
    }
    const QPointF scenePoint = m_view->mapToScene(pos);
    for (QGraphicsItem* item : m_view->items(QRect(pos, QSize(1, 1)), Qt::IntersectsItemShape)) {
        if ((item->flags() & QGraphicsItem::ItemHasNoContents) || !item->isSelected())
            continue;
        auto* tracker = dynamic_cast<KStudio::TrackerItem*>(item);
        if (!tracker)
            continue;
        // Taking off pos() equals mapFromScene() for a top-level item without rotation or scale
        // and differs for others; a handle met either way counts. The cursor is then left as it
        // is, and no guide is looked for.
        if (tracker->containsTracker(scenePoint - item->pos()) != -1 ||
            tracker->containsTracker(item->mapFromScene(scenePoint)) != -1)
            return;
    }
    KStudio::SceneEditor* scene = currentScene();
    const QList<KStudio::Guide> guides = scene ? scene->guides() : QList<KStudio::Guide>();
    const int hit = hitGuide(guides, scenePoint);
    if (hit < 0) {
        m_view->setCursor(m_lastCursor);
        return;
    }
    const int tool = m_view->toolType();
    if (!m_lockGuides && (tool == ToolSelect || tool == ToolEditPoint))
        m_view->setCursor(QCursor(guides[hit].orientation == 1 ? Qt::SplitVCursor : Qt::SplitHCursor));
}

void ViewManager::mouseRelease(QMouseEvent* event)
{
    if (!m_view)
        return;
    const QPoint pos = event->localPos().toPoint();
    if (m_view->toolType() != ToolSelect)
        m_view->setCursor(m_lastCursor);
    KStudio::SceneEditor* scene = currentScene();
    QList<KStudio::Guide> guides = scene ? scene->guides() : QList<KStudio::Guide>();
    if (m_rulers && m_creatingGuide) {
        m_creatingGuide = false;
        // Back inside the ruler strips, where drawGuides() hides a new guide, so the next drag
        // shows no line until its first move.
        m_dragPos = QPointF(0, 0);
        // A drop outside the canvas area falls through to the common reset below and adds no
        // guide.
        if (m_canvasArea.contains(pos) && scene) {
            const QPointF at = m_view->mapToScene(pos);
            KStudio::Guide guide;
            guide.position = at;
            // The orientation is a set of bits: a drag from the corner carries both and adds two
            // guides through the same point, stored in one go.
            if (m_dragOrientation & DragHorizontal) {
                guide.orientation = 1;
                guides.append(guide);
            }
            if (m_dragOrientation & DragVertical) {
                guide.orientation = 2;
                guides.append(guide);
            }
            storeGuides(QStringLiteral("Create Guide"), guides);
            m_dragOrientation = DragNone;
            return;
        }
    }
    m_creatingGuide = false;
    const bool moving = m_movingGuide >= 0;
    // A guide dropped outside the canvas area, for instance on the left ruler at (5, 300), is
    // removed. Inside, it takes the last position that mouseMove() recorded.
    if (moving && !m_lockGuides && scene) {
        QList<KStudio::Guide> changed = scene->guides();
        const bool inside = m_canvasArea.contains(pos);
        if (m_movingGuide < changed.size()) {
            if (inside)
                changed[m_movingGuide].position = m_view->mapToScene(m_dragPos.toPoint());
            else
                changed.removeAt(m_movingGuide);
        }
        storeGuides(inside ? QStringLiteral("Move Guide") : QStringLiteral("Remove Guide"), changed);
    }
    if (guides.isEmpty())
        m_view->setCursor(m_lastCursor);
    if (moving)
        m_view->setInteractive(true);
    m_dragPos = QPointF(0, 0);
    m_movingGuide = -1;
    m_dragOrientation = DragNone;
    repaint();
}

QString ViewManager::guideReadout() const
{
    if (!m_view)
        return QString();
    const QPointF at = m_view->mapToScene(m_dragPos.toPoint());
    const QString x = QString::number(qRound(at.x()));
    const QString y = QString::number(qRound(at.y()));
    switch (m_dragOrientation) {
    case DragHorizontal:
        return QStringLiteral("y : ") + y;
    case DragVertical:
        return QStringLiteral("x : ") + x;
    case DragBoth:
        return QStringLiteral("x : ") + x + QStringLiteral(" y : ") + y;
    }
    return QString();
}

// Painting.

void ViewManager::resize(const QSize& size)
{
    // The two rulers overlap in the corner square, which drawRulers() covers afterwards. setRect()
    // marks both for rebuilding.
    m_horizontalRuler->setRect(QRectF(0, 0, size.width(), RulerSize));
    m_verticalRuler->setRect(QRectF(0, 0, RulerSize, size.height()));
    m_corner = QRectF(0, 0, m_verticalRuler->boundingRect().width(), m_horizontalRuler->boundingRect().height());
}

void ViewManager::draw(QPainter* painter, const QRectF& rect)
{
    if (!m_view || !painter)
        return;
    // Only the zoom may act on the size of rect, so the translation is set to zero. At scale 0.5 a
    // rect of 1600 by 1200 gives an area of 783 by 583 at (17, 16), in view pixels past the
    // rulers.
    QTransform scaling = m_view->transform();
    scaling.setMatrix(scaling.m11(), scaling.m12(), scaling.m13(), scaling.m21(), scaling.m22(), scaling.m23(), 0, 0,
                      scaling.m33());
    const QRectF mapped = scaling.mapRect(QRectF(0, 0, rect.width(), rect.height()));
    m_canvasArea = QRectF(mapped.x() + 17, mapped.y() + 16, mapped.width() - 17, mapped.height() - 17);

    if (m_safeArea.type > 0)
        drawSafeAreas(painter);
    if (m_grid)
        drawGrid(painter);
    if (m_showGuides)
        drawGuides(painter);
    if (m_dynamicGuides && !m_containGuides.isEmpty())
        drawDynamicGuides(painter);
    // After the guides, whose lines start at the view's edge and would otherwise run across the
    // rulers.
    if (m_rulers)
        drawRulers(painter);
    if (m_view->toolType() >= ToolRectangle)
        if (KStudio::SnapGuide* guide = snapGuide())
            guide->paint(*painter, *m_converter);
}

void ViewManager::drawSafeAreas(QPainter* painter)
{
    const KStudio::GraphicsScene* scene = m_view->graphicsScene();
    if (!scene)
        return;
    painter->save();
    plainHints(painter);
    painter->setBrush(Qt::NoBrush);
    const QRect frame(QPoint(0, 0), scene->frameSize());
    painter->setPen(cosmeticPen(m_safeArea.actionColor));
    painter->drawRect(scaledAboutCentre(frame, m_safeArea.actionScale));
    const QRect title = scaledAboutCentre(frame, m_safeArea.titleScale);
    painter->setPen(cosmeticPen(m_safeArea.titleColor));
    painter->drawRect(title);
    // The marks reach p to each side of the middles of the title box's edges: a frame 1920 wide
    // gives 16, so they are 32 long. With the title box at 96 to 1823, cx is 959 and cx + 1 is the
    // true middle, 960.
    const int p = int(frame.width() / 120.0);
    const int l = title.left(), t = title.top(), r = title.right(), b = title.bottom();
    const int cx = (l + r) / 2, cy = (t + b) / 2;
    const QVector<QLine> marks = {QLine(l - p, cy + 1, l + p, cy + 1), QLine(r - p, cy + 1, r + p, cy + 1),
                                  QLine(cx + 1, t - p, cx + 1, t + p), QLine(cx + 1, b - p, cx + 1, b + p)};
    painter->drawLines(marks);
    painter->restore();
}

void ViewManager::drawGrid(QPainter* painter)
{
    KStudio::SceneManager* manager = document();
    KStudio::RootEditor* root = manager ? manager->rootEditor() : nullptr;
    if (!root)
        return;
    painter->save();
    ViewPixels pixels(painter);
    plainHints(painter);
    QColor colour(Qt::darkGray);
    colour.setAlpha(128);
    painter->setPen(cosmeticPen(colour));
    painter->setBrush(Qt::NoBrush);
    QTransform scaling = m_view->transform();
    const QPointF origin = m_view->mapFromScene(QPointF(0, 0));
    QVector<QLineF> lines;
    for (const KStudio::Guide& guide : root->defaultGrid()) {
        const QPointF p = m_view->mapFromScene(guide.position);
        // The view's transform() holds no scrolling, while mapFromScene() does, so the origin's
        // place in the view replaces the transformation's own shift. With the origin at (100, 50)
        // and scale 0.5, a rect of 1920 by 1080 from (0, 0) ends at x = 1060 and y = 590.
        const QRectF extent = scaling.mapRect(guide.rect).translated(origin - QPointF(scaling.dx(), scaling.dy()));
        if (guide.orientation == 1)
            lines.append(QLineF(p, QPointF(extent.x() + extent.width(), p.y())));
        else
            lines.append(QLineF(p, QPointF(p.x(), extent.y() + extent.height())));
    }
    painter->drawLines(lines);
    painter->restore();
}

void ViewManager::drawGuides(QPainter* painter)
{
    painter->save();
    ViewPixels pixels(painter);
    plainHints(painter);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(cosmeticPen(kGuideColour));
    const double w = m_view->viewport()->width();
    const double h = m_view->viewport()->height();
    if (m_creatingGuide && m_dragPos.x() > RulerSize && m_dragPos.y() > RulerSize) {
        if (m_dragOrientation & DragHorizontal)
            painter->drawLine(QPointF(RulerSize, m_dragPos.y()), QPointF(w, m_dragPos.y()));
        if (m_dragOrientation & DragVertical)
            painter->drawLine(columnLine(m_dragPos.x(), RulerSize, h));
    }
    KStudio::SceneEditor* scene = currentScene();
    const QList<KStudio::Guide> guides = scene ? scene->guides() : QList<KStudio::Guide>();
    QVector<QLineF> lines;
    for (int i = 0; i < guides.size(); ++i) {
        // The moving guide still stands at its old place in the scene, so it is left out here and
        // drawn at m_dragPos below.
        if (i == m_movingGuide)
            continue;
        const QPointF p = m_view->mapFromScene(guides[i].position);
        lines.append(guides[i].orientation == 1 ? QLineF(0, p.y(), w, p.y()) : columnLine(p.x(), 0, h));
    }
    painter->drawLines(lines);
    if (m_movingGuide >= 0 || m_creatingGuide) {
        if (m_movingGuide >= 0) {
            if (m_dragOrientation == DragHorizontal)
                painter->drawLine(QLineF(0, m_dragPos.y(), w, m_dragPos.y()));
            else if (m_dragOrientation == DragVertical)
                painter->drawLine(columnLine(m_dragPos.x(), 0, h));
        }
        const QString text = guideReadout();
        const QFont font(QStringLiteral("Arial"), 10);
        const QRect bounds = QFontMetrics(font).boundingRect(text);
        // The readout hangs at the mouse pointer, not at the guide; a text of 40 by 12 gets a box
        // of 50 by 18.
        const QPoint cursor = m_view->viewport()->mapFromGlobal(QCursor::pos());
        const QRectF box(cursor.x(), cursor.y() + 2, bounds.width() + 10, bounds.height() + 6);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 200));
        painter->drawRoundedRect(box, 4, 4);
        painter->setPen(cosmeticPen(Qt::lightGray));
        painter->setBrush(Qt::NoBrush);
        painter->setFont(font);
        painter->drawText(box, Qt::AlignCenter, text);
    }
    painter->restore();
}

void ViewManager::drawDynamicGuides(QPainter* painter)
{
    painter->save();
    ViewPixels pixels(painter);
    plainHints(painter);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(cosmeticPen(Qt::red));
    const double w = m_view->viewport()->width();
    const double h = m_view->viewport()->height();
    QTransform scaling = m_view->transform();
    const QPointF shift = m_view->mapFromScene(QPointF(0, 0)) - QPointF(scaling.dx(), scaling.dy());
    QVector<QRectF> rects;
    for (const KStudio::Guide& guide : m_containGuides) {
        if (guide.indicatorRect.width() == 0 && guide.indicatorRect.height() == 0)
            continue;
        QRectF united = scaling.mapRect(guide.rect.united(guide.indicatorRect)).translated(shift);
        // A line on the far edge would otherwise be lost: with the union from 100 to 200 and the
        // guide at y = 200, the strip from 200 to 201 overlaps it only once the union ends at 201.
        united.setWidth(united.width() + 1);
        united.setHeight(united.height() + 1);
        const QPointF p = m_view->mapFromScene(guide.position);
        const QRectF line = guide.orientation == 1 ? QRectF(0, p.y(), w, 1) : QRectF(p.x(), 0, 1, h);
        // Cutting the one pixel strip to the union keeps the line to the stretch the two
        // rectangles cover instead of the whole view. With its thickness set to zero the pen draws
        // it as a single line.
        QRectF drawn = united.intersected(line);
        if (guide.orientation == 1)
            drawn.setHeight(0);
        else
            drawn.setWidth(0);
        rects.append(drawn);
    }
    painter->drawRects(rects);
    painter->restore();
}

void ViewManager::drawRulers(QPainter* painter)
{
    const QPointF origin = m_view->mapFromScene(QPointF(0, 0));
    // The offset is the view's first pixel counted from the scene origin: with the origin at x =
    // 200 it is -200, and the number 0 lands 200 pixels in. Being set at each paint, it follows
    // scrolling, and a change marks the ruler for rebuilding.
    m_horizontalRuler->setOffset(int(-origin.x()));
    m_verticalRuler->setOffset(int(-origin.y()));
    painter->save();
    ViewPixels pixels(painter);
    painter->setRenderHint(QPainter::Antialiasing, false);
    m_horizontalRuler->paint(*painter);
    m_verticalRuler->paint(*painter);
    painter->setPen(Qt::NoPen);
    // Last, because both rulers have drawn their ends into this square.
    painter->fillRect(QRectF(m_corner.x() + 1, m_corner.y(), m_corner.width() - 2, m_corner.height() - 1),
                      WidgetPalette::window());
    painter->restore();
}
