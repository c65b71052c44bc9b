/*
 * Draws and sizes thumbnail items through the hooks that QItemDelegate::paint calls for an item's
 * picture and text. Both hooks move their content down by a share of m_topMargin, and sizeHint
 * adds height for that while text is enabled. The frame of the last picture is kept in a mutable
 * member because painting is const.
 */
#include "libwidgets/widgets/lists/ItemDelegate.h"

#include "libwidgets/widgets/WidgetPalette.h"

#include <QListWidget>
#include <QPainter>
#include <QTextOption>

ItemDelegate::ItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

bool ItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    return QItemDelegate::editorEvent(event, model, option, index);
}

void ItemDelegate::drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& r,
                               const QString& text) const
{
    if (!m_enableText)
        return;
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->setPen(WidgetPalette::selection());
    else
        painter->setPen(option.palette.color(QPalette::Current, QPalette::ButtonText));
    painter->setBrush(Qt::NoBrush);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WordWrap);
    painter->drawText(QRectF(r.x(), r.y() + m_topMargin / 2, r.width(), r.height()), text, textOption);
    painter->restore();
}

void ItemDelegate::drawDecoration(QPainter* painter, const QStyleOptionViewItem& option, const QRect& r,
                                  const QPixmap& pixmap) const
{
    // The frame lies two pixels outside the shifted picture: a 100 x 60 picture at (10, 10) with
    // top margin 5 gets a 104 x 64 frame at (8, 13).
    const QRect frame(r.x() - 2, r.y() + m_topMargin - 2, r.width() + 4, r.height() + 4);
    if (option.state & QStyle::State_Selected) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(WidgetPalette::selection(), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(frame, m_round, m_round);
        painter->restore();
    }
    if (!pixmap.isNull())
        painter->drawPixmap(QRect(r.x(), r.y() + m_topMargin, r.width(), r.height()), pixmap);
    m_rect = frame;
}

QSize ItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QItemDelegate::sizeHint(option, index);
    auto* list = qobject_cast<QListWidget*>(parent());
    if (s.width() > 0 && s.height() > 0 && list && list->width() > s.width()) {
        const int lw = list->width();
        // Items are widened to share the row: a list 500 wide and a hint of 110 give 500 / 120 = 4
        // columns, each (500 - 16) / 4 = 121 wide. The qMax keeps the divisor at 1 when the list
        // is barely wider than the item, such as 105 against 100.
        const int columns = qMax(1, lw / (s.width() + 10));
        s.setWidth((lw - 16) / columns);
        if (m_enableText)
            s.setHeight(s.height() + 2 * m_topMargin);
    }
    return s;
}
