#pragma once
// A plain copy of a source rectangle to a target rectangle, optionally mirrored about the
// centre of the whole texture. Not an effect; the program stays bound after render.

#include "libcommon/gl/GLWrappers.h"

#include <QMatrix4x4>
#include <QRect>

class BaseShader;

class Transform : public GLFunctions {
public:
    Transform();
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // The argument is not used.
    bool initialize(const char* unused);
    void render(GLFramebufferObject* source, GLFramebufferObject* source2, const QRect& sourceRect,
                const QRect& targetRect, const QMatrix4x4& matrix, bool flipX, bool flipY);

    BaseShader* shader() const { return m_shader; }
    static const char* fragmentSource();

private:
    BaseShader* m_shader = nullptr;
};
