#pragma once
// Off-screen rendering of a private scene copy for exports and preview movies: a multisample
// frame buffer the scene's canvas is painted into, resolved upside down into a plain one, so
// that the rows read back come top row first as RGBA.
//
// Also the private copy itself (a scene file loaded into a scene manager of its own, edit mode
// off) and the ring of read-back buffers an encoder may keep referring to.
//
// Thread: the user-interface thread, with the studio's OpenGL context current (see
// makeStudioContextCurrent).

#include "libcommon/gl/GLWrappers.h"

#include <QPainter>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace KStudio {
class SceneEditor;
class SceneManager;
} // namespace KStudio

// Makes the studio window's shared context current on this thread; false without one.
bool makeStudioContextCurrent();

class SceneFrameRender {
public:
    // Frame buffers of size; samples are asked for and clamped to what the driver offers.
    explicit SceneFrameRender(const QSize& size, int samples = 8);
    ~SceneFrameRender();
    SceneFrameRender(const SceneFrameRender&) = delete;
    SceneFrameRender& operator=(const SceneFrameRender&) = delete;

    bool isValid() const;
    QSize size() const { return m_size; }
    GLFramebufferObject* samples() const { return m_samples.get(); }

    // Clears the multisample buffer and paints scene's canvas into it at frame: each display
    // object's keyframes applied first (with setFrame the scene's own frame is set too).
    void paint(KStudio::SceneEditor* scene, int frame, bool setFrame, bool applyCurrent);
    // Resolves the painted frame and reads it into out (width * height * 4 bytes, top row
    // first, RGBA).
    void readBack(unsigned char* out);

private:
    QSize m_size;
    std::unique_ptr<GLFramebufferObject> m_samples;
    std::unique_ptr<GLFramebufferObject> m_plain;
};

// A scene file loaded into a scene manager of its own (edit mode off).
class PrivateScene {
public:
    PrivateScene();
    ~PrivateScene();
    PrivateScene(const PrivateScene&) = delete;
    PrivateScene& operator=(const PrivateScene&) = delete;

    // The loader's result (1 when loaded).
    int load(const QString& path);
    KStudio::SceneManager* document() const { return m_document; }
    // The Root's first child scene, or null.
    KStudio::SceneEditor* firstScene() const;
    // The scene the Root names as its last one (the last of several of that name), else the
    // first; null for a document without scenes.
    KStudio::SceneEditor* lastScene() const;

private:
    KStudio::SceneManager* m_document;
};

// Read-back buffers handed to an encoder that keeps a reference to each queued picture: the
// encoder holds at most depth - 1 pictures besides the newest, so a buffer is reused only after
// depth further frames.
class ReadBackRing {
public:
    ReadBackRing(int depth, int bytes);
    int depth() const { return int(m_buffers.size()); }
    // The buffer for the next frame.
    unsigned char* next();

private:
    std::vector<std::vector<unsigned char>> m_buffers;
    size_t m_next = 0;
};
