/*
 * Lays out, hit-tests and draws the overlay of an editable canvas object: eight handles, an
 * anchor, a rotation knob, preset boxes, and the outlines of the point and gradient tools.
 * updateTracker() turns the base rectangle into small rectangles in item coordinates, kept in
 * m_info, which containsTracker(), shape() and drawTracker() then read. draw() picks its branch by
 * the view's tool and, for the handles, maps their centres to device pixels. The handle circles
 * come from cached pictures, made with OpenGL where possible and by plain raster painting
 * otherwise.
 */
#include "libkinetstudio/canvas/TrackerItem.h"

#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/gradient/GradientTool.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolHandle.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"

#include <QFontMetrics>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPaintEngine>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace KStudio {

namespace {

constexpr int KindGroup = 3;
constexpr int KindShape = 103;
constexpr int KindPolygon = 106;

// One setting shared by every item, not one per tracker.
Qt::KeyboardModifiers g_gestureModifier = Qt::AltModifier;

// The range is inclusive, so 104 and 105 count as shapes as well as the two named ends.
bool isShapeKind(int kind)
{
    return kind >= KindShape && kind <= KindPolygon;
}

QRectF centred(const QPointF& c, double w, double h)
{
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

// Cosmetic with width 0 gives a line one device pixel wide, whatever the zoom or the object's
// scale.
QPen darkCosmeticPen()
{
    QPen pen(Qt::darkGray, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

// The rectangle is taken in the painter's current coordinates. Both callers reset the transform
// first, so that the label stays upright and keeps its size on screen.
void drawLabel(QPainter* painter, const QRectF& rect, const QString& text)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 200));
    painter->drawRoundedRect(rect, 4, 4);
    painter->setFont(QFont(QStringLiteral("Arial"), 10));
    painter->setPen(Qt::lightGray);
    painter->drawText(rect, Qt::AlignCenter, text);
    painter->restore();
}

// QTransform orders its types by complexity: none 0, translate 1, scale 2, rotate 4, shear 8,
// project 16. A moved or resized item therefore gives false and a rotated one true; callers use
// this to antialias only lines that may be slanted.
bool moreThanScale(const QTransform& t)
{
    return t.type() > QTransform::TxScale;
}

} // namespace

TrackerItem::TrackerItem() : QGraphicsItem(nullptr)
{
    setAcceptHoverEvents(true);
}

TrackerItem::~TrackerItem()
{
    *m_alive = false;
}

// Gives null when the item is not an editor, so callers test the result before using it. The
// const_cast lets const methods such as shape() reach the editor.
BaseEditor* TrackerItem::object() const
{
    return dynamic_cast<BaseEditor*>(const_cast<TrackerItem*>(this));
}

Qt::KeyboardModifiers TrackerItem::gestureModifier()
{
    return g_gestureModifier;
}

void TrackerItem::setGestureModifier(Qt::KeyboardModifiers modifiers)
{
    // An empty modifier falls back to Alt. Stored as it is, it would make the mask test in
    // isAnchorScaleGesture() true at all times, since 0 & 0 == 0.
    g_gestureModifier = modifiers == Qt::NoModifier ? Qt::KeyboardModifiers(Qt::AltModifier) : modifiers;
}

bool TrackerItem::isCropGesture()
{
    // Alt is asked of the host, and without a library or host the gesture counts as off. Any other
    // modifier is read from Qt and must match exactly: with Control set, Control+Shift is no crop
    // gesture.
    if (g_gestureModifier == Qt::AltModifier) {
        LibKinetStudio* library = LibKinetStudio::instance();
        ISystemManager* host = library ? library->systemManager() : nullptr;
        return host && host->isAltModifier();
    }
    return QGuiApplication::keyboardModifiers() == g_gestureModifier;
}

bool TrackerItem::isAnchorScaleGesture()
{
    // Only the chosen keys must be down and further ones are ignored, so with Control set,
    // Control+Shift passes here although isCropGesture() refuses it.
    return (QGuiApplication::keyboardModifiers() & g_gestureModifier) == g_gestureModifier;
}

// Only the scene's first view is considered. The library's view stands in when that one does not
// implement IGraphicsView, but a scene with no view at all gives null even if the library has one.
IGraphicsView* TrackerItem::view() const
{
    const QGraphicsScene* s = scene();
    if (!s || s->views().isEmpty())
        return nullptr;
    if (auto* host = dynamic_cast<IGraphicsView*>(s->views().first()))
        return host;
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->graphicsView() : nullptr;
}

