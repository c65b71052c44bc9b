/*
 * tabSizeHint() tells QTabBar how large each tab should be, and paintEvent() reads the resulting
 * rectangles back through initStyleOption() and paints background, selected block and texts
 * itself. Tab icons are not drawn.
 */
#include "libwidgets/widgets/containers/TabBar.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionTab>

TabBar::TabBar(QWidget* parent)
    : QTabBar(parent)
{
    setExpanding(true);
    setDocumentMode(true);
    // paintEvent() draws the option's text, which Qt would otherwise shorten to fit the tab.
    setElideMode(Qt::ElideNone);
}

void TabBar::setWidth(int width)
{
    m_tabWidth = width;
    adjustSize();
}

QSize TabBar::tabSizeHint(int index) const
{
    if (!tabText(index).isEmpty())
        return QSize(m_tabWidth, 30);
    // Every other tab is counted at full width, so this suits a bar with one blank tab. With width
    // 640, three tabs and a tab width of 90 it gets 640 - 8 - 180 = 452; qMax stops a narrow bar
    // from giving a negative width.
    return QSize(qMax(0, width() - 8 - m_tabWidth * (count() - 1)), 30);
}

void TabBar::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    const QPalette pal = WidgetPalette::palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient back(1, 1, 1, h - 2);
    back.setColorAt(0, WidgetPalette::window(-8));
    back.setColorAt(1, WidgetPalette::window(-16));
    p.setPen(QColor(0, 0, 0, 128));
    p.setBrush(back);
    // Starting at -1 and three pixels wider than the bar, the outline has its left and right edges
    // outside the widget, so only its top and bottom lines show.
    p.drawRect(-1, 0, w + 3, h - 2);

    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        const QRect r = option.rect;
        QColor textColour;
        if (option.state & QStyle::State_Selected) {
            p.setPen(Qt::NoPen);
            QLinearGradient tab(r.x() + 4, 4, r.x() + 4, r.height());
            tab.setColorAt(0, WidgetPalette::window(10));
            tab.setColorAt(1, WidgetPalette::window());
            p.setBrush(tab);
            // A blank tab gets no block even when selected. The block starts 4 pixels down but
            // keeps the full height, so in a bar 30 high its lower rounded corners are cut off.
            if (!option.text.isEmpty())
                p.drawRoundedRect(QRect(r.x() + 4, 4, r.width(), r.height()), 3, 3);
            textColour = pal.color(QPalette::Current, QPalette::HighlightedText);
        } else if (option.state & QStyle::State_MouseOver) {
            textColour = pal.color(QPalette::Current, QPalette::HighlightedText);
        } else {
            textColour = pal.color(QPalette::Current, QPalette::ButtonText);
        }
        p.setPen(textColour);
        p.drawText(QRect(r.x() + 4, r.y(), r.width(), r.height()), Qt::AlignCenter, option.text);
    }
}
