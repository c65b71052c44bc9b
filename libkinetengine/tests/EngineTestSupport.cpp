#include "libkinetengine/tests/EngineTestSupport.h"

#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"

#include <QDeadlineTimer>
#include <QGLFramebufferObject>

namespace enginetest {

SolidSource::SolidSource(MediaPreset& preset, const QColor& colour, int width, int height)
    : GeneratedSource(preset), m_colour(colour), m_w(width), m_h(height)
{
    setSize(width, height);
    m_renderCropRect = QRect(0, 0, width, height);
    m_playState = 2;
}

bool SolidSource::decodeVideo(const TimeStamp*)
{
    m_decodes.fetch_add(1);
    if (m_release.exchange(false)) {
        delete m_texture;
        m_texture = nullptr;
        m_produce = false;
    }
    if (!m_produce)
        return false;
    if (!m_texture) {
        m_texture = new GLTexture;
        if (!m_texture->createFbo(m_w, m_h, nullptr, GL_RGBA, GL_RGBA))
            return false;
        m_texture->setEnableTexture(true);
    }
    m_renderCropRect = QRect(0, 0, m_w, m_h);
    GLFramebufferObject* temp = m_texture->tempTextureFbo(0);
    if (!temp)
        return false;
    temp->bind();
    glViewport(0, 0, temp->width(), temp->height());
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, m_w, m_h); // bottom rows: GL's origin is the lower left corner
    glClearColor(float(m_colour.redF()), float(m_colour.greenF()), float(m_colour.blueF()), float(m_colour.alphaF()));
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    temp->release();
    return true;
}

void FakeTransition::decodeVideo()
{
    ++decodes;
    if (m_state.load() != Playing)
        return;
    const int next = m_current.load() + 1;
    m_current = next;
    if (next >= m_end)
        m_state = Stopped;
}

void FakeTransition::setVirtualTexture(int index, Media* media)
{
    if (index == 0 || index == 1)
        slot[index] = media;
}

void FakeTransition::start(bool reverse)
{
    ++starts;
    m_reverse = reverse;
    m_state = m_end > 0 ? Playing : Stopped;
}

void FakeTransition::seeking(double, int percent)
{
    lastPercent = percent;
    m_current = m_end * percent / 100;
}

void ReadBackView::mixing()
{
    m_mixings.fetch_add(1);
    TextureManager* textures = EngineServices::textureManager();
    if (!textures)
        return;
    QImage images[3];
    for (int i = 0; i < 3; ++i) {
        if (GLFramebufferObject* fbo = textures->fbos(i))
            images[i] = fbo->toImage();
    }
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < 3; ++i)
        m_images[i] = images[i];
}

void ReadBackView::mixingFinished()
{
    QMutexLocker lock(&m_mutex);
    ++m_finished;
    m_condition.wakeAll();
}

bool ReadBackView::waitFinished(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_finished < count) {
        if (!m_condition.wait(&m_mutex, deadline))
            return m_finished >= count;
    }
    return true;
}

int ReadBackView::finished() const
{
    QMutexLocker lock(&m_mutex);
    return m_finished;
}

QImage ReadBackView::image(int index) const
{
    QMutexLocker lock(&m_mutex);
    return index >= 0 && index < 3 ? m_images[index] : QImage();
}

} // namespace enginetest
