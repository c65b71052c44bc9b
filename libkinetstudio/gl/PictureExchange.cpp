#include "libkinetstudio/gl/PictureExchange.h"

#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QtEndian>

#include <algorithm>
#include <cstring>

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

// Runs of clear pixels are passed over a block at a time with the C library's compare, which
// costs a fraction of a loop over single words where the build does not optimise (the
// sanitizer's); the block that holds a drawn pixel is then looked through word by word.
constexpr int kClearBlock = 256;
const quint32 kClearWords[kClearBlock] = {};

// The first of count words that is not zero; count when none is.
int firstDrawn(const quint32* words, int count)
{
    int x = 0;
    while (x + kClearBlock <= count && std::memcmp(words + x, kClearWords, sizeof kClearWords) == 0)
        x += kClearBlock;
    while (x < count && !words[x])
        ++x;
    return x;
}

// The last of count words that is not zero; -1 when none is.
int lastDrawn(const quint32* words, int count)
{
    int end = count;
    while (end >= kClearBlock && std::memcmp(words + end - kClearBlock, kClearWords, sizeof kClearWords) == 0)
        end -= kClearBlock;
    while (end > 0 && !words[end - 1])
        --end;
    return end - 1;
}

// The bounds of the pixels of a picture of tightly packed RGBA rows that are not wholly zero
// (in premultiplied colour, the clear ones). Each side is looked for from the edge in, so that a
// picture drawn up to its edges costs a few reads and one clear but for a small part one pass.
QRect drawnPart(const void* pixels, const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    const auto* words = static_cast<const quint32*>(pixels);
    const auto row = [&](int y) { return words + qint64(y) * w; };
    const auto rowDrawn = [&](int y) { return firstDrawn(row(y), w) < w; };
    int top = 0;
    while (top < h && !rowDrawn(top))
        ++top;
    if (top == h)
        return QRect();
    int bottom = h - 1;
    while (bottom > top && !rowDrawn(bottom))
        --bottom;
    int left = w - 1;
    int right = 0;
    for (int y = top; y <= bottom && (left > 0 || right < w - 1); ++y) {
        const quint32* line = row(y);
        left = std::min(left, firstDrawn(line, left));
        const int last = lastDrawn(line + right + 1, w - right - 1);
        if (last >= 0)
            right += 1 + last;
    }
    return QRect(QPoint(std::min(left, right), top), QPoint(right, bottom));
}

// Whether every pixel of a picture of tightly packed RGBA rows is wholly opaque. The rows follow
// one another with no gap, so the picture is looked through as one run of words, a block of a
// fixed count at a time: the compiler keeps a block's loop to vector words (four times as fast as
// one word a step), and a picture with a clear pixel early (a title over nothing) is left at once.
constexpr int kOpaqueBlock = 64;

bool opaqueAllOver(const void* pixels, const QSize& size)
{
    if (size.isEmpty())
        return false;
    const auto* words = static_cast<const quint32*>(pixels);
    const qint64 count = qint64(size.width()) * size.height();
    // The alpha byte of RGBA in memory, as a word of this machine reads it.
    const quint32 alpha = qFromLittleEndian<quint32>(0xff000000u);
    qint64 i = 0;
    for (; i + kOpaqueBlock <= count; i += kOpaqueBlock) {
        quint32 all = alpha;
        for (int k = 0; k < kOpaqueBlock; ++k)
            all &= words[i + k];
        if (all != alpha)
            return false;
    }
    quint32 all = alpha;
    for (; i < count; ++i)
        all &= words[i];
    return all == alpha;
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

PictureExchange::PictureExchange() = default;

PictureExchange::~PictureExchange()
{
    clear();
}

void PictureExchange::retire(Read& read)
{
    // The buffer and its fence are objects of the engine's share group: freed with a context
    // of it current, never with the window's (the same name there is another object or none).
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
    int slot = -1;
    bool wasMapped = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_published >= 0 && m_reads[m_published].serial == serial && m_reads[m_published].size == size)
            return false;
        for (const Read& read : m_reads)
            if (read.state == ReadState::Reading && read.serial == serial && read.size == size)
                return false;
        // A buffer neither published, uploaded from nor being read: the window takes only the
        // published one, so the one chosen stays free meanwhile.
        slot = freeRead();
        if (slot < 0) {
            ++m_skipped;
            return false;
        }
        m_nextRead = (slot + 1) % Copies;
        wasMapped = m_reads[slot].mapped != nullptr;
        m_reads[slot].state = ReadState::Free;
        m_reads[slot].mapped = nullptr;
    }
    Read& read = m_reads[slot];
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (read.buffer && !sharing(read.madeIn, context)) {
        retire(read);
        wasMapped = false;
    }
    GLint packBound = 0;
    gl->glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBound);
    if (!read.buffer) {
        gl->glGenBuffers(1, &read.buffer);
        read.madeIn = context;
        read.bytes = 0;
    }
    gl->glBindBuffer(GL_PIXEL_PACK_BUFFER, read.buffer);
    // Still mapped from the picture it held before (published then, and let go since).
    if (wasMapped)
        gl->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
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

