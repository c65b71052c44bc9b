/*
 * Scales pictures down on a thread of its own, keeping at most one job waiting and one under way.
 * sample() queues a job with a hold on the source pixels; run() scales it into a picture that is
 * neither the newest nor being read, lets go of the hold, makes the result the newest and calls
 * the ready callback. newest() lends that result out through a counted Sampled. m_mutex guards the
 * jobs, the reader counts and the choice of newest, and is released while scaling and during
 * callbacks.
 */
#include "libkinetstudio/gl/PictureSampler.h"

#include "libkinetstudio/gl/PictureCoverage.h"

#include <QMutexLocker>
#include <QThread>

#include <utility>

namespace KStudio {

PictureSampler::Sampled::~Sampled()
{
    giveBack();
}

PictureSampler::Sampled::Sampled(Sampled&& other) noexcept
    : m_sampler(other.m_sampler), m_slot(other.m_slot), m_pixels(other.m_pixels), m_size(other.m_size),
      m_from(other.m_from), m_serial(other.m_serial), m_drawn(other.m_drawn), m_opaque(other.m_opaque)
{
    // Emptied so that its destructor does not lower the reader count a second time for the one
    // hold that moved.
    other.m_sampler = nullptr;
    other.m_slot = -1;
    other.m_pixels = nullptr;
}

PictureSampler::Sampled& PictureSampler::Sampled::operator=(Sampled&& other) noexcept
{
    if (this != &other) {
        // The picture held so far is given back before its slot is overwritten, or its count would
        // never reach zero and run() could not reuse it.
        giveBack();
        m_sampler = std::exchange(other.m_sampler, nullptr);
        m_slot = std::exchange(other.m_slot, -1);
        m_pixels = std::exchange(other.m_pixels, nullptr);
        m_size = other.m_size;
        m_from = other.m_from;
        m_serial = other.m_serial;
        m_drawn = other.m_drawn;
        m_opaque = other.m_opaque;
    }
    return *this;
}

void PictureSampler::Sampled::giveBack()
{
    // Calls into the sampler through a plain pointer, so a Sampled that holds a slot must be gone
    // before its sampler is.
    if (m_sampler && m_slot >= 0)
        m_sampler->giveBack(m_slot);
    m_sampler = nullptr;
    m_slot = -1;
    m_pixels = nullptr;
}

PictureSampler::PictureSampler(std::function<void(int hold)> letGo) : m_letGo(std::move(letGo)) {}

PictureSampler::~PictureSampler()
{
    stop();
}

void PictureSampler::onReady(std::function<void()> ready)
{
    QMutexLocker lock(&m_mutex);
    m_ready = std::move(ready);
}

void PictureSampler::start()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("sampling down"));
    m_thread->start();
}

// The waiting job will not run, so its hold is let go here; a job under way finishes first, with
// its own callbacks. The caller must therefore hold no lock those callbacks take. Clearing
// m_stopping at the end lets start() begin a new thread.
void PictureSampler::stop()
{
    int hold = -1;
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        if (m_hasPending)
            hold = m_pending.hold;
        m_hasPending = false;
        m_wake.wakeAll();
    }
    if (hold >= 0)
        m_letGo(hold);
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    QMutexLocker lock(&m_mutex);
    m_stopping = false;
}

// Returns the hold the caller must now let go of: its own when the job is declined, that of the
// waiting job it replaced, or -1. With serial 5 under way and 6 waiting on hold 1, asking for 7 on
// hold 2 returns 1, and 6 is not sampled.
int PictureSampler::sample(const std::uint8_t* pixels, const QSize& size, quint64 serial, const QSize& to, int hold)
{
    if (!pixels || to.isEmpty() || to.width() > size.width() || to.height() > size.height())
        return hold;
    QMutexLocker lock(&m_mutex);
    const auto same = [&](const Job& job) { return job.serial == serial && job.to == to; };
    const bool made = m_newest >= 0 && m_pictures[m_newest].serial == serial && m_pictures[m_newest].size == to;
    if (made || (m_isWorking && same(m_working)) || (m_hasPending && same(m_pending)))
        return hold;
    const int replaced = m_hasPending ? m_pending.hold : -1;
    m_pending = {pixels, size, serial, to, hold};
    m_hasPending = true;
    m_wake.wakeOne();
    return replaced;
}

PictureSampler::Sampled PictureSampler::newest()
{
    Sampled sampled;
    QMutexLocker lock(&m_mutex);
    if (m_newest < 0)
        return sampled;
    Picture& picture = m_pictures[m_newest];
    ++picture.readers;
    sampled.m_sampler = this;
    sampled.m_slot = m_newest;
    sampled.m_pixels = picture.pixels.data();
    sampled.m_size = picture.size;
    sampled.m_from = picture.from;
    sampled.m_serial = picture.serial;
    sampled.m_drawn = picture.drawn;
    sampled.m_opaque = picture.opaque;
    return sampled;
}

quint64 PictureSampler::made(QSize* size) const
{
    QMutexLocker lock(&m_mutex);
    const Picture* picture = m_newest >= 0 ? &m_pictures[m_newest] : nullptr;
    if (size)
        *size = picture ? picture->size : QSize();
    return picture ? picture->serial : 0;
}

void PictureSampler::giveBack(int slot)
{
    QMutexLocker lock(&m_mutex);
    --m_pictures[slot].readers;
}

// Called with m_mutex held. The slot stays free after unlocking, since newest() lends out only
// m_newest and run() alone changes that.
int PictureSampler::freePicture() const
{
    for (int i = 0; i < Copies; ++i)
        if (i != m_newest && m_pictures[i].readers == 0)
            return i;
    return -1;
}

void PictureSampler::run()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (!m_stopping && !m_hasPending)
            m_wake.wait(&m_mutex);
        if (m_stopping)
            return;
        const Job job = m_pending;
        m_hasPending = false;
        m_working = job;
        m_isWorking = true;
        // A reader holds the newest at most and the one it took before: one of three is free.
        const int slot = freePicture();
        // Copied under the lock, because onReady() may replace it while the scaling runs unlocked.
        const std::function<void()> ready = m_ready;
        lock.unlock();
        QRect drawn;
        bool opaque = false;
        if (slot >= 0) {
            // Neither the newest nor held: no reader reaches this picture while it is made.
            Picture& picture = m_pictures[slot];
            picture.pixels.resize(size_t(job.to.width()) * size_t(job.to.height()) * 4);
            m_scale.scale(job.pixels, job.size, job.to, picture.pixels.data());
            opaque = opaqueAllOver(picture.pixels.data(), job.to);
            drawn = opaque ? QRect(QPoint(0, 0), job.to) : drawnPart(picture.pixels.data(), job.to);
        }
        // Let go even when no slot was free, and only after the last read of job.pixels.
        m_letGo(job.hold);
        lock.relock();
        m_isWorking = false;
        if (slot < 0)
            continue;
        Picture& picture = m_pictures[slot];
        picture.size = job.to;
        picture.from = job.size;
        picture.serial = job.serial;
        picture.drawn = drawn;
        picture.opaque = opaque;
        m_newest = slot;
        if (ready) {
            // Unlocked so that the callback can call newest() or made(), which take this same
            // mutex.
            lock.unlock();
            ready();
            lock.relock();
        }
    }
}

} // namespace KStudio
