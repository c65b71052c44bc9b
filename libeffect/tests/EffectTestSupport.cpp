/*
 * Prepares frame-buffers and an initialised library for tests. The helpers call GL directly, so a
 * context must be current; the usual order is to make a frame-buffer, fill or clear it, then call
 * bindForDraw, draw and release.
 */
#include "libeffect/tests/EffectTestSupport.h"

#include "libcommon/image/ImageOps.h"
#include "libeffect/core/LibEffect.h"

#include <gtest/gtest.h>

namespace effecttest {

std::unique_ptr<GLFramebufferObject> makeFbo(int width, int height)
{
    return std::make_unique<GLFramebufferObject>(width, height, QGLFramebufferObject::NoAttachment,
                                                 GL_TEXTURE_2D, GL_RGBA8);
}

void clearFbo(GLFramebufferObject* fbo, int r, int g, int b, int a)
{
    fbo->bind();
    glViewport(0, 0, fbo->width(), fbo->height());
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo->release();
}

void fillFbo(GLFramebufferObject* fbo, const QImage& picture)
{
    QImage raw = picture;
    // Converting would divide by alpha: (64, 0, 0, 128) would become about (128, 0, 0, 128).
    // Relabelling keeps the bytes.
    if (raw.format() == QImage::Format_RGBA8888_Premultiplied)
        raw.reinterpretAsFormat(QImage::Format_RGBA8888); // the bytes as they are
    else
        raw = ImageOps::converted(raw, QImage::Format_RGBA8888);
    // GL takes the first uploaded row as the bottom one, so the top-down picture is flipped.
    const QImage img = raw.mirrored(false, true);
    glBindTexture(GL_TEXTURE_2D, fbo->texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, img.width(), img.height(), GL_RGBA, GL_UNSIGNED_BYTE, img.constBits());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void bindForDraw(GLFramebufferObject* fbo)
{
    fbo->bind();
    glViewport(0, 0, fbo->width(), fbo->height());
}

std::unique_ptr<LibEffect> makeLibrary(int width, int height, int padding)
{
    auto lib = std::make_unique<LibEffect>();
    const bool ok = lib->initialize(QSize(width, height), padding);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function
    // must return one.
    EXPECT_TRUE(ok) << "LibEffect::initialize failed";
    if (!ok)
        return nullptr;
    return lib;
}

} // namespace effecttest
