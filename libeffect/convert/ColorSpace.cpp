/*
 * Converts raw video frames to RGBA by uploading their planes to textures and drawing one quad
 * through a fragment program into the target framebuffer. The public overloads wrap a pixel buffer
 * or a memory pointer in a Plane and hand it to a shared private routine for that layout, which
 * checks the frame, uploads, sets the uniforms and draws. YUV uploads go into textures cached by
 * layout and size, packed RGB goes through a texture made for the one call, and the rectangle NV12
 * form samples textures the caller owns. initialize() has to run first with a GL context current,
 * because it creates both the programs and the texture cache. The source strings and the upload
 * formats depend on each other: a channel picked in a program is right only for the format its
 * routine uploads with.
 */
#include "libeffect/convert/ColorSpace.h"

#include "libcommon/constants/SharedConstants.h"
#include "libeffect/convert/PixelStore.h"
#include "libeffect/convert/YuvTexture.h"

#include <QDebug>

namespace {

// The same normalised coordinate serves all three planes, so half-size chroma needs no scaling of
// its own. Each plane is a one-channel texture, hence the reads from r. The fourth component must
// be 1, because the matrix keeps its range offsets in the last column.
const char* const kPlanar =
    "uniform sampler2D texY;\n"
    "uniform sampler2D texU;\n"
    "uniform sampler2D texV;\n"
    "uniform mediump mat4 colorMatrix;\n"
    "void main()\n"
    "{\n"
    "    vec2 c = gl_TexCoord[0].st;\n"
    "    vec4 yuv = vec4(texture2D(texY, c).r, texture2D(texU, c).r, texture2D(texV, c).r, 1.0);\n"
    "    gl_FragColor = colorMatrix * yuv;\n"
    "}\n";

// U and V are taken from r and a because nv12() uploads each byte pair as GL_LUMINANCE_ALPHA,
// which puts the first byte in r, g and b and the second in a.
const char* const kNv12 =
    "uniform sampler2D texY;\n"
    "uniform sampler2D texUV;\n"
    "uniform mediump mat4 colorMatrix;\n"
    "void main()\n"
    "{\n"
    "    vec2 c = gl_TexCoord[0].st;\n"
    "    vec4 chroma = texture2D(texUV, c);\n"
    "    gl_FragColor = colorMatrix * vec4(texture2D(texY, c).r, chroma.r, chroma.a, 1.0);\n"
    "}\n";

// Packed 4:2:2: each texel is one pixel pair. The fragment finds its pair and the next one,
// takes its own luma exactly and interpolates chroma half-way for the second pixel of a pair.
QByteArray packed422Source(const char* firstLuma, const char* secondLuma, const char* chroma)
{
    // Trace for a 4-pixel row, where scaleStep.x is 0.5: pixel 0 has its centre at 0.125, so x is
    // 0, f is 0 and the luma is exactly c1.Y0 with the chroma of c1. Pixel 1 has its centre at
    // 0.375, so x is 0.25, f is 0.5, the luma is exactly c1.Y1 and the chroma is the mean of c1
    // and c2.
    QByteArray s =
        "uniform sampler2D tex;\n"
        "uniform mediump mat4 colorMatrix;\n"
        "uniform vec2 scaleStep;\n"
        "void main()\n"
        "{\n"
        "    vec2 c = gl_TexCoord[0].st;\n"
        "    float x = c.s - 0.25 * scaleStep.x;\n"
        "    float f = fract(x / scaleStep.x);\n"
        "    vec4 c1 = texture2D(tex, vec2(x + (0.5 - f) * scaleStep.x, c.t));\n"
        "    vec4 c2 = texture2D(tex, vec2(x + (1.5 - f) * scaleStep.x, c.t));\n"
        "    float leftLuma = mix(c1.Y0, c1.Y1, 2.0 * f);\n"
        "    float rightLuma = mix(c1.Y1, c2.Y0, 2.0 * f - 1.0);\n"
        "    float luma = f < 0.5 ? leftLuma : rightLuma;\n"
        "    vec2 uv = mix(c1.UV, c2.UV, f);\n"
        "    gl_FragColor = colorMatrix * vec4(luma, uv, 1.0);\n"
        "}\n";
    // Y0, Y1 and UV are placeholders, replaced wherever they occur. The match is case-sensitive,
    // so the variable uv survives, and no other name in the source may contain one of the three.
    s.replace("Y0", firstLuma);
    s.replace("Y1", secondLuma);
    s.replace("UV", chroma);
    return s;
}

// Texel of a UYVY pair read as BGRA: r = V, g = Y0, b = U, a = Y1.
const QByteArray& uyvySource()
{
    // Static so that the bytes outlive the call: fragmentSource() hands out a raw pointer into
    // this array.
    static const QByteArray s = packed422Source("g", "a", "br");
    return s;
}

// YUYV pair read as BGRA: r = Y1, g = U, b = Y0, a = V.
const QByteArray& yuyvSource()
{
    static const QByteArray s = packed422Source("b", "r", "ga");
    return s;
}

// UYVY picture in the lower two thirds of the texture, its alpha plane (two picture rows per
// texture row, four alpha bytes per texel in b, g, r, a order) in the upper third.
const char* const kUyva =
    "uniform sampler2D tex;\n"
    "uniform mediump mat4 colorMatrix;\n"
    "uniform vec4 _MainTex_TexelSize;\n"
    "void main()\n"
    "{\n"
    "    vec2 c = gl_TexCoord[0].st;\n"
    "    vec4 T = _MainTex_TexelSize;\n"
    "    vec4 pair = texture2D(tex, vec2(c.s, c.t * 2.0 / 3.0));\n"
    "    float luma = fract(c.s * T.z * 0.5) < 0.5 ? pair.g : pair.a;\n"
    "    vec4 colour = colorMatrix * vec4(luma, pair.b, pair.r, 1.0);\n"
    "    float oddRow = fract(c.t * T.w * 0.5) < 0.5 ? 0.0 : 1.0;\n"
    "    vec4 a4 = texture2D(tex, vec2((c.s + oddRow) * 0.5, (2.0 + c.t) / 3.0));\n"
    "    float k = fract(c.s * T.z * 0.25) * 4.0;\n"
    "    float alpha = mix(a4.b, a4.g, clamp(k - 0.5, 0.0, 1.0));\n"
    "    alpha = mix(alpha, a4.r, clamp(k - 1.5, 0.0, 1.0));\n"
    "    alpha = mix(alpha, a4.a, clamp(k - 2.5, 0.0, 1.0));\n"
    "    gl_FragColor = vec4(colour.rgb, alpha);\n"
    "}\n";

// Rectangle textures are addressed in texels instead of 0..1, so the half-size chroma plane needs
// the coordinate halved: luma texel 100 pairs with chroma position 50. U and V are read from r and
// g here, unlike in the uploaded NV12 form.
const char* const kNv12Rectangle =
    "#extension GL_ARB_texture_rectangle : enable\n"
    "uniform sampler2DRect texY;\n"
    "uniform sampler2DRect texUV;\n"
    "uniform mediump mat4 colorMatrix;\n"
    "void main()\n"
    "{\n"
    "    vec2 c = gl_TexCoord[0].st;\n"
    "    vec2 uv = texture2DRect(texUV, c * 0.5).rg;\n"
    "    gl_FragColor = colorMatrix * vec4(texture2DRect(texY, c).r, uv, 1.0);\n"
    "}\n";

// The output is premultiplied either way. Straight colour is multiplied here, so red 1.0 at alpha
// 0.5 leaves as 0.5, while colour that is already multiplied must pass unchanged or it would
// darken twice.
const char* const kRgba =
    "uniform sampler2D tex;\n"
    "uniform bool premultiplied;\n"
    "void main()\n"
    "{\n"
    "    vec4 t = texture2D(tex, gl_TexCoord[0].st);\n"
    "    if (!premultiplied)\n"
    "        t.rgb *= t.a;\n"
    "    gl_FragColor = t;\n"
    "}\n";

// The source alpha is replaced by 1, so a filler fourth byte or an unwanted alpha channel never
// reaches the target.
const char* const kRgbOpaque =
    "uniform sampler2D tex;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = vec4(texture2D(tex, gl_TexCoord[0].st).rgb, 1.0);\n"
    "}\n";

// For R, G, B, A bytes uploaded as GL_BGRA: red and blue arrive exchanged and the swizzle puts
// them back. Alpha keeps its place, so the multiplication works as in the plain program.
const char* const kBgraSwizzle =
    "uniform sampler2D tex;\n"
    "uniform bool premultiplied;\n"
    "void main()\n"
    "{\n"
    "    vec4 t = texture2D(tex, gl_TexCoord[0].st).bgra;\n"
    "    if (!premultiplied)\n"
    "        t.rgb *= t.a;\n"
    "    gl_FragColor = t;\n"
    "}\n";

const char* const kBgrOpaque =
    "uniform sampler2D tex;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = vec4(texture2D(tex, gl_TexCoord[0].st).bgr, 1.0);\n"
    "}\n";

// A, R, G, B bytes uploaded as BGRA arrive as r = G, g = R, b = A, a = B.
const char* const kArgbSwizzle =
    "uniform sampler2D tex;\n"
    "void main()\n"
    "{\n"
    "    vec4 t = texture2D(tex, gl_TexCoord[0].st);\n"
    "    gl_FragColor = vec4(t.g, t.r, t.a, t.b);\n"
    "}\n";

// Builds the matrix from the luma gain yk and the chroma gains, named by chroma sample and output
// colour (vr is V into red). QMatrix4x4 takes its values row by row, so each row here yields one
// output channel and the fourth column is a constant added through the 1 in (Y, U, V, 1).
QMatrix4x4 yuvMatrix(float yk, float vr, float ug, float vg, float ub)
{
    // Offsets for limited range: luma from 16, chroma centred on 128.
    const float rc = -(16.0f / 255.0f * yk + 128.0f / 255.0f * vr);
    // Green depends on both chroma samples, so its offset has to cancel the two gains together.
    const float gc = -(16.0f / 255.0f * yk + 128.0f / 255.0f * (ug + vg));
    const float bc = -(16.0f / 255.0f * yk + 128.0f / 255.0f * ub);
    return QMatrix4x4(yk, 0.0f, vr, rc,
                      yk, ug, vg, gc,
                      yk, ub, 0.0f, bc,
                      0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

// The luma gain is 255/219, which stretches 16..235 to the full range. With neutral chroma of 128,
// Y = 16 gives 0 in every channel and Y = 235 gives 219/255 * 1.1643835, which is 1.
QMatrix4x4 ColorSpace::hdMatrix()
{
    return yuvMatrix(1.1643835f, 1.7873905f, -0.21287946f, -0.5309464f, 2.1124017f);
}

// Same luma gain as the HD matrix; only the chroma gains differ, so greys come out alike with
// either matrix and a wrong choice shows only in coloured areas.
QMatrix4x4 ColorSpace::sdMatrix()
{
    return yuvMatrix(1.1643835f, 1.5971651f, -0.39160714f, -0.81281245f, 2.0183704f);
}

// The returned pointers stay valid for the life of the process: they are literals or point into
// function-local static arrays. Callers must not free them. A value outside the list, ProgramCount
// included, gives null.
const char* ColorSpace::fragmentSource(Program program)
{
    switch (program) {
    case PlanarYuv: return kPlanar;
    case Nv12: return kNv12;
    case Uyvy: return uyvySource().constData();
    case Uyva: return kUyva;
    case Yuyv: return yuyvSource().constData();
    case Nv12Rectangle: return kNv12Rectangle;
    case Rgba: return kRgba;
    case RgbOpaque: return kRgbOpaque;
    case BgraSwizzle: return kBgraSwizzle;
    case BgrOpaque: return kBgrOpaque;
    case ArgbSwizzle: return kArgbSwizzle;
    default: return nullptr;
    }
}

// Chooses by byte order and by whether the fourth byte counts as alpha. The names assume
// packedRgb()'s upload as BGR or BGRA, so formats that start with blue need no swizzle.
ColorSpace::Program ColorSpace::packedProgram(int code, bool keepAlpha)
{
    using namespace EnumType;
    if (!keepAlpha) {
        // These two codes have an opaque counterpart program; the remaining codes fall through to
        // the switch whatever keepAlpha says.
        if (code == BGRA)
            return RgbOpaque;
        if (code == RGBA)
            return BgrOpaque;
    }
    switch (code) {
    case RGB24:
    case RGB32:
    case BGRX:
        return RgbOpaque;
    case ARGB:
        return ArgbSwizzle;
    case RGBA:
        return BgraSwizzle;
    case RGBX:
        return BgrOpaque;
    // Takes BGRA with its alpha kept, and also any code not listed above.
    default:
        return Rgba;
    }
}

// Works through the fixed-function matrix stacks, so it changes the matrix mode and leaves it at
// GL_MODELVIEW. The caller must have bound the target, the program and the textures and set the
// viewport beforehand.
void drawConversionQuad(bool flip, float sMax, float tMax)
{
    // t0 belongs to the bottom edge and t1 to the top. Without flip the bottom edge samples t = 0,
    // the first uploaded row; with flip it samples tMax.
    const float t0 = flip ? tMax : 0.0f;
    const float t1 = flip ? 0.0f : tMax;
    // Both matrices are saved and replaced by identity, so the vertices at -1 and 1 fall exactly
    // on the viewport edges. Each push needs its pop below, or the caller's transforms are lost
    // and the stack grows with every frame.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, t0);
    glVertex3f(-1.0f, -1.0f, 1.0f);
    glTexCoord2f(sMax, t0);
    glVertex3f(1.0f, -1.0f, 1.0f);
    glTexCoord2f(sMax, t1);
    glVertex3f(1.0f, 1.0f, 1.0f);
    glTexCoord2f(0.0f, t1);
    glVertex3f(-1.0f, 1.0f, 1.0f);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

ColorSpace::ColorSpace() = default;

ColorSpace::~ColorSpace()
{
    delete m_textures;
}

// May be called again: an existing texture cache is kept and linked programs are skipped.
bool ColorSpace::initialize()
{
    // Has to come before the other GL work here, since the functions are resolved against the
    // context that is current now.
    initializeGLFunctions(QGLContext::currentContext());
    if (!m_textures)
        m_textures = new YuvTextureManager();
    for (int i = 0; i < ProgramCount; ++i) {
        GLShaderProgram& p = m_programs[i];
        if (p.isLinked())
            continue;
        // Linking is tried only when the source compiled. The index in the message is the Program
        // enum value.
        if (!p.addShaderFromSourceCode(QGLShader::Fragment, fragmentSource(Program(i))) || !p.link()) {
            qCritical("ColorSpace: conversion program %d failed: %s", i, qPrintable(p.log()));
            return false;
        }
    }
    return true;
}

// Common gate for the conversions that upload a frame. It logs and returns false instead of
// touching GL state, so callers simply return; what serves only as the method name in the message.
// A negative pitch is refused, so frames stored with descending rows cannot be passed that way.
bool ColorSpace::checkFrame(const char* what, GLFramebufferObject* target, int width, int height, int pitch)
{
    if (!m_textures) {
        qWarning("ColorSpace::%s: not initialised", what);
        return false;
    }
    if (!target || width <= 0 || height <= 0 || pitch <= 0) {
        qWarning("ColorSpace::%s: no target or empty frame (%dx%d, pitch %d)", what, width, height, pitch);
        return false;
    }
    return true;
}

// Fills an already allocated texture from a plane. It binds to whichever texture unit is active
// and leaves the texture bound there, so the caller selects the unit first. rowLength counts
// pixels of bytesPerPixel bytes, not bytes.
void ColorSpace::upload(GLuint texture, int width, int height, int rowLength, int bytesPerPixel, GLenum format,
                        GLenum type, const Plane& plane)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    setPixelStoreiAlignment(GL_UNPACK_ALIGNMENT, rowLength * bytesPerPixel);
    // Lets GL step over row padding: a one-byte plane 1920 wide with a pitch of 2048 uses row
    // length 2048, and the last 128 bytes of each row are skipped.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    if (plane.buffer) {
        // While an unpack buffer is bound, GL reads the last upload argument as an offset into it,
        // so nullptr means its first byte. It must be unbound again, or the next upload from
        // memory would have its address taken as an offset.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, plane.buffer->bufferId());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, nullptr);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, plane.data);
    }
    // Row length is context state; 0 restores the rule that rows are as long as the upload is
    // wide.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void ColorSpace::planar(GLFramebufferObject* target, const QRect& rect, Plane y, Plane u, Plane v, int pitch,
                        int width, int height, int code)
{
    if (!checkFrame("yuvPlanar_to_rgba", target, width, height, pitch))
        return;
    if (!y.valid() || !u.valid() || !v.valid()) {
        qWarning("ColorSpace::yuvPlanar_to_rgba: missing plane");
        return;
    }
    using namespace EnumType;
    int chromaWidth = width;
    int chromaHeight = height;
    int chromaPitch = pitch;
    // 4:2:0 halves chroma in both directions, 4:2:2 only across. A 1920x1080 YUV420P frame with
    // pitch 2048 has 960x540 chroma planes with pitch 1024. YV12 needs no exchange here because U
    // and V arrive as separate arguments.
    if (code == YUV420P || code == YV12) {
        chromaWidth = width / 2;
        chromaHeight = height / 2;
        chromaPitch = pitch / 2;
    } else if (code == YUV422P) {
        chromaWidth = width / 2;
        chromaPitch = pitch / 2;
    }
    // Other codes carry full-size chroma; they share the 4:4:4 texture layout.
    const int layout = (code == YUV420P || code == YV12 || code == YUV422P) ? code : int(YUVA444P);
    // The texture set comes from the cache and is not freed here.
    YuvTexture* set = m_textures->yuvTexture(layout, width, height);

    target->bind();
    glViewport(rect.x(), rect.y(), rect.width(), rect.height());
    GLShaderProgram& p = m_programs[PlanarYuv];
    // The program has to be bound before its uniforms are set, since setUniformValue acts on the
    // bound program.
    p.bind();
    // The matrix follows from the picture size alone: 720x576 gets SD, 1280x720 gets HD.
    p.setUniformValue("colorMatrix", planarUsesHd(width, height) ? hdMatrix() : sdMatrix());
    glActiveTexture(GL_TEXTURE1);
    p.setUniformValue("texU", 1);
    upload(set->uTexture, chromaWidth, chromaHeight, chromaPitch, 1, GL_RED, GL_UNSIGNED_BYTE, u);
    glActiveTexture(GL_TEXTURE2);
    p.setUniformValue("texV", 2);
    upload(set->vTexture, chromaWidth, chromaHeight, chromaPitch, 1, GL_RED, GL_UNSIGNED_BYTE, v);
    // Luma comes last so that unit 0 is the active one when the quad is drawn.
    glActiveTexture(GL_TEXTURE0);
    p.setUniformValue("texY", 0);
    upload(set->lumaTexture, width, height, pitch, 1, GL_RED, GL_UNSIGNED_BYTE, y);
    drawConversionQuad(false);
    p.release();
    target->release();
    // The list ends with unit 0, which leaves it active for code that binds textures without
    // selecting a unit.
    for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// The last argument, the matrix selector, is ignored in both overloads, because planar() decides
// by size.
void ColorSpace::yuvPlanar_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* y, GLBuffer* u,
                                   GLBuffer* v, int pitch, int width, int height, int code, int)
{
    planar(target, rect, Plane{y, nullptr}, Plane{u, nullptr}, Plane{v, nullptr}, pitch, width, height, code);
}

void ColorSpace::yuvPlanar_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* y,
                                   unsigned char* u, unsigned char* v, int pitch, int width, int height, int code,
                                   int)
{
    planar(target, rect, Plane{nullptr, y}, Plane{nullptr, u}, Plane{nullptr, v}, pitch, width, height, code);
}

// code has no effect here: the layout is fixed to NV12 and the matrix depends on matrixSelector
// only.
void ColorSpace::nv12(GLFramebufferObject* target, const QRect& rect, Plane y, Plane uv, int pitch, int width,
                      int height, int code, int matrixSelector)
{
    if (!checkFrame("nv12_to_rgba", target, width, height, pitch))
        return;
    if (!y.valid() || !uv.valid()) {
        qWarning("ColorSpace::nv12_to_rgba: missing plane");
        return;
    }
    YuvTexture* set = m_textures->yuvTexture(EnumType::NV12, width, height);
    target->bind();
    glViewport(rect.x(), rect.y(), rect.width(), rect.height());
    GLShaderProgram& p = m_programs[Nv12];
    p.bind();
    p.setUniformValue("colorMatrix", matrixSelector == 1 ? hdMatrix() : sdMatrix());
    glActiveTexture(GL_TEXTURE1);
    p.setUniformValue("texUV", 1);
    // A chroma texel is a two-byte U, V pair, so the row length is halved while the bytes per row
    // stay those of the luma plane: pitch 2048 gives 1024 pairs, of which a 1920-wide picture uses
    // 960.
    upload(set->chromaTexture, width / 2, height / 2, pitch / 2, 2, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, uv);
    glActiveTexture(GL_TEXTURE0);
    p.setUniformValue("texY", 0);
    upload(set->lumaTexture, width, height, pitch, 1, GL_RED, GL_UNSIGNED_BYTE, y);
    drawConversionQuad(false);
    p.release();
    target->release();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ColorSpace::nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* y, GLBuffer* uv,
                              int pitch, int width, int height, int code, int matrixSelector)
{
    nv12(target, rect, Plane{y, nullptr}, Plane{uv, nullptr}, pitch, width, height, code, matrixSelector);
}

void ColorSpace::nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* y,
                              unsigned char* uv, int pitch, int width, int height, int code, int matrixSelector)
{
    nv12(target, rect, Plane{nullptr, y}, Plane{nullptr, uv}, pitch, width, height, code, matrixSelector);
}

