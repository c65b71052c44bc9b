/*
 * Scales a picture to fit a box in its own shape, then rounds both sides up to multiples of 4,
 * which can pass the box by up to 3 pixels.
 */
#include "libkinetengine/gpu/PictureFit.h"

namespace {
int upToFour(int value)
{
    return value % 4 == 0 ? value : (value / 4) * 4 + 4;
}
} // namespace

void PictureFit::calculateDimensions(QSize box, int width, int height, int& outWidth, int& outHeight)
{
    if (width <= 0 || height <= 0 || box.width() <= 0 || box.height() <= 0) {
        outWidth = 0;
        outHeight = 0;
        return;
    }
    // The relatively wider picture is bound by the box's width: 1920 x 1080 in 1000 x 1000 gives
    // 1000 x 562, then 1000 x 564.
    if (double(width) / double(height) > double(box.width()) / double(box.height())) {
        outWidth = box.width();
        const float k = float(box.width()) / float(width);
        outHeight = int(float(height) * k);
    } else {
        const float k = float(box.height()) / float(height);
        outWidth = int(float(width) * k);
        outHeight = box.height();
    }
    outWidth = upToFour(outWidth);
    outHeight = upToFour(outHeight);
}
