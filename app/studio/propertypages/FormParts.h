#pragma once
// The pieces the group pages' forms are built of: right-aligned labels and number boxes,
// keyframe buttons of the panel's size and the flat reset buttons, each named as the page's
// code and tests find it.
//
// Thread: the user-interface thread.

#include <QString>

class KeyframeButton;
class QLabel;
class QToolButton;
class QWidget;
class SpinBox;

namespace FormParts {

// A label right-aligned and vertically centred, its text translated in the page's context.
QLabel* label(QWidget* parent, const char* name, const char* context, const char* text);
// A whole-number box, right-aligned, one edit per entered number (not per digit).
SpinBox* box(QWidget* parent, const char* name, int minimum, int maximum, int start);
// A keyframe button at least 50 x 20, of fixed size.
KeyframeButton* keyButton(QWidget* parent, const char* name);
// A flat refresh button without focus, "Reset" as tool tip (translated in the page's context).
QToolButton* resetButton(QWidget* parent, const char* name, const char* context);

} // namespace FormParts
