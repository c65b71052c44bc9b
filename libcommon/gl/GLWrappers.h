/*
 * Derives one thin class from each Qt class, so an object made here passes wherever Qt's type is
 * accepted, while one that Qt made has only the base type and must not be cast down. None of the
 * classes declares Q_OBJECT, so the QObject-based ones report their Qt base as their meta-object.
 */
#pragma once
// The system's names for Qt's legacy OpenGL classes. Frame-buffers, contexts, buffers and shader
// programs cross library boundaries under these types, so each exists once, in this library,
// with exactly the Qt base it names. They add no state and no behaviour.

#include <QGLBuffer>
#include <QGLContext>
#include <QGLFramebufferObject>
#include <QGLFramebufferObjectFormat>
#include <QGLFunctions>
#include <QGLShader>
#include <QGLShaderProgram>

class GLBuffer : public QGLBuffer {
public:
    GLBuffer();
    explicit GLBuffer(QGLBuffer::Type type);
    GLBuffer(const GLBuffer& other);
    // Defaulted explicitly because the copy constructor is user-declared, which makes relying on
    // an implicit assignment deprecated.
    GLBuffer& operator=(const GLBuffer& other) = default;
};

class GLContext : public QGLContext {
public:
    GLContext(const QGLFormat& format, QPaintDevice* device);
    explicit GLContext(const QGLFormat& format);
    ~GLContext() override;
};

class GLFramebufferObjectFormat : public QGLFramebufferObjectFormat {
public:
    GLFramebufferObjectFormat();
    GLFramebufferObjectFormat(const GLFramebufferObjectFormat& other);
    GLFramebufferObjectFormat& operator=(const GLFramebufferObjectFormat& other) = default;
};

// Not copyable, as its base is not: pass it by reference or pointer.
class GLFramebufferObject : public QGLFramebufferObject {
public:
    GLFramebufferObject(const QSize& size, GLenum target = GL_TEXTURE_2D);
    GLFramebufferObject(int width, int height, GLenum target = GL_TEXTURE_2D);
    GLFramebufferObject(const QSize& size, Attachment attachment, GLenum target = GL_TEXTURE_2D,
                        GLenum internalFormat = 0);
    GLFramebufferObject(int width, int height, Attachment attachment, GLenum target = GL_TEXTURE_2D,
                        GLenum internalFormat = 0);
    // Takes this library's format type only. The QGLFramebufferObjectFormat that format() returns
    // does not convert to it.
    GLFramebufferObject(const QSize& size, const GLFramebufferObjectFormat& format);
    GLFramebufferObject(int width, int height, const GLFramebufferObjectFormat& format);
    ~GLFramebufferObject() override;
};

class GLFunctions : public QGLFunctions {
public:
    GLFunctions();
    explicit GLFunctions(const QGLContext* context);
};

class GLShader : public QGLShader {
public:
    GLShader(QGLShader::ShaderType type, QObject* parent = nullptr);
    ~GLShader() override;
};

class GLShaderProgram : public QGLShaderProgram {
public:
    // A parent, when given, deletes the program with itself, as for any QObject.
    explicit GLShaderProgram(QObject* parent = nullptr);
    GLShaderProgram(const QGLContext* context, QObject* parent = nullptr);
    ~GLShaderProgram() override;
};
