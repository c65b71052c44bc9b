/*
 * Forwards each constructor unchanged to its Qt base and keeps the definitions in one translation
 * unit. Since the destructors of the frame-buffer, context, shader and program classes are their
 * first out-of-line virtual functions, compilers following the Itanium C++ ABI emit their vtables
 * and type information only here. Frame-buffers and shader programs need a current context when
 * constructed, as their Qt bases do.
 */
#include "libcommon/gl/GLWrappers.h"

GLBuffer::GLBuffer() : QGLBuffer() {}
GLBuffer::GLBuffer(QGLBuffer::Type type) : QGLBuffer(type) {}
// Copies share one GL buffer object, as with QGLBuffer: a write through either is seen by both.
GLBuffer::GLBuffer(const GLBuffer& other) : QGLBuffer(other) {}

GLContext::GLContext(const QGLFormat& format, QPaintDevice* device) : QGLContext(format, device) {}
GLContext::GLContext(const QGLFormat& format) : QGLContext(format) {}
GLContext::~GLContext() = default;

GLFramebufferObjectFormat::GLFramebufferObjectFormat() : QGLFramebufferObjectFormat() {}
GLFramebufferObjectFormat::GLFramebufferObjectFormat(const GLFramebufferObjectFormat& other)
    : QGLFramebufferObjectFormat(other) {}

GLFramebufferObject::GLFramebufferObject(const QSize& size, GLenum target)
    : QGLFramebufferObject(size, target) {}
GLFramebufferObject::GLFramebufferObject(int width, int height, GLenum target)
    : QGLFramebufferObject(width, height, target) {}
// An internalFormat of 0 leaves the choice to Qt, which takes GL_RGBA8 on desktop OpenGL.
GLFramebufferObject::GLFramebufferObject(const QSize& size, Attachment attachment, GLenum target,
                                         GLenum internalFormat)
    : QGLFramebufferObject(size, attachment, target, internalFormat) {}
GLFramebufferObject::GLFramebufferObject(int width, int height, Attachment attachment, GLenum target,
                                         GLenum internalFormat)
    : QGLFramebufferObject(width, height, attachment, target, internalFormat) {}
GLFramebufferObject::GLFramebufferObject(const QSize& size, const GLFramebufferObjectFormat& format)
    : QGLFramebufferObject(size, format) {}
GLFramebufferObject::GLFramebufferObject(int width, int height, const GLFramebufferObjectFormat& format)
    : QGLFramebufferObject(width, height, format) {}
GLFramebufferObject::~GLFramebufferObject() = default;

// Functions stay unresolved until initializeGLFunctions() is called with a context current; the
// other constructor resolves them at once.
GLFunctions::GLFunctions() : QGLFunctions() {}
GLFunctions::GLFunctions(const QGLContext* context) : QGLFunctions(context) {}

GLShader::GLShader(QGLShader::ShaderType type, QObject* parent) : QGLShader(type, parent) {}
GLShader::~GLShader() = default;

GLShaderProgram::GLShaderProgram(QObject* parent) : QGLShaderProgram(parent) {}
GLShaderProgram::GLShaderProgram(const QGLContext* context, QObject* parent)
    : QGLShaderProgram(context, parent) {}
GLShaderProgram::~GLShaderProgram() = default;
