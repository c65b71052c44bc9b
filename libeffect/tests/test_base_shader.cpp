// The shader wrapper: declaration scan, quad geometry, program state and the premultiplied
// "over" draw.

#include "libeffect/shader/BaseShader.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/tests/EffectTestSupport.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <gtest/gtest.h>

using namespace effecttest;

namespace {

// Drives the shader wrapper on a live GL context and checks it at three depths: what the scan of
// the GLSL text finds, which quad geometry a draw computes and which pixels reach a framebuffer.
// Each test builds its own shader, gives it text through the setters, which scan it and build the
// program, and then inspects it or calls renderEffect. The pixel tests clear source and target,
// bind the target, draw and read it back. Slots and program stay in the shader between calls,
// which the rebuild and null-source tests depend on.
class BaseShaderTest : public tqtest::GLTest {};

// Each sampler weighs one half, so two opaque inputs still add up to full alpha and the colour
// shows whether both textures were read. The order of declaration sets the slot order: first is
// slot 0, second is slot 1.
const char* const kTwoSamplers =
    "varying highp vec2 qt_TexCoord0;\n"
    "uniform lowp sampler2D first;\n"
    "uniform lowp sampler2D second;\n"
    "uniform lowp float qt_Opacity;\n"
    "void main() { gl_FragColor = texture2D(first, qt_TexCoord0) * 0.5 + texture2D(second, qt_TexCoord0) * 0.5; }\n";

} // namespace

// Each row pairs a fragment text with the sampler names that must become slots, in order of
// declaration. The scan works on the raw text, so a declaration behind // counts as well, while
// sampler2DRect does not match. The attributes come from the vertex shader, which no row replaces,
// so every row must give the same two names.
TEST_F(BaseShaderTest, DeclarationScanFindsSlotsAndAttributes)
{
    struct Case {
        const char* what;
        QString fragment;
        QStringList slotNames;
    } cases[] = {
        {"default fragment", QString(), {"source"}},
        {"two samplers", kTwoSamplers, {"first", "second"}},
        {"generator without samplers",
         "varying highp vec2 qt_TexCoord0;\nuniform lowp float qt_Opacity;\n"
         "void main() { gl_FragColor = vec4(qt_TexCoord0, 0.0, 1.0); }\n",
         {}},
        {"commented sampler still counts and shifts units",
         "varying highp vec2 qt_TexCoord0;\n// uniform sampler2D ghost;\nuniform sampler2D real;\n"
         "void main() { gl_FragColor = texture2D(real, qt_TexCoord0); }\n",
         {"ghost", "real"}},
        {"rectangle samplers make no slot",
         "#extension GL_ARB_texture_rectangle : enable\nvarying highp vec2 qt_TexCoord0;\n"
         "uniform sampler2DRect r;\nuniform sampler2D s;\n"
         "void main() { gl_FragColor = texture2D(s, qt_TexCoord0) + texture2DRect(r, qt_TexCoord0); }\n",
         {"s"}},
    };
    for (const Case& c : cases) {
        BaseShader shader;
        // A null string selects the built-in fragment shader, whose only sampler is named source.
        EXPECT_TRUE(shader.setFragmentShader(c.fragment)) << c.what;
        QStringList names;
        for (const auto& slot : shader.sourceSlots())
            names << QString::fromLatin1(slot.samplerName);
        EXPECT_EQ(names, c.slotNames) << c.what;
        // Must stop the test on failure: the next two checks index the list and would read past
        // the end of a shorter one.
        ASSERT_EQ(shader.attributeNames().size(), 2) << c.what;
        EXPECT_STREQ(shader.attributeNames()[0], "qt_Vertex");
        EXPECT_STREQ(shader.attributeNames()[1], "qt_MultiTexCoord0");
        EXPECT_TRUE(shader.usesMatrix());
        EXPECT_TRUE(shader.isLinked()) << c.what << qPrintable(shader.program()->log());
    }
}

// The scan gives ghost unit 0 and real unit 1, although the GLSL compiler sees only real. Making
// the scan skip comments would turn this 1 into 0 and would change the matching row of the table
// above too.
TEST_F(BaseShaderTest, CommentedSamplerShiftsTextureUnit)
{
    BaseShader shader;
    ASSERT_TRUE(shader.setFragmentShader("varying highp vec2 qt_TexCoord0;\n// uniform sampler2D ghost;\n"
                                         "uniform sampler2D real;\n"
                                         "void main() { gl_FragColor = texture2D(real, qt_TexCoord0); }\n"));
    // -1 is no texture unit, so a query that writes nothing cannot pass for a result.
    GLint unit = -1;
    shader.program()->bind();
    QOpenGLContext::currentContext()->functions()->glGetUniformiv(shader.program()->programId(), shader.program()->uniformLocation("real"), &unit);
    shader.program()->release();
    EXPECT_EQ(unit, 1);
}

