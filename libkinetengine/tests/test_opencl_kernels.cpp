// The OpenCL kernels on small frames in host buffers, against CPU evaluations of their formulas
// (within one level): colour conversions to and from Y, U, V (A) planes with and without masks,
// plane resampling, the 4:2:2 upload kernel, the NV12 read-back kernel and the whole-frame
// filter chain.

#include "libkinetengine/opencl/ColorSpace.h"
#include "libkinetengine/opencl/KernelSources.h"
#include "libkinetengine/opencl/OpenCLFilter.h"
#include "libkinetengine/opencl/Resample.h"
#include "libkinetengine/opencl/UploadCL.h"
#include "libkinetengine/tests/OpenCLTestSupport.h"
#include "testsupport/LogCapture.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using cltest::Plane;
using Bytes = std::vector<unsigned char>;

struct Rgb {
    int r, g, b;
};

// A deterministic frame of w x h RGBA pixels: a few fixed colours first, then a pattern.
Bytes patternRgba(int w, int h)
{
    // Pixels 0 and 1 must stay white and black: the plane conversion test checks them by position
    // for exact values.
    const Rgb fixed[] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 64, 32}};
    Bytes px(size_t(w) * h * 4);
    uint32_t seed = 12345;
    for (int i = 0; i < w * h; ++i) {
        Rgb c;
        if (i < 6) {
            c = fixed[i];
        } else {
            seed = seed * 1664525u + 1013904223u;
            // One generator step supplies all three channels, from the top three bytes of the
            // state.
            c = {int(seed >> 24), int((seed >> 16) & 255), int((seed >> 8) & 255)};
        }
        // Alpha is 200 rather than 255, so a conversion that mixed alpha into a plane, or passed
        // it through where 255 is expected, would show up.
        px[i * 4 + 0] = c.r, px[i * 4 + 1] = c.g, px[i * 4 + 2] = c.b, px[i * 4 + 3] = 200;
    }
    return px;
}

// Truncated, not rounded: white gives 219.045 + 16 = 235.045, hence 235. The results of all three
// formulas stay positive, so truncation is the same as rounding down.
int refY(int r, int g, int b) { return int(0.257 * r + 0.504 * g + 0.098 * b + 16); }
int refU(int r, int g, int b) { return int(-0.148 * r - 0.291 * g + 0.439 * b + 128); }
// Red gives 0.439 * 255 + 128 = 239.945 and becomes 239; rounding would make it 240.
int refV(int r, int g, int b) { return int(0.439 * r - 0.368 * g - 0.071 * b + 128); }

std::array<int, 3> refRgb(int y, int u, int v)
{
    const int d = y - 16, e = u - 128, f = v - 128;
    // Truncates before clamping, so 254.916 becomes 254.
    auto c = [](double x) { return qBound(0, int(x), 255); };
    return {c(1.164 * d + 1.596 * f), c(1.164 * d - 0.813 * f - 0.391 * e), c(1.164 * d + 2.018 * e)};
}

::testing::AssertionResult within(const Bytes& got, const Bytes& want, int tolerance, const char* what)
{
    // The sizes are compared first because the loop indexes both vectors by the length of the
    // first.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << what << ": " << got.size() << " bytes, expected " << want.size();
    // Stops at the first byte that is off by more than the tolerance; a difference equal to the
    // tolerance passes.
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(int(got[i]) - int(want[i])) > tolerance)
            return ::testing::AssertionFailure() << what << ": byte " << i << " is " << int(got[i]) << ", expected "
                                                 << int(want[i]);
    return ::testing::AssertionSuccess();
}