// Never returns zero, because updateTracker() divides by it. A missing view counts as zoom 1.
double TrackerItem::viewScale() const
{
    const QGraphicsScene* s = scene();
    if (!s || s->views().isEmpty())
        return 1.0;
    const double zoom = s->views().first()->transform().m11();
    return zoom != 0 ? zoom : 1.0;
}

// -1 means that there is no view; shape() relies on this to tell a scene rendered without a
// canvas.
int TrackerItem::toolType() const
{
    IGraphicsView* host = view();
    return host ? int(host->toolType()) : -1;
}

int TrackerItem::lastToolType() const
{
    IGraphicsView* host = view();
    return host ? int(host->lastToolType()) : -1;
}

// An object that is not a node has its anchor at the item's origin.
QPointF TrackerItem::anchorPos() const
{
    auto* node = dynamic_cast<NodeEditor*>(object());
    return node ? node->anchor() : QPointF();
}

// nativeRect is left alone, though shape() uses it for the point and gradient tools.
void TrackerItem::setBaseRect(const QRectF& rect)
{
    m_info.baseRect = rect;
    m_info.trackerRect = rect;
    updateTracker();
}

// Works in item coordinates and must run again after a change of base rectangle, anchor, zoom or
// scale, since the stored rectangles depend on all four.
void TrackerItem::updateTracker()
{
    auto* node = dynamic_cast<NodeEditor*>(object());
    const QVector2D scale = node ? node->scale() : QVector2D(1, 1);
    const double zoom = viewScale();
    // The absolute value keeps sizes positive for a mirrored object, and a zero scale becomes 1 to
    // avoid dividing by zero.
    const double sx = std::abs(scale.x()) > 0 ? std::abs(scale.x()) : 1.0;
    const double sy = std::abs(scale.y()) > 0 ? std::abs(scale.y()) : 1.0;
    // Dividing by zoom and scale cancels both, so a handle keeps its size on screen. With a handle
    // size of 10, zoom 2 and scale 0.5 the local size is 10 / 2 / 0.5 = 10, which shows as 10 *
    // 0.5 * 2 = 10 pixels.
    const double gx = m_handleSize / zoom / sx, gy = m_handleSize / zoom / sy;
    const QRectF& r = m_info.baseRect;
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // Clockwise from the top left: even indices are corners, odd ones edge middles. The index is
    // also the hit code that containsTracker() returns and the value drawTracker() compares with
    // the status, so the order must not change on its own.
    const QPointF centres[8] = {{x, y},         {x + w / 2, y},     {x + w, y}, {x + w, y + h / 2},
                                {x + w, y + h}, {x + w / 2, y + h}, {x, y + h}, {x, y + h / 2}};
    for (int i = 0; i < 8; ++i)
        m_info.handleRects[i] = centred(centres[i], gx, gy);
    m_info.anchorRect = centred(anchorPos(), gx, gy);
    // The knob rests a quarter of the width to the right of the anchor. During a rotation it is
    // not put back there, so a position set by the gesture survives this call.
    if (!m_info.rotating)
        m_info.rotateRect = m_info.anchorRect.translated(w * 0.25, 0);
    const double bx = m_presetBoxSize / zoom / sx, by = m_presetBoxSize / zoom / sy;
    const QPointF c(x + w / 2, y + h / 2);
    // Four boxes meet at the centre of the base rectangle, clockwise from the top left. Their
    // index is compared with the preset's placement in drawTracker().
    m_info.presetBoxes[0] = QRectF(c.x() - bx, c.y() - by, bx, by);
    m_info.presetBoxes[1] = QRectF(c.x(), c.y() - by, bx, by);
    m_info.presetBoxes[2] = QRectF(c.x(), c.y(), bx, by);
    m_info.presetBoxes[3] = QRectF(c.x() - bx, c.y(), bx, by);
}

// Ten entries in fixed order: the eight handles, then the anchor at index 8 and the knob at index
// 9.
QList<QRectF> TrackerItem::handleRects() const
{
    QList<QRectF> list;
    for (const QRectF& r : m_info.handleRects)
        list.append(r);
    list.append(m_info.anchorRect);
    list.append(m_info.rotateRect);
    return list;
}

