#include "libkinetstudio/gl/PictureExchange.h"

#include "libkinetstudio/gl/PictureCoverage.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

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

bool sharing(QOpenGLContext* a, QOpenGLContext* b)
{
    return a && b && (a == b || QOpenGLContext::areSharing(a, b));
}

// Reads rectangle from of the frame buffer bound for reading into the pixel buffer bound for
// packing, tightly packed RGBA rows.
void readInto(QOpenGLExtraFunctions* gl, const QRect& from)
{
    GLint alignment = 4;
    GLint rowLength = 0;
    gl->glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl->glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl->glReadPixels(from.x(), from.y(), from.width(), from.height(), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    gl->glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
}

// The part of source blitted into a frame buffer of the context's of the size given, made anew
// when the one held is of another size or context (with the scissor off).
void blitInto(ContextFbo& into, const QSize& size, QOpenGLContext* context, GLFramebufferObject* source,
              const QRect& part, GLenum filter)
{
    if (into && (into->size() != size || into.madeIn() != context))
        into.reset();
    if (!into)
        into.reset(new GLFramebufferObject(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8));
    QGLFramebufferObject::blitFramebuffer(into.get(), QRect(QPoint(0, 0), size), source, part, GL_COLOR_BUFFER_BIT,
                                          filter);
}

} // namespace

PictureExchange::Taken::~Taken()
{
    giveBack();
}

PictureExchange::Taken::Taken(Taken&& other) noexcept
    : m_exchange(other.m_exchange), m_slot(other.m_slot), m_texture(other.m_texture), m_size(other.m_size),
      m_publishedSize(other.m_publishedSize), m_serial(other.m_serial), m_drawn(other.m_drawn), m_opaque(other.m_opaque)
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
        m_publishedSize = other.m_publishedSize;
        m_serial = other.m_serial;
        m_drawn = other.m_drawn;
        m_opaque = other.m_opaque;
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

PictureExchange::PictureExchange() : m_sampler([this](int slot) { letGoRead(slot); }) {}

PictureExchange::~PictureExchange()
{
    clear();
}

void PictureExchange::retire(Read& read)
{
    // The buffer and its fence are objects of the engine's share group: freed with a context
    // of it current, never with the window's (the same name there is another object or none).
    read.held.reset();
    const unsigned int buffer = read.buffer;
    void* fence = read.fence;
    read.buffer = 0;
    read.fence = nullptr;
    read.mapped = nullptr;
    read.bytes = 0;
    read.state = ReadState::Free;
    if (!buffer && !fence)
        return;
    QOpenGLContext* madeIn = read.madeIn;
    read.madeIn = nullptr;
    if (!madeIn)
        return; // its context has gone, and the names with it
    FboRetirement::release(
        [buffer, fence] {
            QOpenGLExtraFunctions* gl = currentFunctions();
            if (!gl)
                return;
            if (fence)
                gl->glDeleteSync(syncOf(fence));
            if (buffer)
                gl->glDeleteBuffers(1, &buffer); // unmapped as it goes
        },
        madeIn);
}

void PictureExchange::clear()
{
    // Nothing is held by now and no offer is under way: a Taken lives for one paint, offers
    // come from a frame the owner has left by now.
    {
        QMutexLocker lock(&m_mutex);
        m_sampleTo = QSize();
    }
    // The sampler ends before the memory it samples from goes, and gives back what it held.
    m_sampler.stop();
    {
        QMutexLocker lock(&m_mutex);
        m_published = -1;
    }
    QOpenGLContext* current = QOpenGLContext::currentContext();
    QOpenGLFunctions* gl = current ? current->functions() : nullptr;
    for (Shown& shown : m_shown) {
        if (shown.texture && gl && sharing(shown.madeIn, current))
            gl->glDeleteTextures(1, &shown.texture);
        // else the window's context has gone with it, or another is current: the name is left
        // to that context.
        shown = Shown();
    }
    for (Read& read : m_reads) {
        retire(read);
        read.serial = 0;
        read.uploads = 0;
    }
    m_resolved.reset();
    m_scaled.reset();
}

int PictureExchange::freeRead() const
{
    for (int k = 0; k < Copies; ++k) {
        const int i = (m_nextRead + k) % Copies;
        const Read& read = m_reads[i];
        if (i != m_published && read.uploads == 0 && read.state != ReadState::Reading)
            return i;
    }
    return -1;
}

