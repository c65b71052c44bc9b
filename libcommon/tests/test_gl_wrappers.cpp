/*
 * Checks that the thin GL wrapper classes behave as the Qt classes they derive from, at compile
 * time through their inheritance and size, and at run time by drawing, compiling shaders and using
 * buffers. The run-time tests rely on the GLTest base for a current context, and the drawing tests
 * read the framebuffer back to compare it with a solid image.
 */
#include "libcommon/gl/GLWrappers.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/ImageCompare.h"

#include <type_traits>

using tqtest::GLTest;

static_assert(std::is_base_of_v<QGLFramebufferObject, GLFramebufferObject>);
static_assert(std::is_base_of_v<QGLShaderProgram, GLShaderProgram>);
static_assert(std::is_base_of_v<QGLContext, GLContext>);
// Equal sizes mean that handling a wrapper as its Qt base leaves no extra data behind.
static_assert(sizeof(GLBuffer) == sizeof(QGLBuffer), "wrappers add no state");
static_assert(sizeof(GLFramebufferObject) == sizeof(QGLFramebufferObject), "wrappers add no state");
static_assert(sizeof(GLFunctions) == sizeof(QGLFunctions), "wrappers add no state");

class GLWrappers : public GLTest {};

TEST_F(GLWrappers, ContextIsCompatibilityProfile)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // Legacy GLSL and immediate-mode drawing need the compatibility feature set.
    GLint mask = 0;
    glGetIntegerv(0x9126 /* GL_CONTEXT_PROFILE_MASK */, &mask);
    // A context that does not know this query raises an error and leaves mask at 0, so the pending
    // error is cleared here before it can surface in later GL checks.
    glGetError();
    EXPECT_FALSE(mask & 0x1 /* core bit */) << version;
}

TEST_F(GLWrappers, FramebufferClearsAndReadsBack)
{
    GLFramebufferObjectFormat format;
    format.setInternalTextureFormat(GL_RGBA8);
    GLFramebufferObject fbo(32, 16, format);
    ASSERT_TRUE(fbo.isValid());
    // devType is virtual, so the call through the base class reaches the framebuffer's own answer.
    EXPECT_EQ(static_cast<QPaintDevice&>(fbo).devType(), QInternal::FramebufferObject);
    ASSERT_TRUE(fbo.bind());
    glViewport(0, 0, 32, 16);
    // Green at 0.5 is 127.5 on a scale of 255 and may be stored as 127 or 128, so the comparison
    // below cannot be exact.
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo.release();
    const QImage image = tqtest::readFramebuffer(&fbo);
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(image, tqtest::solidImage(32, 16, 255, 128, 0, 255), 1, &why))
        << why.toStdString();
}

TEST_F(GLWrappers, ShaderProgramCompilesLinksAndDraws)
{
    GLFramebufferObject fbo(QSize(8, 8), GLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    GLShaderProgram program;
    ASSERT_TRUE(program.addShaderFromSourceCode(QGLShader::Vertex,
        "attribute highp vec4 pos; void main() { gl_Position = pos; }"));
    ASSERT_TRUE(program.addShaderFromSourceCode(QGLShader::Fragment,
        "uniform lowp vec4 colour; void main() { gl_FragColor = colour; }"));
    ASSERT_TRUE(program.link());

    fbo.bind();
    glViewport(0, 0, 8, 8);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    program.bind();
    // The uniform goes to the program in use, so bind() has to come first.
    program.setUniformValue("colour", QVector4D(0.0f, 1.0f, 0.0f, 1.0f));
    // Four corners of two floats each form a strip of two triangles covering the whole viewport;
    // GL fills in z = 0 and w = 1 for pos. The array is read from client memory at draw time, so
    // it must live until glDrawArrays returns.
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const int loc = program.attributeLocation("pos");
    program.enableAttributeArray(loc);
    program.setAttributeArray(loc, quad, 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program.disableAttributeArray(loc);
    program.release();
    fbo.release();

    QString why;
    EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(&fbo), tqtest::solidImage(8, 8, 0, 255, 0, 255), 1, &why))
        << why.toStdString();
}

TEST_F(GLWrappers, BrokenShaderFailsToCompile)
{
    GLShader shader(QGLShader::Fragment);
    EXPECT_FALSE(shader.compileSourceCode("void main() { this is not glsl }"));
    EXPECT_FALSE(shader.isCompiled());
}

TEST_F(GLWrappers, PixelUnpackBufferUploads)
{
    GLBuffer buffer(QGLBuffer::PixelUnpackBuffer);
    ASSERT_TRUE(buffer.create());
    ASSERT_TRUE(buffer.bind());
    buffer.allocate(4 * 4 * 4);
    EXPECT_EQ(buffer.size(), 64);
    // Copying the wrapper shares the GL buffer rather than duplicating it, so destroying it
    // through one object ends it for both.
    GLBuffer shared(buffer);
    EXPECT_EQ(shared.bufferId(), buffer.bufferId());
    // An unpack buffer left bound would make later texture uploads read their pointers as offsets
    // into it.
    buffer.release(QGLBuffer::PixelUnpackBuffer);
    buffer.destroy();
}
