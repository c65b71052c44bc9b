#pragma once
// Helpers shared by the effect library's tests: frame-buffers filled with known pictures and
// a library initialised on the test context.

#include "libcommon/gl/GLWrappers.h"
#include "testsupport/GLTestContext.h"

#include <QColor>
#include <QImage>
#include <memory>

class LibEffect;

namespace effecttest {

// An RGBA8 frame-buffer without attachments.
std::unique_ptr<GLFramebufferObject> makeFbo(int width, int height);
// Clears the frame-buffer to a premultiplied colour (0..255 per channel).
void clearFbo(GLFramebufferObject* fbo, int r, int g, int b, int a);
// Uploads a top-down picture into the frame-buffer's
// texture so that reading it back gives the same picture. The bytes of an
// RGBA8888_Premultiplied picture are taken as they are (any alpha, even invalid
// premultiplied values); other formats are converted to RGBA8888 first.
void fillFbo(GLFramebufferObject* fbo, const QImage& picture);
// Binds the frame-buffer with a viewport over all of it, ready for an effect draw.
void bindForDraw(GLFramebufferObject* fbo);

// A library initialised on the current context; null (with a test failure) when it fails.
std::unique_ptr<LibEffect> makeLibrary(int width = 64, int height = 36, int padding = 0);

} // namespace effecttest
