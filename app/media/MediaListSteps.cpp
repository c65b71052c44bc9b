/*
 * Holds the steps that act on a list passed in by the caller and keeps no state of its own. Steps
 * that rearrange or reselect block the list's signals and then put back the former blocking state,
 * so they can be nested in a caller's own block. Entries are recognised by their media path, for
 * which findItem(), pathsOf() and setMultiSelect() cast them to MovieItem; a list given to these
 * must hold nothing else. The section functions read and write named arrays inside one project
 * object.
 */
#include "app/media/MediaListSteps.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/media/MediaListWidget.h"
#include "app/media/MediaTimeSetting.h"
#include "app/project/ProjectManager.h"
#include "app/studio/library/MovieItem.h"
#include "libwidgets/widgets/lists/ItemDelegate.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"

#include <QCoreApplication>

#include <QJsonObject>

namespace MediaListSteps {

void setupThumbnailGrid(ListWidget* list, const QSize& thumbnailSize)
{
    list->setIconSize(thumbnailSize);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    // Set after setViewMode(), which chooses its own drag and drop state for icon mode.
    // InternalMove confines a drag to reordering within this list.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setWordWrap(true);
    list->setResizeMode(QListView::Adjust);
    list->setAttribute(Qt::WA_Hover);
    list->setItemDelegate(new ItemDelegate(list));
}

// Changes just the hidden flag, so row numbers and count() stay as they were. Spaces matter once
// there is other text: "in" shows "Intro", while "in " does not.
void filterItems(QListWidget* list, const QString& text)
{
    const bool blank = text.trimmed().isEmpty();
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const bool shown = text.isEmpty() || blank ||
                           item->data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
    }
}

// The first match wins if a path occurs twice.
MovieItem* findItem(const QListWidget* list, const QString& path)
{
    for (int row = 0; row < list->count(); ++row) {
        auto* item = static_cast<MovieItem*>(list->item(row));
        if (item->mediaPath() == path)
            return item;
    }
    return nullptr;
}

void selectRow(QListWidget* list, int row)
{
    if (list->selectionMode() != QAbstractItemView::SingleSelection)
        return;
    // With 5 rows, row 5 becomes row 0, which lets a control step past the end and start over.
    if (row == list->count())
        row = 0;
    list->setCurrentRow(row);
}

void selectAllQuietly(QListWidget* list, bool all)
{
    const bool blocked = list->blockSignals(true);
    if (all)
        list->selectAll();
    else
        list->setCurrentRow(-1, QItemSelectionModel::ClearAndSelect);
    list->blockSignals(blocked);
}

bool moveItem(QListWidget* list, QListWidgetItem* src, QListWidgetItem* dst, Variant* selection)
{
    if (!src || !dst || src == dst)
        return false;
    const bool blocked = list->blockSignals(true);
    // Read before the entry is taken out, as that shifts the rows behind it. Dragging A onto C in
    // A B C D gives 2 and ends as B C A D; dragging D onto B gives 1 and ends as A D B C.
    const int to = list->row(dst);
    // takeItem() gives up ownership of the entry without deleting it, and insertItem() hands it
    // back to the list.
    list->takeItem(list->row(src));
    list->insertItem(to, src);
    list->setCurrentItem(src);
    // Told by hand because the blocked list cannot report the new row. The entry is already
    // current by then, so a listener that selects this row finds it selected.
    if (selection)
        selection->setValue(list->row(src));
    list->blockSignals(blocked);
    return true;
}

void setMultiSelect(QListWidget* list, QWidget* controls, bool on, QString& rememberedPath)
{
    const bool blocked = list->blockSignals(true);
    if (on) {
        controls->hide();
        // The path is kept rather than the row or the pointer, since entries may be removed or
        // shifted while several are selected. With no current entry the earlier path stays.
        if (auto* item = static_cast<MovieItem*>(list->currentItem()))
            rememberedPath = item->mediaPath();
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setCurrentRow(-1, QItemSelectionModel::ClearAndSelect);
    } else {
        controls->show();
        list->setDragDropMode(QAbstractItemView::InternalMove);
        // Single selection returns before the entry is made current, so that the choice follows
        // its rules. If the remembered entry has gone, nothing is made current here.
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        if (MovieItem* item = findItem(list, rememberedPath))
            list->setCurrentItem(item);
    }
    list->blockSignals(blocked);
}

// Yes is also the default button; any other answer counts as a refusal.
bool confirmRemove(QWidget* parent, const char* context)
{
    return QMessageBoxEx::question(parent, QCoreApplication::translate(context, "Warning"),
                                   QCoreApplication::translate(context, "Are you sure you want to remove this item?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

QStringList pathsOf(const QList<QListWidgetItem*>& items)
{
    QStringList paths;
    for (QListWidgetItem* item : items)
        paths << static_cast<MovieItem*>(item)->mediaPath();
    return paths;
}

void clearCurrentQuietly(QListWidget* list)
{
    const bool blocked = list->blockSignals(true);
    list->setCurrentRow(-1);
    list->blockSignals(blocked);
}

// Cancelling, or a null group, leaves the slot and the entries as they were. With no entries, OK
// still sets the slot's duration.
bool askDuration(QWidget* parent, MediaGroup* group, const QList<QListWidgetItem*>& items)
{
    if (!group)
        return false;
    MediaTimeSetting dialog(parent);
    dialog.initialize(group);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    group->setDuration(dialog.duration());
    for (QListWidgetItem* item : items)
        MediaListWidget::setItemDuration(item, dialog.duration());
    return true;
}

Variant* selectionValue(int layout, int index)
{
    ModelManager* model = ModelManager::instance();
    return model ? model->variant(CommandType::MediaSelect, layout, index) : nullptr;
}

QJsonArray readSection(const QString& name)
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return QJsonArray();
    // A missing section or name needs no test: Qt's JSON values turn into an empty object or array
    // when they hold something else.
    return project->jsonObject().value(QStringLiteral("MEDIA")).toObject().value(name).toArray();
}

void writeSection(const QString& name, const QJsonArray& elements)
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return;
    // The whole object is fetched and one name in it replaced, so arrays stored under other names
    // survive the write.
    QJsonObject media = project->jsonObject().value(QStringLiteral("MEDIA")).toObject();
    media.insert(name, elements);
    project->write(QStringLiteral("MEDIA"), media);
}

} // namespace MediaListSteps