// Returns 0 to 7 for a handle or one of the Hit codes. The order of the tests is the priority
// where areas overlap: handles, knob, path handle, path segment, gradient.
int TrackerItem::containsTracker(const QPointF& point)
{
    BaseEditor* self = object();
    if (self && self->isLocked())
        return HitNone;
    // The zoom may have changed since the last layout, and with it the local size of the handles.
    updateTracker();
    for (int i = 0; i < 8; ++i)
        if (m_info.handleRects[i].contains(point))
            return i;
    if (m_info.rotateRect.contains(point))
        return HitRotate;
    // The two path tests look at what the path tool has active and not at the point, so that state
    // must be up to date before this call.
    if (pathTool && pathTool->activeHandle())
        return HitPathHandle;
    if (pathTool && pathTool->activeSegment())
        return HitPathSegment;
    if (gradientTool && gradientTool->contains(point))
        return HitGradient;
    return HitNone;
}

// Ends a gesture but keeps the rectangles; the knob returns to its resting place with the next
// updateTracker().
void TrackerItem::resetTrackerInfo()
{
    m_info.status = StatusIdle;
    m_info.rotating = false;
    m_info.dragging = false;
}

PathToolSelection* TrackerItem::pathToolSelection() const
{
    // The cast is unchecked: it holds only as long as the path tool's selection is a
    // PathToolSelection.
    return pathTool ? static_cast<PathToolSelection*>(pathTool->selection()) : nullptr;
}

QRectF TrackerItem::boundingRect() const
{
    BaseEditor* self = object();
    // A locked or contentless item reports an empty rectangle far off.
    if ((self && self->isLocked()) || (flags() & ItemHasNoContents))
        return QRectF(-9999, -9999, 0, 0);
    if (m_originalBoundingRect)
        return m_info.baseRect;
    return shape().boundingRect();
}

QPainterPath TrackerItem::shape() const
{
    // A scene rendered on the engine's processing thread asks for bounds there: the object's own
    // rectangle, without the view, the tools or the cached outline of the user-interface thread.
    if (const QGraphicsScene* s = scene(); s && QThread::currentThread() != s->thread()) {
        QPainterPath own;
        own.addRect(m_info.baseRect);
        return own;
    }
    int tool = -1;
    {
        // The engine renders the canvas holding this mutex; only the tool is read under it.
        CanvasLocker lock;
        tool = toolType();
    }
    QPainterPath path;
    // The rectangles added below overlap. With the winding rule the overlaps stay inside the
    // shape, whereas the odd-even rule would punch holes in it.
    path.setFillRule(Qt::WindingFill);
    if (tool < 0) {
        // No canvas view (a scene rendered by its player): the object's own rectangle, so that
        // rendering still reaches it; nothing hits it without a view anyway.
        path.addRect(m_info.baseRect);
        return path;
    }
    const int g = int(m_handleSize * viewScale());
    BaseEditor* self = object();
    const int kind = self ? self->editorType() : 0;
    if (tool == ToolSelect) {
        path.addRect(m_info.baseRect.adjusted(-g, -g, g, g));
        if (isSelected()) {
            path.addRect(m_info.anchorRect);
            path.addRect(m_info.rotateRect);
            for (const QRectF& r : m_info.handleRects)
                path.addRect(r);
            if (isShapeKind(kind)) {
                auto* shape = dynamic_cast<ShapeEditor*>(self);
                const VirtualPreset preset = shape ? shape->virtualPreset() : VirtualPreset();
                // Both values must be set, that is not negative, before the preset boxes become
                // part of the shape.
                if (preset.layoutType >= 0 && preset.layoutIndex >= 0)
                    for (const QRectF& r : m_info.presetBoxes)
                        path.addRect(r);
            }
        }
        return path;
    }
    if (tool == ToolEditPoint || tool == ToolEditGradient) {
        if (!pathTool) {
            path.addRect(m_info.nativeRect.adjusted(-g, -g, g, g));
            if (tool == ToolEditGradient && gradientTool)
                path.addPath(gradientTool->boundingPath());
            return path;
        }
        // The side is 2g - 1: with g = 8 the square runs from 8 before the point to 7 after it.
        auto square = [g](const QPointF& p) { return QRectF(p.x() - g, p.y() - g, 2 * g - 1, 2 * g - 1); };
        QList<QRectF> squares;
        if (PathToolSelection* selection = pathToolSelection()) {
            for (PathPoint* p : selection->selectedPoints()) {
                squares.append(square(p->point()));
                if (p->activeControlPoint1())
                    squares.append(square(p->controlPoint1()));
                if (p->activeControlPoint2())
                    squares.append(square(p->controlPoint2()));
            }
        }
        // With a handle active or a segment clicked, one large box replaces the outline. It
        // reaches at least 3g beyond the native rectangle, g from the first step and 2g from the
        // second, so 24 units for g = 8.
        if (pathTool->activeHandle() || pathTool->clickedSegment()) {
            QRectF united = m_info.nativeRect.adjusted(-g, -g, g, g);
            for (const QRectF& r : squares)
                united |= r;
            path.addRect(united.adjusted(-2 * g, -2 * g, 2 * g, 2 * g));
        } else {
            auto* shape = dynamic_cast<ShapeEditor*>(self);
            const QPainterPath outline = shape && shape->pathShape() ? shape->pathShape()->outline() : QPainterPath();
            if (outline != m_grownOutlineSource) {
                m_grownOutline = DrawUtils::growPath(outline, g);
                m_grownOutlineSource = outline;
            }
            path.addPath(m_grownOutline);
            for (const QRectF& r : squares)
                path.addRect(r);
        }
        if (tool == ToolEditGradient && gradientTool)
            path.addPath(gradientTool->boundingPath());
        path.setFillRule(Qt::WindingFill);
        return path;
    }
    path.addRect(m_info.baseRect.adjusted(-g, -g, g, g));
    return path;
}

