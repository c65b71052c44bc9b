#pragma once
// The picture a scene file shows in the live program's browsers: the scene's canvas drawn, without
// its effects and without live input pictures in its shapes, into an off-screen frame buffer on
// the studio's OpenGL context that shares the engine's (the textures of the scene's clips and
// pictures are the engine's).
//
// Made in three steps, so that only the drawing holds the engine's canvas-change mutex (the
// engine's thread draws the same scene, and its frame waits meanwhile): the context made current
// and the frame buffers made when the thumbnail is made, the scene drawn under the mutex (and the
// driver done with it before the mutex is let go: it reads the scene's textures, which the
// engine's thread writes), the picture copied out of the frame buffers after.

#include <QImage>
#include <QSize>

#include <memory>

class QGLWidget;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QSurface;

namespace KStudio {
class SceneEditor;
}

class SceneThumbnail {
public:
    // Makes surface's context current and the frame buffers of size; the context the thread had
    // is current again when the thumbnail goes.
    SceneThumbnail(QGLWidget* surface, const QSize& size);
    ~SceneThumbnail();
    SceneThumbnail(const SceneThumbnail&) = delete;
    SceneThumbnail& operator=(const SceneThumbnail&) = delete;

    // Draws scene; the caller holds the engine's canvas-change mutex. False without a scene, an
    // OpenGL context on the surface or frame buffers.
    bool draw(KStudio::SceneEditor* scene);
    // The picture drawn: a transparent one of the size when nothing was drawn.
    QImage picture() const;

private:
    QSize m_size;
    QGLWidget* m_surface;
    QOpenGLContext* m_previous;
    QSurface* m_previousSurface;
    std::unique_ptr<QOpenGLFramebufferObject> m_drawn;
    std::unique_ptr<QOpenGLFramebufferObject> m_picture;
    bool m_painted = false;
};
