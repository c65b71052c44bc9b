#pragma once
// Helpers of the OpenCL tests: an OpenCL context on the machine's devices, plane images and a
// CPU model of OpenCL's unnormalised, clamp-to-edge image sampling. Without an OpenCL platform a
// test skips itself, or fails when the test command requires the GPU
// (testsupport/Requirements.h).

#include "libkinetengine/opencl/QCLContextGL.h"
#include "testsupport/Requirements.h"

#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace cltest {

inline bool haveOpenCL()
{
    return !QCLDevice::devices(CL_DEVICE_TYPE_ALL).isEmpty();
}

#define CL_SKIP_WITHOUT_PLATFORM()                                                                                   \
    do {                                                                                                             \
        if (!cltest::haveOpenCL())                                                                                   \
            TQ_SKIP_UNLESS_REQUIRED("no OpenCL platform on this machine");                                           \
    } while (0)

// A context on every device of the first device's platform, made without OpenGL.
inline std::unique_ptr<QCLContextGL> hostContext()
{
    auto context = std::make_unique<QCLContextGL>();
    if (!context->createOn(QCLDevice::devices(CL_DEVICE_TYPE_ALL), QString()))
        return nullptr;
    return context;
}

inline cl_image_format planeFormat(const QCLContext& context)
{
    cl_image_format luminance{CL_LUMINANCE, CL_UNORM_INT8};
    if (context.supportsImageFormat(luminance, QCLMemoryObject::ReadWrite))
        return luminance;
    return cl_image_format{CL_R, CL_UNORM_INT8};
}

// A single-channel 8-bit plane.
struct Plane {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    Plane() = default;
    Plane(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height)) {}
    unsigned char at(int x, int y) const { return px[size_t(qBound(0, y, h - 1)) * w + size_t(qBound(0, x, w - 1))]; }
};

// OpenCL's CLK_FILTER_LINEAR at unnormalised (u, v) with clamp to edge, in 0..1.
inline double sampleLinear(const Plane& p, double u, double v)
{
    const double fu = u - 0.5, fv = v - 0.5;
    const int i0 = int(std::floor(fu)), j0 = int(std::floor(fv));
    const double a = fu - i0, b = fv - j0;
    const double t00 = p.at(i0, j0), t10 = p.at(i0 + 1, j0), t01 = p.at(i0, j0 + 1), t11 = p.at(i0 + 1, j0 + 1);
    return ((1 - a) * (1 - b) * t00 + a * (1 - b) * t10 + (1 - a) * b * t01 + a * b * t11) / 255.0;
}

// CLK_FILTER_NEAREST at unnormalised (u, v) with clamp to edge, in 0..1.
inline double sampleNearest(const Plane& p, double u, double v)
{
    return p.at(int(std::floor(u)), int(std::floor(v))) / 255.0;
}

inline unsigned char clampByte(double v)
{
    return static_cast<unsigned char>(qBound(0.0, v, 255.0));
}

} // namespace cltest
