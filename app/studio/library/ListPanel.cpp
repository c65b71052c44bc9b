/*
 * Builds the common widgets of a list panel and looks after the placeholder editor that stands on
 * the canvas during a drag. addListPanel makes the list and the band, which flowIcons and the
 * button helpers then finish. leaveDrag and dropPlaceholder are the two ends of a drag: both
 * remove the placeholder through PlaceholderDrag, and the drop then runs the caller's create
 * function inside an undo collection.
 */
#include "app/studio/library/ListPanel.h"

#include "app/common/InputDialog.h"
#include "app/studio/library/PlaceholderDrag.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMutexLocker>
#include <QPushButton>
#include <QVBoxLayout>

ListPanel addListPanel(QWidget* panel, bool withMenu)
{
    ListPanel parts;
    // The layout installs itself on panel, so panel must not have one yet. The list and the band
    // become children of panel, which deletes them; ListPanel carries plain pointers.
    parts.column = new QVBoxLayout(panel);
    parts.column->setObjectName(QStringLiteral("verticalLayout"));
    parts.column->setSpacing(0);
    parts.column->setContentsMargins(0, 4, 0, 1);
    parts.list = new ListWidget(panel);
    parts.list->setObjectName(QStringLiteral("listWidget"));
    parts.list->setFocusPolicy(Qt::NoFocus);
    if (withMenu)
        parts.list->setContextMenuPolicy(Qt::CustomContextMenu);
    parts.list->setFrameShape(QFrame::NoFrame);
    parts.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.column->addWidget(parts.list);
    parts.band = new Frame(panel);
    parts.band->setObjectName(QStringLiteral("frame"));
    parts.band->setFrameShape(QFrame::StyledPanel);
    parts.band->setFrameShadow(QFrame::Raised);
    parts.column->addWidget(parts.band);
    return parts;
}

void flowIcons(ListWidget* list, const QSize& iconSize, IconDrag drag)
{
    list->setIconSize(iconSize);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setResizeMode(QListView::Adjust);
    // The drag settings follow setViewMode because QListView changes drag and drop itself when the
    // mode is set.
    if (drag == IconDrag::Reorder) {
        list->setWrapping(true);
        list->setDragDropMode(QAbstractItemView::InternalMove);
    } else {
        list->setDragEnabled(true);
        list->setAcceptDrops(true);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setWordWrap(true);
        // Without WA_Hover Qt sends the list no hover events, and MediaListView's event filter
        // would have nothing to scrub by.
        list->setAttribute(Qt::WA_Hover);
    }
    list->setItemDelegate(new ItemDelegate(list));
}

QHBoxLayout* addButtonRow(Frame* band, bool tight)
{
    auto* row = new QHBoxLayout(band);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    if (tight)
        row->setSpacing(0);
    row->setContentsMargins(6, 2, 6, 2);
    return row;
}

QPushButton* addBandButton(QHBoxLayout* row, Frame* band, const QString& text, const char* name, bool fixedHeight)
{
    auto* button = new QPushButton(text, band);
    button->setObjectName(QString::fromLatin1(name));
    if (fixedHeight)
        button->setSizePolicy(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    row->addWidget(button);
    return button;
}

std::optional<QString> renameFromMenu(QWidget* panel, QListWidget* list, QListWidgetItem* item, const QPoint& pos,
                       const char* context, const char* title)
{
    Menu menu(QStringLiteral("Context menu"), panel);
    QAction* rename = menu.addAction(QCoreApplication::translate(context, "Rename"));
    if (menu.exec(list->mapToGlobal(pos)) != rename)
        return std::nullopt;
    InputDialog dialog(panel);
    dialog.setWindowTitle(QCoreApplication::translate(context, title));
    dialog.setName(item->text());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The name is returned as the dialog gives it, with no test for an empty or unchanged one;
    // nullopt stands for a cancel.
    return dialog.name();
}

void leaveDrag(KStudio::BaseEditor*& placeholder)
{
    if (placeholder) {
        PlaceholderDrag::destroyUnrecorded(QStringLiteral("Delete Media"), placeholder);
        PlaceholderDrag::clearGuides();
    }
    // The pointer is the caller's own, passed by reference, so a second leave finds null and does
    // nothing.
    placeholder = nullptr;
}

void dropPlaceholder(KStudio::BaseEditor*& placeholder, const std::function<void(const DropPlace&)>& create)
{
    // Held to the end of the function, so the canvas mutex also covers create(); slow work belongs
    // before this call. The placeholder must not be null.
    QMutexLocker lock(PlaceholderDrag::canvasMutex());
    DropPlace place;
    // Copied out first, since the placeholder is gone by the time create() needs its place.
    place.at = placeholder->pos();
    place.start = placeholder->startFrame();
    place.end = placeholder->endFrame();
    place.z = placeholder->zIndex();
    place.parent = placeholder->parentEditor();
    PlaceholderDrag::destroyUnrecorded(QStringLiteral("Delete Media"), placeholder);
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    // Opened after the removal, so that the collection holds what create() makes and not the end
    // of the placeholder.
    if (undo)
        undo->beginCollection(QStringLiteral("Create Media"));
    create(place);
    PlaceholderDrag::clearGuides(true);
    if (undo)
        undo->endCollection(true, false);
}
