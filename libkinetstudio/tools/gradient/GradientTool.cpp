/*
 * Routes canvas pointer events to gradient strategies, which do the hit testing, dragging and
 * drawing, while this code decides which strategy is current and which is merely hovered. The map
 * owns the strategies; the current and hovered pointers only borrow from it and are cleared before
 * their target is deleted. activate() has to supply a shape before a fill or stroke gradient is
 * set, because the strategy is created for a shape of that set. A press that hits starts editing,
 * moves then go to the current strategy, and the release ends it.
 */
#include "libkinetstudio/tools/gradient/GradientTool.h"

#include "libkinetstudio/shapes/BaseShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/canvas/view/CanvasBase.h"
#include "libkinetstudio/canvas/view/ViewConverter.h"
#include "libkinetstudio/tools/gradient/ColorStyle.h"

#include <QBitmap>
#include <QPainter>

namespace KStudio {

namespace {

// Two bytes per row times 16 rows gives the 32 bytes that the array reference enforces at compile
// time. Both needle cursors share the hot spot at x 2, y 0, so a redrawn picture has to point
// there.
QCursor needleCursor(const uchar (&bits)[32])
{
    const QBitmap bitmap = QBitmap::fromData(QSize(16, 16), bits, QImage::Format_MonoLSB);
    return QCursor(bitmap, bitmap.createHeuristicMask(false), 2, 0);
}

// Not one of the snap guide's strategies: the guide only stores it while the tool is active.
const SnapGuide::Strategies noSnapStrategy = SnapGuide::Strategies(32);

} // namespace

GradientStrategy* createStrategy(BaseShape* shape, const ColorStyle* style, GradientStrategy::Target target)
{
    if (!shape || !style)
        return nullptr;
    if (style->type == FillStyle::Radial)
        return new RadialGradientStrategy(shape, style, target);
    if (style->type == FillStyle::Linear)
        return new LinearGradientStrategy(shape, style, target);
    return nullptr;
}

QCursor GradientTool::needleArrow()
{
    static const uchar bits[32] = {0x00, 0x00, 0x10, 0x00, 0x20, 0x00, 0x60, 0x00, 0xc0, 0x00, 0xc0,
                                   0x01, 0x80, 0x03, 0x80, 0x07, 0x00, 0x0f, 0x00, 0x1f, 0x00, 0x3e,
                                   0x00, 0x7e, 0x00, 0x7c, 0x00, 0x1c, 0x00, 0x18, 0x00, 0x00};
    return needleCursor(bits);
}

QCursor GradientTool::needleMoveArrow()
{
    static const uchar bits[32] = {0x00, 0x00, 0x10, 0x00, 0x20, 0x00, 0x60, 0x00, 0xc0, 0x00, 0xc0,
                                   0x01, 0x80, 0x03, 0x80, 0x07, 0x10, 0x0f, 0x38, 0x1f, 0x54, 0x3e,
                                   0xfe, 0x7e, 0x54, 0x7c, 0x38, 0x1c, 0x10, 0x18, 0x00, 0x00};
    return needleCursor(bits);
}

GradientTool::GradientTool(CanvasBase* canvas) : ToolBase(canvas) {}

GradientTool::~GradientTool()
{
    // Only the strategies are deleted; the shapes that serve as keys are left alone.
    qDeleteAll(m_strategies);
}

QList<GradientStrategy*> GradientTool::strategies() const
{
    // QMultiMap keeps ascending keys and, within one key, the latest insertion first.
    return m_strategies.values();
}

void GradientTool::activate(ToolBase::ToolActivation, const QSet<BaseShape*>& shapes)
{
    // With no shape the tool reports done() at once and leaves the cursor, the stored shapes and
    // the snap guide as they were.
    if (shapes.isEmpty()) {
        emit done();
        return;
    }
    m_shapes = shapes;
    repaintDecorations();
    useCursor(needleArrow());
    SnapGuide* guide = canvas()->snapGuide();
    // Has to be read before the next line replaces the guide's setting, since deactivate()
    // restores from this copy.
    m_oldSnapStrategies = guide->enabledSnapStrategies();
    guide->enableSnapStrategies(noSnapStrategy);
    guide->reset();
}

void GradientTool::deactivate()
{
    // Both borrowed pointers are reset along with the map. qDeleteAll() leaves the container
    // filled with dangling values, so the clear() after it is needed for a later activation to
    // start empty.
    m_currentStrategy = nullptr;
    m_hoverStrategy = nullptr;
    qDeleteAll(m_strategies);
    m_strategies.clear();
    SnapGuide* guide = canvas()->snapGuide();
    guide->enableSnapStrategies(m_oldSnapStrategies);
    guide->reset();
}

void GradientTool::setFillGradient(const ColorStyle* style)
{
    setGradient(style, GradientStrategy::Fill);
}

void GradientTool::setStrokeGradient(const ColorStyle* style)
{
    setGradient(style, GradientStrategy::Stroke);
}

// Removes the strategies of this target first, then builds the new one, so a null style simply
// ends after the removal. The strategy of the other target is left in place and stays current if
// it was.
void GradientTool::setGradient(const ColorStyle* style, GradientStrategy::Target target)
{
    for (auto it = m_strategies.begin(); it != m_strategies.end();) {
        GradientStrategy* strategy = it.value();
        if (strategy->target() == target) {
            // Forget the pointer before the delete; mouse and paint handlers would otherwise use a
            // destroyed strategy.
            if (strategy == m_currentStrategy)
                m_currentStrategy = nullptr;
            if (strategy == m_hoverStrategy)
                m_hoverStrategy = nullptr;
            delete strategy;
            // erase() returns the following entry, so the iterator advances here without the
            // increment of the other branch.
            it = m_strategies.erase(it);
        } else {
            ++it;
        }
    }
    if (!style || m_shapes.isEmpty())
        return;
    // QSet has no defined order, so with several shapes this takes an arbitrary one.
    BaseShape* shape = *m_shapes.begin();
    GradientStrategy* strategy = createStrategy(shape, style, target);
    if (!strategy)
        return;
    m_strategies.insert(shape, strategy);
    strategy->repaint(*canvas()->viewConverter());
    // A current strategy is chosen only when a single shape is active. If the fill was current and
    // has just been replaced, the pointer is null here and the first entry is the new fill
    // strategy, being the latest insertion; if the stroke was current, it remains so.
    if (m_shapes.size() == 1 && !m_strategies.isEmpty()) {
        if (!m_currentStrategy || !strategies().contains(m_currentStrategy))
            m_currentStrategy = strategies().first();
    }
}

// Returns the first match in map order, or null when no strategy has this target.
GradientStrategy* GradientTool::strategyOf(GradientStrategy::Target target)
{
    for (GradientStrategy* strategy : strategies())
        if (strategy->target() == target)
            return strategy;
    return nullptr;
}

GradientStrategy* GradientTool::fillStrategy()
{
    return strategyOf(GradientStrategy::Fill);
}

GradientStrategy* GradientTool::strokeStrategy()
{
    return strategyOf(GradientStrategy::Stroke);
}

void GradientTool::paint(QPainter& painter)
{
    painter.setBrush(QBrush(Qt::green));
    painter.setPen(QColor(Qt::blue));
    const ViewConverter& converter = *canvas()->viewConverter();
    for (GradientStrategy* strategy : strategies()) {
        painter.save();
        // The current strategy gets a red brush instead of the green one; the surrounding save and
        // restore keep it from leaking into the next strategy.
        if (strategy == m_currentStrategy)
            painter.setBrush(QBrush(Qt::red));
        strategy->paint(painter, converter, strategy == m_currentStrategy);
        painter.restore();
    }
    // The guide is drawn only while a drag is in progress, and after the strategies so that it
    // lies on top of them.
    if (m_currentStrategy && m_currentStrategy->isEditing()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        canvas()->snapGuide()->paint(painter, converter);
        painter.restore();
    }
}

void GradientTool::repaintDecorations()
{
    const ViewConverter& converter = *canvas()->viewConverter();
    for (GradientStrategy* strategy : strategies())
        canvas()->updateCanvas(strategy->boundingRect(converter));
}

// The order gives a handle priority over a stop and a stop priority over the line they may
// overlap, and the first hit ends the test. This is the one place that passes true as the last
// argument; the hover and query tests pass false.
bool GradientTool::hitAndSelect(GradientStrategy* strategy, const QPointF& point)
{
    const ViewConverter& converter = *canvas()->viewConverter();
    return strategy->hitHandle(point, converter, true) || strategy->hitStop(point, converter, true) ||
           strategy->hitLine(point, converter, true);
}

void GradientTool::mousePressEvent(PointerEvent* event)
{
    // Without a current strategy a press does nothing, even over a hovered one.
    if (!m_currentStrategy)
        return;
    if (hitAndSelect(m_currentStrategy, event->point)) {
        m_currentStrategy->setEditing(true);
        canvas()->updateCanvas(QRectF());
        return;
    }
    canvas()->updateCanvas(QRectF());
    // The current strategy missed, so the one found by the last mouse move gets its chance. On a
    // hit it becomes current and is edited by the same press, without a second click.
    if (m_hoverStrategy && hitAndSelect(m_hoverStrategy, event->point)) {
        m_currentStrategy = m_hoverStrategy;
        m_hoverStrategy = nullptr;
        m_currentStrategy->setEditing(true);
        canvas()->updateCanvas(QRectF());
    }
}

void GradientTool::mouseMoveEvent(PointerEvent* event, bool)
{
    // Hover is worked out afresh on each move, so a press never acts on a strategy the pointer has
    // already left.
    m_hoverStrategy = nullptr;
    const ViewConverter& converter = *canvas()->viewConverter();
    QPointF p = event->point;
    if (m_currentStrategy && m_currentStrategy->isEditing()) {
        // Only handles are snapped. Dragged stops and the dragged line receive the raw pointer
        // position.
        if (m_currentStrategy->selection() == GradientStrategy::HandleSelection)
            p = canvas()->snapGuide()->snap(nullptr, p, event->modifiers(),
                                            SnapGuide::SnapOrthogonal | SnapGuide::SnapGrid | SnapGuide::SnapGuideLine);
        m_currentStrategy->handleMouseMove(p, event->modifiers(), converter);
        return;
    }
    // The current strategy is tested first and returns on a hit, leaving the hover pointer null
    // because a press reaches the current strategy anyway.
    if (m_currentStrategy) {
        if (m_currentStrategy->hitHandle(p, converter, false)) {
            useCursor(needleMoveArrow());
            emit statusTextChanged(tr("Drag to move gradient position."));
            return;
        }
        if (m_currentStrategy->hitStop(p, converter, false)) {
            useCursor(needleMoveArrow());
            emit statusTextChanged(tr("Drag to move color stop."));
            return;
        }
        if (m_currentStrategy->hitLine(p, converter, false)) {
            useCursor(QCursor(Qt::SizeAllCursor));
            emit statusTextChanged(tr("Drag to move gradient position. Double click to insert color stop."));
            return;
        }
    }
    const QList<GradientStrategy*> all = strategies();
    // All handles are tried before the lines below, so a handle of a later strategy wins over the
    // line of an earlier one at the same spot.
    for (GradientStrategy* strategy : all) {
        if (strategy->hitHandle(p, converter, false)) {
            m_hoverStrategy = strategy;
            useCursor(needleMoveArrow());
            return;
        }
    }
    for (GradientStrategy* strategy : all) {
        if (strategy->hitLine(p, converter, false)) {
            m_hoverStrategy = strategy;
            useCursor(QCursor(Qt::SizeAllCursor));
            return;
        }
    }
    useCursor(needleArrow());
}

void GradientTool::mouseReleaseEvent(PointerEvent* event)
{
    if (!m_currentStrategy)
        return;
    // The release is handled before the editing flag drops, so the strategy can still tell that a
    // drag was under way.
    m_currentStrategy->handleRelease(event->point, event->modifiers(), *canvas()->viewConverter());
    m_currentStrategy->setEditing(false);
}

void GradientTool::mouseDoubleClickEvent(PointerEvent* event)
{
    // Only the current strategy gains a stop, and the test passes false so that it does not go
    // through the selecting variant.
    if (m_currentStrategy && m_currentStrategy->hitLine(event->point, *canvas()->viewConverter(), false))
        m_currentStrategy->addStop(event->point);
}

bool GradientTool::hitHandle(const QPointF& point)
{
    const ViewConverter& converter = *canvas()->viewConverter();
    for (GradientStrategy* strategy : strategies())
        if (strategy->hitHandle(point, converter, false))
            return true;
    return false;
}

bool GradientTool::hitStop(const QPointF& point)
{
    const ViewConverter& converter = *canvas()->viewConverter();
    for (GradientStrategy* strategy : strategies())
        if (strategy->hitStop(point, converter, false))
            return true;
    return false;
}

bool GradientTool::hitLine(const QPointF& point)
{
    const ViewConverter& converter = *canvas()->viewConverter();
    for (GradientStrategy* strategy : strategies())
        if (strategy->hitLine(point, converter, false))
            return true;
    return false;
}

bool GradientTool::contains(const QPointF& point)
{
    // True if the point hits a handle, stop or line of some strategy, current or not.
    return hitHandle(point) || hitStop(point) || hitLine(point);
}

QPainterPath GradientTool::boundingPath() const
{
    QPainterPath path;
    const ViewConverter& converter = *canvas()->viewConverter();
    for (GradientStrategy* strategy : strategies())
        path.addPath(strategy->boundingPath(converter));
    return path;
}

QRectF GradientTool::boundingRect() const
{
    // Starts as a null rectangle, which united() ignores, so the result is null without strategies
    // and is not stretched to the origin with them.
    QRectF rect;
    const ViewConverter& converter = *canvas()->viewConverter();
    for (GradientStrategy* strategy : strategies())
        rect = rect.united(strategy->boundingRect(converter));
    return rect;
}

} // namespace KStudio
