/*
 * Draws textured quads in immediate mode. Both Render forms wrap their drawing in beginTextured
 * and endTextured, passing the program number from the first to the second. One form sizes the
 * picture through fitToView, the other takes its pixel size as it is. Blend and texture state is
 * reset, not restored: after a draw, blending and 2D texturing are off and texture unit 0 is
 * active.
 */
#include "libkinetengine/gpu/GLSprite.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtOpenGL/qgl.h>

namespace {

int upToEven(int value)
{
    return value % 2 == 0 ? value : value + 1;
}

// The sprite draws with the fixed-function pipeline: a program left bound by an earlier pass
// is set aside for the draw and bound again afterwards.
GLint beginTextured(int texture, bool premultiplied, float alpha)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program != 0)
        QOpenGLContext::currentContext()->functions()->glUseProgram(0);
    glEnable(GL_BLEND);
    // Premultiplied colour already carries its alpha, so a fade to 0.5 must halve all four
    // channels. Straight colour is multiplied by alpha during blending, so only alpha is faded.
    if (premultiplied) {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(alpha, alpha, alpha, alpha);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return program;
}

void endTextured(GLint program)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (program != 0)
        QOpenGLContext::currentContext()->functions()->glUseProgram(GLuint(program));
}

} // namespace

void GLSprite::fitToView(int width, int height, int viewWidth, int viewHeight, int& fittedWidth, int& fittedHeight)
{
    const double r = height > 0 ? double(width) / double(height) : 1.0;
    fittedWidth = int(r * viewHeight + 0.5) & ~2;
    fittedHeight = viewHeight;
    // Too wide at full view height, so the width decides instead: a 1920 x 1080 picture in a 640 x
    // 640 view would need about 1138, and becomes 640 x 360.
    if (fittedWidth > viewWidth) {
        fittedWidth = viewWidth;
        fittedHeight = int(viewWidth / r + 0.5) & ~2;
    }
}

void GLSprite::Render(int texture, int width, int height, float x, float y, float z, int viewWidth, int viewHeight,
                      float scale, float alpha, float angleX, float angleY, float angleZ, float offsetX,
                      float offsetY, bool premultiplied, bool flipY)
{
    if (viewWidth <= 0 || viewHeight <= 0 || width <= 0 || height <= 0)
        return;
    const GLint program = beginTextured(texture, premultiplied, alpha);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    const float depth = -2.0f * (z + 1.0f);
    int cw = 0, ch = 0;
    fitToView(width, height, viewWidth, viewHeight, cw, ch);
    const float hw = float(upToEven(cw)) / float(viewWidth);
    const float hh = float(upToEven(ch)) / float(viewHeight);
    const float fx = hw * offsetX, fy = hh * offsetY;
    // Half the height measured in view widths, the unit of hw, so one scale serves both axes: a
    // picture filling a 1280 x 720 view gets hw 1 and vy 0.5625.
    const float vy = hh * float(viewHeight) / float(viewWidth);

    glLoadIdentity();
    // The vertices carry fx again, so at scale 1 without rotation the horizontal offset cancels
    // out; otherwise it shifts the pivot of scaling and turning.
    glTranslatef(4.0f * x - 2.0f * fx, 4.0f * y - 2.0f * fy, depth);
    glScalef(2.0f * scale, flipY ? -2.0f * scale : 2.0f * scale, 1.0f);
    glRotatef(angleX, 1, 0, 0);
    glRotatef(angleY, 0, 1, 0);
    glRotatef(angleZ, 0, 0, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(fx - hw, fy + vy);
    glTexCoord2f(1, 0);
    glVertex2f(fx + hw, fy + vy);
    glTexCoord2f(1, 1);
    glVertex2f(fx + hw, fy - vy);
    glTexCoord2f(0, 1);
    glVertex2f(fx - hw, fy - vy);
    glEnd();

    glPopMatrix();
    endTextured(program);
}

void GLSprite::Render(int texture, int width, int height, float x, float y, float, float scale, float alpha,
                      float angleX, float angleY, float angleZ, float, float)
{
    const GLint program = beginTextured(texture, false, alpha);
    const float hw = float(width) / 2.0f, hh = float(height) / 2.0f;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    // The origin goes to the picture's centre and the last translate takes half the size back, so
    // scaling keeps the centre: width 100 at x 10 spans 20 to 220 at scale 1, and 70 to 170 at
    // scale 0.5.
    glTranslatef((x + hw) * 2.0f, (y + hh) * 2.0f, -2.0f);
    glScalef(2.0f * scale, 2.0f * scale, 1.0f);
    glRotatef(angleX, 1, 0, 0);
    glRotatef(angleY, 0, 1, 0);
    glRotatef(angleZ, 0, 0, 1);
    glTranslatef(-hw, -hh, 0.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(float(width), 0);
    glTexCoord2f(1, 1);
    glVertex2f(float(width), float(height));
    glTexCoord2f(0, 1);
    glVertex2f(0, float(height));
    glEnd();
    glPopMatrix();
    endTextured(program);
}
