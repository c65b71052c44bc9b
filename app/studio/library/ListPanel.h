#pragma once
// The column the studio's list panels share: their list of icons at the top, without a frame or a
// horizontal scroll bar, and a raised band under it for the panel's buttons.
//
// Thread: the user-interface thread.

class Frame;
class ListWidget;
class QVBoxLayout;
class QWidget;

struct ListPanel {
    QVBoxLayout* column = nullptr;
    ListWidget* list = nullptr;
    Frame* band = nullptr;
};

// Lays the list and the band out in panel; withMenu gives the list a custom context menu.
ListPanel addListPanel(QWidget* panel, bool withMenu);
