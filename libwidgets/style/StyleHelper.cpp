/*
 * Supplies the shared tools of the style: cache keys, counted lookups in QPixmapCache, dial
 * geometry and painting, and nine-patch drawing. CachedPainter ties the cache parts together: it
 * builds a key with uniqueName, and on a miss lets the caller draw into an image that its
 * destructor shows and stores. drawDial uses it for the dial's body and paints the ticks and the
 * knob directly, since those depend on values that the key leaves out. Lookups made through
 * findCached update one set of counters.
 */
#include "libwidgets/style/StyleHelper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyleOption>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace StyleHelper {

namespace {

// Writes the low byte first and, within each byte, the low digit first, so a 32-bit 0x1234 becomes
// 43210000. The text serves as a key, not for reading. Its width is fixed by the type, which keeps
// neighbouring fields in a key from running together.
template <typename T>
QString hexOf(T value)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(int(sizeof(T)) * 2);
    for (size_t i = 0; i < sizeof(T); ++i) {
        const unsigned byte = unsigned(value >> (8 * i)) & 0xffu;
        text += QLatin1Char(digits[byte & 0xf]);
        text += QLatin1Char(digits[byte >> 4]);
    }
    return text;
}

// Changed without a lock, so lookups and resets belong on one thread.
CacheCounters g_counters;

} // namespace

QString hexText(quint32 value) { return hexOf(value); }
QString hexText(quint64 value) { return hexOf(value); }

// The key covers state, direction, active sub-controls, palette and size, plus button symbols,
// enabled steps and frame for a spin box. Whatever is cached under it must depend on nothing else:
// a picture that shows a slider position or a text would be reused wrongly. The position of the
// rectangle is left out on purpose, so one picture serves equal controls in different places. The
// option must not be null.
QString uniqueName(const QString& key, const QStyleOption* option, const QSize& size)
{
    const auto* complex = qstyleoption_cast<const QStyleOptionComplex*>(option);
    QString name = key;
    name += hexText(quint32(option->state));
    name += hexText(quint32(option->direction));
    name += hexText(quint32(complex ? uint(complex->activeSubControls) : 0u));
    name += hexText(quint64(option->palette.cacheKey()));
    name += hexText(quint32(size.width()));
    name += hexText(quint32(size.height()));
    if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
        name += hexText(quint32(spin->buttonSymbols));
        name += hexText(quint32(uint(spin->stepEnabled)));
        name += QLatin1Char(spin->frame ? '1' : '0');
    }
    return name;
}

// Returns its input; the device pixel ratio is applied where newStylePixmap and CachedPainter size
// their buffers.
double dpiScaled(double value) { return value; }

bool isInstanceOf(QObject* object, QAccessible::Role role)
{
    if (!object)
        return false;
    // Qt may create the interface on this call and keeps ownership of it, so it isn't deleted
    // here. An object without one matches no role.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface && iface->role() == role;
}

bool hasAncestor(QObject* object, QAccessible::Role role)
{
    if (!object)
        return false;
    // The walk starts at the parent, so the object's own role doesn't count.
    for (QObject* parent = object->parent(); parent; parent = parent->parent())
        if (isInstanceOf(parent, role))
            return true;
    return false;
}

int calcBigLineSize(int radius)
{
    int size = radius / 6;
    // The order matters: the limit of half the radius comes last and wins on small dials. Radius
    // 60 gives 10, radius 12 is raised from 2 to 4, and radius 6 is raised to 4 and then cut to 3.
    size = std::max(size, 4);
    size = std::min(size, radius / 2);
    return size;
}

// Gives the direction from p2 to p1 in degrees, clockwise on screen with 0 pointing right. From
// (0, 0) to (1, 1) it is 225, and with the points swapped 45. Results run from above -90 up to 270
// and aren't normalised to 0 to 360.
double angle(const QPointF& p1, const QPointF& p2)
{
    // A vertical line is handled apart because the slope below would divide by zero. Two equal
    // points also end here and give 90.
    if (p1.x() == p2.x())
        return p1.y() < p2.y() ? 270.0 : 90.0;
    const QPointF& a = p1.x() < p2.x() ? p1 : p2;
    const QPointF& b = p1.x() < p2.x() ? p2 : p1;
    const double deg = qRadiansToDegrees(std::atan(-(b.y() - a.y()) / (b.x() - a.x())));
    return p1.x() < p2.x() ? 180.0 - deg : -deg;
}