// The item paints nothing itself; the overlay appears only when draw() is called.
void TrackerItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

// ---- drawing

void TrackerItem::draw(QPainter* painter)
{
    // Without a view there is no tool to choose a branch by, so nothing is drawn.
    if ((flags() & ItemHasNoContents) || !view() || !painter)
        return;
    BaseEditor* self = object();
    if (!self)
        return;
    const QRectF& r = m_info.baseRect;
    // The crossed frame comes before the selection test, so preview types show it even when
    // unselected or locked.
    if (self->isPreviewType()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->setPen(darkCosmeticPen());
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        painter->drawLine(r.topLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomLeft());
        painter->restore();
    }
    if (!self->isSelected() || self->isLocked())
        return;
    const int t = toolType(), l = lastToolType();
    // The hand tool keeps the overlay of the tool used before it, so panning does not make the
    // handles vanish.
    const bool hand = t == ToolHand;
    if (t == ToolSelect || (hand && l == ToolSelect)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, moreThanScale(transform()));
        painter->setPen(darkCosmeticPen());
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        // The world transform is saved before the reset because the two calls below draw in device
        // pixels and use it to map their points.
        const QTransform world = painter->worldTransform();
        painter->resetTransform();
        drawTracker(painter, world);
        drawInfo(painter, world);
        painter->setWorldTransform(world);
        painter->restore();
    } else if ((t == ToolEditPoint || (hand && l == ToolEditPoint)) && pathTool) {
        painter->save();
        QPen red(Qt::red, 0);
        red.setCosmetic(true);
        painter->setPen(red);
        painter->setBrush(Qt::NoBrush);
        painter->setRenderHint(QPainter::Antialiasing, true);
        if (auto* shape = dynamic_cast<ShapeEditor*>(self); shape && shape->pathShape())
            painter->drawPath(shape->pathShape()->outline());
        pathTool->paint(*painter);
        auto* handle = dynamic_cast<PointHandle*>(pathTool->activeHandle());
        if (m_controlPointIndex >= 0 && handle && handle->activePoint()) {
            const QString text = QObject::tr("Control Point : ") + QString::number(m_controlPointIndex + 1);
            const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 10));
            const int w = metrics.horizontalAdvance(text), h = metrics.height();
            // The point must be mapped before the transform is reset. For a text 100 wide and 16
            // high the label is 110 by 22, centred below the point and 17 pixels down.
            const QPointF p = painter->worldTransform().map(handle->activePoint()->point());
            const QTransform world = painter->worldTransform();
            painter->resetTransform();
            drawLabel(painter, QRectF(p.x() - w / 2 - 5, p.y() + 17, w + 10, h + 6), text);
            painter->setWorldTransform(world);
        }
        painter->restore();
    } else if ((t == ToolEditGradient || (hand && l == ToolEditGradient)) && gradientTool) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        gradientTool->paint(*painter);
        painter->restore();
    }
}

namespace {

const QColor kHandleFills[3] = {QColor(255, 255, 255, 200), QColor(0, 255, 0, 200), QColor(255, 0, 0, 200)};

// The inset of half a unit keeps the outline within the picture: a size of 10 gives a circle from
// 0.5 to 9.5.
void paintHandle(QPainter& p, double ratio, double size, const QColor& fill)
{
    p.scale(ratio, ratio);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(darkCosmeticPen());
    p.setBrush(fill);
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
}

} // namespace

