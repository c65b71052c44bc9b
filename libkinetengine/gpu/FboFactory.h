#pragma once
// Making frame-buffers that are checked: a requested size beyond the GPU's maximum texture
// size is scaled down (keeping its aspect) to fit, and a frame-buffer the driver could not
// complete is reported at critical level and deleted, so callers see null instead of an
// unusable object.

#include "libcommon/gl/GLWrappers.h"

#include <QSize>

namespace FboFactory {

// GL_MAX_TEXTURE_SIZE of the current context (queried once per process), or the test limit.
int maxTextureSize();
// For tests: pretend the GPU allows at most limit pixels per side; 0 restores the real value.
void setMaxTextureSizeLimit(int limit);
// size scaled down uniformly so that neither side exceeds limit; sides stay at least 1.
QSize fitToLimit(const QSize& size, int limit);

// An RGBA8, GL_TEXTURE_2D frame-buffer without attachments; null (logged) on failure.
GLFramebufferObject* makeFbo(const QSize& size, const char* what);
// A frame-buffer of the given format; null (logged) on failure.
GLFramebufferObject* makeFbo(const QSize& size, const GLFramebufferObjectFormat& format, const char* what);

} // namespace FboFactory
