#pragma once
// A paint device that paints nothing and measures at 72 dots per inch, so fonts bound to it
// measure in points whatever the screen's resolution.

#include <QPaintDevice>

namespace KStudio {

class PostscriptPaintDevice : public QPaintDevice {
public:
    PostscriptPaintDevice() = default;
    int devType() const override { return 0; }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override;
};

// One device for measuring outside a text shape.
PostscriptPaintDevice* measuringDevice();

} // namespace KStudio