// On an OpenGL surface the circles are drawn once into a multisampled buffer with the driver's
// largest sample count and resolved into plain buffers, then read back as pictures. Within a
// paint the painter's native painting brackets the work; outside one the caller's current
// context is used and its default frame buffer bound again.
bool TrackerItem::makeGLHandleImages(HandleImages& made, double ratio, QPainter* painter)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QPaintEngine* engine = painter ? painter->paintEngine() : nullptr;
    // A given painter must itself paint through OpenGL; a current context alone is not enough.
    // Leaving here is possible because native painting has not begun yet.
    if (!context || (painter && (!engine || engine->type() != QPaintEngine::OpenGL2)))
        return false;
    if (painter)
        painter->beginNativePainting();
    const int n = int(kHandleSize * ratio);
    GLint samples = 0;
    context->functions()->glGetIntegerv(GL_MAX_SAMPLES, &samples);
    QOpenGLFramebufferObjectFormat format;
    format.setSamples(std::max(0, int(samples)));
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA8);
    QImage images[3];
    bool drawn = true;
    int resolvedSamples = 0;
    {
        QOpenGLFramebufferObject multisampled(n, n, format);
        QOpenGLFramebufferObjectFormat plainFormat;
        plainFormat.setTextureTarget(GL_TEXTURE_2D);
        plainFormat.setInternalTextureFormat(GL_RGBA8);
        for (int i = 0; i < 3 && drawn; ++i) {
            if (!multisampled.isValid() || !multisampled.bind()) {
                // Failure leaves the loop instead of the method, so that the frame buffer is
                // rebound and native painting ended below.
                drawn = false;
                break;
            }
            context->functions()->glViewport(0, 0, n, n);
            context->functions()->glClearColor(0, 0, 0, 0);
            context->functions()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            {
                // This block ends the painter, and so completes its drawing, before the buffer is
                // released and resolved.
                QOpenGLPaintDevice device(n, n);
                QPainter p(&device);
                paintHandle(p, ratio, kHandleSize, kHandleFills[i]);
            }
            multisampled.release();
            QOpenGLFramebufferObject resolved(n, n, plainFormat);
            // The samples have to be merged into a plain buffer before they can be read back as a
            // picture.
            QOpenGLFramebufferObject::blitFramebuffer(&resolved, &multisampled, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            images[i] = ImageOps::converted(resolved.toImage(false), QImage::Format_ARGB32_Premultiplied);
            images[i].setDevicePixelRatio(ratio);
        }
        // At least 1, because 0 marks pictures made without OpenGL.
        resolvedSamples = std::max(1, int(multisampled.format().samples()));
    }
    // Back to the surface the view paints on.
    if (QOpenGLFramebufferObject::hasOpenGLFramebufferObjects())
        QOpenGLFramebufferObject::bindDefault();
    if (painter)
        painter->endNativePainting();
    if (!drawn)
        return false;
    // The result is filled only after all three pictures succeed, so a failure leaves the earlier
    // set whole.
    made.ratio = ratio;
    made.samples = resolvedSamples;
    for (int i = 0; i < 3; ++i)
        made.images[i] = images[i];
    return true;
}

void TrackerItem::makePlainHandleImages(HandleImages& made, double ratio)
{
    const int n = int(kHandleSize * ratio);
    made.ratio = ratio;
    made.samples = 0;
    for (int i = 0; i < 3; ++i) {
        QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        paintHandle(p, ratio, kHandleSize, kHandleFills[i]);
        p.end();
        // Set only after painting: paintHandle() has already scaled by the ratio, and QPainter
        // would scale again on an image that carried it, making 4 times the size at ratio 2.
        image.setDevicePixelRatio(ratio);
        made.images[i] = image;
    }
}

// Each kind keeps one set, for the last ratio used, and a different ratio replaces it. The
// returned reference points into that cache, so its contents may change with a later call. If the
// OpenGL attempt fails, the plain set is used and the next call tries OpenGL again.
const TrackerItem::HandleImages& TrackerItem::handleImages(double ratio, bool gl, QPainter* painter)
{
    // User-interface thread only, as every paint.
    static HandleImages onGL, plain;
    const bool glMade = !onGL.images[0].isNull() && onGL.ratio == ratio;
    if (gl && (glMade || makeGLHandleImages(onGL, ratio, painter)))
        return onGL;
    if (plain.images[0].isNull() || plain.ratio != ratio)
        makePlainHandleImages(plain, ratio);
    return plain;
}

