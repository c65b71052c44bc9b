#pragma once
// The list handling the clip, still and audio browser and the M/E browser share: the thumbnail
// grid's set-up, the title filter, finding an entry by its file, single-row selection, moving
// an entry by drag and drop, the multiple-selection mode, the removal question and the
// duration dialog of the menus, and the slot's "MEDIA" section of the project.
//
// Thread: the user-interface thread.

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

class ListWidget;
class MediaGroup;
class MovieItem;
class QListWidget;
class QListWidgetItem;
class QSize;
class QWidget;
class Variant;

namespace MediaListSteps {

// Thumbnails of thumbnailSize in a wrapping grid with hover, reordered by dragging.
void setupThumbnailGrid(ListWidget* list, const QSize& thumbnailSize);
// Hides the entries whose title does not hold text (case-insensitive); a blank text shows all.
void filterItems(QListWidget* list, const QString& text);
// The entry of the file path, or null.
MovieItem* findItem(const QListWidget* list, const QString& path);
// Makes row current in single selection (one past the last row is the first row).
void selectRow(QListWidget* list, int row);
// Selects every entry, or none, without the list's signals.
void selectAllQuietly(QListWidget* list, bool all);
// Puts src in dst's place and makes it current without the list's signals, telling selection
// (when given) its new row meanwhile; false when there is nothing to move.
bool moveItem(QListWidget* list, QListWidgetItem* src, QListWidgetItem* dst, Variant* selection = nullptr);
// Switches the multiple selection on (controls hidden, dragging off, the current entry's file
// kept in rememberedPath) or off (controls shown, that entry current again), without signals.
void setMultiSelect(QListWidget* list, QWidget* controls, bool on, QString& rememberedPath);
// Asks whether the selected entries are to be removed (texts translated in context); true on Yes.
bool confirmRemove(QWidget* parent, const char* context);
// The files of the entries.
QStringList pathsOf(const QList<QListWidgetItem*>& items);
// No entry current, without the list's signals.
void clearCurrentQuietly(QListWidget* list);
// The duration dialog of the slot: on OK the slot and the entries take the duration typed.
// Whether they took it.
bool askDuration(QWidget* parent, MediaGroup* group, const QList<QListWidgetItem*>& items);
// The slot's control value of the list's selection, or null.
Variant* selectionValue(int layout, int index);
// The project's "MEDIA" array stored under name (empty without a project or entry), and storing it.
QJsonArray readSection(const QString& name);
void writeSection(const QString& name, const QJsonArray& elements);

} // namespace MediaListSteps
