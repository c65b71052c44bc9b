#pragma once
// The direct road's picture: a decoded 4:2:0 picture laid as NV12 at the canvas size, each
// sample what the mix's road through full-range RGB makes of it (BT.709 both ways; the samples
// of a colour inside the RGB cube copied as they are), so the encoders get the program's
// colours whichever road a frame takes: a colour outside the cube, which the mix and the
// program's monitors show held to it, is held to it here too. At another size the picture is
// held at its own size, as the mix's texture holds it, and then scaled bilinearly, as the mix's
// texture sampling scales it, by libswscale. One instance per uploader (processing thread); the
// scaler is made for the first size pair and made again when the sizes change.

#include "libcommon/media/FrameBytes.h"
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
              PictureBytes& nv12);

private:
    SwsContext* m_scaler = nullptr;
    std::vector<unsigned char> m_held; // the held picture, NV12 at its own size, before it is scaled
};