// Gives each test its own context and the helpers that move bytes between vectors and device
// memory. A failed assertion in SetUp keeps the test body from running, so the tests use the
// context without checking it.
class OpenCLKernels : public ::testing::Test {
protected:
    void SetUp() override
    {
        CL_SKIP_WITHOUT_PLATFORM();
        context = cltest::hostContext();
        ASSERT_TRUE(context);
    }
    QCLBuffer buffer(const Bytes& data)
    {
        QCLBuffer b = context->createBufferDevice(data.size(), QCLMemoryObject::ReadWrite);
        // EXPECT rather than ASSERT, since the fatal macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(b.write(0, data.data(), data.size()));
        return b;
    }
    // The contents are undefined until a kernel writes them; tests that compare bytes a kernel
    // should leave alone use the other overload with zeros.
    QCLBuffer buffer(size_t size) { return context->createBufferDevice(size, QCLMemoryObject::ReadWrite); }
    Bytes read(QCLBuffer& b, size_t size)
    {
        // Waits for the queued kernels, so the bytes read are their finished output.
        context->finish();
        Bytes out(size);
        EXPECT_TRUE(b.read(0, out.data(), size));
        return out;
    }
    QCLImage2D image(const Plane& p)
    {
        QCLImage2D img = context->createImage2DDevice(cltest::planeFormat(*context), QSize(p.w, p.h),
                                                      QCLMemoryObject::ReadWrite);
        EXPECT_TRUE(img.write(p.px.data(), QRect(0, 0, p.w, p.h)));
        return img;
    }
    // A member of the fixture, so it outlives the buffers, images and programs that are locals of
    // the test bodies.
    std::unique_ptr<QCLContextGL> context;
};

TEST_F(OpenCLKernels, PackedToPlanesAgainstFormula)
{
    OpenCL::ColorSpace cs;
    ASSERT_TRUE(cs.createKernelProgram(":/resources/colorspace.cl", context.get()));
    const int w = 32, h = 6, pitch = 40; // the planes' pitch wider than the frame
    const Bytes rgba = patternRgba(w, h);
    // Holds the same colours with red and blue swapped, so both kernels must give the same planes
    // and the expected values come from the RGBA frame in either case.
    Bytes bgra = rgba;
    for (size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);

    struct Case {
        const char* name;
        const Bytes* packed;
        bool bgr;
    };
    const Case cases[] = {{"RGBA_To_YUVPlane", &rgba, false}, {"BGRA_To_YUVPlane", &bgra, true}};
    for (const Case& c : cases) {
        QCLBuffer src = buffer(*c.packed);
        QCLBuffer y = buffer(size_t(pitch) * h), u = buffer(size_t(pitch) * h), v = buffer(size_t(pitch) * h);
        const bool ok = c.bgr ? cs.BGRA_To_YUVPlane(y, u, v, src, pitch, w, w, h)
                              : cs.RGBA_To_YUVPlane(y, u, v, src, pitch, w, w, h);
        ASSERT_TRUE(ok) << c.name;
        const Bytes gy = read(y, y.size()), gu = read(u, u.size()), gv = read(v, v.size());
        // Starting from the bytes that were read makes columns 32..39 of each row compare equal,
        // so only the frame itself is judged.
        Bytes wy = gy, wu = gu, wv = gv; // bytes beyond the width stay as read
        for (int row = 0; row < h; ++row) {
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = rgba.data() + (row * w + x) * 4;
                // Planes advance by the pitch and the packed frame by its width: row 1 starts at
                // byte 40 in a plane but at pixel 32 of the frame.
                const size_t o = size_t(row) * pitch + x;
                wy[o] = refY(p[0], p[1], p[2]), wu[o] = refU(p[0], p[1], p[2]), wv[o] = refV(p[0], p[1], p[2]);
            }
        }
        EXPECT_TRUE(within(gy, wy, 1, c.name));
        EXPECT_TRUE(within(gu, wu, 1, c.name));
        EXPECT_TRUE(within(gv, wv, 1, c.name));
        // White and black exactly: 235.045 truncates to 235.
        EXPECT_EQ(gy[0], 235) << c.name;
        EXPECT_EQ(gu[0], 128) << c.name;
        EXPECT_EQ(gv[0], 128) << c.name;
        EXPECT_EQ(gy[1], 16) << c.name;
        EXPECT_EQ(gu[1], 128) << c.name;
        EXPECT_EQ(gv[1], 128) << c.name;
    }
}

// Y, U, V planes of every kind of value, including the ends of the video range and beyond.
struct Planes {
    // The pitch is the number of bytes from one row to the next, shared by all four planes and at
    // least as large as w.
    int w, h, pitch;
    Bytes y, u, v, a;
};

