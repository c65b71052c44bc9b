#pragma once
// Shared pieces of the style tests: a pinned font (Liberation Sans, metric-compatible with the
// font the look was designed for), the dark palette, and painting into an image.

#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/DarkUX.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <functional>
#include <memory>

namespace styletest {

inline QFont pinnedFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The dark palette as start-up builds it, without touching the application's style.
inline QPalette darkPalette()
{
    static std::unique_ptr<DarkUX> ux;
    if (!ux) {
        ux = std::make_unique<DarkUX>();
        // This object does not own the style; the application would.
        delete ux->style();
    }
    return ux->palette();
}

// An image of size filled with fill, painted by paint.
inline QImage paint(const QSize& size, const QColor& fill, const std::function<void(QPainter*)>& paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    QPainter painter(&image);
    painter.setFont(pinnedFont());
    paint(&painter);
    painter.end();
    return image;
}

inline void initOption(QStyleOption& option, const QRect& rect, QStyle::State state = QStyle::State_Enabled)
{
    option.rect = rect;
    option.state = state;
    option.palette = darkPalette();
    option.direction = Qt::LeftToRight;
    option.fontMetrics = QFontMetrics(pinnedFont());
}

} // namespace styletest
