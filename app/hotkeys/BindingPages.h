#pragma once
// What the keyboard and MIDI pages of the hotkey tab share: a list of groups beside a stack of
// scrolling sub-pages, the rows in each sub-page (a binding's text, its field and a clear
// button) and the clearing of those rows.
//
// Thread: the user-interface thread.

#include <QList>
#include <QRect>
#include <QStringList>

class ListWidget;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The object names of one sub-page, its row container, its scroll area and its layout.
struct BindingPageNames {
    const char* page;
    const char* container;
    const char* scroll;
    const char* layout;
};

// Lays out host as list beside stack with one sub-page per title (names[i] names sub-page i);
// the list's current row picks the shown sub-page. Returns the sub-pages' row containers in
// order; a valid containerGeometry is given to each container before its scroll area takes it.
QList<QWidget*> buildBindingPages(QWidget* host, ListWidget* list, QStackedWidget* stack, const QStringList& titles,
                                  const BindingPageNames* names, const QRect& containerGeometry = QRect());

// The empty column that holds a container's rows.
QVBoxLayout* bindingColumn(QWidget* container);
// Names row after its binding, shows the binding's text in a label of the given width and
// appends the row to column.
void addBindingRow(QVBoxLayout* column, QWidget* row, QLabel* label, const QString& name, const QString& text,
                   int labelWidth);

// Lays out one row: the label right-aligned, the field taking the room left, the clear button.
void layOutBindingRow(QWidget* row, QLabel* label, QWidget* field, QToolButton* clear);

// Deletes every container's rows and layout.
void clearBindingPages(const QList<QWidget*>& containers);
