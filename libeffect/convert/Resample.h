#pragma once
// One-pass rescaler from one frame-buffer into another: a 4 x 4 tap filter with tent weights
// over the source, drawn to fill the whole target. Alpha of the result is 1.

#include "libcommon/gl/GLWrappers.h"

class Resample : public GLFunctions {
public:
    Resample();
    virtual ~Resample();
    Resample(const Resample&) = delete;
    Resample& operator=(const Resample&) = delete;

    bool initialize();
    // Fills target with source; flip turns the picture upside down. Afterwards the viewport
    // covers the source's size.
    bool resample(GLFramebufferObject* target, GLFramebufferObject* source, bool flip);

    static const char* fragmentSource();

private:
    GLShaderProgram* m_program = nullptr;
};