// Returns the tick marks as pairs of points, inner end first, in the form QPainter::drawLines
// takes. Only the size of the rectangle is used, so the points assume a dial whose top left corner
// is at (0, 0).
QPolygonF calcLines(const QStyleOptionSlider* dial)
{
    QPolygonF points;
    const int ns = dial->tickInterval;
    if (ns == 0)
        return points;
    // Rounds up, so a range of 0 to 100 with interval 30 gives 4 notches and 5 ticks.
    int notches = (dial->maximum + ns - 1 - dial->minimum) / ns;
    if (notches <= 0)
        return points;
    // Limits the number of ticks on a long range by counting as if it spanned 1,000. The first
    // test catches a difference that has wrapped or a reversed range.
    if (dial->maximum < dial->minimum || dial->maximum - dial->minimum > 1000)
        notches = (ns + 999) / ns;
    const int w = dial->rect.width();
    const int h = dial->rect.height();
    const qreal r = qreal(std::min(w, h) / 2);
    const int big = calcBigLineSize(int(r));
    const int small = big / 2;
    const QPointF centre(w / 2 + 0.5, h / 2 + 0.5);
    // A page step of 0 would make the remainder below divide by zero.
    const int pageStep = dial->pageStep ? dial->pageStep : 1;
    points.resize(2 + 2 * notches);
    for (int i = 0; i <= notches; ++i) {
        // A wrapping dial starts at the bottom and goes clockwise through a full circle. Otherwise
        // the ticks run clockwise from 240 degrees through 300 degrees to -60, which leaves a gap
        // at the bottom.
        const qreal a = dial->dialWrapping ? M_PI * 3 / 2 - i * 2 * M_PI / notches
                                           : (M_PI * 8 - i * 10 * M_PI / notches) / 6;
        const qreal c = std::cos(a);
        const qreal s = std::sin(a);
        // Ticks on a multiple of the page step, and the first one, get the long line; the others
        // are half as long and end one pixel further in.
        if (i == 0 || ((ns * i) % pageStep) == 0) {
            // The sine is subtracted because y grows downwards on screen.
            points[2 * i] = centre + QPointF((r - big) * c, -(r - big) * s);
            points[2 * i + 1] = centre + QPointF(r * c, -r * s);
        } else {
            points[2 * i] = centre + QPointF((r - 1 - small) * c, -(r - 1 - small) * s);
            points[2 * i + 1] = centre + QPointF((r - 1) * c, -(r - 1) * s);
        }
    }
    return points;
}

// Maps the slider position to a point on the same arc as calcLines, at the given fraction of the
// length left inside the tick marks. For a 100 x 100 dial with range 0 to 100, position 50 and no
// wrapping, the angle is straight up; the length is 50 - 8 - 3 = 39, so fraction 0.70 gives (50,
// 22.7).
QPointF dialPointAt(const QStyleOptionSlider* dial, qreal fraction)
{
    const int w = dial->rect.width();
    const int h = dial->rect.height();
    const int s = std::min(w, h) / 2;
    const int p = dial->upsideDown ? dial->sliderPosition : dial->maximum - dial->sliderPosition;
    qreal a;
    // An empty range would divide by zero below; the handle then points straight up.
    if (dial->maximum == dial->minimum)
        a = M_PI / 2;
    else if (dial->dialWrapping)
        a = M_PI * 3 / 2 - (p - dial->minimum) * 2 * M_PI / (dial->maximum - dial->minimum);
    else
        a = (M_PI * 8 - (p - dial->minimum) * 10 * M_PI / (dial->maximum - dial->minimum)) / 6;
    const qreal length = (s - calcBigLineSize(s) - 3) * fraction;
    return QPointF(w / 2.0 + length * std::cos(a), h / 2.0 - length * std::sin(a));
}

