#pragma once
// Plane scaling from a single-channel 8-bit image into a byte plane. Six kernel slots:
// 0 NearestNeighbor, 1 Bilinear, 2 FastBicubic, 3 Bicubic, 4 Lanczos2, 5 Lanczos3; the
// program fills slot 1 (and slot 0 when its source has it).

#include "libkinetengine/opencl/QCLContextGL.h"

namespace OpenCL {

class Resample {
public:
    enum Slot { NearestNeighbor = 0, Bilinear = 1, FastBicubic, Bicubic, Lanczos2, Lanczos3, SlotCount };

    bool createKernelProgram(const char* path, QCLContextGL* context);
    bool hasKernel(int slot) const { return slot >= 0 && slot < SlotCount && !kernels[slot].isNull(); }
    // Refused (false, with a warning) for an empty slot or a destination that does not fit.
    bool resample(QCLImage2D& source, int sourceWidth, int sourceHeight, QCLBuffer& destination,
                  int destinationPitch, int destinationWidth, int destinationHeight, int slot);

private:
    QCLContextGL* m_context = nullptr;
    QCLProgram program;
    QCLKernel kernels[SlotCount];
};

} // namespace OpenCL
