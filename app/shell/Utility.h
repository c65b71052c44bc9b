#pragma once
// Small helpers of the program: a rectangle's corners as a float array for GL vertex data, and
// the scroll-bar style sheet derived from the dark palette's Window colour. Stateless.

#include <QRectF>
#include <QString>

class QWidget;

class Utility {
public:
    Utility() = default;

    // (x, top), (x + w, top), (x + w, bottom), (x, bottom); top and bottom exchanged when flip.
    static void addRectToArray(const QRectF& r, float* out, bool flip);
    static void setStyleSheet(QWidget*) {}
    static QString styleSheet();
};
