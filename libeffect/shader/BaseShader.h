#pragma once
// Drawing core of every shader effect: holds one GLSL program built from a fragment text (and
// optionally a vertex text), finds its source samplers by scanning the text, and draws a
// textured quad for a rectangle into whatever frame-buffer the caller has bound: with
// premultiplied "over" blending unless told to add to what lies there or to take its place.

#include "libcommon/gl/GLWrappers.h"
#include "libeffect/shader/QuadGeometry.h"

#include <QByteArray>
#include <QMatrix4x4>
#include <QRectF>
#include <QString>
#include <QVector>

class BaseShader : public GLFunctions {
public:
    struct SourceSlot {
        GLFramebufferObject* framebuffer = nullptr; // not owned
        QByteArray samplerName;
    };

    // How a draw lands on what the target holds: over it (premultiplied), added to it (every
    // channel, coverage included, summed and clamped), or in its place.
    enum class Composition { Over, Plus, Replace };

    BaseShader();
    virtual ~BaseShader();

    // For the draws that follow; a draw always leaves the target's blending as "over" behind.
    void setComposition(Composition composition) { m_composition = composition; }
    Composition composition() const { return m_composition; }

    // Installs the fragment text and builds the program. False when no GL context is current or
    // when the program fails to compile or link (the failure is logged as critical once per
    // text); such a program never draws.
    bool setFragmentShader(const QString& source);
    // Takes effect with the next setFragmentShader.
    void setVertexShader(const QString& source);

    void reset();
    void updateProperties();
    void updateShaderProgram();
    void lookThroughShaderCode(const QString& code);
    void updateGeometry(const QRectF& sourceRect, const QRectF& targetRect);
    void updateEffectState(const QMatrix4x4& matrix);
    void bindGeometry();

    void renderEffect(const QMatrix4x4& matrix);
    void renderEffect(GLFramebufferObject* source, GLFramebufferObject* source2, const QRectF& rect,
                      const QMatrix4x4& matrix);
    void renderEffect(GLFramebufferObject* source, GLFramebufferObject* source2, const QRectF& sourceRect,
                      const QRectF& targetRect, const QMatrix4x4& matrix);
    void renderEffect2(GLFramebufferObject* source, GLFramebufferObject* second, const QRectF& rect,
                       const QMatrix4x4& matrix);
    void renderEffect(const QVector<GLFramebufferObject*>& sources, const QRectF& sourceRect,
                      const QRectF& targetRect, const QMatrix4x4& matrix);

    void bind(GLuint texture);

    // True once the current program has linked; an unlinked program draws nothing.
    bool isLinked() const { return m_linked; }
    GLShaderProgram* program() const { return m_program; }
    const QVector<const char*>& attributeNames() const { return m_attributeNames; }
    const QVector<SourceSlot>& sourceSlots() const { return m_slots; }
    bool usesMatrix() const { return m_usesMatrix; }
    bool usesDefaultVertexShader() const { return m_defaultVertexShader; }
    const QuadGeometry& geometry() const { return m_geometry; }
    // The texture rectangle of the last updateGeometry: x, y, width, height in GL texture
    // coordinates (origin bottom-left).
    QRectF textureRect() const { return m_textureRect; }
    const QString& fragmentShader() const { return m_fragmentSource; }
    const QString& vertexShader() const { return m_vertexSource; }

    static const char* defaultVertexShader();
    static const char* defaultFragmentShader();

    bool wholeTexture = false;
    GLenum textureWrap = GL_CLAMP_TO_EDGE;

private:
    void assignSources(GLFramebufferObject* source, GLFramebufferObject* source2);
    void checkReferences();

    QString m_fragmentSource;
    QString m_vertexSource;
    GLShaderProgram* m_program = nullptr;
    QVector<const char*> m_attributeNames;
    QuadGeometry m_geometry;
    QVector<SourceSlot> m_slots;
    bool m_programDirty = true;
    bool m_usesMatrix = false;
    bool m_defaultVertexShader = true;
    bool m_linked = false;
    QRectF m_textureRect{0.0, 1.0, 1.0, -1.0};
    Composition m_composition = Composition::Over;
};