Planes patternPlanes(int w, int h, int pitch)
{
    Planes p{w, h, pitch, Bytes(size_t(pitch) * h), Bytes(size_t(pitch) * h), Bytes(size_t(pitch) * h),
             Bytes(size_t(pitch) * h)};
    // Video black and white, both extremes of the byte range, and a saturated red. The extremes
    // reach the clamps of the conversion.
    const std::array<int, 3> fixed[] = {{16, 128, 128}, {235, 128, 128}, {0, 0, 0}, {255, 255, 255}, {81, 90, 240}};
    uint32_t seed = 777;
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < pitch; ++x) {
            const size_t o = size_t(row) * pitch + x;
            seed = seed * 1664525u + 1013904223u;
            const int i = row * w + x;
            // The x < w test keeps the fixed colours out of the padding. Padding gets pattern
            // bytes instead, so a kernel that mistook the width for the pitch would read wrong
            // values from the second row on.
            if (x < w && i < 5) {
                p.y[o] = fixed[i][0], p.u[o] = fixed[i][1], p.v[o] = fixed[i][2];
            } else {
                p.y[o] = seed >> 24, p.u[o] = (seed >> 16) & 255, p.v[o] = (seed >> 8) & 255;
            }
            p.a[o] = (seed >> 4) & 255;
        }
    }
    return p;
}

// Reads the planes by pitch and writes tightly packed rows. An empty alpha means opaque; otherwise
// it needs w * h entries, indexed by width and not by pitch.
Bytes refPacked(const Planes& p, const std::vector<int>& alpha, bool bgr = false)
{
    Bytes out(size_t(p.w) * p.h * 4);
    for (int row = 0; row < p.h; ++row) {
        for (int x = 0; x < p.w; ++x) {
            const size_t s = size_t(row) * p.pitch + x;
            const auto c = refRgb(p.y[s], p.u[s], p.v[s]);
            unsigned char* d = out.data() + (size_t(row) * p.w + x) * 4;
            d[0] = bgr ? c[2] : c[0], d[1] = c[1], d[2] = bgr ? c[0] : c[2];
            d[3] = alpha.empty() ? 255 : alpha[size_t(row) * p.w + x];
        }
    }
    return out;
}

TEST_F(OpenCLKernels, PlanesToPackedAgainstFormula)
{
    OpenCL::ColorSpace cs;
    ASSERT_TRUE(cs.createKernelProgram(":/resources/colorspace.cl", context.get()));
    const Planes p = patternPlanes(16, 4, 24);
    const size_t out = size_t(p.w) * p.h * 4;

    // Mask 2x2, scaled over the frame: 1.0 on the left column, 0.0 on the right.
    Plane mask(2, 2);
    // Two equal rows, so the mask varies only from left to right.
    mask.px = {255, 0, 255, 0};
    QCLImage2D maskImage = image(mask);
    std::vector<int> maskAlpha, maskTimesA, planeA;
    for (int row = 0; row < p.h; ++row) {
        for (int x = 0; x < p.w; ++x) {
            // The mask is stretched over the frame by scaling the position: column 15 of 16
            // samples at 15 * 2 / 16 = 1.875. Linear sampling gives values between 0 and 1 near
            // the middle.
            const double m = cltest::sampleLinear(mask, double(x) * mask.w / p.w, double(row) * mask.h / p.h);
            const int a = p.a[size_t(row) * p.pitch + x];
            maskAlpha.push_back(qBound(0, int(255.0 - m * 255.0), 255));
            // The mask scales the plane's alpha: an alpha of 200 under a mask of 0.5 gives 200 *
            // 127.5 / 255 = 100.
            maskTimesA.push_back(qBound(0, int(a * (255.0 - m * 255.0) / 255.0), 255));
            planeA.push_back(a);
        }
    }

    struct Case {
        const char* name;
        std::vector<int> alpha;
    };
    // Each kernel is paired with the alpha it should write; the empty list stands for a constant
    // 255.
    const Case cases[] = {{"BGRA_From_YUVPlane", {}},
                          {"BGRA_From_YUVAPlane", planeA},
                          {"BGRA_From_YUVPlaneMask", maskAlpha},
                          {"BGRA_From_YUVAPlaneMask", maskTimesA}};
    for (const Case& c : cases) {
        QCLBuffer y = buffer(p.y), u = buffer(p.u), v = buffer(p.v), a = buffer(p.a), packed = buffer(out);
        const QString name = QString::fromLatin1(c.name);
        bool ok = false;
        if (name == "BGRA_From_YUVPlane")
            ok = cs.BGRA_From_YUVPlane(y, u, v, packed, p.w, p.pitch, p.w, p.h);
        else if (name == "BGRA_From_YUVAPlane")
            ok = cs.BGRA_From_YUVAPlane(y, u, v, a, packed, p.w, p.pitch, p.w, p.h);
        else if (name == "BGRA_From_YUVPlaneMask")
            ok = cs.BGRA_From_YUVPlaneMask(y, u, v, maskImage, packed, mask.w, mask.h, p.w, p.pitch, p.w, p.h);
        else
            ok = cs.BGRA_From_YUVAPlaneMask(y, u, v, a, maskImage, packed, mask.w, mask.h, p.w, p.pitch, p.w, p.h);
        ASSERT_TRUE(ok) << c.name;
        const Bytes got = read(packed, out);
        EXPECT_TRUE(within(got, refPacked(p, c.alpha), 1, c.name));
        // Red first; Y 16 is black, Y 235 is 254 (1.164 x 219 = 254.9 truncated).
        const Bytes black = {got[0], got[1], got[2]}, white = {got[4], got[5], got[6]};
        EXPECT_EQ(black, (Bytes{0, 0, 0})) << c.name;
        EXPECT_EQ(white, (Bytes{254, 254, 254})) << c.name;
    }
    // A mask of 1.0 makes the pixel transparent, 0.0 leaves it opaque.
    EXPECT_EQ(maskAlpha[0], 0);
    EXPECT_EQ(maskAlpha[p.w - 1], 255);
}

