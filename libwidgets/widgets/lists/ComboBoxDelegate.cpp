/*
 * Draws and sizes the rows of a grouped combo-box list by the text each item holds under
 * Qt::AccessibleDescriptionRole. Painting and sizing both read that role again for each row, so
 * the delegate keeps no state, and a row of another or missing kind gets the plain QItemDelegate
 * treatment.
 */
#include "libwidgets/widgets/lists/ComboBoxDelegate.h"

#include <QPainter>

ComboBoxDelegate::ComboBoxDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

ComboBoxDelegate::~ComboBoxDelegate() = default;

void ComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString kind = index.data(Qt::AccessibleDescriptionRole).toString();
    if (kind == QLatin1String("separator")) {
        painter->setPen(Qt::gray);
        const int y = (option.rect.top() + option.rect.bottom()) / 2;
        painter->drawLine(option.rect.left(), y, option.rect.right(), y);
    } else if (kind == QLatin1String("parent")) {
        QStyleOptionViewItem heading = option;
        // Heading rows are disabled items, which the base would paint greyed. The flag is set on a
        // copy of the option, so only the look changes and the row stays unselectable.
        heading.state |= QStyle::State_Enabled;
        QItemDelegate::paint(painter, heading, index);
    } else if (kind == QLatin1String("child")) {
        QStyleOptionViewItem child = option;
        child.rect.setLeft(child.rect.left() + QFontMetrics(option.font).horizontalAdvance(QStringLiteral("    ")));
        child.textElideMode = Qt::ElideNone;
        QItemDelegate::paint(painter, child, index);
    } else {
        QItemDelegate::paint(painter, option, index);
    }
}

QSize ComboBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
        return QSize(0, 10);
    return QItemDelegate::sizeHint(option, index);
}
