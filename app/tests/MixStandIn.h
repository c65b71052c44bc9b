#pragma once
// The program mix painted by a test, on the engine's thread right after the frame's mix and
// before the canvas copies it (the views are told in the order they came): one colour, with a
// band of another along its top (the engine's pictures keep their top row in row 0). It paints
// again only when its colours change or the engine drew the mix over, and stamps each painting
// as every writer of a mix does, so that a reader copies the mix only when it changed.

#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QRgb>

#include <GL/gl.h>

#include <atomic>

namespace apptest {

struct MixStandIn : IVideoRender {
    std::atomic<QRgb> colour{qRgb(255, 0, 0)};
    // The band's colour (the same as colour: no band), a quarter of the height.
    std::atomic<QRgb> top{qRgb(255, 0, 0)};
    std::atomic<int> paintings{0};

    void mixing() override
    {
        TextureManager* textures = KinetEngine::instance()->textureManager();
        GLFramebufferObject* mix = textures ? textures->fbos(0) : nullptr;
        const QRgb fill = colour.load();
        const QRgb band = top.load();
        if (!mix || (fill == m_fill && band == m_band && textures->mixDraws(0) == m_stamp) || !mix->bind())
            return;
        glDisable(GL_SCISSOR_TEST);
        clear(fill);
        if (band != fill) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, mix->width(), mix->height() / 4);
            clear(band);
            glDisable(GL_SCISSOR_TEST);
        }
        mix->release();
        textures->noteMixDrawn(0);
        m_stamp = textures->mixDraws(0);
        m_fill = fill;
        m_band = band;
        const QImage grab = GLTexture::pictureImage(mix);
        {
            QMutexLocker lock(&m_mutex);
            m_grab = grab;
        }
        ++paintings;
    }
    void mixingFinished() override {}
    unsigned pictures() const override { return ProgramPicture; }

    // The mix as the engine's grab of it reads it (GLTexture::pictureImage, as the program's
    // snapshots are read), after the last painting.
    QImage grab() const
    {
        QMutexLocker lock(&m_mutex);
        return m_grab;
    }

private:
    static void clear(QRgb c)
    {
        glClearColor(float(qRed(c)) / 255.0f, float(qGreen(c)) / 255.0f, float(qBlue(c)) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Engine thread only.
    QRgb m_fill = 0;
    QRgb m_band = 0;
    quint64 m_stamp = 0;
    mutable QMutex m_mutex;
    QImage m_grab;
};

} // namespace apptest
