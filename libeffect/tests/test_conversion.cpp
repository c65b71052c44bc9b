// Pixel-format conversion against libswscale: every source layout is converted by our shaders
// and by swscale from the same bytes, and the pictures must agree within a small tolerance.
// Also the texture cache, the unpack alignment, the program choice of the packed RGB formats
// and the resampler.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/image/ImageOps.h"
#include "libeffect/convert/ColorSpace.h"
#include "libeffect/convert/PixelStore.h"
#include "libeffect/convert/Resample.h"
#include "libeffect/convert/YuvTexture.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/tests/EffectTestSupport.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

using namespace effecttest;
using Bytes = std::vector<unsigned char>;

namespace {

// A YUV picture at full chroma resolution: luma varies quickly (every pixel is told apart),
// chroma slowly (so the ways of interpolating chroma differ by little).
struct YuvPicture {
    // These two must stay declared before the planes: members are initialised in declaration
    // order, and the plane sizes are computed from them.
    int w, h;
    Bytes y, u, v, a;
    YuvPicture(int width, int height) : w(width), h(height), y(w * h), u(w * h), v(w * h), a(w * h)
    {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // Luma stays within 16 to 235, the limited range that swscale is told to expect.
                // Neighbours along a row differ by 37, or by 183 where the remainder wraps, so a
                // picture shifted by one pixel does not pass for the right one.
                y[j * w + i] = 16 + (i * 37 + j * 11) % 220;
                // Chroma stays inside the limited range as well: U runs from 70 to at most 198,
                // and V from 180 down to 52 at the lowest.
                u[j * w + i] = 70 + (i * 110) / w + (j * 20) / h;
                v[j * w + i] = 180 - (i * 40) / w - (j * 90) / h;
                a[j * w + i] = (i * 7 + j * 3) % 256;
            }
    }
    // Chroma plane subsampled by (sx, sy), taking the top-left sample of each block.
    Bytes plane(const Bytes& full, int sx, int sy) const
    {
        // The result has no padding, so its stride is w / sx. The divisions drop a remainder, so
        // the sizes have to be multiples of the block.
        Bytes out((w / sx) * (h / sy));
        for (int j = 0; j < h / sy; ++j)
            for (int i = 0; i < w / sx; ++i)
                out[j * (w / sx) + i] = full[(j * sy) * w + i * sx];
        return out;
    }
    Bytes packed422(bool uyvy) const
    {
        // Needs an even width, because pixels are taken in pairs and y1 is read at i + 1. Two
        // pixels share one U and one V, taken from the left one, so a row has w * 2 bytes.
        Bytes out(w * h * 2);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; i += 2) {
                unsigned char* p = &out[(j * w + i) * 2];
                const unsigned char y0 = y[j * w + i], y1 = y[j * w + i + 1], cu = u[j * w + i], cv = v[j * w + i];
                if (uyvy) {
                    p[0] = cu; p[1] = y0; p[2] = cv; p[3] = y1;
                } else {
                    p[0] = y0; p[1] = cu; p[2] = y1; p[3] = cv;
                }
            }
        return out;
    }
    Bytes nv12Chroma() const
    {
        // Half as many rows and columns, but with U and V side by side, so a chroma row is w bytes
        // long, just as a luma row is. The samples are the same ones that plane() picks for 2 by 2
        // blocks.
        Bytes out((w / 2) * (h / 2) * 2);
        for (int j = 0; j < h / 2; ++j)
            for (int i = 0; i < w / 2; ++i) {
                out[(j * (w / 2) + i) * 2] = u[(2 * j) * w + 2 * i];
                out[(j * (w / 2) + i) * 2 + 1] = v[(2 * j) * w + 2 * i];
            }
        return out;
    }
};