TEST_F(OpenCLKernels, BuiltInColourSourceWritesBlueFirst)
{
    QCLProgram program = context->createProgramFromSourceCode(OpenCL::builtInColorSpaceSource());
    ASSERT_TRUE(program.build("-cl-fast-relaxed-math"));
    QCLKernel from = program.createKernel("BGRA_From_YUVPlane");
    // Only the presence of this kernel is checked; the run below uses the other one.
    QCLKernel to = program.createKernel("BGRA_To_YUVPlane");
    ASSERT_FALSE(from.isNull());
    ASSERT_FALSE(to.isNull());
    const Planes p = patternPlanes(8, 2, 8);
    QCLBuffer y = buffer(p.y), u = buffer(p.u), v = buffer(p.v), packed = buffer(size_t(8) * 2 * 4);
    from.setArg(0, y), from.setArg(1, u), from.setArg(2, v), from.setArg(3, packed);
    from.setArg(4, 8), from.setArg(5, 8), from.setArg(6, 8), from.setArg(7, 2);
    // Four work items cover the 8x2 frame, so each one converts four neighbouring pixels.
    from.setRoundedGlobalWorkSize(2, 2);
    ASSERT_FALSE(from.run().isNull());
    // The expected bytes are built with red and blue swapped, unlike those for the kernels from
    // the resource file, which put red first.
    EXPECT_TRUE(within(read(packed, packed.size()), refPacked(p, {}, true), 1, "built-in BGRA_From_YUVPlane"));
}

TEST_F(OpenCLKernels, ResampleAgainstSampling)
{
    OpenCL::Resample rs;
    ASSERT_TRUE(rs.createKernelProgram(":/resources/resample.cl", context.get()));
    ASSERT_TRUE(rs.hasKernel(OpenCL::Resample::NearestNeighbor));
    Plane src(16, 8);
    // Neighbours differ strongly and the product term breaks the regular slope, so a shifted
    // sample changes the result. At x 3, y 2: 111 + 182 + 78 = 371, kept as 115.
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            src.px[size_t(y) * src.w + x] = static_cast<unsigned char>((x * 37 + y * 91 + (x * y) % 7 * 13) & 255);
    QCLImage2D img = image(src);

    struct Case {
        const char* what;
        int slot, dw, dh, pitch;
    };
    // The 32 wide output with a pitch of 36 leaves four padding bytes in each row.
    const Case cases[] = {{"halve bilinear", OpenCL::Resample::Bilinear, 8, 4, 8},
                          {"double bilinear", OpenCL::Resample::Bilinear, 32, 16, 36},
                          {"same size bilinear", OpenCL::Resample::Bilinear, 16, 8, 16},
                          {"odd ratio bilinear", OpenCL::Resample::Bilinear, 12, 6, 12},
                          {"halve nearest", OpenCL::Resample::NearestNeighbor, 8, 4, 8},
                          {"double nearest", OpenCL::Resample::NearestNeighbor, 32, 16, 32}};
    for (const Case& c : cases) {
        // Zeroed, as is the expected frame, so the padding must still be zero afterwards: a kernel
        // writing past the width fails the comparison.
        QCLBuffer dst = buffer(Bytes(size_t(c.pitch) * c.dh, 0));
        ASSERT_TRUE(rs.resample(img, src.w, src.h, dst, c.pitch, c.dw, c.dh, c.slot)) << c.what;
        const Bytes got = read(dst, dst.size());
        Bytes want(got.size(), 0);
        for (int y = 0; y < c.dh; ++y) {
            for (int x = 0; x < c.dw; ++x) {
                // Positions scale from the pixel's corner, with no half pixel offset. For x = 3,
                // halving samples at 6.0, doubling at 1.5, and going from 16 to 12 at 4.0.
                const double u = double(x) * src.w / c.dw, v = double(y) * src.h / c.dh;
                const double s = c.slot == OpenCL::Resample::Bilinear ? cltest::sampleLinear(src, u, v)
                                                                       : cltest::sampleNearest(src, u, v);
                // Samples are fractions of 1, so they are scaled to 255 and rounded to the nearest
                // byte.
                want[size_t(y) * c.pitch + x] = static_cast<unsigned char>(std::lround(s * 255.0));
            }
        }
        EXPECT_TRUE(within(got, want, 1, c.what));
    }
}

