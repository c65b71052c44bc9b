/*
 * Building blocks for a fixed-function pass: build the program, bind the inputs, then draw the
 * quad while an IdentityMatrices object is alive, so that its corners reach clip space unchanged.
 * All of them act on the current context.
 */
#include "libeffect/effects/support/ClipQuadPass.h"

#include <QString>
#include <QtGlobal>

namespace fxsupport {

void drawClipQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 1.0f);
    glEnd();
}

void bindLinearTexture(GLFunctions& gl, int unit, GLuint texture)
{
    // The unit is chosen first because the calls after it affect the active unit only.
    gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Each stack is pushed once and popped once by the destructor, so the same context must be current
// at both ends.
IdentityMatrices::IdentityMatrices()
{
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

IdentityMatrices::~IdentityMatrices()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The program has no parent, so the caller owns it. It stays non-null after a failure: go by the
// return value, not the pointer.
bool buildFragmentProgram(GLShaderProgram*& program, const char* fragment, const char* what)
{
    if (!program)
        program = new GLShaderProgram(static_cast<QObject*>(nullptr));
    // Without this, a second build would link the new main together with the old one.
    program->removeAllShaders();
    if (!program->addShaderFromSourceCode(QGLShader::Fragment, QString::fromLatin1(fragment)) || !program->link()) {
        qCritical("%s failed: %s", what, qPrintable(program->log()));
        return false;
    }
    return true;
}

} // namespace fxsupport