// swscale's conversion of the given planes to straight RGBA, top-down.
QImage swsRgba(AVPixelFormat format, const unsigned char* const planes[4], const int strides[4], int w, int h, bool hd)
{
    // Source and destination have the same size, so only the pixel format changes. The full-chroma
    // flags make swscale interpolate chroma for each output pixel rather than share one value
    // between two.
    SwsContext* ctx = sws_getContext(w, h, format, w, h, AV_PIX_FMT_RGBA,
                                     SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP,
                                     nullptr, nullptr, nullptr);
    if (!ctx)
        return QImage();
    const int* coefficients = sws_getCoefficients(hd ? SWS_CS_ITU709 : SWS_CS_ITU601);
    // The 0 after the first table declares the source as limited range, and the 1 after the second
    // declares the result as full range. Then come brightness 0, and contrast and saturation in
    // 16.16 fixed point, where 1 << 16 is 1.0.
    sws_setColorspaceDetails(ctx, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    QImage out(w, h, QImage::Format_RGBA8888);
    uint8_t* dst[4] = {out.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(out.bytesPerLine()), 0, 0, 0};
    sws_scale(ctx, planes, strides, 0, h, dst, dstStride);
    sws_freeContext(ctx);
    return out;
}

QImage premultiplied(const QImage& straight)
{
    QImage out = ImageOps::converted(straight, QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y) {
        // The conversion above makes byte 3 the alpha. A colour byte of 200 at alpha 128 becomes
        // 200 * 128 / 255 = 100.4, so 100.
        uchar* p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] = uchar(qRound(p[c] * p[3] / 255.0));
    }
    return out;
}

// Replaces alpha without scaling the colour, so it matches a shader that ignores alpha, not one
// that blends over black.
QImage opaque(const QImage& in)
{
    QImage out = ImageOps::converted(in, QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y) {
        uchar* p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, p += 4)
            p[3] = 255;
    }
    return out;
}

std::unique_ptr<GLBuffer> unpackBuffer(const Bytes& data)
{
    auto buffer = std::make_unique<GLBuffer>(QGLBuffer::PixelUnpackBuffer);
    buffer->create();
    buffer->bind();
    buffer->allocate(data.data(), int(data.size()));
    // Unbound again, because with an unpack buffer bound GL would read the pointers given to
    // glTexImage2D as offsets into that buffer.
    buffer->release();
    return buffer;
}

class ConversionTest : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        // The base SetUp is an ordinary call: a skip or fatal failure inside it does not leave
        // this function, so both are checked before the library is made.
        if (HasFatalFailure() || IsSkipped())
            return;
        lib = makeLibrary(64, 36);
        ASSERT_TRUE(lib);
    }
    void TearDown() override
    {
        // Destroyed before the base class cleans up, because the library's textures need a current
        // GL context to be released.
        lib.reset();
        tqtest::GLTest::TearDown();
    }
    // Runs a conversion into a cleared w x h target and returns the picture in source row
    // order (the conversion puts the first row at the bottom).
    QImage convert(int w, int h, const std::function<void(GLFramebufferObject*, const QRect&)>& run,
                   bool sourceOrder = true)
    {
        auto target = makeFbo(w, h);
        clearFbo(target.get(), 0, 0, 0, 0);
        run(target.get(), QRect(0, 0, w, h));
        const QImage out = tqtest::readFramebuffer(target.get());
        return sourceOrder ? out.mirrored(false, true) : out;
    }
    void expectClose(const QImage& ours, const QImage& reference, int tolerance, const char* what)
    {
        // A fatal assertion in a helper leaves only the helper, so the caller's loop goes on with
        // its next case.
        ASSERT_FALSE(reference.isNull()) << what;
        QString why;
        EXPECT_TRUE(tqtest::imagesClose(ours, reference, tolerance, &why)) << what << ": " << qPrintable(why);
    }
    std::unique_ptr<LibEffect> lib;
};

// Counts in levels of 0 to 255 and leaves room for differences in chroma interpolation and
// rounding. The packed RGB tests, which involve neither a colour matrix nor chroma, use 1.
const int kTolerance = 4;

} // namespace