int PictureExchange::shownFor(QOpenGLContext* context, quint64 serial, const QSize& size) const
{
    for (int i = 0; i < Copies; ++i)
        if (m_shown[i].texture && m_shown[i].serial == serial && m_shown[i].size == size &&
            sharing(m_shown[i].madeIn, context))
            return i;
    return -1;
}

PictureExchange::Taken PictureExchange::take(const QSize& scaledTo)
{
    Taken taken;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLFunctions* gl = context ? context->functions() : nullptr;
    if (!gl)
        return taken;
    int readSlot = -1;
    int slot = -1;
    const void* pixels = nullptr;
    QSize published;
    QSize size;
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_published < 0)
            return taken;
        Read& read = m_reads[m_published];
        serial = read.serial;
        published = read.size;
        // Scaled down only, as an offer is.
        size = !scaledTo.isEmpty() && scaledTo.width() <= published.width() &&
                       scaledTo.height() <= published.height()
                   ? scaledTo
                   : published;
        slot = shownFor(context, serial, size);
        if (slot < 0) {
            // A texture no paint holds, one of this context's first.
            for (int i = 0; i < Copies && slot < 0; ++i)
                if (m_shown[i].holds == 0 && m_shown[i].texture && sharing(m_shown[i].madeIn, context))
                    slot = i;
            for (int i = 0; i < Copies && slot < 0; ++i)
                if (m_shown[i].holds == 0)
                    slot = i;
            if (slot >= 0) {
                readSlot = m_published;
                ++read.uploads;
                pixels = read.mapped;
            } else {
                // Every texture held (paints inside paints): the newest of them again.
                for (int i = 0; i < Copies; ++i)
                    if (sharing(m_shown[i].madeIn, context) && (slot < 0 || m_shown[i].serial > m_shown[slot].serial))
                        slot = i;
                if (slot < 0)
                    return taken;
            }
        }
        ++m_shown[slot].holds;
    }
    Shown& shown = m_shown[slot];
    if (readSlot >= 0 && size != published) {
        // Sampled from the engine's mapped memory, which it does not read into again before
        // the upload has been let go of; uploaded from the window's own memory.
        m_scaledPixels.resize(size_t(size.width()) * size_t(size.height()));
        m_scale.scale(static_cast<const std::uint8_t*>(pixels), published, size,
                      reinterpret_cast<std::uint8_t*>(m_scaledPixels.data()));
        pixels = m_scaledPixels.data();
    }
    if (readSlot >= 0) {
        // Uploaded into a texture of the window's context from the engine's mapped memory,
        // which the engine does not read into again before the upload has been let go of.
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
        // A picture opaque all over (a mix) holds something everywhere: not looked through again.
        const bool opaque = opaqueAllOver(pixels, size);
        const QRect drawn = opaque ? QRect(QPoint(0, 0), size) : drawnPart(pixels, size);
        QMutexLocker lock(&m_mutex);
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

int PictureExchange::uploaded() const
{
    QMutexLocker lock(&m_mutex);
    return m_uploaded;
}

} // namespace KStudio