// The vertex text departs from the expected form in three ways: it declares an attribute the
// wrapper does not know, it has no texture coordinate and it does not mention the matrix. Each
// must give its own warning. The counts are lower bounds, so a repeated scan in the second setter
// does no harm.
TEST_F(BaseShaderTest, UnknownAttributeAndMissingReferencesWarn)
{
    // Starts before the first setter, so that warnings from either setter are counted.
    tqtest::LogCapture capture;
    BaseShader shader;
    shader.setVertexShader("attribute highp vec4 qt_Vertex;\nattribute highp vec2 extra;\n"
                           "void main() { gl_Position = qt_Vertex + vec4(extra, 0.0, 0.0); }\n");
    shader.setFragmentShader("void main() { gl_FragColor = vec4(1.0); }\n");
    EXPECT_GE(capture.count(QtWarningMsg, "BaseShader: Attribute 'extra' not recognized."), 1);
    EXPECT_GE(capture.count(QtWarningMsg, "BaseShader: Missing reference to 'qt_MultiTexCoord0'."), 1);
    EXPECT_GE(capture.count(QtWarningMsg, "BaseShader: Missing reference to 'qt_ModelViewProjectionMatrix'."), 1);
    EXPECT_FALSE(shader.usesDefaultVertexShader());
}

// The texture rectangle is the source rectangle divided by the framebuffer size, with t flipped
// because GL counts rows from the bottom. For (10, 20, 100, 50) in 200 x 100: s = 10 / 200 = 0.05,
// t = 1 - 20 / 100 = 0.8, width 100 / 200 = 0.5, height -50 / 100 = -0.5. With wholeTexture set,
// or with no sampler to feed, the source rectangle has no effect and the full flipped texture is
// expected.
TEST_F(BaseShaderTest, TextureRectangleFollowsSourceRectangle)
{
    auto source = makeFbo(200, 100);
    struct Case {
        const char* what;
        bool withSlot;
        bool wholeTexture;
        QRectF sourceRect;
        QRectF expected;
    } cases[] = {
        {"sub-rectangle", true, false, QRectF(10, 20, 100, 50), QRectF(0.05, 0.8, 0.5, -0.5)},
        {"whole source", true, false, QRectF(0, 0, 200, 100), QRectF(0, 1, 1, -1)},
        {"whole texture flag", true, true, QRectF(10, 20, 100, 50), QRectF(0, 1, 1, -1)},
        {"no sampler", false, false, QRectF(10, 20, 100, 50), QRectF(0, 1, 1, -1)},
    };
    for (const Case& c : cases) {
        BaseShader shader;
        if (c.withSlot)
            ASSERT_TRUE(shader.setFragmentShader(QString()));
        else
            ASSERT_TRUE(shader.setFragmentShader("varying highp vec2 qt_TexCoord0;\n"
                                                 "void main() { gl_FragColor = vec4(1.0); }\n"));
        shader.wholeTexture = c.wholeTexture;
        shader.renderEffect(source.get(), nullptr, c.sourceRect, c.sourceRect, QMatrix4x4());
        const QRectF t = shader.textureRect();
        EXPECT_NEAR(t.x(), c.expected.x(), 1e-6) << c.what;
        EXPECT_NEAR(t.y(), c.expected.y(), 1e-6) << c.what;
        EXPECT_NEAR(t.width(), c.expected.width(), 1e-6) << c.what;
        EXPECT_NEAR(t.height(), c.expected.height(), 1e-6) << c.what;
    }
}