TEST_F(ConversionTest, PlanarFormatsMatchSwscale)
{
    // sx and sy give the chroma block: 2 and 2 for 4:2:0, 2 and 1 for 4:2:2, 1 and 1 for 4:4:4. hd
    // is not passed to the conversion; it only selects the swscale matrix. The library has to pick
    // the HD matrix itself from the size 1280x720, since the last argument is 0 in all cases.
    struct Case {
        const char* what;
        int code;
        int w, h;
        int sx, sy;
        AVPixelFormat format;
        bool hd;
        bool viaBuffers;
    } cases[] = {
        {"YUV420P SD", EnumType::YUV420P, 128, 72, 2, 2, AV_PIX_FMT_YUV420P, false, false},
        {"YUV420P SD from buffers", EnumType::YUV420P, 128, 72, 2, 2, AV_PIX_FMT_YUV420P, false, true},
        {"YV12 planes", EnumType::YV12, 128, 72, 2, 2, AV_PIX_FMT_YUV420P, false, false},
        {"YUV422P", EnumType::YUV422P, 128, 72, 2, 1, AV_PIX_FMT_YUV422P, false, true},
        {"YUVA444P colour", EnumType::YUVA444P, 96, 54, 1, 1, AV_PIX_FMT_YUV444P, false, false},
        {"YUV420P HD by size", EnumType::YUV420P, 1280, 720, 2, 2, AV_PIX_FMT_YUV420P, true, false},
    };
    for (const Case& c : cases) {
        const YuvPicture pic(c.w, c.h);
        Bytes u = pic.plane(pic.u, c.sx, c.sy), v = pic.plane(pic.v, c.sx, c.sy), y = pic.y;
        const QImage ours = convert(c.w, c.h, [&](GLFramebufferObject* t, const QRect& r) {
            if (c.viaBuffers) {
                auto by = unpackBuffer(y), bu = unpackBuffer(u), bv = unpackBuffer(v);
                lib->yuvPlanar_to_rgba(t, r, by.get(), bu.get(), bv.get(), c.w, c.w, c.h, c.code, 0);
            } else {
                lib->yuvPlanar_to_rgba(t, r, y.data(), u.data(), v.data(), c.w, c.w, c.h, c.code, 0);
            }
        });
        const unsigned char* planes[4] = {y.data(), u.data(), v.data(), nullptr};
        const int strides[4] = {c.w, c.w / c.sx, c.w / c.sx, 0};
        expectClose(ours, swsRgba(c.format, planes, strides, c.w, c.h, c.hd), kTolerance, c.what);
    }
}

// Rows longer than the picture (FFmpeg's aligned line sizes) give the same picture.
TEST_F(ConversionTest, PaddedRowsGiveTheSamePicture)
{
    // Luma rows hold 100 pixels in 128 bytes, chroma rows 50 in 64. The padding is 0, which
    // differs from all real luma and chroma values of this picture, so a conversion that sampled
    // it would change the right edge.
    const int w = 100, h = 40, pitch = 128;
    const YuvPicture pic(w, h);
    const Bytes u = pic.plane(pic.u, 2, 2), v = pic.plane(pic.v, 2, 2);
    Bytes y(pitch * h, 0), up((pitch / 2) * (h / 2), 0), vp((pitch / 2) * (h / 2), 0);
    for (int j = 0; j < h; ++j)
        std::copy(pic.y.begin() + j * w, pic.y.begin() + (j + 1) * w, y.begin() + j * pitch);
    for (int j = 0; j < h / 2; ++j) {
        std::copy(u.begin() + j * (w / 2), u.begin() + (j + 1) * (w / 2), up.begin() + j * (pitch / 2));
        std::copy(v.begin() + j * (w / 2), v.begin() + (j + 1) * (w / 2), vp.begin() + j * (pitch / 2));
    }
    Bytes tightY = pic.y, tightU = u, tightV = v;
    const QImage padded = convert(w, h, [&](GLFramebufferObject* t, const QRect& r) {
        lib->yuvPlanar_to_rgba(t, r, y.data(), up.data(), vp.data(), pitch, w, h, EnumType::YUV420P, 0);
    });
    const QImage tight = convert(w, h, [&](GLFramebufferObject* t, const QRect& r) {
        lib->yuvPlanar_to_rgba(t, r, tightY.data(), tightU.data(), tightV.data(), w, w, h, EnumType::YUV420P, 0);
    });
    // No tolerance here: both pictures come from the same conversion with the same samples, so the
    // result must be identical byte for byte.
    expectClose(padded, tight, 0, "padded rows");
}