void drawDial(const QStyleOptionSlider* option, QPainter* painter)
{
    QColor button = option->palette.button().color();
    const int w = option->rect.width();
    const int h = option->rect.height();
    const bool enabled = option->state & QStyle::State_Enabled;
    qreal r = qreal(std::min(w, h) / 2);
    // Two percent is taken off so the body stays inside the rectangle. The tick marks don't use
    // this reduced radius.
    r -= r / 50;
    const qreal ps = r / 20;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (option->subControls & QStyle::SC_DialTickmarks) {
        painter->setPen(option->palette.dark().color().darker(120));
        painter->drawLines(calcLines(option));
    }

    // Limits the saturation and lifts the value to at least 180, so the dial stands out on a dark
    // palette: a button grey of 60 is drawn from 180.
    button.setHsv(button.hue(), std::min(140, button.saturation()), std::max(180, button.value()),
                  255);
    {
        // The inner scope matters: the destructor of cached puts a newly drawn body on the
        // painter, and this must happen before the knob is painted over it. On a hit the body is
        // already on the painter and the drawing is skipped.
        CachedPainter cached(painter, QStringLiteral("qdial"), option, option->rect);
        if (QPainter* p = cached.painter()) {
            p->setRenderHint(QPainter::Antialiasing);
            // Coordinates must come from cached.rect(), since the body may be drawn into an image
            // with its own origin.
            const QRect rect = cached.rect();
            const qreal d = r / 6;
            const qreal dx = rect.x() + d + (w - 2 * r) / 2 + 1;
            const qreal dy = rect.y() + d + (h - 2 * r) / 2 + 1;
            const QRectF br(dx + 0.5, dy + 0.5, int(r * 2 - 2 * d - 2), int(r * 2 - 2 * d - 2));
            if (enabled) {
                const qreal ss = std::max(1.0, ps / 2);
                const QRectF shadowRect = br.adjusted(-2 * ss, -2 * ss, 2 * ss, 2 * ss);
                QRadialGradient shadow(shadowRect.center(), shadowRect.width() / 2.0,
                                       shadowRect.center());
                shadow.setColorAt(qreal(0.91), QColor(0, 0, 0, 40));
                shadow.setColorAt(qreal(1.0), Qt::transparent);
                p->setBrush(shadow);
                p->setPen(Qt::NoPen);
                // The shadow is shifted right and down by ss, and the shift is undone at once so
                // the body stays centred.
                p->translate(ss, ss);
                p->drawEllipse(shadowRect);
                p->translate(-ss, -ss);
                QRadialGradient gradient(br.center().x() - br.width() / 3, dy, br.width() * 1.3,
                                         br.center().x(), br.top());
                gradient.setColorAt(0, button.lighter(110));
                // The two stops lie almost together, which gives a visible edge across the middle
                // in place of a smooth blend.
                gradient.setColorAt(qreal(0.5), button);
                gradient.setColorAt(qreal(0.501), button.darker(102));
                gradient.setColorAt(1, button.darker(115));
                p->setBrush(gradient);
            } else {
                p->setBrush(Qt::NoBrush);
            }
            p->setPen(QPen(button.darker(280)));
            p->drawEllipse(br);
            p->setBrush(Qt::NoBrush);
            p->setPen(button.lighter(110));
            p->drawEllipse(br.adjusted(1, 1, -1, -1));
            // The focus ring may go into the cached picture because both the state and the palette
            // are part of the key.
            if (option->state & QStyle::State_HasFocus) {
                QColor highlight = option->palette.highlight().color();
                highlight.setHsv(highlight.hue(), std::min(160, highlight.saturation()),
                                 std::max(230, highlight.value()));
                highlight.setAlpha(127);
                p->setPen(QPen(highlight, 2.0));
                p->setBrush(Qt::NoBrush);
                p->drawEllipse(br.adjusted(-1, -1, 1, 1));
            }
        }
    }

    const QPointF q = dialPointAt(option, qreal(0.70));
    QColor knob = button.lighter(104);
    knob.setAlphaF(qreal(0.8));
    const qreal ds = r / qreal(7.0);
    const QRectF knobRect(q.x() - ds, q.y() - ds, 2 * ds, 2 * ds);
    QRadialGradient knobGradient(knobRect.center().x() + knobRect.width() / 2,
                                 knobRect.center().y() + knobRect.width(), knobRect.width() * 2,
                                 knobRect.center().x(), knobRect.center().y());
    knobGradient.setColorAt(1, knob.darker(140));
    knobGradient.setColorAt(qreal(0.4), knob.darker(120));
    knobGradient.setColorAt(0, knob.darker(110));
    // ps is a twentieth of the radius, so this pointer line appears only when r exceeds 60, which
    // takes a dial at least 124 pixels across.
    if (ps > 3) {
        painter->setPen(QPen(QColor(0, 0, 0, 25), ps));
        painter->drawLine(dialPointAt(option, qreal(0.90)), dialPointAt(option, qreal(0.96)));
    }
    painter->setBrush(knobGradient);
    painter->setPen(QColor(255, 255, 255, 150));
    painter->drawEllipse(knobRect.adjusted(-1, -1, 1, 1));
    painter->setPen(QColor(0, 0, 0, 80));
    painter->drawEllipse(knobRect);
    painter->restore();
}

