// Pictures drawn over one another in one pass (the canvas's frame: its checkerboard, the live mix
// and the scene picture) leave what drawing them one by one over a fill leaves: the same colours
// where each covers, the bottom one's sharp texels kept whole, a layer read only inside the part
// it holds anything, the colour under where none covers; and the result is opaque.

#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/gl/TexturePainter.h"
#include "testsupport/GLTestContext.h"

#include <QColor>
#include <QGLFramebufferObject>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace KStudio;

namespace {

constexpr int kWide = 160;
constexpr int kHigh = 90;

class TextureLayers : public tqtest::GLTest {
protected:
    void TearDown() override
    {
        for (GLuint texture : textures)
            glDeleteTextures(1, &texture);
        GLTest::TearDown();
    }
    // A texture of the picture (premultiplied, its top row in row 0).
    GLuint upload(const QImage& picture)
    {
        const QImage rows = ImageOps::converted(picture, QImage::Format_RGBA8888_Premultiplied);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rows.width(), rows.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rows.constBits());
        glBindTexture(GL_TEXTURE_2D, 0);
        textures.push_back(texture);
        return texture;
    }
    // What the painter leaves in a frame buffer of the target's size, cleared to grey first.
    QImage drawn(const std::function<void(QPainter*)>& draw)
    {
        QGLFramebufferObject target(QSize(kWide, kHigh), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
        target.bind();
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        target.release();
        {
            QPainter painter(&target);
            draw(&painter);
        }
        return ImageOps::converted(target.toImage(), QImage::Format_ARGB32);
    }
    std::vector<GLuint> textures;
};

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A checkerboard of 8-pixel squares, as the canvas makes its frame's.
QImage checkerboard(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, ((x / 8 + y / 8) % 2) ? QColor(233, 233, 233) : QColor(203, 203, 203));
    return image;
}

} // namespace

TEST_F(TextureLayers, OnePassLeavesWhatTheDrawsOneByOneLeave)
{
    const QRectF frame(20, 10, 120, 68); // the target: a frame shown smaller than its pictures
    // The bottom layer: a checkerboard at the target's pixels, rows bottom first as a frame
    // buffer of the view's holds them (drawn upside down), kept sharp.
    const QImage board = checkerboard(frame.size().toSize()).mirrored(false, true);
    const TextureLayer bottom{upload(board), board.size(),
                              QRectF(0, board.height(), board.width(), -board.height()), true, QRect()};
    // The middle: a mix of 320 x 180, clear on its left quarter, opaque blue to the right of it.
    QImage mix(320, 180, QImage::Format_ARGB32_Premultiplied);
    mix.fill(QColor(0, 0, 255));
    for (int y = 0; y < mix.height(); ++y)
        for (int x = 0; x < 80; ++x)
            mix.setPixelColor(x, y, Qt::transparent);
    const TextureLayer middle{upload(mix), mix.size(), QRectF(0, 0, 320, 180), false, QRectF(80, 0, 240, 180)};
    // The top: a scene picture clear but for a half-transparent red band across its lower half.
    QImage scene(320, 180, QImage::Format_ARGB32_Premultiplied);
    scene.fill(Qt::transparent);
    for (int y = 100; y < 160; ++y)
        for (int x = 0; x < scene.width(); ++x)
            scene.setPixelColor(x, y, QColor(255, 0, 0, 128));
    const TextureLayer top{upload(scene), scene.size(), QRectF(0, 0, 320, 180), false, QRectF(0, 100, 320, 60)};
    const QColor under(30, 30, 30);

    const QImage once = drawn([&](QPainter* painter) {
        ASSERT_TRUE(drawLayersInPainter(painter, frame, under, bottom, middle, top));
    });
    const QImage apart = drawn([&](QPainter* painter) {
        painter->fillRect(frame, under);
        for (const TextureLayer* layer : {&bottom, &middle, &top})
            ASSERT_TRUE(drawTextureInPainter(painter, frame, layer->texture, layer->size, layer->source));
    });
    ASSERT_FALSE(HasFatalFailure());
    // Every pixel inside the frame, but for the edges of the band and of the mix's clear quarter,
    // where the scaled pictures are filtered.
    int differing = 0;
    for (int y = int(frame.top()); y < int(frame.bottom()); ++y)
        for (int x = int(frame.left()); x < int(frame.right()); ++x) {
            EXPECT_EQ(qAlpha(once.pixel(x, y)), 255) << "opaque at " << x << ", " << y;
            if (!near(once.pixelColor(x, y), apart.pixelColor(x, y)))
                ++differing;
        }
    EXPECT_LE(differing, 2 * int(frame.height() + frame.width())) << "pixels where the two differ";
    // Where each shows: the checkerboard through the mix's clear quarter, the blue mix, the band
    // over the blue, the band over the checkerboard; outside the frame what was there.
    const auto at = [&](double u, double v) {
        return once.pixelColor(int(frame.left() + u * frame.width()), int(frame.top() + v * frame.height()));
    };
    const QColor board1 = at(0.1, 0.2);
    EXPECT_TRUE(near(board1, QColor(203, 203, 203), 4) || near(board1, QColor(233, 233, 233), 4))
        << qPrintable(board1.name());
    EXPECT_TRUE(near(at(0.6, 0.2), QColor(0, 0, 255))) << qPrintable(at(0.6, 0.2).name());
    EXPECT_TRUE(near(at(0.6, 0.72), QColor(128, 0, 127), 4)) << qPrintable(at(0.6, 0.72).name());
    EXPECT_TRUE(near(once.pixelColor(5, 5), QColor(128, 128, 128), 2)) << "outside the frame";
    // The checkerboard's squares stay whole: its 8-pixel squares at the target's pixels.
    for (int x = 0; x < 16; ++x) {
        const QColor seen = once.pixelColor(int(frame.left()) + x, int(frame.top()) + 1);
        EXPECT_TRUE(near(seen, x < 8 ? QColor(203, 203, 203) : QColor(233, 233, 233), 1))
            << x << ": " << qPrintable(seen.name());
    }
}

// With no layer at all the frame shows the colour under; a layer whose texture is 0 is left out.
TEST_F(TextureLayers, TheColourUnderShowsWhereNoLayerIs)
{
    const QImage once = drawn([&](QPainter* painter) {
        ASSERT_TRUE(
            drawLayersInPainter(painter, QRectF(0, 0, kWide, kHigh), QColor(10, 200, 30), {}, {}, TextureLayer()));
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(near(once.pixelColor(kWide / 2, kHigh / 2), QColor(10, 200, 30)));
    EXPECT_EQ(qAlpha(once.pixel(kWide / 2, kHigh / 2)), 255);
}