TEST_F(ConversionTest, Nv12MatchesSwscale)
{
    struct Case {
        const char* what;
        // Selector 1 asks for the HD matrix even at 128x72; 0 and 2 both give SD here.
        int selector;
        bool hd;
        bool viaBuffers;
    } cases[] = {
        {"NV12 SD (selector 0)", 0, false, false},
        {"NV12 SD (selector 2)", 2, false, true},
        {"NV12 HD (selector 1) at a small size", 1, true, true},
    };
    const int w = 128, h = 72;
    const YuvPicture pic(w, h);
    Bytes y = pic.y, uv = pic.nv12Chroma();
    const unsigned char* planes[4] = {y.data(), uv.data(), nullptr, nullptr};
    const int strides[4] = {w, w, 0, 0};
    for (const Case& c : cases) {
        const QImage ours = convert(w, h, [&](GLFramebufferObject* t, const QRect& r) {
            if (c.viaBuffers) {
                auto by = unpackBuffer(y), buv = unpackBuffer(uv);
                lib->nv12_to_rgba(t, r, by.get(), buv.get(), w, w, h, EnumType::NV12, c.selector);
            } else {
                lib->nv12_to_rgba(t, r, y.data(), uv.data(), w, w, h, EnumType::NV12, c.selector);
            }
        });
        expectClose(ours, swsRgba(AV_PIX_FMT_NV12, planes, strides, w, h, c.hd), kTolerance, c.what);
    }
}

TEST_F(ConversionTest, Nv12FromRectangleTexturesMatchesSwscale)
{
    const int w = 128, h = 72;
    const YuvPicture pic(w, h);
    Bytes y = pic.y, uv = pic.nv12Chroma();
    GLuint tex[2];
    glGenTextures(2, tex);
    // Luma is one channel at full size; chroma is two channels, U in red and V in green, at half
    // the width and height.
    const struct {
        GLuint id;
        int w, h;
        GLenum format;
        const unsigned char* data;
    } planes[] = {{tex[0], w, h, GL_RED, y.data()}, {tex[1], w / 2, h / 2, GL_RG, uv.data()}};
    for (const auto& p : planes) {
        glBindTexture(GL_TEXTURE_RECTANGLE, p.id);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, p.format == GL_RED ? GL_R8 : GL_RG8, p.w, p.h, 0, p.format,
                     GL_UNSIGNED_BYTE, p.data);
    }
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    const QImage ours = convert(w, h, [&](GLFramebufferObject* t, const QRect& r) {
        lib->nv12_to_rgba(t, r, QRect(0, 0, w, h), tex[0], tex[1], 0);
    });
    glDeleteTextures(2, tex);
    const unsigned char* sp[4] = {y.data(), uv.data(), nullptr, nullptr};
    const int strides[4] = {w, w, 0, 0};
    expectClose(ours, swsRgba(AV_PIX_FMT_NV12, sp, strides, w, h, false), kTolerance, "NV12 rectangle textures");
}

