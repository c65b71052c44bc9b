#pragma once
// Pieces the item pages' forms are built from: the page's group widget in an unframed column,
// right-aligned labels, integer spin boxes without buttons, keyframe, reset and icon buttons,
// each named by its object name.
//
// Thread: the user-interface thread.

#include <QGridLayout>
#include <QString>

class KeyframeButton;
class QLabel;
class QToolButton;
class QWidget;
class SpinBox;

namespace itemform {

// The page's column (spacing 0, no margins) holding the group widget with its grid (spacing 4,
// no margins); returns the group.
QWidget* groupWithGrid(QWidget* page, const char* groupName, const char* gridName, QGridLayout** grid);
// A label aligned right and centred vertically.
QLabel* label(QWidget* parent, const char* name);
// An integer spin box without step buttons, right-aligned.
SpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum, int value);
// A keyframe button of fixed size (50 x 20 at least).
KeyframeButton* keyButton(QWidget* parent, const char* name);
// The refresh button of a page: no focus, auto-raise.
QToolButton* resetButton(QWidget* parent, const char* name);
// A tool button with an icon of the application's icons (":/resources/appicons/<icon>").
QToolButton* iconButton(QWidget* parent, const char* name, const char* icon, bool checkable);
// A text style button (bold, italic, alignment ...): checkable, 26 x 26 with a 14 x 14 icon; the
// letter shows in its place where the icon set lacks the picture.
QToolButton* styleButton(QWidget* parent, const char* name, const char* icon, const char* letter);

} // namespace itemform
