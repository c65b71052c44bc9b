/*
 * Overrides one style hint and two menu elements, and leaves the rest to the base style that Qt
 * creates from the key. A menu item is painted in two steps: first a badge showing the digit from
 * its text, then a shifted and trimmed copy of the option through the base style.
 */
#include "libwidgets/style/DarkProxyStyle.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyleOption>
#include <QWidget>

DarkProxyStyle::DarkProxyStyle(const QString& key) : QProxyStyle(key) {}

int DarkProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const
{
    // Answered before the base style is asked, so the result doesn't depend on the style chosen by
    // key.
    if (hint == SH_ScrollBar_Transient)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void DarkProxyStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void DarkProxyStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const
{
    if (element == CE_MenuEmptyArea) {
        // A menu always passes itself; without a widget the option's rectangle is filled.
        const QRect area = widget ? QRect(0, 0, widget->width(), widget->height()) : option->rect;
        painter->fillRect(area, Qt::yellow);
        return;
    }
    if (element == CE_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // Static, so each pattern is built once and not on every paint. The text &3;Open
            // followed by a tab and Ctrl+O gives the digit 3 and leaves Open to show; without a
            // marker the digit is empty.
            static const QRegularExpression marker(QStringLiteral("^&(\\d);.*"));
            static const QRegularExpression leadingMarker(QStringLiteral("^&\\d+;"));
            static const QRegularExpression shortcut(QStringLiteral("\\t.*$"));
            const QString digit = marker.match(item->text).captured(1);
            const QRect r = item->rect;
            const int s = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
            // Saving keeps the badge's pen, brush and opaque background out of the base style's
            // drawing below.
            painter->save();
            painter->setBackgroundMode(Qt::OpaqueMode);
            painter->setBackground(QBrush(Qt::red));
            painter->setBrush(QBrush(Qt::blue));
            painter->setPen(Qt::NoPen);
            painter->drawRoundedRect(QRect(r.left() + 1, r.top() + 3, s, s), 3, 3);
            painter->setPen(Qt::white);
            painter->drawText(QRect(r.left() + 1, r.top() + 2, s, s),
                              Qt::AlignHCenter | Qt::AlignVCenter, digit);
            painter->restore();

            QStyleOptionMenuItem copy = *item;
            // Moving the left edge narrows the item by 18 pixels. With a small icon size of 16 the
            // badge ends at left + 16, so the item starts clear of it.
            copy.rect.setLeft(copy.rect.left() + 18);
            copy.text.remove(leadingMarker);
            copy.text.remove(shortcut);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