TEST_F(ConversionTest, Packed422MatchesSwscale)
{
    struct Case {
        const char* what;
        bool uyvy;
        int selector;
        bool viaBuffer;
        int w, h;
    } cases[] = {
        {"UYVY SD", true, 0, false, 128, 72}, {"UYVY HD from a buffer", true, 1, true, 128, 72},
        {"YUYV SD from a buffer", false, 0, true, 128, 72}, {"YUYV HD", false, 1, false, 128, 72},
        // Pair finding at a full HD width, where the texel step is smallest.
        {"UYVY 1080p", true, 1, true, 1920, 1080}, {"YUYV 1080p", false, 1, false, 1920, 1080},
    };
    for (const Case& c : cases) {
        const int w = c.w, h = c.h;
        const YuvPicture pic(w, h);
        Bytes data = pic.packed422(c.uyvy);
        const QImage ours = convert(w, h, [&](GLFramebufferObject* t, const QRect& r) {
            if (c.viaBuffer) {
                auto b = unpackBuffer(data);
                if (c.uyvy)
                    lib->uyvy_to_rgba(t, r, b.get(), w * 2, w, h, EnumType::UYVY, c.selector);
                else
                    lib->yuyv_to_rgba(t, r, b.get(), w * 2, w, h, EnumType::YUYV, c.selector);
            } else if (c.uyvy) {
                lib->uyvy_to_rgba(t, r, data.data(), w * 2, w, h, EnumType::UYVY, c.selector);
            } else {
                lib->yuyv_to_rgba(t, r, data.data(), w * 2, w, h, EnumType::YUYV, c.selector);
            }
        });
        const unsigned char* planes[4] = {data.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {w * 2, 0, 0, 0};
        // Selector 1 means the HD matrix at both sizes tested, so the reference follows the
        // selector and not the picture size.
        expectClose(ours, swsRgba(c.uyvy ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_YUYV422, planes, strides, w, h, c.selector == 1),
                    kTolerance, c.what);
    }
}

// UYVA: the UYVY picture followed by its alpha plane. Colour as swscale's UYVY, alpha exactly
// the plane's bytes (not premultiplied into the colour).
TEST_F(ConversionTest, UyvaCarriesItsAlphaPlane)
{
    for (int selector : {0, 1}) {
        const int w = 128, h = 72;
        const YuvPicture pic(w, h);
        Bytes colour = pic.packed422(true);
        // One buffer holds 128 * 72 * 2 = 18432 bytes of colour followed by 9216 bytes of alpha;
        // the pitch passed below is that of the colour rows.
        Bytes data = colour;
        data.insert(data.end(), pic.a.begin(), pic.a.end());
        const QImage ours = convert(w, h, [&](GLFramebufferObject* t, const QRect& r) {
            auto b = unpackBuffer(data);
            lib->uyva_to_rgba(t, r, b.get(), w * 2, w, h, EnumType::UYVA, selector);
        });
        const unsigned char* planes[4] = {colour.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {w * 2, 0, 0, 0};
        QImage reference = swsRgba(AV_PIX_FMT_UYVY422, planes, strides, w, h, selector == 1);
        // swscale gets only the colour, so the alpha is put in afterwards. The colour is not
        // scaled by it, since straight colour is expected.
        for (int y = 0; y < h; ++y) {
            uchar* p = reference.scanLine(y);
            for (int x = 0; x < w; ++x)
                p[x * 4 + 3] = pic.a[y * w + x];
        }
        // Odd pixels take their pair's chroma here rather than interpolating it.
        expectClose(ours, reference, kTolerance + 2, selector ? "UYVA HD" : "UYVA SD");
        // Alpha is checked again without tolerance, because expectClose lets it be off by up to 6.
        // ASSERT ends the test at the first wrong pixel instead of reporting up to 9216 of them.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(qAlpha(ours.pixel(x, y)), pic.a[y * w + x]) << x << "," << y;
    }
}

TEST_F(ConversionTest, PackedRgbFormatsMatchSwscale)
{
    const int w = 64, h = 36;
    struct Case {
        const char* what;
        int code;
        AVPixelFormat format;
        int bytes;
        bool premultipliedInput;
        bool keepAlpha;
        // Tells how the swscale picture is adjusted before the comparison: kept as it is, colour
        // multiplied by alpha, or alpha set to 255. BGRA appears with all three, depending on the
        // two flags above.
        enum { Straight, Premultiply, Opaque } expect;
    } cases[] = {
        {"RGB24 (B, G, R bytes)", EnumType::RGB24, AV_PIX_FMT_BGR24, 3, false, true, Case::Opaque},
        {"RGB32 (B, G, R, A bytes) drawn opaque", EnumType::RGB32, AV_PIX_FMT_BGRA, 4, false, true, Case::Opaque},
        {"ARGB", EnumType::ARGB, AV_PIX_FMT_ARGB, 4, false, true, Case::Straight},
        {"BGRA straight, premultiplied here", EnumType::BGRA, AV_PIX_FMT_BGRA, 4, false, true, Case::Premultiply},
        {"BGRA already premultiplied", EnumType::BGRA, AV_PIX_FMT_BGRA, 4, true, true, Case::Straight},
        {"BGRA without alpha", EnumType::BGRA, AV_PIX_FMT_BGRA, 4, false, false, Case::Opaque},
        {"BGRX", EnumType::BGRX, AV_PIX_FMT_BGR0, 4, false, true, Case::Opaque},
        {"RGBA straight, premultiplied here", EnumType::RGBA, AV_PIX_FMT_RGBA, 4, false, true, Case::Premultiply},
        {"RGBA without alpha", EnumType::RGBA, AV_PIX_FMT_RGBA, 4, false, false, Case::Opaque},
        {"RGBX", EnumType::RGBX, AV_PIX_FMT_RGB0, 4, false, true, Case::Opaque},
    };
    Bytes data(w * h * 4);
    // The bytes that serve as alpha vary like the others, so a missing or doubled
    // premultiplication shows.
    for (int i = 0; i < w * h * 4; ++i)
        data[i] = uchar((i * 29 + (i / (w * 4)) * 7) % 256);
    for (const Case& c : cases) {
        const int pitch = w * c.bytes;
        const QImage ours = convert(w, h, [&](GLFramebufferObject* t, const QRect& r) {
            auto b = unpackBuffer(Bytes(data.begin(), data.begin() + pitch * h));
            lib->bgra_to_rgba(t, r, b.get(), pitch, w, h, c.code, 0, c.premultipliedInput, c.keepAlpha, false);
        });
        const unsigned char* planes[4] = {data.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {pitch, 0, 0, 0};
        QImage reference = swsRgba(c.format, planes, strides, w, h, false);
        if (c.expect == Case::Premultiply)
            reference = premultiplied(reference);
        else if (c.expect == Case::Opaque)
            reference = opaque(reference);
        expectClose(ours, reference, 1, c.what);
    }
}

TEST_F(ConversionTest, PaddedRgb24RowsMatchSwscale)
{
    // Capture cards and decoders pad rows: a 720-wide RGB24 frame with pitches that are not
    // multiples of 3 (nor of the pixel row rounded to an alignment) must not be skewed.
    const int w = 720, h = 24;
    // The pitches are 2160, 2164, 2176, 2161 and 2304 bytes. GL's unpack row length counts pixels,
    // so 2164 bytes, or 721 and a third pixels, cannot be expressed by it alone.
    for (int pitch : {w * 3, w * 3 + 4, w * 3 + 16, w * 3 + 1, 2304}) {
        SCOPED_TRACE(pitch);
        Bytes data(size_t(pitch * h), 0xee);
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * 3; ++i)
                data[size_t(y * pitch + i)] = uchar((i * 29 + y * 53) % 256);
        const QImage ours = convert(w, h, [&](GLFramebufferObject* t, const QRect& r) {
            auto b = unpackBuffer(data);
            lib->bgra_to_rgba(t, r, b.get(), pitch, w, h, EnumType::RGB24, 0, false, true, false);
        });
        const unsigned char* planes[4] = {data.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {pitch, 0, 0, 0};
        const QImage reference = opaque(swsRgba(AV_PIX_FMT_BGR24, planes, strides, w, h, false));
        expectClose(ours, reference, 1, "padded RGB24");
    }
}

TEST_F(ConversionTest, PackedRgbFlipAndMemoryForm)
{
    const int w = 32, h = 18;
    Bytes data(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Blue rises with x and green with y, up to 248 and 238, so a mirrored or upside-down
            // picture cannot match. Alpha is 255, which makes straight and premultiplied colour
            // the same.
            unsigned char* p = &data[(y * w + x) * 4];
            p[0] = uchar(x * 8); p[1] = uchar(y * 14); p[2] = 200; p[3] = 255;
        }
    const unsigned char* planes[4] = {data.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {w * 4, 0, 0, 0};
    const QImage reference = swsRgba(AV_PIX_FMT_BGRA, planes, strides, w, h, false);
    // Flipped, the first row is at the top: read back top-down it is the source order.
    const QImage flipped = convert(w, h, [&](GLFramebufferObject* t, const QRect& r) {
        auto b = unpackBuffer(data);
        lib->bgra_to_rgba(t, r, b.get(), w * 4, w, h, EnumType::BGRA, 0, true, true, true);
    }, false);
    expectClose(flipped, reference, 1, "flip");
    // The memory form reads every code as BGRA, through a texture of its own.
    const QImage memory = convert(w, h, [&](GLFramebufferObject* t, const QRect& r) {
        // Passing RGB24 with pixels of 4 bytes shows that the code does not decide the layout in
        // this form.
        lib->bgra_to_rgba(t, r, data.data(), w * 4, w, h, EnumType::RGB24, 0);
    });
    expectClose(memory, reference, 1, "memory form");
}

TEST(ConversionRules, ProgramChoiceOfPackedRgb)
{
    struct Case {
        int code;
        ColorSpace::Program withAlpha;
        ColorSpace::Program withoutAlpha;
    } cases[] = {
        {EnumType::RGB24, ColorSpace::RgbOpaque, ColorSpace::RgbOpaque},
        {EnumType::RGB32, ColorSpace::RgbOpaque, ColorSpace::RgbOpaque},
        {EnumType::ARGB, ColorSpace::ArgbSwizzle, ColorSpace::ArgbSwizzle},
        {EnumType::BGRA, ColorSpace::Rgba, ColorSpace::RgbOpaque},
        {EnumType::BGRX, ColorSpace::RgbOpaque, ColorSpace::RgbOpaque},
        {EnumType::RGBA, ColorSpace::BgraSwizzle, ColorSpace::BgrOpaque},
        {EnumType::RGBX, ColorSpace::BgrOpaque, ColorSpace::BgrOpaque},
        {EnumType::YUV420P, ColorSpace::Rgba, ColorSpace::Rgba},
    };
    // Among these formats only BGRA and RGBA depend on the alpha flag. YUV420P is not a packed RGB
    // format and stands for the fallback, which is Rgba either way.
    for (const Case& c : cases) {
        EXPECT_EQ(ColorSpace::packedProgram(c.code, true), c.withAlpha) << c.code;
        EXPECT_EQ(ColorSpace::packedProgram(c.code, false), c.withoutAlpha) << c.code;
    }
}

TEST(ConversionRules, MatrixChoiceAndAlignment)
{
    // 577 lines make a 720-wide picture HD, while 1279x576 is still SD, so the height counts on
    // its own.
    struct Size {
        int w, h;
        bool hd;
    } sizes[] = {{1280, 720, true}, {1279, 576, false}, {720, 577, true}, {720, 576, false}, {1920, 1080, true}};
    for (const Size& s : sizes)
        EXPECT_EQ(ColorSpace::planarUsesHd(s.w, s.h), s.hd) << s.w << "x" << s.h;
    // The expected alignment is the largest of 8, 4, 2 and 1 that divides the row length in bytes:
    // 1366 is 2 * 683, so 2, and 1364 is 4 * 341, so 4. A row of 0 is divisible by all of them and
    // gives 8.
    struct Align {
        int row, alignment;
    } aligns[] = {{1366, 2}, {683, 1}, {1920, 8}, {960, 8}, {1364, 4}, {1, 1}, {0, 8}};
    for (const Align& a : aligns)
        EXPECT_EQ(pixelStoreAlignment(a.row), a.alignment) << a.row;
    // Each constant term is -(16/255 x the luma factor + 128/255 x the chroma factors).
    for (const QMatrix4x4& m : {ColorSpace::hdMatrix(), ColorSpace::sdMatrix()})
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(m(row, 3), -(16.0 / 255 * m(row, 0) + 128.0 / 255 * (m(row, 1) + m(row, 2))), 1e-6);
    // Fixed numbers are needed too, because the relation above would still hold if the luma or
    // chroma factors changed together with the constant.
    EXPECT_NEAR(ColorSpace::sdMatrix()(0, 3), -0.8747736, 1e-6);
    EXPECT_NEAR(ColorSpace::hdMatrix()(1, 3), 0.30031207, 1e-6);
}

TEST_F(ConversionTest, TextureSetsAreCachedPerLayoutAndSize)
{
    YuvTextureManager* cache = lib->colorSpace()->textureManager();
    ASSERT_NE(cache, nullptr);
    // Only the growth is compared, since the library may already hold sets of its own.
    const int before = cache->count();
    YuvTexture* a = cache->yuvTexture(EnumType::YUV420P, 64, 36);
    YuvTexture* b = cache->yuvTexture(EnumType::YUV420P, 32, 18);
    YuvTexture* c = cache->yuvTexture(EnumType::NV12, 64, 36);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(cache->yuvTexture(EnumType::YUV420P, 64, 36), a);
    // Four requests add three sets, because the repeated one is served from the cache. The count
    // is taken before the V210 request below.
    EXPECT_EQ(cache->count(), before + 3);
    EXPECT_NE(a->lumaTexture, 0u);
    EXPECT_NE(a->uTexture, 0u);
    EXPECT_EQ(a->chromaTexture, 0u);
    EXPECT_NE(c->chromaTexture, 0u);
    // A set is returned, but without textures. The ids are unsigned and cannot cancel out, so a
    // sum of 0 stands for three ids of 0.
    YuvTexture* none = cache->yuvTexture(EnumType::V210, 8, 8);
    EXPECT_EQ(none->lumaTexture + none->packedTexture + none->rgbTexture, 0u);
    const GLuint loose = YuvTexture::createTexture(4, 4, GL_RGBA);
    EXPECT_NE(loose, 0u);
    glDeleteTextures(1, &loose);
}

TEST_F(ConversionTest, BadInputIsRefusedWithAWarning)
{
    tqtest::LogCapture capture;
    auto target = makeFbo(8, 8);
    unsigned char plane[64] = {};
    // These four calls have one bad argument each: a missing U plane, no target, a width of 0 and
    // no data. The capture has to exist before them. Exactly four warnings are expected, so a call
    // that warned twice would fail the test as well.
    lib->yuvPlanar_to_rgba(target.get(), QRect(0, 0, 8, 8), plane, nullptr, plane, 8, 8, 8, EnumType::YUV420P, 0);
    lib->nv12_to_rgba(nullptr, QRect(0, 0, 8, 8), plane, plane, 8, 8, 8, EnumType::NV12, 0);
    lib->uyvy_to_rgba(target.get(), QRect(0, 0, 8, 8), plane, 16, 0, 8, EnumType::UYVY, 0);
    // The cast picks the memory overload; a bare nullptr would fit the buffer overload just as
    // well.
    lib->bgra_to_rgba(target.get(), QRect(0, 0, 8, 8), static_cast<unsigned char*>(nullptr), 32, 8, 8, EnumType::BGRA, 0);
    EXPECT_EQ(capture.texts(QtWarningMsg).size(), 4);
    EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(target.get()), tqtest::solidImage(8, 8, 0, 0, 0, 0), 0));
}

TEST_F(ConversionTest, ResampleFillsTheTarget)
{
    auto source = makeFbo(64, 36);
    QImage picture(64, 36, QImage::Format_RGBA8888);
    // The halves differ in colour, and the lower one has alpha 128. The expected alpha is 255 in
    // both, with the colour unchanged, so resampling has to give an opaque picture without scaling
    // the colour by alpha.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, y < 18 ? qRgba(200, 40, 10, 255) : qRgba(10, 40, 200, 128));
    fillFbo(source.get(), picture);
    for (bool flip : {false, true}) {
        auto target = makeFbo(32, 18);
        clearFbo(target.get(), 0, 0, 0, 0);
        lib->resample(target.get(), source.get(), flip);
        const QImage out = tqtest::readFramebuffer(target.get());
        const QRgb top = flip ? qRgba(10, 40, 200, 255) : qRgba(200, 40, 10, 255);
        const QRgb bottom = flip ? qRgba(200, 40, 10, 255) : qRgba(10, 40, 200, 255);
        QString why;
        // Rows 2 and 15 of 18 keep away from the middle, where scaling may mix the two halves.
        EXPECT_TRUE(tqtest::pixelClose(out, 16, 2, qRed(top), qGreen(top), qBlue(top), 255, 2, &why)) << flip << qPrintable(why);
        EXPECT_TRUE(tqtest::pixelClose(out, 16, 15, qRed(bottom), qGreen(bottom), qBlue(bottom), 255, 2, &why)) << flip << qPrintable(why);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        // The viewport left behind has to be 64x36 and not the target's 32x18; that is both the
        // size of the source and the one the library was made with.
        EXPECT_EQ(viewport[2], 64);
        EXPECT_EQ(viewport[3], 36);
    }
}
