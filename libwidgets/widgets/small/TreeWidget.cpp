/*
 * Paints in three layers: the background, the base class's rows, then the edge shadows, which have
 * to come last to lie over the rows.
 */
#include "libwidgets/widgets/small/TreeWidget.h"

#include "libwidgets/widgets/WidgetPalette.h"
#include "libwidgets/widgets/lists/ShadowPixmap.h"

#include <QPainter>
#include <QScrollBar>

TreeWidget::TreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
}

TreeWidget::~TreeWidget() = default;

void TreeWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // viewport.
        QPainter p(viewport());
        p.fillRect(QRect(0, 0, width(), height()), WidgetPalette::window(-6));
    }
    QTreeWidget::paintEvent(event);
    QScrollBar* bar = verticalScrollBar();
    if (!m_shadow || !bar)
        return;
    const int offset = verticalOffset();
    QPainter p(viewport());
    ShadowPixmap::paintEdgeShadows(p, width(), height(), offset > bar->minimum(), offset < bar->maximum());
}
