#pragma once
// The direct road's picture: a decoded 4:2:0 picture laid as NV12 at the canvas size. At its
// own size it is re-laid as it is; at another size it is scaled bilinearly, as the mix's
// texture sampling scales it, by libswscale. Samples are held to the video range either way, as
// the road through full-range RGB holds them. One instance per uploader (processing thread);
// the scaler is made for the first size pair and made again when the sizes change.

#include "libkinetengine/gpu/CpuConvert.h"

#include <vector>

struct SwsContext;

class DirectScale {
public:
    DirectScale() = default;
    ~DirectScale();
    DirectScale(const DirectScale&) = delete;
    DirectScale& operator=(const DirectScale&) = delete;

    // The picture of width x height into nv12, resized to outWidth x outHeight x 3 / 2 bytes.
    // All sides even. False (nv12 left empty) when the scaler cannot be made.
    bool take(const CpuConvert::Yuv420& from, int width, int height, int outWidth, int outHeight,
              std::vector<unsigned char>& nv12);

private:
    SwsContext* m_scaler = nullptr;
};
