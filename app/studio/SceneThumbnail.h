#pragma once
// The picture a scene file shows in the live program's browsers: the scene's canvas drawn, without
// its effects and without live input pictures in its shapes, into an off-screen frame buffer on
// the studio canvas's OpenGL context.

#include <QImage>
#include <QSize>

class QGLWidget;

namespace KStudio {
class SceneEditor;
}

// A transparent picture of the size when there is no scene or no OpenGL context on the surface.
// The caller holds the engine's canvas-change mutex.
QImage renderSceneThumbnail(KStudio::SceneEditor* scene, QGLWidget* surface, const QSize& size);