// Draws a nine-patch: corners keep their size, edges stretch along one axis and the centre
// stretches along both. With borders of 6, a 30 x 30 pixmap has an 18 x 18 centre. A border of 0
// skips its strip and corners. The target must be at least left + right wide and top + bottom
// high, or the stretched parts get negative sizes.
void drawBorderPixmap(const QPixmap& pixmap, QPainter* painter, const QRect& rect, int left,
                      int top, int right, int bottom)
{
    const QSize size = pixmap.size();
    const int pw = size.width();
    const int ph = size.height();
    if (top > 0) {
        painter->drawPixmap(QRect(rect.left() + left, rect.top(), rect.width() - right - left, top),
                            pixmap, QRect(left, 0, pw - right - left, top));
        if (left > 0)
            painter->drawPixmap(QRect(rect.left(), rect.top(), left, top), pixmap,
                                QRect(0, 0, left, top));
        if (right > 0)
            painter->drawPixmap(QRect(rect.left() + rect.width() - right, rect.top(), right, top),
                                pixmap, QRect(pw - right, 0, right, top));
    }
    if (left > 0)
        painter->drawPixmap(QRect(rect.left(), rect.top() + top, left, rect.height() - top - bottom),
                            pixmap, QRect(0, top, left, ph - bottom - top));
    painter->drawPixmap(QRect(rect.left() + left, rect.top() + top, rect.width() - right - left,
                              rect.height() - bottom - top),
                        pixmap, QRect(left, top, pw - right - left, ph - bottom - top));
    if (right > 0)
        painter->drawPixmap(QRect(rect.left() + rect.width() - right, rect.top() + top, right,
                                  rect.height() - top - bottom),
                            pixmap, QRect(pw - right, top, right, ph - bottom - top));
    if (bottom > 0) {
        painter->drawPixmap(QRect(rect.left() + left, rect.top() + rect.height() - bottom,
                                  rect.width() - right - left, bottom),
                            pixmap, QRect(left, ph - bottom, pw - right - left, bottom));
        if (left > 0)
            painter->drawPixmap(QRect(rect.left(), rect.top() + rect.height() - bottom, left, bottom),
                                pixmap, QRect(0, ph - bottom, left, bottom));
        if (right > 0)
            painter->drawPixmap(QRect(rect.left() + rect.width() - right,
                                      rect.top() + rect.height() - bottom, right, bottom),
                                pixmap, QRect(pw - right, ph - bottom, right, bottom));
    }
}

QColor backgroundColor(const QPalette& palette, const QWidget* widget)
{
    // A scroll bar of a scroll area sits in a container whose parent is the area, hence the two
    // steps up. The area's own Base colour then makes the bar match its contents. A null widget
    // fails the cast and falls through to the palette passed in.
    if (qobject_cast<const QScrollBar*>(widget) && widget->parent()) {
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parent()->parent()))
            return area->palette().color(QPalette::Base);
    }
    return palette.color(QPalette::Base);
}

