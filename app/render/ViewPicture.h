#pragma once
// The frame buffer a switcher view's renderer composes its picture in: its size at the view's
// device pixel ratio, kept at that size, and the painter's scale onto it. Display thread, with
// the view's GL context current.

#include <QSize>

#include <optional>

class BaseRenderView;
class GLFramebufferObject;
class QPainter;

namespace ViewPicture {

// Begins the view's scene: the picture's size in pixels at the device pixel ratio, or none (the
// scene ended again) when the view has no area.
std::optional<QSize> begin(BaseRenderView* view, double ratio);
// Keeps buffer at size: a new frame buffer (stored as BGRA: the window copies it as it is) when
// there is none or it has another size. Whether it is new.
bool fit(GLFramebufferObject*& buffer, const QSize& size);
// Scales the painter of buffer to the ratio, upside down when flip.
void scale(QPainter& painter, const GLFramebufferObject& buffer, double ratio, bool flip);

} // namespace ViewPicture