TEST_F(OpenCLKernels, Uyvy422ToRgbaAgainstFormula)
{
    QCLProgram program = context->createProgramFromSourceFile(":/resources/cvtcolor.cl");
    ASSERT_FALSE(program.isNull());
    // Built with the uploader's own options, so the kernel is tested as the uploader compiles it.
    ASSERT_TRUE(program.build(UploadCL::buildOptions())) << qPrintable(program.log());
    QCLKernel kernel = program.createKernel("YUV2RGB_422");
    ASSERT_FALSE(kernel.isNull());

    const int cols = 16, rows = 3; // a width that is not a multiple of the local size
    Bytes uyvy(size_t(cols) * rows * 2);
    // Groups of U, Y, V, Y, each giving two pixels: first video black and white, then Y 0 and Y
    // 255 with neutral chroma, then two groups with extreme chroma.
    const Bytes fixed = {128, 16, 128, 235, 128, 0, 128, 255, 0, 81, 255, 145, 255, 41, 0, 210};
    uint32_t seed = 4242;
    for (size_t i = 0; i < uyvy.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        uyvy[i] = i < fixed.size() ? fixed[i] : static_cast<unsigned char>(seed >> 24);
    }
    QCLBuffer in = buffer(uyvy), out = buffer(size_t(cols) * rows * 4);
    // The local size must be set first, because the global size is rounded up to a multiple of it.
    // Three rows become 16, while the output buffer has room for three, so the real size goes in
    // as arguments 6 and 7.
    kernel.setLocalWorkSize(16, 16);
    kernel.setRoundedGlobalWorkSize(cols, rows);
    kernel.setArg(0, in), kernel.setArg(1, 2 * cols), kernel.setArg(2, 0);
    kernel.setArg(3, out), kernel.setArg(4, 4 * cols), kernel.setArg(5, 0);
    kernel.setArg(6, rows), kernel.setArg(7, cols);
    ASSERT_FALSE(kernel.run().isNull());
    const Bytes got = read(out, out.size());

    Bytes want(got.size());
    auto px = [](double y, double u, double v, unsigned char* d) {
        // Luma below 16 is raised to zero before chroma is added, which differs from refRgb, where
        // the negative part is kept.
        const double yy = 1.163999557 * std::max(0.0, y - 16);
        const double r = yy + 1.5959997177 * (v - 128), g = yy - 0.812999725 * (v - 128) - 0.390999794 * (u - 128),
                     b = yy + 2.017999649 * (u - 128);
        // Adding 0.5 rounds to nearest: Y 235 gives 254.916 and becomes 255, where the truncating
        // plane kernels give 254.
        d[0] = cltest::clampByte(r + 0.5), d[1] = cltest::clampByte(g + 0.5), d[2] = cltest::clampByte(b + 0.5);
        d[3] = 255;
    };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols / 2; ++x) {
            // Four source bytes make two pixels, which are eight output bytes. Both pixels share U
            // and V and differ only in luma, taken from bytes 1 and 3.
            const unsigned char* s = uyvy.data() + y * 2 * cols + 4 * x;
            px(s[1], s[0], s[2], want.data() + y * 4 * cols + 8 * x);
            px(s[3], s[0], s[2], want.data() + y * 4 * cols + 8 * x + 4);
        }
    }
    EXPECT_TRUE(within(got, want, 1, "YUV2RGB_422"));
    EXPECT_EQ((Bytes{got[0], got[1], got[2], got[3]}), (Bytes{0, 0, 0, 255}));      // Y 16
    EXPECT_EQ((Bytes{got[4], got[5], got[6], got[7]}), (Bytes{255, 255, 255, 255})); // Y 235
    EXPECT_EQ((Bytes{got[8], got[9], got[10]}), (Bytes{0, 0, 0}));                   // Y 0 clamps to black
}