// Draws from two existing rectangle textures without any upload. They remain the caller's: they
// are unbound at the end, not deleted. A texture name of 0 is refused.
void ColorSpace::nv12_to_rgba(GLFramebufferObject* target, const QRect& rect, const QRect& sourceRect,
                              GLuint lumaTexture, GLuint chromaTexture, int matrixSelector)
{
    if (!m_textures || !target || !lumaTexture || !chromaTexture) {
        qWarning("ColorSpace::nv12_to_rgba: no target or texture");
        return;
    }
    target->bind();
    glViewport(rect.x(), rect.y(), rect.width(), rect.height());
    GLShaderProgram& p = m_programs[Nv12Rectangle];
    p.bind();
    p.setUniformValue("colorMatrix", matrixSelector == 1 ? hdMatrix() : sdMatrix());
    glActiveTexture(GL_TEXTURE1);
    p.setUniformValue("texUV", 1);
    glBindTexture(GL_TEXTURE_RECTANGLE, chromaTexture);
    glActiveTexture(GL_TEXTURE0);
    p.setUniformValue("texY", 0);
    glBindTexture(GL_TEXTURE_RECTANGLE, lumaTexture);
    // QRect's right() is left + width - 1, so the 1 restores the size: columns 0 to 1919 give
    // 1920. The quad needs it in texels because rectangle textures do not use 0..1 coordinates.
    const int w = sourceRect.right() - sourceRect.left() + 1;
    const int h = sourceRect.bottom() - sourceRect.top() + 1;
    drawConversionQuad(false, float(w), float(h));
    p.release();
    target->release();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
}

