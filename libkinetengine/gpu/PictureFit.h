#pragma once
// Fitting a picture into a box for clip thumbnails and previews: the aspect kept, each side
// raised to a multiple of 4.

#include <QSize>

class PictureFit {
public:
    // Fits a width x height picture into box keeping its aspect; each output is then raised to
    // the next multiple of 4 unless it is one already.
    static void calculateDimensions(QSize box, int width, int height, int& outWidth, int& outHeight);
};