QWindow* styleObjectWindow(QObject* object)
{
    if (!object)
        return nullptr;
    // A property that isn't set yields an invalid variant, which converts to a null pointer.
    return object->property("_q_styleObjectWindow").value<QWindow*>();
}

CacheCounters cacheCounters() { return g_counters; }
void resetCacheCounters() { g_counters = CacheCounters(); }
void countCacheLookup(bool hit)
{
    if (hit)
        ++g_counters.hits;
    else
        ++g_counters.misses;
}

// The lookup to use for cached pixmaps, because calling QPixmapCache directly would bypass the
// counters.
bool findCached(const QString& key, QPixmap* pixmap)
{
    const bool hit = QPixmapCache::find(key, pixmap);
    countCacheLookup(hit);
    return hit;
}

// The cache may refuse or later evict an entry, so callers must be able to draw again after a
// miss.
void insertCached(const QString& key, const QPixmap& pixmap) { QPixmapCache::insert(key, pixmap); }

QPixmap newStylePixmap(const QSize& size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The buffer is sized in device pixels and then marked with the ratio, so painting still uses
    // logical units: 16 x 16 at ratio 1.5 is stored as 24 x 24. A new pixmap's contents are
    // undefined, hence the transparent fill.
    QPixmap pixmap(qRound(size.width() * ratio), qRound(size.height() * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Takes one of three paths: draw straight on the painter, show the cached picture, or open an
// image for the caller to fill. The painter must outlive this object, because the destructor uses
// it again on the first and last path.
CachedPainter::CachedPainter(QPainter* painter, const QString& prefix, const QStyleOption* option,
                             const QRect& rect)
    : m_painter(painter), m_rect(rect)
{
    m_key = uniqueName(prefix, option, rect.size());
    const QTransform::TransformationType device = painter->deviceTransform().type();
    const QTransform::TransformationType world = painter->worldTransform().type();
    // An empty rectangle would give a null image that can't be painted on. Under a rotation or
    // shear a stored bitmap would be resampled, so such painters are drawn on directly.
    const bool cacheable = !rect.isEmpty()
        && ((device <= QTransform::TxTranslate && world <= QTransform::TxTranslate)
            || device == QTransform::TxScale);
    if (!cacheable) {
        m_direct = true;
        // Direct drawing keeps the real position, while the image path below starts at (0, 0);
        // callers therefore draw relative to the rectangle they are given. The save is paired with
        // the restore in the destructor.
        m_paintRect = rect;
        m_target = painter;
        painter->save();
        return;
    }
    QPixmap pixmap;
    if (findCached(m_key, &pixmap)) {
        painter->drawPixmap(rect.topLeft(), pixmap);
        return;
    }
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    m_paintRect = QRect(0, 0, rect.width(), rect.height());
    m_image = new QImage(qRound(rect.width() * ratio), qRound(rect.height() * ratio),
                         QImage::Format_ARGB32_Premultiplied);
    m_image->setDevicePixelRatio(ratio);
    // QImage memory starts uninitialised, and parts the caller leaves alone must be transparent.
    m_image->fill(0);
    m_target = new QPainter(m_image);
}

CachedPainter::~CachedPainter()
{
    if (m_direct) {
        m_painter->restore();
        return;
    }
    // No image means that the constructor had a hit and has already drawn the pixmap.
    if (!m_image)
        return;
    // The image's painter must end before the image is read and deleted, since a paint device may
    // not be destroyed while a painter is active on it.
    m_target->end();
    delete m_target;
    const QPixmap pixmap = QPixmap::fromImage(*m_image);
    delete m_image;
    // Drawn from the local pixmap, so the control appears even if the cache doesn't keep it.
    m_painter->drawPixmap(m_rect.topLeft(), pixmap);
    insertCached(m_key, pixmap);
}

} // namespace StyleHelper
