#pragma once
// What the key-sequence and MIDI-learn fields share: click focus, no input-method composition,
// a child label named "edit" (indent 6) for the text, and the rounded dark background with a
// blue outline while focused. User-interface thread.

#include <QString>

class QLabel;
class QWidget;

namespace CaptureField {

// Sets up the field and its "edit" label.
void setUp(QWidget* field);
// Shows the text in the field's "edit" label.
void showText(QWidget* field, const QString& text);
// Paints the background (and the focus outline when the field has focus).
void paint(QWidget* field);

} // namespace CaptureField