// Shared by both packed 4:2:2 orders, which differ only in the cached texture layout and the
// program; yuyv selects both and must agree with the byte order of the data.
void ColorSpace::packed422(GLFramebufferObject* target, const QRect& rect, Plane data, int pitch, int width,
                           int height, int code, int matrixSelector, bool yuyv)
{
    if (!checkFrame(yuyv ? "yuyv_to_rgba" : "uyvy_to_rgba", target, width, height, pitch))
        return;
    if (!data.valid()) {
        qWarning("ColorSpace: packed 4:2:2 frame without data");
        return;
    }
    const int layout = yuyv ? EnumType::YUYV : EnumType::UYVY;
    YuvTexture* set = m_textures->yuvTexture(layout, width, height);
    glViewport(rect.x(), rect.y(), rect.width(), rect.height());
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    // One four-byte texel holds two pixels, so a 1920-wide frame with pitch 3840 becomes 960
    // texels with row length 960. The format and type put the first byte of a pair in b on a
    // little-endian machine, which the channel letters in the two sources rely on.
    upload(set->packedTexture, width / 2, height, pitch / 4, 4, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, data);
    target->bind();
    glBindTexture(GL_TEXTURE_2D, set->packedTexture);
    GLShaderProgram& p = m_programs[yuyv ? Yuyv : Uyvy];
    p.bind();
    p.setUniformValue("colorMatrix", matrixSelector == 1 ? hdMatrix() : sdMatrix());
    p.setUniformValue("tex", 0);
    // The x part is the width of one texel, that is of one pixel pair: 1/960 for a width of 1920.
    // The program uses it to find the position within the pair.
    p.setUniformValue("scaleStep", QVector2D(1.0f / (float(width) * 0.5f), 1.0f / float(height)));
    drawConversionQuad(false);
    p.release();
    target->release();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void ColorSpace::uyvy_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch,
                              int width, int height, int code, int matrixSelector)
{
    packed422(target, rect, Plane{data, nullptr}, pitch, width, height, code, matrixSelector, false);
}