int PictureExchange::collect()
{
    QOpenGLExtraFunctions* gl = currentFunctions();
    if (!gl)
        return 0;
    int done = 0;
    for (Read& read : m_reads) {
        // Only this thread starts and finishes reads: the state read here stays.
        if (read.state != ReadState::Reading || !read.fence)
            continue;
        const GLenum state = gl->glClientWaitSync(syncOf(read.fence), 0, 0);
        if (state == GL_TIMEOUT_EXPIRED)
            continue;
        gl->glDeleteSync(syncOf(read.fence));
        read.fence = nullptr;
        GLint bound = 0;
        gl->glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
        gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
        const void* mapped =
            state == GL_WAIT_FAILED ? nullptr : gl->glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, read.bytes, GL_MAP_READ_BIT);
        gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(bound));
        QMutexLocker lock(&m_mutex);
        if (!mapped) {
            read.state = ReadState::Free;
            continue;
        }
        read.mapped = mapped;
        read.state = ReadState::Ready;
        // Reads finish in the order they were started: the newest is the one published (a
        // picture read again at another size too).
        if (m_published < 0 || m_reads[m_published].serial != read.serial || m_reads[m_published].size != read.size) {
            m_published = int(&read - m_reads);
            ++m_publishedCount;
            ++done;
        }
    }
    return done;
}

bool PictureExchange::offer(GLFramebufferObject* source, quint64 serial, const QRect& region, const QSize& scaledTo)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions* gl = currentFunctions();
    if (!gl)
        return false;
    collect();
    if (!source || !source->isValid())
        return false;
    const QRect from = region.isEmpty() ? QRect(QPoint(0, 0), source->size())
                                        : region & QRect(QPoint(0, 0), source->size());
    if (from.isEmpty())
        return false;
    // Scaled down only: a reader showing the picture larger than it is gets it as it is.
    const bool scaled = !scaledTo.isEmpty() && scaledTo.width() <= from.width() &&
                        scaledTo.height() <= from.height() && scaledTo != from.size();
    const QSize size = scaled ? scaledTo : from.size();
    const int slot = takeFreeRead(serial, size);
    if (slot < 0)
        return false;
    Read& read = m_reads[slot];
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (read.buffer && !sharing(read.madeIn, context))
        retire(read);
    GLint packBound = 0;
    gl->glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBound);
    if (!read.buffer) {
        gl->glGenBuffers(1, &read.buffer);
        read.madeIn = context;
        read.bytes = 0;
    }
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    if (read.bytes != bytes) {
        gl->glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        read.bytes = bytes;
    }
    // Read from the source's own colour (a read is not scissored, whatever clip the frame's
    // drawing left set); a multisampled source is resolved into a frame buffer of this context's
    // first and read from that copy.
    GLint readBound = 0;
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBound);
    const QRect whole(QPoint(0, 0), from.size());
    if (source->format().samples() > 0 || scaled) {
        const bool scissored = gl->glIsEnabled(GL_SCISSOR_TEST);
        if (scissored)
            gl->glDisable(GL_SCISSOR_TEST);
        // A multisampled source is resolved at its own size (a blit that resolves cannot scale),
        // then scaled from that copy.
        GLFramebufferObject* resolved = source;
        QRect resolvedPart = from;
        if (source->format().samples() > 0) {
            blitInto(m_resolved, from.size(), context, source, from, GL_NEAREST);
            resolved = m_resolved.get();
            resolvedPart = whole;
        }
        GLFramebufferObject* read = resolved;
        if (scaled) {
            blitInto(m_scaled, size, context, resolved, resolvedPart, GL_LINEAR);
            read = m_scaled.get();
        }
        if (scissored)
            gl->glEnable(GL_SCISSOR_TEST);
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, read->handle());
        readInto(gl, QRect(QPoint(0, 0), size));
    } else {
        // The region is counted from the top, as a blit takes it; a read counts from the bottom.
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, source->handle());
        gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
        readInto(gl, QRect(from.x(), source->height() - from.bottom() - 1, from.width(), from.height()));
    }
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBound));
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBound));
    // Sent on to the driver, so that the fence is not left waiting for a flush of this context.
    read.fence = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl->glFlush();
    {
        QMutexLocker lock(&m_mutex);
        read.size = size;
        read.serial = serial;
        read.state = ReadState::Reading;
    }
    // A driver done by now (a software rasteriser often is) has it published at once.
    collect();
    return true;
}

