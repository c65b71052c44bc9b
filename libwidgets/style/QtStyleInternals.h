#pragma once
// Helpers that Debian's Qt 5.15 libraries export but do not publish in a header: Qt's Fusion
// palette (libQt5Gui) and its blur routine (libQt5Widgets). Declared here with the exact
// signatures of the exported symbols; callers are on the user-interface thread.

#include <QPalette>

class QImage;
class QPainter;

QPalette qt_fusionPalette();
void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly,
                  int transposed = 0);
