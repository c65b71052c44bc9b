#pragma once
// Colours the custom widgets paint with: the Window colour of the current colour group of the
// application's dark palette, shifted by n in red, green and blue, and the two fixed accent
// colours. Every widget of the set reads its palette through here, so the dark look has one
// source. Stateless; user-interface thread (reads the application palette).

#include <QColor>
#include <QPalette>

namespace WidgetPalette {

// The palette the widgets derive their colours from: the dark look's, or the application's
// while no dark look exists.
QPalette palette();

// Window colour of the current colour group of palette().
QColor window();

// The colour with n added to (or, negative, taken from) red, green and blue, each kept in
// 0..255, with the given alpha.
QColor shade(const QColor& colour, int n, int alpha = 255);

// window() shifted by n.
inline QColor window(int n, int alpha = 255) { return shade(window(), n, alpha); }

// The accent blue of check marks, filled bars and focus outlines.
inline QColor accent() { return QColor(65, 155, 249); }

// The selection orange of thumbnail lists.
inline QColor selection() { return QColor(237, 110, 0); }

} // namespace WidgetPalette
