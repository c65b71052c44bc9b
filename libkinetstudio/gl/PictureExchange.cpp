#include "libkinetstudio/gl/PictureExchange.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace KStudio {

namespace {

QOpenGLExtraFunctions* currentFunctions()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->extraFunctions() : nullptr;
}

GLsync syncOf(void* fence)
{
    return static_cast<GLsync>(fence);
}

void deleteFence(QOpenGLExtraFunctions* gl, void*& fence)
{
    if (fence && gl)
        gl->glDeleteSync(syncOf(fence));
    fence = nullptr;
}

// A fence after the commands this thread's context issued so far, sent on to the driver so
// that another context waiting for it is not left waiting for a flush of this one.
void* fenceHere(QOpenGLExtraFunctions* gl)
{
    GLsync fence = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl->glFlush();
    return fence;
}

} // namespace

PictureExchange::Taken::~Taken()
{
    giveBack();
}

PictureExchange::Taken::Taken(Taken&& other) noexcept
    : m_exchange(other.m_exchange), m_slot(other.m_slot), m_texture(other.m_texture), m_size(other.m_size),
      m_serial(other.m_serial)
{
    other.m_exchange = nullptr;
    other.m_slot = -1;
    other.m_texture = 0;
}

PictureExchange::Taken& PictureExchange::Taken::operator=(Taken&& other) noexcept
{
    if (this != &other) {
        giveBack();
        m_exchange = other.m_exchange;
        m_slot = other.m_slot;
        m_texture = other.m_texture;
        m_size = other.m_size;
        m_serial = other.m_serial;
        other.m_exchange = nullptr;
        other.m_slot = -1;
        other.m_texture = 0;
    }
    return *this;
}

void PictureExchange::Taken::giveBack()
{
    if (m_exchange && m_slot >= 0)
        m_exchange->giveBack(m_slot);
    m_exchange = nullptr;
    m_slot = -1;
    m_texture = 0;
}

PictureExchange::PictureExchange() = default;

PictureExchange::~PictureExchange()
{
    clear();
}

void PictureExchange::clear()
{
    // No copy is held by now and no offer is under way: a Taken lives for one paint, offers
    // come from a frame the owner has left by now.
    {
        QMutexLocker lock(&m_mutex);
        m_published = -1;
    }
    QOpenGLExtraFunctions* gl = currentFunctions();
    for (Copy& copy : m_copies) {
        deleteFence(gl, copy.written);
        deleteFence(gl, copy.drawn);
        copy.fbo.reset();
        copy.serial = 0;
    }
}

bool PictureExchange::usable(Copy& copy, const QSize& size)
{
    if (copy.fbo && (copy.fbo->size() != size || copy.fbo.madeIn() != QOpenGLContext::currentContext()))
        copy.fbo.reset();
    if (!copy.fbo)
        copy.fbo.reset(new GLFramebufferObject(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8));
    return copy.fbo->isValid();
}

bool PictureExchange::offer(GLFramebufferObject* source, quint64 serial, const QRect& region)
{
    QOpenGLExtraFunctions* gl = currentFunctions();
    if (!gl || !source || !source->isValid())
        return false;
    const QRect from = region.isEmpty() ? QRect(QPoint(0, 0), source->size())
                                        : region & QRect(QPoint(0, 0), source->size());
    if (from.isEmpty())
        return false;
    int slot = -1;
    {
        QMutexLocker lock(&m_mutex);
        if (m_published >= 0 && m_copies[m_published].serial == serial)
            return false;
        // A copy neither published nor held; the window's last drawing from it is looked at
        // below. Only this thread writes copies, so the one chosen stays free meanwhile but for
        // a take, which takes only the published one.
        for (int i = 0; i < Copies && slot < 0; ++i)
            if (i != m_published && m_copies[i].holds == 0)
                slot = i;
    }
    if (slot < 0) {
        QMutexLocker lock(&m_mutex);
        ++m_skipped;
        return false;
    }
    Copy& copy = m_copies[slot];
    if (copy.drawn) {
        // Still drawn from by a paint the driver has not finished: another frame's turn.
        const GLenum state = gl->glClientWaitSync(syncOf(copy.drawn), 0, 0);
        if (state == GL_TIMEOUT_EXPIRED) {
            QMutexLocker lock(&m_mutex);
            ++m_skipped;
            return false;
        }
        deleteFence(gl, copy.drawn);
    }
    deleteFence(gl, copy.written);
    if (!usable(copy, from.size()))
        return false;
    // The whole region, whatever clip the frame's drawing left set (a blit is scissored).
    const QRect whole(QPoint(0, 0), from.size());
    const bool scissored = gl->glIsEnabled(GL_SCISSOR_TEST);
    if (scissored)
        gl->glDisable(GL_SCISSOR_TEST);
    QGLFramebufferObject::blitFramebuffer(copy.fbo.get(), whole, source, from, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissored)
        gl->glEnable(GL_SCISSOR_TEST);
    copy.written = fenceHere(gl);
    QMutexLocker lock(&m_mutex);
    copy.serial = serial;
    m_published = slot;
    ++m_publishedCount;
    return true;
}

PictureExchange::Taken PictureExchange::take()
{
    Taken taken;
    QOpenGLExtraFunctions* gl = currentFunctions();
    if (!gl)
        return taken;
    void* written = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (m_published < 0)
            return taken;
        Copy& copy = m_copies[m_published];
        ++copy.holds;
        taken.m_exchange = this;
        taken.m_slot = m_published;
        taken.m_texture = copy.fbo->texture();
        taken.m_size = copy.fbo->size();
        taken.m_serial = copy.serial;
        written = copy.written;
    }
    // This context's draws from the copy wait for the engine's copy into it. The fence stays
    // the engine's to delete: it lets go of it only when it writes the copy again, which it
    // does not while the copy is held.
    if (written)
        gl->glWaitSync(syncOf(written), 0, GL_TIMEOUT_IGNORED);
    return taken;
}

void PictureExchange::giveBack(int slot)
{
    QOpenGLExtraFunctions* gl = currentFunctions();
    void* drawn = gl ? fenceHere(gl) : nullptr;
    void* earlier = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        Copy& copy = m_copies[slot];
        // A copy held twice (two paints' takes) keeps the later fence: it passes after both.
        earlier = copy.drawn;
        copy.drawn = drawn;
        --copy.holds;
    }
    deleteFence(gl, earlier);
}

quint64 PictureExchange::publishedSerial() const
{
    QMutexLocker lock(&m_mutex);
    return m_published >= 0 ? m_copies[m_published].serial : 0;
}

int PictureExchange::skippedOffers() const
{
    QMutexLocker lock(&m_mutex);
    return m_skipped;
}

int PictureExchange::published() const
{
    QMutexLocker lock(&m_mutex);
    return m_publishedCount;
}

} // namespace KStudio
