/*
 * Two independent helpers: one writes a rectangle out as eight floats, the other fills a
 * scroll-bar style sheet with two colours taken from a palette. Neither keeps anything between
 * calls.
 */
#include "app/shell/Utility.h"

#include "libwidgets/style/DarkUX.h"

#include <QApplication>

// out must have room for 8 floats. A rectangle at (10, 20) sized 30 x 40 gives 10,20, 40,20,
// 40,60, 10,60; with flip it gives 10,60, 40,60, 40,20, 10,20. The corners run round the edge,
// which suits a triangle fan; a triangle strip would need the last two exchanged.
void Utility::addRectToArray(const QRectF& r, float* out, bool flip)
{
    float top = float(r.y());
    float bottom = float(r.y() + r.height());
    if (flip)
        std::swap(top, bottom);
    const float left = float(r.x());
    const float right = float(r.x() + r.width());
    const float values[8] = {left, top, right, top, right, bottom, left, bottom};
    std::copy(values, values + 8, out);
}

QString Utility::styleSheet()
{
    // Falls back to the application's palette while there is no DarkUX instance.
    const QPalette palette = DarkUX::instance() ? DarkUX::instance()->palette() : QApplication::palette();
    const QColor c = palette.color(QPalette::Current, QPalette::Window);
    // The alpha is fixed at 255, so the track is opaque whatever alpha the palette colour has.
    const QString bar = QStringLiteral("rgba(%1,%2,%3,255)").arg(c.red()).arg(c.green()).arg(c.blue());
    // The handle is the track colour raised by 20 in each channel so that it stands out: a Window
    // colour of 53,53,53 gives 73,73,73.
    const QString handle = QStringLiteral("rgba(%1,%2,%3,255)").arg(c.red() + 20).arg(c.green() + 20).arg(c.blue() + 20);
    // %1 is the track and %2 the handle, each used for both orientations and filled in by the
    // single arg call at the end. A literal % followed by a digit, if added to the sheet, would be
    // read as a place marker.
    return QStringLiteral(
               "QScrollBar:horizontal{background:%1;height:10px;margin:0 -1px 0 -1px;border:1px solid rgba(10,10,10,255);}"
               "QScrollBar::handle:horizontal{background:%2;min-width:24px;border-radius:4px;}"
               "QScrollBar:vertical{background:%1;width:10px;margin:-1px 0 -1px 0;border:1px solid rgba(10,10,10,255);}"
               "QScrollBar::handle:vertical{background:%2;min-height:24px;border-radius:4px;}"
               "QScrollBar::sub-line:horizontal{width:8px;height:8px;subcontrol-position:right;subcontrol-origin:margin;}"
               "QScrollBar::add-line:horizontal{width:8px;height:8px;subcontrol-position:left;subcontrol-origin:margin;}"
               "QScrollBar::sub-line:vertical{width:8px;height:8px;subcontrol-position:top;subcontrol-origin:margin;}"
               "QScrollBar::add-line:vertical{width:8px;height:8px;subcontrol-position:bottom;subcontrol-origin:margin;}"
               "QScrollBar::right-arrow:horizontal{border-image:url(:/qss_icons/rc/right_arrow_disabled.png);}"
               "QScrollBar::left-arrow:horizontal{border-image:url(:/qss_icons/rc/left_arrow_disabled.png);}"
               "QScrollBar::up-arrow:vertical{border-image:url(:/qss_icons/rc/up_arrow_disabled.png);}"
               "QScrollBar::down-arrow:vertical{border-image:url(:/qss_icons/rc/down_arrow_disabled.png);}"
               "QScrollBar::right-arrow:horizontal:hover,QScrollBar::right-arrow:horizontal:on{border-image:url(:/qss_icons/rc/right_arrow.png);}"
               "QScrollBar::left-arrow:horizontal:hover,QScrollBar::left-arrow:horizontal:on{border-image:url(:/qss_icons/rc/left_arrow.png);}"
               "QScrollBar::up-arrow:vertical:hover,QScrollBar::up-arrow:vertical:on{border-image:url(:/qss_icons/rc/up_arrow.png);}"
               "QScrollBar::down-arrow:vertical:hover,QScrollBar::down-arrow:vertical:on{border-image:url(:/qss_icons/rc/down_arrow.png);}"
               "QScrollBar::up-arrow,QScrollBar::down-arrow,QScrollBar::left-arrow,QScrollBar::right-arrow{background:none;}"
               "QScrollBar::add-page,QScrollBar::sub-page{background:none;}")
        .arg(bar, handle);
}
