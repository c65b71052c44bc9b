/*
 * Supplies OpenCL kernel source as C strings: the colour conversion text is compiled into the
 * library, while the resample text is read from a Qt resource on first use. Both pointers stay
 * valid for later calls and belong to this code, not to the caller.
 */
#include "libkinetengine/opencl/KernelSources.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace OpenCL {

const char* builtInColorSpaceSource()
{
    // Each work item handles four neighbouring pixels, so pitches count pixels and must be
    // multiples of 4: x = 8, y = 2 with a pitch of 1920 gives index (3840 + 8) / 4 = 962. The
    // early return lets the global size be rounded up past the picture. White gives Y = 0.859 *
    // 255 + 16, stored as 235; on the way back 1.164 * 219 is cut to 254.
    return R"CLC(
__kernel void BGRA_To_YUVPlane(__global uchar4* dstY, __global uchar4* dstU, __global uchar4* dstV,
                               __global const uchar16* src, int dstPitch, int srcPitch, int width, int height)
{
    const int x = get_global_id(0) * 4;
    const int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const uchar16 p = src[(y * srcPitch + x) / 4];
    const float4 b = convert_float4((uchar4)(p.s0, p.s4, p.s8, p.sc));
    const float4 g = convert_float4((uchar4)(p.s1, p.s5, p.s9, p.sd));
    const float4 r = convert_float4((uchar4)(p.s2, p.s6, p.sa, p.se));
    const int o = (y * dstPitch + x) / 4;
    dstY[o] = convert_uchar4_sat(0.257f * r + 0.504f * g + 0.098f * b + 16.0f);
    dstU[o] = convert_uchar4_sat(-0.148f * r - 0.291f * g + 0.439f * b + 128.0f);
    dstV[o] = convert_uchar4_sat(0.439f * r - 0.368f * g - 0.071f * b + 128.0f);
}

__kernel void BGRA_From_YUVPlane(__global const uchar4* srcY, __global const uchar4* srcU,
                                 __global const uchar4* srcV, __global uchar16* dst, int dstPitch, int srcPitch,
                                 int width, int height)
{
    const int x = get_global_id(0) * 4;
    const int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const int s = (y * srcPitch + x) / 4;
    const float4 d = convert_float4(convert_int4(srcY[s]) - 16);
    const float4 e = convert_float4(convert_int4(srcU[s]) - 128);
    const float4 f = convert_float4(convert_int4(srcV[s]) - 128);
    const uchar4 b = convert_uchar4_sat(convert_int4(1.164f * d + 2.018f * e));
    const uchar4 g = convert_uchar4_sat(convert_int4(1.164f * d - 0.813f * f - 0.391f * e));
    const uchar4 r = convert_uchar4_sat(convert_int4(1.164f * d + 1.596f * f));
    dst[(y * dstPitch + x) / 4] = (uchar16)(b.s0, g.s0, r.s0, 255, b.s1, g.s1, r.s1, 255,
                                            b.s2, g.s2, r.s2, 255, b.s3, g.s3, r.s3, 255);
}
)CLC";
}

const char* builtInResampleSource()
{
    // The resample kernels ship as a resource already; built-in callers get the same text.
    static const QByteArray source = [] {
        // Runs once, on the first call, even with several threads calling. If the resource cannot
        // be opened, the empty result is kept and later calls neither retry nor warn again.
        QFile file(QStringLiteral(":/resources/resample.cl"));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("Resample : built-in kernel source missing");
            return QByteArray();
        }
        return file.readAll();
    }();
    return source.constData();
}

} // namespace OpenCL