void ColorSpace::uyvy_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch,
                              int width, int height, int code, int matrixSelector)
{
    packed422(target, rect, Plane{nullptr, data}, pitch, width, height, code, matrixSelector, false);
}

void ColorSpace::yuyv_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch,
                              int width, int height, int code, int matrixSelector)
{
    packed422(target, rect, Plane{data, nullptr}, pitch, width, height, code, matrixSelector, true);
}

void ColorSpace::yuyv_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch,
                              int width, int height, int code, int matrixSelector)
{
    packed422(target, rect, Plane{nullptr, data}, pitch, width, height, code, matrixSelector, true);
}

// Exists for pixel buffers only, so a null buffer is refused directly rather than through Plane.
void ColorSpace::uyva_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch,
                              int width, int height, int code, int matrixSelector)
{
    if (!checkFrame("uyva_to_rgba", target, width, height, pitch))
        return;
    if (!data) {
        qWarning("ColorSpace::uyva_to_rgba: frame without data");
        return;
    }
    if (pitch != width * 2) {
        // The alpha plane follows the picture without row padding, so only tight rows work.
        qWarning("ColorSpace::uyva_to_rgba: pitch %d is not twice the width %d", pitch, width);
        return;
    }
    YuvTexture* set = m_textures->yuvTexture(EnumType::UYVA, width, height);
    glViewport(rect.x(), rect.y(), rect.width(), rect.height());
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    // The alpha plane has one byte per pixel and a texture row holds 2 * width bytes, so it adds
    // height / 2 rows. A 1920x1080 frame is uploaded as 960x1620 texels, the first 1080 rows being
    // the picture.
    upload(set->packedAlphaTexture, width / 2, height * 3 / 2, width / 2, 4, GL_BGRA,
           GL_UNSIGNED_INT_8_8_8_8_REV, Plane{data, nullptr});
    target->bind();
    glBindTexture(GL_TEXTURE_2D, set->packedAlphaTexture);
    GLShaderProgram& p = m_programs[Uyva];
    p.bind();
    p.setUniformValue("tex", 0);
    p.setUniformValue("colorMatrix", matrixSelector == 1 ? hdMatrix() : sdMatrix());
    // The program uses the last two values to turn coordinates back into pixels. For column 5 of
    // 1920, c.s * width is 5.5, half of that has the fraction 0.75, and so the second luma of the
    // pair is taken. The height does the same for rows: an odd row reads its alpha from the right
    // half of the texture row.
    p.setUniformValue("_MainTex_TexelSize",
                      QVector4D(1.0f / float(width), 1.0f / float(height), float(width), float(height)));
    drawConversionQuad(false);
    p.release();
    target->release();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// Shared by the buffer and memory forms of packed RGB. code decides only between three and four
// bytes per pixel here; the caller has already chosen the program, which must suit the same byte
// order.
void ColorSpace::packedRgb(GLFramebufferObject* target, const QRect& rect, Plane data, int pitch, int width,
                           int height, int code, Program program, bool setPremultiplied, bool premultiplied,
                           bool flip)
{
    if (!checkFrame("bgra_to_rgba", target, width, height, pitch))
        return;
    if (!data.valid()) {
        qWarning("ColorSpace::bgra_to_rgba: frame without data");
        return;
    }
    const bool threeBytes = code == EnumType::RGB24;
    const int bytesPerPixel = threeBytes ? 3 : 4;
    GLuint texture = 0;
    glActiveTexture(GL_TEXTURE0);
    // The texture belongs to this call and is deleted after the draw, so any early return added
    // below has to delete it too.
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The minifying filter has to be set: GL's default expects mipmaps, and without them the
    // texture would count as incomplete and not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Only allocates storage; the pixels follow through glTexSubImage2D, as a whole or by rows.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    const GLenum layout = threeBytes ? GL_BGR : GL_BGRA;
    // RGB24 rows padded to four bytes often miss a whole pixel count: 101 pixels take 303 bytes,
    // padded to 304, and 304 % 3 is 1. A pitch of 300 for 100 pixels divides evenly and goes up in
    // one call.
    if (pitch % bytesPerPixel == 0) {
        upload(texture, width, height, pitch / bytesPerPixel, bytesPerPixel, layout, GL_UNSIGNED_BYTE, data);
    } else {
        // A pitch GL's row length cannot express (whole pixels only): one row at a time.
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        if (data.buffer)
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, data.buffer->bufferId());
        // With the buffer bound, a null base turns the sum below into a plain byte offset, for
        // example 608 for row 2 at pitch 304. The factors are widened to size_t first so that
        // large frames do not overflow int.
        const unsigned char* base = data.buffer ? nullptr : data.data;
        for (int row = 0; row < height; ++row)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, 1, layout, GL_UNSIGNED_BYTE,
                            base + size_t(row) * size_t(pitch));
        if (data.buffer)
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // Puts back GL's default alignment of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }

    glViewport(rect.x(), rect.y(), rect.width(), rect.height());
    target->bind();
    glBindTexture(GL_TEXTURE_2D, texture);
    GLShaderProgram& p = m_programs[program];
    p.bind();
    p.setUniformValue("tex", 0);
    // Only done on request, since not every program used here declares this uniform.
    if (setPremultiplied)
        p.setUniformValue("premultiplied", GLint(premultiplied));
    drawConversionQuad(flip);
    p.release();
    target->release();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

void ColorSpace::bgra_to_rgba(GLFramebufferObject* target, const QRect& rect, GLBuffer* data, int pitch,
                              int width, int height, int code, int, bool premultiplied, bool keepAlpha, bool flip)
{
    const Program program = packedProgram(code, keepAlpha);
    // Only these two programs multiply by alpha and so declare the premultiplied uniform; the
    // opaque and ARGB programs have none to set.
    const bool hasUniform = program == Rgba || program == BgraSwizzle;
    packedRgb(target, rect, Plane{data, nullptr}, pitch, width, height, code, program, keepAlpha && hasUniform,
              premultiplied, flip);
}

void ColorSpace::bgra_to_rgba(GLFramebufferObject* target, const QRect& rect, unsigned char* data, int pitch,
                              int width, int height, int, int)
{
    // Drawn through a texture of its own rather than the target's colour texture, which the
    // draw writes to.
    packedRgb(target, rect, Plane{nullptr, data}, pitch, width, height, EnumType::BGRA, Rgba, false, false, false);
}
