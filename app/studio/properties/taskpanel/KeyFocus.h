#pragma once
// Up and Down in the task panel move the focus as Shift+Tab and Tab do.

class QKeyEvent;
class QWidget;

namespace taskpanel {
// Sends the Tab replacement of an Up or Down key to widget and returns true; false for any other
// key.
bool moveFocusByArrow(QWidget* widget, QKeyEvent* event);
} // namespace taskpanel
