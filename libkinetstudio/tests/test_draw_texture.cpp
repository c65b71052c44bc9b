// The fixed-function texture quad on the test display's compatibility-profile context: the
// texture lands upright in its rectangle, and texturing state and the bound texture are put back.

#include "libkinetstudio/canvas/DrawUtils.h"

#include "testsupport/GLTestContext.h"

#include <GL/gl.h>
#include <QGLFramebufferObject>
#include <QImage>

#include <gtest/gtest.h>

using namespace KStudio;

class DrawTexture : public tqtest::GLTest {};

TEST_F(DrawTexture, TheTextureLandsUprightAndStateIsPutBack)
{
    // A 2 x 2 texture: red and green on the top row, blue and white below.
    QImage picture(2, 2, QImage::Format_RGBA8888);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::green);
    picture.setPixelColor(0, 1, Qt::blue);
    picture.setPixelColor(1, 1, Qt::white);
    GLuint texture = 0, other = 0;
    glGenTextures(1, &texture);
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.constBits());

    QGLFramebufferObject target(64, 64);
    ASSERT_TRUE(target.bind());
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 64, 0, -1, 1); // y down, as the canvas
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glBindTexture(GL_TEXTURE_2D, other);
    glDisable(GL_TEXTURE_2D);
    DrawUtils::drawTexture(int(texture), QRectF(16, 16, 32, 32));
    expectNoGLError("drawTexture");
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing left as it was";
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), other) << "the bound texture put back";
    target.release();

    const QImage shown = target.toImage();
    EXPECT_EQ(shown.pixelColor(4, 4), QColor(Qt::black)) << "outside the rectangle";
    // Texture row 0 at the rectangle's top (y 16..31 in canvas coordinates).
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(40, 20), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(20, 40), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(40, 40), QColor(Qt::white));
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &other);
}