int PictureExchange::takeFreeRead(quint64 serial, const QSize& size)
{
    int slot = -1;
    bool wasMapped = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_published >= 0 && m_reads[m_published].serial == serial && m_reads[m_published].size == size)
            return -1;
        for (const Read& read : m_reads)
            if (read.state == ReadState::Reading && read.serial == serial && read.size == size)
                return -1;
        // A buffer neither published, uploaded from nor being read: the window takes only the
        // published one, so the one chosen stays free meanwhile.
        slot = freeRead();
        if (slot < 0) {
            ++m_skipped;
            return -1;
        }
        m_nextRead = (slot + 1) % Copies;
        wasMapped = m_reads[slot].mapped != nullptr && !m_reads[slot].held;
        m_reads[slot].state = ReadState::Free;
        m_reads[slot].mapped = nullptr;
    }
    // Nobody reads what it held now: bytes are let go of, and a buffer still mapped from the
    // picture it held before (published then, and let go since) is unmapped in its own context.
    Read& read = m_reads[slot];
    read.held.reset();
    if (wasMapped && read.buffer) {
        QOpenGLContext* context = QOpenGLContext::currentContext();
        QOpenGLExtraFunctions* gl = currentFunctions();
        if (gl && sharing(read.madeIn, context)) {
            GLint packBound = 0;
            gl->glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBound);
            gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
            gl->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBound));
        } else {
            retire(read);
        }
    }
    return slot;
}

bool PictureExchange::offerBytes(FrameBytes bytes, const QSize& size, quint64 serial, bool opaque)
{
    if (currentFunctions())
        collect();
    if (!bytes || size.isEmpty() || bytes->size() < size_t(size.width()) * size_t(size.height()) * 4)
        return false;
    // Pictures are published in the order they were offered: while a read offered before is
    // under way, these bytes wait for a later offer (the read, finished, would be published
    // over them).
    if (reading())
        return false;
    const int slot = takeFreeRead(serial, size);
    if (slot < 0)
        return false;
    Read& read = m_reads[slot];
    read.held = std::move(bytes);
    read.heldOpaque = opaque;
    QMutexLocker lock(&m_mutex);
    read.mapped = read.held->data();
    read.size = size;
    read.serial = serial;
    read.state = ReadState::Ready;
    m_published = slot;
    ++m_publishedCount;
    ++m_publishedBytes;
    return true;
}

int PictureExchange::newestShownIn(QOpenGLContext* context) const
{
    int slot = -1;
    for (int i = 0; i < Copies; ++i)
        if (m_shown[i].texture && (!context || sharing(m_shown[i].madeIn, context)) &&
            (slot < 0 || m_shown[i].serial > m_shown[slot].serial))
            slot = i;
    return slot;
}

int PictureExchange::shownFor(QOpenGLContext* context, quint64 serial, const QSize& size) const
{
    for (int i = 0; i < Copies; ++i)
        if (m_shown[i].texture && m_shown[i].serial == serial && m_shown[i].size == size &&
            sharing(m_shown[i].madeIn, context))
            return i;
    return -1;
}

QSize PictureExchange::takenSize(const QSize& published, const QSize& scaledTo)
{
    // Scaled down only, as an offer is.
    return !scaledTo.isEmpty() && scaledTo.width() <= published.width() && scaledTo.height() <= published.height()
               ? scaledTo
               : published;
}

quint64 PictureExchange::newestFor(const QSize& scaledTo, QSize* size) const
{
    QSize shown;
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_published < 0) {
            if (size)
                *size = QSize();
            return 0;
        }
        const QSize published = m_reads[m_published].size;
        shown = published;
        serial = m_reads[m_published].serial;
        if (takenSize(published, scaledTo) != published) {
            // The newest sampled down, or the newest texture where that is newer (as take()).
            QSize made;
            const quint64 sampled = m_sampler.made(&made);
            const int newest = newestShownIn(nullptr);
            const bool older = newest >= 0 && m_shown[newest].serial > sampled;
            serial = older ? m_shown[newest].serial : sampled;
            shown = older ? m_shown[newest].size : made;
            // With nothing at that size, take() samples the newest published picture itself.
            const QSize wanted = takenSize(published, scaledTo);
            if (shown != wanted && (newest < 0 || m_shown[newest].size != wanted)) {
                serial = m_reads[m_published].serial;
                shown = wanted;
            }
        }
    }
    if (size)
        *size = shown;
    return serial;
}

