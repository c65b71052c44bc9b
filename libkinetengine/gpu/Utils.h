#pragma once
// Small picture-size helpers of the engine library.

#include <QSize>

class Utils {
public:
    // Fits a width x height picture into box keeping its aspect; each output is then raised to
    // the next multiple of 4 unless it is one already.
    static void calculateDimensions(QSize box, int width, int height, int& outWidth, int& outHeight);
};
