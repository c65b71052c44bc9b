#pragma once
// The column the studio's list panels share: their list of icons at the top, without a frame or a
// horizontal scroll bar, and a raised band under it for the panel's buttons; the list's icon
// flow, the band's buttons, the "Rename" menu and the placeholder a drag out of the list leaves
// on the canvas.
//
// Thread: the user-interface thread.

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace KStudio {
class BaseEditor;
}
class Frame;
class ListWidget;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QPoint;
class QPushButton;
class QSize;
class QVBoxLayout;
class QWidget;

struct ListPanel {
    QVBoxLayout* column = nullptr;
    ListWidget* list = nullptr;
    Frame* band = nullptr;
};

// Lays the list and the band out in panel; withMenu gives the list a custom context menu.
ListPanel addListPanel(QWidget* panel, bool withMenu);

// What the list's items are dragged for.
enum class IconDrag {
    Reorder, // within the list: the icons wrap with the panel's width
    OutOfList // out to the canvas or the time line: the names wrap, the list follows the hover
};

// The list as a left-to-right flow of icons of the size, drawn by the shared item delegate.
void flowIcons(ListWidget* list, const QSize& iconSize, IconDrag drag);

// The band's row of buttons, 6 and 2 pixels in from the band's edges; tight leaves no space
// between the buttons.
QHBoxLayout* addButtonRow(Frame* band, bool tight);
// A text button at the row's end; fixedHeight keeps it as high as its text.
QPushButton* addBandButton(QHBoxLayout* row, Frame* band, const QString& text, const char* name, bool fixedHeight);

// The "Rename" menu on the item at pos (in the list's coordinates) and, when it is picked, the
// name dialog titled `title` with the item's text. The name typed; none when the
// menu or the dialog was left. Texts are translated in `context`.
std::optional<QString> renameFromMenu(QWidget* panel, QListWidget* list, QListWidgetItem* item, const QPoint& pos,
                       const char* context, const char* title);

// Where a drag's placeholder lay on the canvas when it was dropped.
struct DropPlace {
    QPointF at;
    int start = 0;
    int end = 0;
    int z = 0;
    KStudio::BaseEditor* parent = nullptr;
};

// Removes the placeholder of a drag out of the list without an undo step and clears the
// canvas's guides; nothing when there is none.
void leaveDrag(KStudio::BaseEditor*& placeholder);
// The drop: takes the placeholder's place, removes it without an undo step and runs `create`
// in the one undo step "Create Media", the guides cleared after it.
void dropPlaceholder(KStudio::BaseEditor*& placeholder, const std::function<void(const DropPlace&)>& create);
