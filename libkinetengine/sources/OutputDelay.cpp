/*
 * Keeps program frames and audio blocks in two rings and gives them back once they are as old as
 * the seek time. Each video frame is stamped as it enters; the frame that is due is copied out and
 * handed to the uploader, and updateVideo later draws it and copies it to mix frame-buffer 3.
 * Audio goes by block count instead, and its result waits in one output block for audioBuffer. The
 * rings are sized when data arrives, so a new duration takes effect with the next frame and block.
 * m_mutex guards the rings and is not recursive: code that holds it must not call a method that
 * locks it.
 */
#include "libkinetengine/sources/OutputDelay.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/GpuPasses.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/MemoryInfo.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const int kUyvy = EnumType::UYVY;
const int kDefaultBlock = 4096;

// Fills the whole target, so a source area of another size is scaled to it. An empty from means
// the whole source, and a null buffer skips both the copy and its count.
void blitWhole(GLFramebufferObject* target, GLFramebufferObject* source, const QRect& from = QRect())
{
    if (!target || !source)
        return;
    GpuPasses::count(GpuPasses::Pass::Blit);
    QGLFramebufferObject::blitFramebuffer(target, QRect(QPoint(0, 0), target->size()), source,
                                          from.isEmpty() ? QRect(QPoint(0, 0), source->size()) : from,
                                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

} // namespace

OutputDelay::OutputDelay(MediaPreset& preset)
    : MediaPreset(preset), m_clock(&MonotonicClock::system())
{
    m_duration.store(10.0);
    m_outputBlock.assign(kDefaultBlock, 0);
}

OutputDelay::~OutputDelay()
{
    delete m_uploader;
    m_uploader = nullptr;
}

int OutputDelay::videoSlots(double fps, double seconds)
{
    if (fps <= 0.0 || seconds <= 0.0)
        return 0;
    return qRound(fps * seconds);
}

// 25 fps for 10 s spans 250 frames and gives 253 slots. A span of zero stays zero, so a delay that
// is off needs no spare frames and no memory.
int OutputDelay::videoCapacity(double fps, double seconds)
{
    const int spanned = videoSlots(fps, seconds);
    return spanned > 0 ? spanned + kSpareFrames : 0;
}

// The clock is not owned and must outlive its use here; null goes back to the system clock.
void OutputDelay::setClock(const MonotonicClock* clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = clock ? clock : &MonotonicClock::system();
}

int OutputDelay::audioBlocks(int size, double seconds)
{
    if (size <= 0 || seconds <= 0.0)
        return -1;
    // Takes 192000 bytes as one second: blocks of 4096 bytes over 10 s give 468.75, rounded to
    // 469.
    return qRound(192000.0 / size * seconds);
}

int OutputDelay::chosenSlot(int slotTotal, double seconds, double seekTime)
{
    if (slotTotal <= 0 || seconds <= 0.0)
        return 0;
    // With 470 entries over 10 s, a seek time of 10 gives 0, the oldest, and 5 gives 235. A seek
    // time of 0 gives 470, which the limit below brings back to 469, the newest.
    int i = qRound(slotTotal * (seconds - seekTime) / seconds);
    if (i > slotTotal - 1)
        i = slotTotal - 1;
    if (i < 0)
        i = 0;
    return i;
}

qint64 OutputDelay::videoBufferBytes(double seconds) const
{
    const qint64 slotTotal = videoCapacity(m_frameRate, seconds);
    // Dividing first finds the overflow without causing it. A 1920x1080 canvas has 4147200 bytes a
    // frame, so 253 slots need 1049241600 bytes.
    if (slotTotal > 0 && m_frameSize > std::numeric_limits<qint64>::max() / slotTotal)
        return -1;
    return slotTotal * m_frameSize;
}

bool OutputDelay::fitsInMemory(double seconds, QString* why) const
{
    const qint64 needed = videoBufferBytes(seconds);
    // Zero bytes means the delay is off or there is no canvas yet, which needs no look at the
    // memory.
    if (needed == 0)
        return true;
    const qint64 available = MemoryInfo::availableBytes();
    // Keep a quarter of what is free for the rest of the system.
    if (needed > 0 && available >= 0 && needed <= available / 4 * 3)
        return true;
    // A size that is known is let through when the memory cannot be read; one that overflowed (-1)
    // is refused either way.
    if (available < 0 && needed > 0) {
        qWarning() << "OutputDelay: the available memory cannot be read; the buffer size is not checked";
        return true;
    }
    *why = QStringLiteral("An output delay of %1 s needs %2 MB of memory at %3x%4, more than the %5 MB this "
                          "machine can spare")
               .arg(seconds)
               .arg(needed < 0 ? -1 : needed / (1024 * 1024))
               .arg(m_width)
               .arg(m_height)
               .arg(available / 4 * 3 / (1024 * 1024));
    return false;
}

// The project's canvas, when there is a project, replaces the source's own output settings. A
// duration too long for the memory does not make loading fail: the source starts with the delay at
// 0 and the reason in m_lastError.
bool OutputDelay::loadMedia(bool)
{
    m_enableVideo = true;
    m_enableAudio = true;
    int w = videoOutput()->width;
    int h = videoOutput()->height;
    double rate = videoOutput()->frameRate;
    if (ProjectPreset* project = EngineServices::projectPreset()) {
        w = project->videoOutput()->width;
        h = project->videoOutput()->height;
        rate = project->videoOutput()->frameRate;
    }
    mediaInfo()->width = w;
    mediaInfo()->height = h;
    videoOutput()->frameRate = rate;
    setBoundingRect(0, 0, w, h);
    m_width = w;
    m_height = h;
    m_frameRate = rate;
    // UYVY takes two bytes a pixel; a canvas without a size gives 0, which makes enqueueVideoDelay
    // ignore frames.
    m_frameSize = w > 0 && h > 0 ? w * h * 2 : 0;
    m_uploader = new UploadTexture(kUyvy, colorSpace()[1]);
    m_delayed[0].assign(static_cast<size_t>(m_frameSize), 0);
    m_delayed[1].assign(static_cast<size_t>(m_frameSize), 0);
    double seconds = mediaInfo()->duration;
    QString why;
    if (!fitsInMemory(seconds, &why)) {
        qWarning().noquote() << why << "; the output delay starts off";
        m_lastError = why;
        seconds = 0.0;
    }
    m_duration.store(seconds);
    m_seekTime.store(seconds);
    return true;
}

void OutputDelay::setCanvas(int width, int height, double frameRate)
{
    QMutexLocker lock(&m_mutex);
    // An unchanged canvas keeps the buffered frames, so the delay does not have to fill again.
    if (width == m_width && height == m_height && frameRate == m_frameRate)
        return;
    mediaInfo()->width = width;
    mediaInfo()->height = height;
    videoOutput()->frameRate = frameRate;
    setBoundingRect(0, 0, width, height);
    m_width = width;
    m_height = height;
    m_frameRate = frameRate;
    m_frameSize = width > 0 && height > 0 ? width * height * 2 : 0;
    m_delayed[0].assign(static_cast<size_t>(m_frameSize), 0);
    m_delayed[1].assign(static_cast<size_t>(m_frameSize), 0);
    // Makes videoData() return null until a frame of the new size has been chosen.
    m_delayedCurrent = -1;
    // Frames of the old canvas are of no use: the ring is made again by the next frame.
    m_videoRing.initialize(0, 0);
    m_stored = 0;
    m_filled = false;
    const double seconds = duration();
    QString why;
    if (seconds > 0.0 && !fitsInMemory(seconds, &why)) {
        qWarning().noquote() << why << "; the output delay is switched off";
        m_lastError = why;
        std::fill(m_outputBlock.begin(), m_outputBlock.end(), 0);
        m_audioRing.initialize(0, 0);
        // Stored directly because trySetDuration would lock m_mutex again and never return.
        m_duration.store(0.0);
        m_seekTime.store(0.0);
    }
}

// These three set the play state only. Neither the enqueue methods nor updateVideo look at it, so
// a pause does not stop the buffer from filling or the delay from running.
void OutputDelay::play(bool) { m_playState = 2; }
void OutputDelay::pause() { m_playState = 1; }
void OutputDelay::stop() { m_playState = 0; }

// Taken as given; both the video and the audio path limit it to the buffer when they choose what
// to play.
void OutputDelay::setSeekTime(double seconds) { m_seekTime.store(seconds); }

void OutputDelay::setDuration(double seconds) { trySetDuration(seconds); }

bool OutputDelay::trySetDuration(double seconds)
{
    QString why;
    // Checked before the lock is taken, so reading the system's memory holds up neither the frame
    // nor the audio thread.
    if (!fitsInMemory(seconds, &why)) {
        qWarning().noquote() << why << "; the delay stays" << duration() << "s";
        QMutexLocker lock(&m_mutex);
        m_lastError = why;
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_lastError.clear();
    if (seconds == 0.0) {
        // Silences the last delayed block, which audioBuffer() would otherwise go on returning
        // until the next block arrives.
        std::fill(m_outputBlock.begin(), m_outputBlock.end(), 0);
        // Drops every slot and the full state, so the dialog shows an empty buffer.
        m_videoRing.initialize(0, 0);
        m_audioRing.initialize(0, 0);
        m_stored = 0;
        m_filled = false;
        m_delayedCurrent = -1;
    }
    m_duration.store(seconds);
    m_seekTime.store(seconds);
    return true;
}

QString OutputDelay::lastError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}

void OutputDelay::enqueueVideoDelay(unsigned char* frame, int size, int format)
{
    if (format != kUyvy || size != m_frameSize) {
        qWarning("OutputDelay::enqueueVideoDelay: a %d-byte frame of format %d is not the canvas's UYVY frame "
                 "(%d bytes); dropped",
                 size, format, m_frameSize);
        return;
    }
    enqueueVideoDelay(frame);
}

void OutputDelay::enqueueVideoDelay(unsigned char* frame)
{
    QMutexLocker lock(&m_mutex);
    const double seconds = duration();
    if (!frame || seconds <= 0.0 || m_frameSize <= 0 || m_frameRate <= 0.0)
        return;
    const int capacity = videoCapacity(m_frameRate, seconds);
    // Called for each frame; true is taken to mean that the ring was made anew, for a new
    // duration, rate or frame size, so the stamps and the fill state start again with it.
    if (m_videoRing.initialize(capacity, m_frameSize)) {
        m_delayedCurrent = -1;
        m_stamps.assign(static_cast<size_t>(capacity), 0);
        m_stored = 0;
        m_filled = false;
    }
    const qint64 now = m_clock->nowMicros();
    // Read before the frame goes in, because this is the slot it will take and its stamp must go
    // to the same index.
    const int slot = m_videoRing.writeIndex();
    if (!m_videoRing.enqueue(frame, m_frameSize))
        return;
    m_stamps[static_cast<size_t>(slot)] = now;
    m_stored = std::min(m_stored + 1, capacity);
    // Steps back from the newest frame and wraps: with 253 slots and this frame in slot 1, three
    // back is slot 251.
    const auto stored = [&](int back) { return (slot - back + capacity) % capacity; }; // 0: this frame
    const qint64 frameUs = qint64(std::llround(1e6 / m_frameRate));
    // Filled once the oldest frame is the buffer's length old (or the ring went round).
    if (!m_filled) {
        const qint64 span = now - m_stamps[static_cast<size_t>(stored(m_stored - 1))];
        // At 25 fps and 10 s the oldest frame must be 9980000 microseconds old, half a frame less
        // than the duration. Once set, the state stays until the ring is made again or dropped.
        m_filled = m_stored == capacity || span >= qint64(std::llround(seconds * 1e6)) - frameUs / 2;
    }
    if (!m_filled)
        return;
    if (!m_started.load()) {
        // Owners are told once in the source's life, at the first fill. They are called with
        // m_mutex held, so a callback must not use a method here that locks it.
        forEachOwner([&](InitializeCallback* owner) { owner->initializeCallback(); });
        m_started.store(true);
    }
    // The newest frame that is the seek time old, within half a frame; the oldest one when
    // none is that old yet.
    const double seek = std::clamp(seekTime(), 0.0, seconds);
    // At now = 20000000 with a seek time of 5 s and 40000 a frame, due is 15020000: a frame
    // stamped 15000000 qualifies, one stamped 15040000 does not. The search runs from the newest
    // back, so the first match is the newest.
    const qint64 due = now - qint64(std::llround(seek * 1e6)) + frameUs / 2;
    int pick = stored(m_stored - 1);
    for (int back = 0; back < m_stored; ++back) {
        if (m_stamps[static_cast<size_t>(stored(back))] <= due) {
            pick = stored(back);
            break;
        }
    }
    // Turns the slot into a distance from the write index, which in a full ring is the oldest
    // frame: slot 5 with the write index at 10 of 253 becomes 248.
    unsigned char* chosen = m_videoRing.dequeue((pick - m_videoRing.writeIndex() + capacity) % capacity);
    if (!chosen)
        return;
    // Writing to the other buffer leaves the frame videoData() gave out last intact while this one
    // is copied.
    const int next = m_delayedCurrent == 0 ? 1 : 0;
    std::memcpy(m_delayed[next].data(), chosen, static_cast<size_t>(m_frameSize));
    m_delayedCurrent = next;
    if (m_uploader)
        m_uploader->enqueue(m_delayed[next].data(), m_frameSize, kUyvy, {m_width}, m_width, m_height, m_width,
                            m_height);
}

// Needs m_mutex held. A new size starts as silence and may move the storage, so a pointer from
// audioBuffer() does not outlast a change of block size.
void OutputDelay::ensureOutputBlock(int size)
{
    if (static_cast<int>(m_outputBlock.size()) != size)
        m_outputBlock.assign(static_cast<size_t>(size), 0);
}

void OutputDelay::enqueueAudioDelay(unsigned char* block, int size)
{
    if (!block || size <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    ensureOutputBlock(size);
    const double seconds = duration();
    AudioMonitor* monitor = audioMonitor();
    if (seconds == 0.0) {
        std::memcpy(m_outputBlock.data(), block, static_cast<size_t>(size));
        if (monitor)
            monitor->processing(m_outputBlock.data(), static_cast<unsigned>(size));
        return;
    }
    const int b = audioBlocks(size, seconds);
    // One entry more than the delay spans, so that the block b places behind the newest is still
    // there. A ring made anew starts with silence, which is what plays until it is full.
    if (m_audioRing.initialize(b + 1, size))
        std::fill(m_outputBlock.begin(), m_outputBlock.end(), 0);
    if (!m_audioRing.enqueue(block, size) || !m_audioRing.isBufferFull())
        return;
    const int i = chosenSlot(b + 1, seconds, seekTime());
    if (unsigned char* chosen = m_audioRing.dequeue(i))
        std::memcpy(m_outputBlock.data(), chosen, static_cast<size_t>(size));
    if (monitor)
        monitor->processing(m_outputBlock.data(), static_cast<unsigned>(size));
}

Media* OutputDelay::delayMedia()
{
    if (!m_registry)
        return nullptr;
    Media* media = m_registry->findMedia(m_delayType.load(), m_delayIndex.load());
    // Never this source itself: audioBuffer() would call itself without end, and updateVideo would
    // copy the texture onto itself.
    return media == this ? nullptr : media;
}

void OutputDelay::updateVideo(GLFramebufferObject* program, bool liveWanted, const QRect& programRect)
{
    const double seconds = duration();
    // With the delay on, nothing is drawn before the buffer has filled for the first time.
    if (!m_started.load() && seconds > 0.0)
        return;
    TextureManager* textures = EngineServices::textureManager();
    if (!textures || m_width <= 0 || m_height <= 0)
        return;
    // Made on the first frame and again after a canvas change; when that fails the pointer is null
    // and the next frame tries again.
    if (!m_texture || m_texture->width() != m_width || m_texture->height() != m_height) {
        delete m_texture;
        m_texture = new GLTexture();
        if (!m_texture->createFbo(m_width, m_height, nullptr, GL_RGBA, GL_RGBA)) {
            delete m_texture;
            m_texture = nullptr;
            return;
        }
        m_texture->setEnableTexture(true);
    }
    if (seconds == 0.0) {
        // Switched off, this source's picture is the live program: copied only when something
        // shows it.
        if (liveWanted)
            blitWhole(m_texture->textureFbo(), program ? program : textures->fbos(0), program ? programRect : QRect());
        return;
    }
    Media* substitute = delayMedia();
    if (substitute && substitute->texture() && substitute->texture()->textureFbo()) {
        blitWhole(m_texture->textureFbo(), substitute->texture()->textureFbo());
        // Frames keep arriving while the delay media is shown, so the uploader is still run, but
        // without a texture to draw into.
        if (m_uploader)
            m_uploader->updateTexture(nullptr, BaseUploader::TextureFbo, true, true, true, false, false);
    } else if (m_uploader) {
        m_uploader->updateTexture(m_texture, BaseUploader::TextureFbo, true, true, true, false, false);
    }
    blitWhole(textures->fbos(3), m_texture->textureFbo());
    textures->noteMixDrawn(3);
}

unsigned char* OutputDelay::audioBuffer()
{
    if (Media* substitute = delayMedia()) {
        if (substitute->enableAudio())
            return substitute->audioBuffer();
        // A delay media without audio plays as silence, not as the delayed program.
        QMutexLocker lock(&m_mutex);
        std::fill(m_outputBlock.begin(), m_outputBlock.end(), 0);
        return m_outputBlock.data();
    }
    return m_outputBlock.data();
}

void OutputDelay::getDelayMedia(int& layoutType, int& index)
{
    // Type and index are read under one lock, so setDelayMedia cannot change one between the two
    // reads.
    QMutexLocker lock(&m_mutex);
    layoutType = m_delayType.load();
    index = m_delayIndex.load();
}

void OutputDelay::setDelayMedia(int layoutType, int index)
{
    QMutexLocker lock(&m_mutex);
    m_delayType.store(layoutType);
    m_delayIndex.store(index);
}

int OutputDelay::bufferIndex() const
{
    QMutexLocker lock(&m_mutex);
    // Counts the stored frames while filling; after that it is the write position, which goes
    // round the ring.
    return m_filled ? m_videoRing.writeIndex() : m_stored;
}

bool OutputDelay::isBufferFull() const
{
    QMutexLocker lock(&m_mutex);
    return m_filled;
}

unsigned char* OutputDelay::videoData()
{
    QMutexLocker lock(&m_mutex);
    return m_delayedCurrent < 0 ? nullptr : m_delayed[m_delayedCurrent].data();
}

void OutputDelay::addPlayStatusCallback(IPlayStatusCallback* callback)
{
    m_playStatus.add(callback);
}

void OutputDelay::removePlayStatusCallback(IPlayStatusCallback* callback)
{
    m_playStatus.remove(callback);
}
