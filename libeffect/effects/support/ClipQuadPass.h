#pragma once
// Pieces of the passes that draw with their own fixed-function programs rather than the shader
// wrapper: a full clip-space quad, linear edge-clamped texture inputs, identity matrices for the
// duration of a pass and fragment-only programs.

#include "libcommon/gl/GLWrappers.h"

namespace fxsupport {

// Immediate-mode quad over the whole viewport at z = 1, texture coordinates 0..1.
void drawClipQuad();

// Makes texture unit `unit` active with GL_TEXTURE_2D enabled and texture bound, filtered
// linearly and clamped at the edges; the unit stays active.
void bindLinearTexture(GLFunctions& gl, int unit, GLuint texture);

// Loads identity texture, projection and model-view matrices and puts the previous ones back
// when it goes, leaving the model-view matrix mode current.
class IdentityMatrices {
public:
    IdentityMatrices();
    ~IdentityMatrices();
    IdentityMatrices(const IdentityMatrices&) = delete;
    IdentityMatrices& operator=(const IdentityMatrices&) = delete;
};

// Builds a program of one fragment text into program (made on first use). On failure logs
// "<what> failed: <log>" as critical and returns false.
bool buildFragmentProgram(GLShaderProgram*& program, const char* fragment, const char* what);

} // namespace fxsupport