void PictureExchange::onSampled(std::function<void()> sampled)
{
    m_sampler.onReady(std::move(sampled));
}

void PictureExchange::sampleNewest()
{
    int hold = -1;
    const std::uint8_t* pixels = nullptr;
    QSize size;
    QSize to;
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_published < 0 || m_sampleTo.isEmpty())
            return;
        Read& read = m_reads[m_published];
        if (takenSize(read.size, m_sampleTo) == read.size)
            return;
        // Held for the sampler as an upload is: not read into again before it is given back.
        ++read.uploads;
        hold = m_published;
        pixels = static_cast<const std::uint8_t*>(read.mapped);
        size = read.size;
        to = m_sampleTo;
        serial = read.serial;
    }
    const int back = m_sampler.sample(pixels, size, serial, to, hold);
    if (back >= 0)
        letGoRead(back);
}

void PictureExchange::letGoRead(int slot)
{
    QMutexLocker lock(&m_mutex);
    --m_reads[slot].uploads;
}

PictureExchange::Taken PictureExchange::take(const QSize& scaledTo)
{
    Taken taken;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLFunctions* gl = context ? context->functions() : nullptr;
    if (!gl)
        return taken;
    bool sampled = false;
    bool any = false;
    {
        QMutexLocker lock(&m_mutex);
        // Pictures published from now on are sampled down at this size (sampleNewest), where they
        // are larger.
        m_sampleTo = scaledTo;
        any = m_published >= 0;
        if (any) {
            const QSize published = m_reads[m_published].size;
            sampled = takenSize(published, scaledTo) != published;
        }
    }
    // The sampler's thread runs from the first take that asks for a smaller picture, or for a
    // size before the first picture came (which may be larger).
    if (sampled || (!scaledTo.isEmpty() && !any))
        m_sampler.start();
    if (!any)
        return taken;
    // What the window uploads: the newest published picture itself, from the engine's mapped
    // memory, or the newest picture sampled down from one, from the sampler's (which does not
    // write into it while it is held). The window never waits for a picture being sampled: it
    // takes the newest made, and the canvas is told when the next is; it samples one itself only
    // when it has none at the size asked for.
    PictureSampler::Sampled small;
    if (sampled) {
        sampleNewest();
        small = m_sampler.newest();
    }
    int readSlot = -1;
    int slot = -1;
    const void* pixels = nullptr;
    bool knownOpaque = false; // the published bytes uploaded are opaque all over
    bool sampleHere = false;
    const std::uint8_t* from = nullptr;
    QSize published;
    QSize size;
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_published < 0)
            return taken;
        Read& read = m_reads[m_published];
        // A picture sampled down older than a texture of this context (nothing sampled since
        // the reader took the pictures at their size) is not taken again in its place.
        const int newestShown = newestShownIn(context);
        if (!small.isNull() && newestShown >= 0 && m_shown[newestShown].serial > small.serial())
            small = PictureSampler::Sampled();
        bool upload = !sampled || !small.isNull();
        if (sampled) {
            serial = small.serial();
            published = small.from();
            size = small.size();
            // Nothing to show at the size asked for yet (the first picture, or the first after
            // the reader's size changed): the newest published picture is sampled down here,
            // once, so that it shows at once rather than the one before (or none) until the
            // sampler's thread has sampled it; every later picture is the sampler's.
            const QSize wanted = takenSize(read.size, scaledTo);
            if (size != wanted && (newestShown < 0 || m_shown[newestShown].size != wanted)) {
                sampleHere = true;
                upload = true;
                serial = read.serial;
                published = read.size;
                size = wanted;
            }
        } else {
            serial = read.serial;
            published = read.size;
            size = published;
        }
        slot = upload ? shownFor(context, serial, size) : -1;
        if (slot < 0 && upload) {
            // A texture no paint holds, one of this context's first.
            for (int i = 0; i < Copies && slot < 0; ++i)
                if (m_shown[i].holds == 0 && m_shown[i].texture && sharing(m_shown[i].madeIn, context))
                    slot = i;
            for (int i = 0; i < Copies && slot < 0; ++i)
                if (m_shown[i].holds == 0)
                    slot = i;
            if (slot >= 0) {
                if (sampleHere) {
                    readSlot = m_published;
                    ++read.uploads;
                    from = static_cast<const std::uint8_t*>(read.mapped);
                } else if (sampled) {
                    pixels = small.pixels();
                } else {
                    readSlot = m_published;
                    ++read.uploads;
                    pixels = read.mapped;
                    knownOpaque = read.held && read.heldOpaque;
                }
            }
        }
        if (slot < 0) {
            // Every texture held (paints inside paints), or nothing newer sampled down yet: the
            // newest texture of this context again, if any.
            slot = newestShown;
            if (slot < 0)
                return taken;
        }
        ++m_shown[slot].holds;
    }
    Shown& shown = m_shown[slot];
    std::vector<std::uint8_t> sampledHere;
    if (from) {
        // The published picture is held as an upload is until the upload below has let it go.
        sampledHere.resize(size_t(size.width()) * size_t(size.height()) * 4);
        m_windowScale.scale(from, published, size, sampledHere.data());
        pixels = sampledHere.data();
    }
    if (pixels) {
        // Uploaded into a texture of the window's context from memory its owner does not write
        // into again before the upload has been let go of.
        if (shown.texture && !sharing(shown.madeIn, context))
            shown.texture = 0; // another context's name, left to it
        GLint bound = 0;
        gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        if (!shown.texture) {
            gl->glGenTextures(1, &shown.texture);
            shown.madeIn = context;
            shown.size = QSize();
        }
        gl->glBindTexture(GL_TEXTURE_2D, shown.texture);
        GLint unpackBound = 0;
        GLint alignment = 4;
        GLint rowLength = 0;
        QOpenGLExtraFunctions* extra = context->extraFunctions();
        gl->glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBound);
        gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        gl->glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
        extra->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        if (shown.size != size) {
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             pixels);
        } else {
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        }
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        extra->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBound));
        gl->glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        // A picture sampled down was looked through as it was made; a picture opaque all over (a
        // mix) holds something everywhere: not looked through again.
        bool opaque = small.opaque();
        QRect drawn = small.drawn();
        if (knownOpaque) {
            opaque = true;
            drawn = QRect(QPoint(0, 0), size);
        } else if (!sampled || from) {
            opaque = opaqueAllOver(pixels, size);
            drawn = opaque ? QRect(QPoint(0, 0), size) : drawnPart(pixels, size);
        }
        QMutexLocker lock(&m_mutex);
        if (readSlot >= 0)
            --m_reads[readSlot].uploads;
        shown.size = size;
        shown.publishedSize = published;
        shown.serial = serial;
        shown.drawn = drawn;
        shown.opaque = opaque;
        ++m_uploaded;
    }
    taken.m_exchange = this;
    taken.m_slot = slot;
    taken.m_texture = shown.texture;
    taken.m_size = shown.size;
    taken.m_publishedSize = shown.publishedSize;
    taken.m_serial = shown.serial;
    taken.m_drawn = shown.drawn;
    taken.m_opaque = shown.opaque;
    return taken;
}

