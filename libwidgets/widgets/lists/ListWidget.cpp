/*
 * Extends the stock list widget with its own drag handling, selection rule and painting. Drags are
 * told apart by their source: one from outside the program ends in dragDropFiles, while for one
 * from inside m_dragItem carries the item from dragEnterEvent to dropEvent, which only emits
 * itemMoved and leaves the order of items alone. Painting goes in layers, background first, then
 * the items, then the edge shadows. The two offset overrides shift the content by 5 pixels, which
 * paintEvent has to undo when it compares with the scroll bar.
 */
#include "libwidgets/widgets/lists/ListWidget.h"

#include "libwidgets/widgets/WidgetPalette.h"
#include "libwidgets/widgets/lists/IListItem.h"
#include "libwidgets/widgets/lists/ShadowPixmap.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

ListWidget::ListWidget(QWidget* parent)
    : QListWidget(parent)
{
    // The viewport does not fill itself because paintEvent lays the background under the items.
    viewport()->setAutoFillBackground(false);
    // The signature string picks the base signal without arguments. The overload with an int,
    // emitted at the end of the slot, therefore does not call the slot again.
    connect(this, SIGNAL(itemSelectionChanged()), this, SLOT(itemSelectionChange()));
}

ListWidget::~ListWidget() = default;

IListItem* ListWidget::findItem(const QString& id) const
{
    for (int row = 0; row < count(); ++row) {
        // A list item need not carry media; the cast gives null for a plain QListWidgetItem, and
        // the search passes over it.
        auto* media = dynamic_cast<IListItem*>(item(row));
        if (media && media->id() == id)
            return media;
    }
    return nullptr;
}

void ListWidget::setViewportMargins(int left, int top, int right, int bottom)
{
    QListWidget::setViewportMargins(left, top, right, bottom);
}

void ListWidget::setLayoutType(int type, int index)
{
    m_layoutType = type;
    m_layoutIndex = index;
}

QStringList ListWidget::mimeTypes() const
{
    QStringList types = QListWidget::mimeTypes();
    types << QStringLiteral("text/uri-list") << QStringLiteral("text/plain");
    return types;
}

Qt::DropActions ListWidget::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

int ListWidget::horizontalOffset() const
{
    return QListWidget::horizontalOffset() - 5;
}

int ListWidget::verticalOffset() const
{
    // Reporting 5 less than the scroll position moves the content 5 pixels down, leaving a gap
    // above the first row.
    return QListWidget::verticalOffset() - 5;
}

void ListWidget::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // The icon view finds the item under a click by where each item lay at the last layout: an
    // item that grew (a picture that came later) would take clicks only where it lay before.
    if (!topLeft.isValid() || !bottomRight.isValid()) {
        QListWidget::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The sizes must be read before the base handles the change, or there would be nothing earlier
    // to compare with. The vector starts at the first changed row: for rows 4 to 6 the entries are
    // 0 to 2.
    QVector<QSize> sizes;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        sizes.append(visualRect(model()->index(row, 0)).size());
    QListWidget::dataChanged(topLeft, bottomRight, roles);
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        if (visualRect(model()->index(row, 0)).size() != sizes.at(row - topLeft.row())) {
            // One row of another size is enough, since the new layout covers the whole list.
            scheduleDelayedItemsLayout();
            return;
        }
}

void ListWidget::setCurrentRowSlot(int idx)
{
    setCurrentRow(idx);
}

void ListWidget::itemClick(QListWidgetItem* item)
{
    setCurrentItem(item);
}

void ListWidget::itemSelectionChange()
{
    if (selectionMode() != QAbstractItemView::SingleSelection)
        return;
    // Selecting the current item again would emit the selection signal and re-enter this slot,
    // hence the block. The earlier state is restored before the emit below, which would otherwise
    // be lost.
    const bool blocked = blockSignals(true);
    if (selectedItems().isEmpty() && currentItem())
        currentItem()->setSelected(true);
    blockSignals(blocked);
    emit itemSelectionChanged(currentRow());
}

void ListWidget::mousePressEvent(QMouseEvent* event)
{
    if (dragEnabled() && event->button() == Qt::LeftButton) {
        m_pressPos = event->localPos().toPoint();
        m_pressed = true;
    }
    QListWidget::mousePressEvent(event);
}

void ListWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Small movements after a press are swallowed so that a shaky click does not start a drag.
    // With a start distance of 10, a move of 3 across and 4 down counts as 7 and goes no further.
    if (m_pressed && (event->localPos().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    QListView::mouseMoveEvent(event);
}

void ListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    m_dragItem = nullptr;
    QListView::mouseReleaseEvent(event);
}

void ListWidget::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before the base class opens its own, since a widget
        // can have only one active painter at a time.
        QPainter p(viewport());
        p.fillRect(QRect(0, 0, width(), height()), WidgetPalette::window(-6));
    }
    QListView::paintEvent(event);
    if (!m_shadow)
        return;
    QScrollBar* bar = verticalScrollBar();
    // Adding 5 gives back the true scroll position. With a range of 0 to 300, position 0 draws
    // only the bottom shadow, 300 only the top one, and a position between them both.
    const int offset = verticalOffset() + 5;
    QPainter p(viewport());
    ShadowPixmap::paintEdgeShadows(p, width(), height(), bar->minimum() < offset, offset < bar->maximum());
}

void ListWidget::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
}

void ListWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    if (event->source() == this) {
        m_dragItem = itemAt(event->pos());
        event->accept();
        return;
    }
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(event->proposedAction());
        event->accept();
        return;
    }
    QAbstractItemView::dragEnterEvent(event);
}

void ListWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // A null source means that the drag comes from another application.
    if (!event->source()) {
        if (event->mimeData()->hasUrls()) {
            event->setDropAction(event->proposedAction());
            event->accept();
        } else {
            QListView::dragMoveEvent(event);
        }
        return;
    }
    event->accept();
}

void ListWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    QListWidget::dragLeaveEvent(event);
}

void ListWidget::dropEvent(QDropEvent* event)
{
    if (event->source()) {
        QListWidgetItem* target = itemAt(event->pos());
        // The target is null when the drop lands on empty space, so receivers of itemMoved must
        // expect that. Dropping an item on itself is not reported.
        if (m_dragItem && m_dragItem != target)
            emit itemMoved(m_dragItem, target);
        m_dragItem = nullptr;
        event->accept();
        return;
    }
    if (event->mimeData()->hasUrls()) {
        const QList<QUrl> urls = event->mimeData()->urls();
        QStringList files;
        for (const QUrl& url : urls)
            files << url.toLocalFile();
        if (!urls.isEmpty() && !files.isEmpty()) {
            emit dragDropFiles(files);
            event->setDropAction(event->proposedAction());
            event->accept();
        }
    }
    QListWidget::dropEvent(event);
}

QSize ListWidget::viewportSizeHint() const
{
    return QListWidget::viewportSizeHint();
}
