/*
 * Reports 72 dots per inch, so that one dot is one point, and INT_MAX for the extents, so that the
 * device sets no practical bound.
 */
#include "libkinetstudio/shapes/PostscriptPaintDevice.h"

#include <climits>

namespace KStudio {

int PostscriptPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
    case PdmWidthMM:
    case PdmHeightMM:
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 72;
    default:
        return 0;
    }
}

PostscriptPaintDevice* measuringDevice()
{
    // Built on the first call and shared from then on; callers must not delete the pointer.
    static PostscriptPaintDevice device;
    return &device;
}

} // namespace KStudio