QImage PictureExchange::takeImage(quint64* serial)
{
    int readSlot = -1;
    const void* pixels = nullptr;
    QSize size;
    {
        QMutexLocker lock(&m_mutex);
        if (m_published < 0)
            return QImage();
        Read& read = m_reads[m_published];
        readSlot = m_published;
        ++read.uploads;
        pixels = read.mapped;
        size = read.size;
        if (serial)
            *serial = read.serial;
    }
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    if (!image.isNull()) {
        const int row = size.width() * 4;
        for (int y = 0; y < size.height(); ++y)
            memcpy(image.scanLine(y), static_cast<const uchar*>(pixels) + qint64(y) * row, size_t(row));
    }
    QMutexLocker lock(&m_mutex);
    --m_reads[readSlot].uploads;
    return image;
}

void PictureExchange::giveBack(int slot)
{
    QMutexLocker lock(&m_mutex);
    --m_shown[slot].holds;
}

bool PictureExchange::reading() const
{
    QMutexLocker lock(&m_mutex);
    return std::any_of(std::begin(m_reads), std::end(m_reads),
                       [](const Read& read) { return read.state == ReadState::Reading; });
}

quint64 PictureExchange::publishedSerial() const
{
    QMutexLocker lock(&m_mutex);
    return m_published >= 0 ? m_reads[m_published].serial : 0;
}

QSize PictureExchange::publishedSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_published >= 0 ? m_reads[m_published].size : QSize();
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

int PictureExchange::publishedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_publishedBytes;
}

int PictureExchange::uploaded() const
{
    QMutexLocker lock(&m_mutex);
    return m_uploaded;
}

} // namespace KStudio
