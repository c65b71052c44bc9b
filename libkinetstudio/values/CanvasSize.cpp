/*
 * Keeps the one canvas size in a function-local static, returned by reference.
 */
#include "libkinetstudio/values/CanvasSize.h"

namespace KStudio::CanvasSize {

QSize& shared()
{
    static QSize size(-1, -1);
    return size;
}

} // namespace KStudio::CanvasSize
