#pragma once
// The search row the effect and style libraries show above their lists: a search icon and a
// clearable search field on the right of a 26 px band, then a sunken line under it.
//
// Thread: the user-interface thread.

#include <QFrame>

class Frame;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;
class SearchLineEdit;

struct SearchHeader {
    QFrame* band = nullptr;
    QHBoxLayout* row = nullptr;
    QSpacerItem* spacer = nullptr;
    QLabel* icon = nullptr;
    SearchLineEdit* field = nullptr;
    Frame* line = nullptr;
};

// Adds the band and its line to column, a layout of panel; shadow is the band's frame shadow.
SearchHeader addSearchHeader(QWidget* panel, QVBoxLayout* column, QFrame::Shadow shadow);
