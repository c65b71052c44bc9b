#pragma once
// Stateless drawing and look-up functions shared by the dark style: pixmap-cache keys and the
// cached painting built on them, DPI scaling of metrics, accessibility-role tests, the dial with
// its tick marks, nine-patch drawing, the background behind scroll bars and the window of a
// style object. User-interface thread only (QPixmapCache and painters belong to it).

#include <QAccessible>
#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QRect>
#include <QSize>
#include <QString>

class QImage;
class QObject;
class QPalette;
class QStyleOption;
class QStyleOptionSlider;
class QWidget;
class QWindow;

namespace StyleHelper {

// Cache key of a styled element: key + hexadecimal text of state, direction, active
// sub-controls, palette cache key and size (and the spin-box fields for a spin-box option).
QString uniqueName(const QString& key, const QStyleOption* option, const QSize& size);
// Hexadecimal text of a value: bytes from the least significant, each byte low nibble first.
QString hexText(quint32 value);
QString hexText(quint64 value);

double dpiScaled(double value);

bool isInstanceOf(QObject* object, QAccessible::Role role);
bool hasAncestor(QObject* object, QAccessible::Role role);

int calcBigLineSize(int radius);
double angle(const QPointF& p1, const QPointF& p2);
QPolygonF calcLines(const QStyleOptionSlider* dial);
QPointF dialPointAt(const QStyleOptionSlider* dial, qreal fraction);
void drawDial(const QStyleOptionSlider* dial, QPainter* painter);

void drawBorderPixmap(const QPixmap& pixmap, QPainter* painter, const QRect& rect, int left = 0,
                      int top = 0, int right = 0, int bottom = 0);

QColor backgroundColor(const QPalette& palette, const QWidget* widget);
QWindow* styleObjectWindow(QObject* object);

// How often the style's cached painting found its pixmap, for measuring the cache.
struct CacheCounters {
    quint64 hits = 0;
    quint64 misses = 0;
};
CacheCounters cacheCounters();
void resetCacheCounters();
void countCacheLookup(bool hit);

// Paints one element through QPixmapCache. On a hit painter() is null and the destructor only
// blits the cached pixmap; on a miss (or when the painter's transform forbids caching) the
// element is painted into painter() within rect(), and the destructor blits and stores it.
class CachedPainter {
public:
    CachedPainter(QPainter* painter, const QString& prefix, const QStyleOption* option,
                  const QRect& rect);
    ~CachedPainter();
    CachedPainter(const CachedPainter&) = delete;
    CachedPainter& operator=(const CachedPainter&) = delete;

    // Null when the cached pixmap was found: nothing needs painting.
    QPainter* painter() const { return m_target; }
    // The rectangle to paint in: (0, 0, w, h) inside the image, else the option's rectangle.
    QRect rect() const { return m_paintRect; }

private:
    QPainter* m_painter;
    QPainter* m_target = nullptr;
    QImage* m_image = nullptr;
    QString m_key;
    QRect m_rect;
    QRect m_paintRect;
    bool m_direct = false;
};

// Returns the pixmap cached under key, painting it first on a miss: a transparent pixmap of
// size (at the application's device pixel ratio) painted in logical coordinates from (0, 0).
// An empty size gives a null pixmap and paints nothing.
template <typename Paint>
QPixmap cachedPixmap(const QString& key, const QSize& size, Paint&& paint);

QPixmap newStylePixmap(const QSize& size);
bool findCached(const QString& key, QPixmap* pixmap);
void insertCached(const QString& key, const QPixmap& pixmap);

template <typename Paint>
QPixmap cachedPixmap(const QString& key, const QSize& size, Paint&& paint)
{
    QPixmap pixmap;
    if (size.isEmpty())
        return pixmap;
    if (findCached(key, &pixmap))
        return pixmap;
    pixmap = newStylePixmap(size);
    {
        QPainter p(&pixmap);
        paint(&p);
    }
    insertCached(key, pixmap);
    return pixmap;
}

} // namespace StyleHelper