// Fills the cache outside a paint. An OpenGL context that is current at the call selects the
// OpenGL pictures.
void TrackerItem::prepareHandleImages(double ratio)
{
    handleImages(ratio, QOpenGLContext::currentContext() != nullptr, nullptr);
}

// Expects the painter's transform to be reset already; world is the transform it had before.
void TrackerItem::drawTracker(QPainter* painter, const QTransform& world)
{
    BaseEditor* self = object();
    // The second fill marks the crop gesture, which groups do not show.
    const bool altLook = isCropGesture() && self && self->editorType() != KindGroup;
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPaintEngine* engine = painter->paintEngine();
    const bool gl = engine && engine->type() == QPaintEngine::OpenGL2 && QOpenGLContext::currentContext();
    const HandleImages& circles = handleImages(ratio, gl, painter);
    m_handleSamples = circles.samples;
    const QImage* images = circles.images;
    const int size = int(m_handleSize);
    for (int i = 0; i < 8; ++i) {
        // Only the centre is mapped and the picture is drawn around it in pixels, so handles stay
        // upright and equal in size on a rotated or stretched object.
        const QPointF c = world.map(m_info.handleRects[i].center());
        int image = altLook ? 1 : 0;
        // The handle being dragged takes the third fill, which wins over the crop look. During a
        // rotation no handle is marked.
        if (i == m_info.status && !m_info.rotating && m_info.dragging)
            image = 2;
        painter->drawImage(QRect(int(c.x() - m_handleSize / 2), int(c.y() - m_handleSize / 2), size, size),
                           images[image]);
    }
    const QPointF anchor = world.map(m_info.anchorRect.center());
    const QPointF rotate = world.map(m_info.rotateRect.center());
    painter->setRenderHint(QPainter::Antialiasing, moreThanScale(transform()));
    painter->setPen(darkCosmeticPen());
    painter->drawLine(anchor, rotate);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const bool active = m_info.rotating && m_info.dragging;
    const QImage& knob = images[active ? 2 : 0];
    painter->drawImage(QRect(int(anchor.x() - m_handleSize / 2), int(anchor.y() - m_handleSize / 2), size, size), knob);
    painter->drawImage(QRect(int(rotate.x() - m_handleSize / 2), int(rotate.y() - m_handleSize / 2), size, size), knob);
    if (active) {
        painter->setBrush(Qt::NoBrush);
        // The circle is centred on the anchor and passes through the knob: with a knob 30 across
        // and 40 down from the anchor the radius is 50.
        const double radius = QLineF(anchor, rotate).length();
        painter->drawEllipse(anchor, radius, radius);
    }
    if (self && isShapeKind(self->editorType()) && self->isExported()) {
        auto* shape = dynamic_cast<ShapeEditor*>(self);
        // -1 matches no box, so without a shape editor none is marked as chosen.
        const int chosen = shape ? shape->virtualPreset().placement : -1;
        painter->setPen(Qt::NoPen);
        // Boxes that touch in the layout are drawn 5 pixels smaller, which leaves a gap between
        // neighbours.
        const double box = m_presetBoxSize - 5;
        for (int i = 0; i < 4; ++i) {
            const QPointF c = world.map(m_info.presetBoxes[i].center());
            QColor color(255, 255, 255, 128);
            // The chosen box is tested first, so hovering over it does not weaken its colour.
            if (i == chosen)
                color = QColor(255, 0, 0, 128);
            else if (i == m_hoverPresetBox)
                color = QColor(255, 0, 0, 64);
            painter->fillRect(QRectF(c.x() - box / 2, c.y() - box / 2, box, box), color);
        }
    }
}

QString TrackerItem::rotationText(double radians)
{
    // Rounded half away from zero.
    const long degrees = std::lround(DrawUtils::radianToDegree(radians));
    return QStringLiteral("z : ") + QString::number(degrees) + QChar(0x02DA);
}

void TrackerItem::drawInfo(QPainter* painter, const QTransform& world)
{
    if (!m_info.rotating || !m_info.dragging)
        return;
    auto* node = dynamic_cast<NodeEditor*>(object());
    const QString text = rotationText(node ? node->rotate().z() : 0);
    // The offset is added after mapping, so the label sits 10 pixels right of and 5 below the
    // cursor point at any zoom.
    const QPointF p = world.map(m_info.cursorPoint) + QPointF(10, 5);
    drawLabel(painter, QRectF(p, QSizeF(55, 14)), text);
}

} // namespace KStudio