// The first rectangle picks the texels and the second the place to draw; they differ here so that
// a swap shows. Positions run from 1 to 1 + 30 = 31 and from 2 to 2 + 40 = 42, texture coordinates
// from 0.05 to 0.55 and from 0.8 down to 0.3.
TEST_F(BaseShaderTest, QuadVerticesFormATriangleStrip)
{
    auto source = makeFbo(200, 100);
    BaseShader shader;
    ASSERT_TRUE(shader.setFragmentShader(QString()));
    shader.renderEffect(source.get(), nullptr, QRectF(10, 20, 100, 50), QRectF(1, 2, 30, 40), QMatrix4x4());
    const QuadVertex* v = shader.geometry().vertices();
    // Top left, top right, bottom left, bottom right. A strip takes vertices 0 1 2 and 1 2 3 as
    // its triangles, so this zigzag fills the rectangle, while going round the corners would not.
    const float expected[4][4] = {{1, 2, 0.05f, 0.8f}, {31, 2, 0.55f, 0.8f}, {1, 42, 0.05f, 0.3f}, {31, 42, 0.55f, 0.3f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_NEAR(v[i].s, expected[i][2], 1e-6) << i;
        EXPECT_NEAR(v[i].t, expected[i][3], 1e-6) << i;
    }
    EXPECT_EQ(shader.geometry().drawingMode(), GLenum(GL_TRIANGLE_STRIP));
    // Four floats of 4 bytes per vertex: x, y, s, t.
    EXPECT_EQ(shader.geometry().stride(), 16);
}

// Setting an unchanged text must succeed without work. The id is compared as well as the pointer,
// because a rebuild could keep the object and still create a new GL program. The count of two is
// one vertex and one fragment shader, so nothing was attached twice.
TEST_F(BaseShaderTest, SameSourceDoesNotRebuild)
{
    BaseShader shader;
    ASSERT_TRUE(shader.setFragmentShader(kTwoSamplers));
    GLShaderProgram* program = shader.program();
    const GLuint id = program->programId();
    EXPECT_TRUE(shader.setFragmentShader(kTwoSamplers));
    EXPECT_EQ(shader.program(), program);
    EXPECT_EQ(shader.program()->programId(), id);
    EXPECT_EQ(shader.program()->shaders().size(), 2);
}

// A shader that does not compile must not pass for a working one: the wrapper reports the
// failure, keeps it on record at critical level and draws nothing.
TEST_F(BaseShaderTest, BrokenShaderIsReportedAndDrawsNothing)
{
    tqtest::LogCapture capture;
    BaseShader shader;
    EXPECT_FALSE(shader.setFragmentShader("void main() { gl_FragColor = undefinedThing; }\n"));
    EXPECT_FALSE(shader.isLinked());
    EXPECT_GE(capture.count(QtCriticalMsg, "BaseShader: Shader compilation failed:"), 1);

    auto source = makeFbo(16, 16);
    auto target = makeFbo(16, 16);
    // White over a fully transparent target: any draw would change the pixels, so the comparison
    // below can demand tolerance 0.
    clearFbo(source.get(), 255, 255, 255, 255);
    clearFbo(target.get(), 0, 0, 0, 0);
    bindForDraw(target.get());
    shader.renderEffect(source.get(), nullptr, QRectF(0, 0, 16, 16), LibEffect::pixelMatrix(16, 16));
    target->release();
    EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(target.get()), tqtest::solidImage(16, 16, 0, 0, 0, 0), 0));
}

TEST_F(BaseShaderTest, NoContextRefusesTheShader)
{
    BaseShader shader;
    // currentContext() returns a pointer to const, but doneCurrent() is not a const method, hence
    // the cast.
    QGLContext* current = const_cast<QGLContext*>(QGLContext::currentContext());
    current->doneCurrent();
    tqtest::LogCapture capture;
    const bool ok = shader.setFragmentShader(QString("void main() { gl_FragColor = vec4(1.0); }\n"));
    // Comes before the checks and before shader goes out of scope, so that a failing check cannot
    // leave later GL work without a context.
    tqtest::GLTestContext::shared()->makeCurrent();
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture.count(QtWarningMsg, "BaseShader::renderEffect - Creating GLShaderProgram failed!"), 1);
}