TEST_F(OpenCLKernels, RgbToNv12AgainstFormula)
{
    QCLProgram program = context->createProgramFromSourceFile(":/resources/rgb2nv12.cl");
    ASSERT_TRUE(program.build("-cl-fast-relaxed-math")) << qPrintable(program.log());
    QCLKernel kernel = program.createKernel("rgb2nv12");
    ASSERT_FALSE(kernel.isNull());

    const int w = 24, h = 6, stride = w / 4;
    Bytes rgba = patternRgba(w, h);
    // Row 0 pixels 0, 2: white and red, so the first chroma pairs are known.
    const Rgb firsts[] = {{255, 255, 255}, {9, 9, 9}, {255, 0, 0}, {9, 9, 9}};
    for (int i = 0; i < 4; ++i)
        rgba[i * 4] = firsts[i].r, rgba[i * 4 + 1] = firsts[i].g, rgba[i * 4 + 2] = firsts[i].b;
    const size_t frameSize = size_t(w) * h * 3 / 2;
    QCLBuffer src = buffer(rgba), out = buffer(Bytes(frameSize, 0));
    kernel.setArg(0, src), kernel.setArg(1, out), kernel.setArg(2, h), kernel.setArg(3, w);
    kernel.setArg(4, static_cast<unsigned int>(stride));
    // Luma takes 6 groups of four bytes a row and chroma half as many: 9 x 6 = 54 work items of
    // four bytes fill the 216 bytes of the frame.
    kernel.setRoundedGlobalWorkSize(stride + stride / 2, h);
    ASSERT_FALSE(kernel.run().isNull());
    const Bytes got = read(out, frameSize);

    Bytes want(frameSize);
    auto at = [&](int x, int y) { return rgba.data() + (size_t(y) * w + x) * 4; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = at(x, y);
            want[size_t(y) * w + x] = ((47 * p[0] + 157 * p[1] + 16 * p[2]) >> 8) + 16;
        }
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            const unsigned char* p = at(2 * x, 2 * y);
            want[size_t(w) * h + size_t(y) * w + 2 * x] = ((-26 * p[0] - 86 * p[1] + 112 * p[2]) >> 8) + 128;
            want[size_t(w) * h + size_t(y) * w + 2 * x + 1] = ((112 * p[0] - 102 * p[1] - 10 * p[2]) >> 8) + 128;
        }
    // No tolerance: kernel and model use the same integer arithmetic, so any difference is an
    // error.
    EXPECT_TRUE(within(got, want, 0, "rgb2nv12"));
    const size_t c = size_t(w) * h;
    EXPECT_EQ((Bytes{got[0], got[c], got[c + 1]}), (Bytes{235, 128, 128})); // white
    EXPECT_EQ((Bytes{got[2], got[c + 2], got[c + 3]}), (Bytes{62, 102, 239})); // red
}

