#pragma once
// Where the engine converts pixel formats. On a GPU, decoded YUV pictures become RGBA in a
// shader and the program is packed to NV12/UYVY in a shader before read-back. With a software
// rasteriser (llvmpipe, softpipe: virtual machines and servers without a GPU) every shader pass
// runs on the CPU and costs far more than a CPU conversion does: decoded pictures are converted
// to BGRA on the CPU before the upload, and the program is read back as BGRA and packed on the
// download thread (CpuConvert). The engine chooses the path from the GL renderer string when it starts;
// the choice is process-wide (read by uploaders and read-back on any thread).

#include <QString>

enum class ConversionPath { Gpu = 0, Cpu = 1 };

namespace ConversionPaths {

// Cpu for a software rasteriser's renderer string, else Gpu.
ConversionPath forRenderer(const QString& renderer);
ConversionPath current();
void setCurrent(ConversionPath path);

} // namespace ConversionPaths