// Draws blend onto the bound target with (1, 1 - source alpha): premultiplied "over".
TEST_F(BaseShaderTest, DrawIsPremultipliedOver)
{
    struct Case {
        int src[4];
        int dst[4];
    } cases[] = {
        {{128, 0, 0, 128}, {0, 0, 255, 255}},
        {{0, 0, 0, 0}, {10, 200, 30, 255}},
        {{255, 255, 255, 255}, {0, 0, 0, 255}},
        {{40, 80, 20, 100}, {0, 0, 0, 0}},
    };
    auto source = makeFbo(32, 18);
    auto target = makeFbo(32, 18);
    BaseShader shader;
    ASSERT_TRUE(shader.setFragmentShader(QString()));
    for (const Case& c : cases) {
        clearFbo(source.get(), c.src[0], c.src[1], c.src[2], c.src[3]);
        clearFbo(target.get(), c.dst[0], c.dst[1], c.dst[2], c.dst[3]);
        bindForDraw(target.get());
        shader.program()->bind();
        shader.renderEffect(source.get(), nullptr, QRectF(0, 0, 32, 18), LibEffect::pixelMatrix(32, 18));
        shader.program()->release();
        target->release();
        const QImage out = tqtest::readFramebuffer(target.get());
        // First case: k = 1 - 128 / 255 = 0.498, so blue keeps 255 * 0.498 = 127, red is 128 and
        // alpha is 128 + 127 = 255. The source is not multiplied by its own alpha, as it is
        // already premultiplied. Alpha 0 leaves the target as it was, alpha 255 replaces it.
        const double k = 1.0 - c.src[3] / 255.0;
        int e[4];
        for (int i = 0; i < 4; ++i)
            e[i] = qRound(c.src[i] + c.dst[i] * k);
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(out, 16, 9, e[0], e[1], e[2], e[3], 2, &why)) << qPrintable(why);
    }
}

// With a second source left null, the framebuffer of the previous draw stays in its slot.
TEST_F(BaseShaderTest, NullSecondSourceKeepsEarlierFramebuffer)
{
    auto a = makeFbo(8, 8);
    auto b = makeFbo(8, 8);
    auto target = makeFbo(8, 8);
    clearFbo(a.get(), 200, 0, 0, 255);
    clearFbo(b.get(), 0, 200, 0, 255);
    BaseShader shader;
    ASSERT_TRUE(shader.setFragmentShader(kTwoSamplers));
    shader.program()->bind();
    // This draw only puts b into slot 1; its pixels are not read.
    shader.renderEffect(a.get(), b.get(), QRectF(0, 0, 8, 8), LibEffect::pixelMatrix(8, 8));
    clearFbo(target.get(), 0, 0, 0, 0);
    bindForDraw(target.get());
    shader.renderEffect(a.get(), nullptr, QRectF(0, 0, 8, 8), LibEffect::pixelMatrix(8, 8));
    shader.program()->release();
    target->release();
    // The slot holds the address of b, so b has to outlive every draw that passes null for the
    // second source.
    EXPECT_EQ(shader.sourceSlots()[1].framebuffer, b.get());
    // Half of 200 red from a and half of 200 green from b give 100, 100, 0; without b the green
    // would be missing.
    QString why;
    EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(target.get()), 4, 4, 100, 100, 0, 255, 2, &why))
        << qPrintable(why);
}

// A rectangle drawn through the pixel matrix lands where the viewport rule says: an inclusive
// rectangle (x1, y1, x2, y2) in top-down pixels covers exactly those pixels.
TEST_F(BaseShaderTest, InclusiveRectangleCoversExactlyItsPixels)
{
    auto source = makeFbo(40, 20);
    auto target = makeFbo(40, 20);
    clearFbo(source.get(), 255, 255, 255, 255);
    // The whole target, an inner rectangle and one pixel in the top row, where a vertical flip or
    // a size that is off by one shows.
    const QRect rects[] = {QRect(QPoint(0, 0), QPoint(39, 19)), QRect(QPoint(5, 3), QPoint(14, 10)),
                           QRect(QPoint(20, 0), QPoint(20, 0))};
    BaseShader shader;
    ASSERT_TRUE(shader.setFragmentShader(QString()));
    for (const QRect& r : rects) {
        clearFbo(target.get(), 0, 0, 0, 0);
        bindForDraw(target.get());
        shader.program()->bind();
        // QRect::right() and bottom() name the last pixel inside, so the size needs the + 1:
        // columns 5 to 14 are 10 pixels.
        const QRectF f(r.left(), r.top(), r.right() - r.left() + 1, r.bottom() - r.top() + 1);
        shader.renderEffect(source.get(), nullptr, f, LibEffect::pixelMatrix(40, 20));
        shader.program()->release();
        target->release();
        const QImage out = tqtest::readFramebuffer(target.get());
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                // The source is opaque and the target starts transparent, so alpha alone tells
                // whether a pixel was covered.
                const int expected = r.contains(x, y) ? 255 : 0;
                ASSERT_EQ(qAlpha(out.pixel(x, y)), expected) << x << "," << y;
            }
        // The viewport counts rows from the bottom: for rows 3 to 10 of 20 it starts at 20 - 10 -
        // 1 = 9 and keeps the height of 8.
        const QRect vp = LibEffect::viewportFor(r, 20);
        EXPECT_EQ(vp, QRect(r.left(), 20 - r.bottom() - 1, r.width(), r.height()));
    }
}