// The filter's host conversions run the whole kernel chain; the CPU model follows it step by step.
TEST_F(OpenCLKernels, FilterHostChainAgainstModel)
{
    const int w = 32, h = 8;
    OpenCL::OpenCLFilter filter;
    ASSERT_TRUE(filter.initializeHost(w, h));
    const Bytes rgba = patternRgba(w, h);
    const char* frame = filter.hostRgbaToYuv420(rgba.data());
    ASSERT_NE(frame, nullptr);
    // Copied straight away, so the comparison does not depend on the filter's memory staying
    // unchanged through later conversions.
    const Bytes got(reinterpret_cast<const unsigned char*>(frame),
                    reinterpret_cast<const unsigned char*>(frame) + w * h * 3 / 2);

    // The model first makes U and V at full size and truncates them to bytes, and only then halves
    // them, so the rounding happens at the same steps as in the chain.
    Plane y(w, h), u(w, h), v(w, h);
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = rgba.data() + i * 4;
        y.px[i] = refY(p[0], p[1], p[2]), u.px[i] = refU(p[0], p[1], p[2]), v.px[i] = refV(p[0], p[1], p[2]);
    }
    Bytes want(y.px);
    // U comes completely before V. For 32x8 that is luma in bytes 0..255, U in 256..319 and V in
    // 320..383.
    for (const Plane* c : {&u, &v})
        for (int row = 0; row < h / 2; ++row)
            for (int x = 0; x < w / 2; ++x)
                want.push_back(static_cast<unsigned char>(std::lround(cltest::sampleLinear(*c, 2.0 * x, 2.0 * row) * 255)));
    EXPECT_TRUE(within(got, want, 1, "rgbaToYuv420"));

    // And back: planes with a pitch equal to the width, chroma at half size.
    Plane cu(w / 2, h / 2), cv(w / 2, h / 2);
    // The way back starts from the model's planes, not the filter's output, so an error in the
    // first conversion does not carry over into the second.
    std::copy(want.begin() + w * h, want.begin() + w * h * 5 / 4, cu.px.begin());
    std::copy(want.begin() + w * h * 5 / 4, want.end(), cv.px.begin());
    Bytes back(size_t(w) * h * 4);
    // A single pitch is passed, that of the luma plane; the chroma planes here have rows of half
    // that length.
    ASSERT_TRUE(filter.hostYuv420pToRgba(back.data(), y.px.data(), cu.px.data(), cv.px.data(), w, w, h));
    Bytes wantBack(back.size());
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            // Chroma is enlarged and rounded to a byte before the colour formula, as it passes
            // through an 8-bit plane. Column 5 samples at 2.5.
            auto up = [&](const Plane& p) {
                return int(std::lround(cltest::sampleLinear(p, x * 0.5, row * 0.5) * 255));
            };
            const auto c = refRgb(y.px[size_t(row) * w + x], up(cu), up(cv));
            unsigned char* d = wantBack.data() + (size_t(row) * w + x) * 4;
            // The planes carry no alpha, so the result is opaque although the source frame had
            // 200.
            d[0] = c[0], d[1] = c[1], d[2] = c[2], d[3] = 255;
        }
    // One level in chroma moves R, G, B by up to two.
    EXPECT_TRUE(within(back, wantBack, 3, "yuv420pToRgba"));
}

TEST_F(OpenCLKernels, FilterRefusesWhatItsBuffersCannotHold)
{
    struct SizeCase {
        int w, h;
        bool ok;
    };
    // Each refused size has one bad dimension: a width of 30, an odd height, and a width of zero
    // or below.
    for (const SizeCase& c : {SizeCase{32, 8, true}, SizeCase{30, 8, false}, SizeCase{32, 7, false},
                              SizeCase{0, 8, false}, SizeCase{-8, 8, false}}) {
        OpenCL::OpenCLFilter f;
        EXPECT_EQ(f.initializeHost(c.w, c.h), c.ok) << c.w << "x" << c.h;
    }
    OpenCL::OpenCLFilter idle;
    Bytes rgba(32 * 8 * 4);
    // Without initialisation the conversion returns null, which callers have to check before
    // reading the frame.
    EXPECT_EQ(idle.hostRgbaToYuv420(rgba.data()), nullptr);

    OpenCL::OpenCLFilter filter;
    ASSERT_TRUE(filter.initializeHost(32, 8));
    // One block serves as all three planes. Its 1024 bytes cover the largest case, 512 bytes for a
    // pitch of 64 over 8 rows or 32 over 16.
    const Bytes planes(64 * 16, 128);
    struct PlaneCase {
        const char* what;
        int pitch, w, h;
        bool ok;
    };
    // The pitch is checked apart from the width: a 16 wide frame may keep a pitch of 32, but a
    // pitch of 64 is refused even when the frame itself fits, and so is one shorter than a row.
    const PlaneCase cases[] = {{"exact", 32, 32, 8, true},
                               {"smaller frame", 32, 16, 4, true},
                               {"pitch wider than the buffers", 64, 32, 8, false},
                               {"taller than the buffers", 32, 32, 16, false},
                               {"pitch below width", 16, 32, 8, false}};
    for (const PlaneCase& c : cases) {
        tqtest::LogCapture log;
        EXPECT_EQ(filter.hostYuv420pToRgba(rgba.data(), planes.data(), planes.data(), planes.data(), c.pitch, c.w, c.h),
                  c.ok)
            << c.what;
        if (!c.ok) {
            EXPECT_TRUE(log.contains("refused")) << c.what;
        }
    }
}

} // namespace
