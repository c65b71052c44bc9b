/*
 * Makes one small OpenGL context on first use and shares it among the tests of the process. Each
 * GLTest makes it current and clears old errors before its body, then checks for new ones after
 * it.
 */
#include "testsupport/GLTestContext.h"

#include "testsupport/Requirements.h"

#include <QGuiApplication>

namespace tqtest {

GLTestContext::GLTestContext()
{
    QGLFormat format;
    format.setProfile(QGLFormat::CompatibilityProfile);
    format.setDoubleBuffer(false);
    format.setAlpha(true);
    format.setDepth(false);
    m_widget = std::make_unique<QGLWidget>(format);
    m_widget->resize(16, 16);
    // The widget needs its native window for a context; it is never shown.
    m_widget->setAttribute(Qt::WA_DontShowOnScreen);
    m_widget->winId();
    m_widget->makeCurrent();
}

GLTestContext* GLTestContext::shared()
{
    static GLTestContext* instance = nullptr;
    static bool tried = false;
    // One try per process: a failure is remembered as null, so later tests skip without building
    // another widget.
    if (!tried) {
        tried = true;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            auto* candidate = new GLTestContext();
            if (candidate->m_widget->isValid() && QGLContext::currentContext())
                instance = candidate;
            else
                delete candidate;
        }
    }
    return instance;
}

void GLTestContext::makeCurrent()
{
    m_widget->makeCurrent();
}

const QGLContext* GLTestContext::context() const
{
    return m_widget->context();
}

QString GLTestContext::description() const
{
    const QGLFormat f = m_widget->format();
    // Any profile but core reads as compatibility, an unset one too: 3.0 without a profile gives
    // "3.0 compatibility".
    return QString("%1.%2%3").arg(f.majorVersion()).arg(f.minorVersion())
        .arg(f.profile() == QGLFormat::CoreProfile ? " core" : " compatibility");
}

void GLTest::SetUp()
{
    GLTestContext* ctx = GLTestContext::shared();
    if (!ctx)
        TQ_SKIP_UNLESS_REQUIRED("no OpenGL display (run under the test command's Xvfb)");
    ctx->makeCurrent();
    // Errors left pending by earlier code would otherwise be blamed on this test in TearDown.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GLTest::TearDown()
{
    // TearDown also runs after a skip in SetUp, when there may be no context to ask.
    if (GLTestContext::shared())
        expectNoGLError("end of test");
}

void GLTest::expectNoGLError(const char* where)
{
    GLenum err = glGetError();
    EXPECT_EQ(err, static_cast<GLenum>(GL_NO_ERROR)) << "GL error 0x" << std::hex << err << " at " << where;
    // Only the first error is reported; the rest are drained so the next check starts from none.
    while (err != GL_NO_ERROR)
        err = glGetError();
}

} // namespace tqtest
