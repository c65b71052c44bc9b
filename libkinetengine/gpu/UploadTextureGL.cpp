#include "libkinetengine/gpu/UploadTextureGL.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/BytesPerPixel.h"
#include "libcommon/media/CircuitQueue.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libeffect/core/LibEffect.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/CpuConvert.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/gpu/UploadBuffer.h"

#include <QImage>
#include <QPainter>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <cmath>

extern "C" {
#include <libavutil/pixfmt.h>
}

using namespace EnumType;

namespace {

// Size of the rectangle drawn last into a temporary frame-buffer, by any uploader (the
// processing thread's; atomics only so that tests on other threads stay well-defined).
std::atomic<int> g_lastUploadedWidth{-1};
std::atomic<int> g_lastUploadedHeight{-1};

// Bytes of one pixel in a packed RGB row (every format the packed-RGB pass is given).
int packedPixelBytes(int format)
{
    return format == RGB24 ? 3 : 4;
}

bool packedRgb(int format)
{
    switch (format) {
    case RGB24:
    case RGB32:
    case ARGB:
    case BGRA:
    case RGBA:
    case BGRX:
    case RGBX:
        return true;
    default:
        return false;
    }
}

} // namespace

UploadTextureGL::UploadTextureGL(int format, int colorStandard)
    : m_format(format), m_colorStandard(colorStandard),
      m_alpha(hasAlpha(format))
{
}

UploadTextureGL::~UploadTextureGL()
{
    delete m_ring;
    delete m_buffers;
}

void UploadTextureGL::resetLastUploaded()
{
    g_lastUploadedWidth = -1;
    g_lastUploadedHeight = -1;
}

int UploadTextureGL::frameBytes(int format, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return int(BytesPerPixel::of(format, BytesPerPixel::Reader::Upload) * (width * height));
}

QSize UploadTextureGL::bestInterlacedResize(int width, int height, int targetWidth, int)
{
    int factor = targetWidth > 0 ? int(double(width) / double(targetWidth)) : 0;
    if (factor % 2 != 0)
        factor -= 1;
    if (factor <= 0)
        factor = 1;
    int w = width / factor;
    int h = height / factor;
    if (w % 2 != 0)
        w = w - 1 + 2;
    if (h % 2 != 0)
        h = h - 1 + 2;
    return QSize(w, h);
}

int UploadTextureGL::ringCapacity() const
{
    QMutexLocker lock(&m_mutex);
    return m_ring ? m_ring->capacity() : 0;
}

void UploadTextureGL::setDirectSetting(int width, int height)
{
    m_width = width;
    m_height = height;
    delete m_buffers;
    m_buffers = new UploadBuffer();
    m_buffersFilled = false;
    if (!m_buffers->initialize(width, width, height, m_format)) {
        delete m_buffers;
        m_buffers = nullptr;
    }
}

bool UploadTextureGL::enqueue(unsigned char* data, int size, int format, const QList<int>& pitches,
                              int sourceWidth, int sourceHeight, int width, int height)
{
    QMutexLocker lock(&m_mutex);
    if (!data)
        return false;
    const int tight = frameBytes(format, width, height);
    // Packed RGB rows with padding (a pitch above the row's bytes, not always a multiple of the
    // pixel size) are made tight here, so the picture is not skewed and the queue keeps whole
    // frames.
    const int rowBytes = width * packedPixelBytes(format);
    const int pitch = pitches.value(0, 0);
    if (packedRgb(format) && sourceWidth == width && sourceHeight == height && pitch > rowBytes && height > 0) {
        if (size < qint64(pitch) * (height - 1) + rowBytes) {
            qWarning("UploadTextureGL::enqueue: %d bytes cannot hold a %dx%d frame with rows of %d bytes", size,
                     width, height, pitch);
            return false;
        }
        m_packed.resize(size_t(rowBytes) * size_t(height));
        for (int row = 0; row < height; ++row)
            std::memcpy(m_packed.data() + size_t(row) * size_t(rowBytes), data + size_t(row) * size_t(pitch),
                        size_t(rowBytes));
        data = m_packed.data();
        size = rowBytes * height;
    }
    if (tight == 0) {
        qWarning("UploadTextureGL::enqueue: format %d at %dx%d is not queued", format, width, height);
        return false;
    }
    const bool scaled = sourceWidth != width || sourceHeight != height;
    // On the CPU path the ring keeps the decoded 4:2:0 picture; it becomes RGBA when drawn (or
    // goes to the encoders as it is, on the direct road).
    m_cpuConverted = !scaled && size >= tight && convertsOnCpu(format, width, height);
    const int sourceTight = scaled ? frameBytes(format, sourceWidth, sourceHeight) : tight;
    if (sourceTight == 0 || size < sourceTight) {
        qWarning("UploadTextureGL::enqueue: %d bytes cannot hold a %dx%d frame of format %d", size, sourceWidth,
                 sourceHeight, format);
        return false;
    }

    if (!m_ring || width != m_width || height != m_height || format != m_format) {
        m_width = width;
        m_height = height;
        m_format = format;
        m_frameSize = (!scaled && size != tight) ? size : tight;
        m_hasFrame = false;
        m_lastFrame = -1;
        m_sizeWarned = false;
        m_convertedCurrent = false;
        int depth = 2;
        if (ProjectPreset* preset = EngineServices::projectPreset())
            depth = preset->processing()->uploadQueueSize;
        if (depth < 1)
            depth = 1;
        delete m_ring;
        m_ring = new CircuitQueue<unsigned char>();
        m_ring->allocate(m_frameSize * depth);
        m_times.clear();
        m_kept.clear();
        m_lastKept = FrameHandover::KeptPicture();
    } else if (!scaled && size != m_frameSize) {
        if (!m_sizeWarned) {
            qWarning("UploadTextureGL::enqueue: a %d-byte frame does not match the queued frame size %d; dropped",
                     size, m_frameSize);
            m_sizeWarned = true;
        }
        return false;
    }

    bool queued = false;
    if (!scaled) {
        queued = m_ring->append(data, size); // refused whole when the ring is full
    } else {
        if (!m_scaler)
            m_scaler = std::make_unique<AVResampler>(0, 0, 0);
        if (!m_scaler->resampleVideo(data, sourceWidth, sourceHeight, format, nullptr, width, height, format, 0,
                                     false)
            || m_scaler->videoDataSize() < m_frameSize) {
            qWarning("UploadTextureGL::enqueue: the %dx%d frame could not be scaled to %dx%d", sourceWidth,
                     sourceHeight, width, height);
            return false;
        }
        queued = m_ring->append(m_scaler->videoData(), m_frameSize);
    }
    if (queued) {
        m_times.push_back(m_nextTime);
        m_kept.emplace_back();
    }
    m_nextTime = -1;
    m_hasFrame = true;
    return queued;
}

BaseUploader::PlanesQueued UploadTextureGL::enqueuePlanes(const PlaneRows planes[], int count, int format, int width,
                                                          int height)
{
    QMutexLocker lock(&m_mutex);
    const int tight = frameBytes(format, width, height);
    int size = 0;
    for (int plane = 0; plane < count; ++plane) {
        const PlaneRows& p = planes[plane];
        if (!p.data || p.rowBytes <= 0 || p.rows <= 0 || p.pitch < p.rowBytes)
            return PlanesQueued::NeedsWhole;
        size += p.rowBytes * p.rows;
    }
    // Only a picture of the ring's own size and format, which the ring keeps as it is: the first
    // of a size builds the ring through enqueue().
    if (tight == 0 || size != tight || packedRgb(format) || !m_ring || width != m_width || height != m_height
        || format != m_format || m_frameSize != tight)
        return PlanesQueued::NeedsWhole;
    {
        QMutexLocker ringLock(m_ring->mutex());
        // Whole frames only, so one always lies in one piece where there is room for it.
        unsigned char* to = m_ring->writeSpace(tight);
        if (!to && m_ring->capacity() - m_ring->count() >= tight)
            return PlanesQueued::NeedsWhole;
        if (!to) {
            // A full ring refuses the frame whole, as enqueue() does.
            m_nextTime = -1;
            return PlanesQueued::Refused;
        }
        // Padded rows are laid tight as they are copied: the picture's one copy.
        for (int plane = 0; plane < count; ++plane) {
            const PlaneRows& p = planes[plane];
            const size_t row = size_t(p.rowBytes);
            if (p.pitch == p.rowBytes) {
                std::memcpy(to, p.data, row * size_t(p.rows));
            } else {
                for (int r = 0; r < p.rows; ++r)
                    std::memcpy(to + row * size_t(r), p.data + size_t(p.pitch) * size_t(r), row);
            }
            to += row * size_t(p.rows);
        }
        m_ring->append(nullptr, tight);
        m_times.push_back(m_nextTime);
        m_kept.emplace_back();
    }
    m_nextTime = -1;
    m_cpuConverted = convertsOnCpu(format, width, height);
    m_hasFrame = true;
    return PlanesQueued::Queued;
}

BaseUploader::PlanesQueued UploadTextureGL::enqueueKept(FrameHandover::KeptPicture& picture)
{
    QMutexLocker lock(&m_mutex);
    const int format = picture.format(), width = picture.width(), height = picture.height();
    const int tight = frameBytes(format, width, height);
    // Only what the CPU path converts from the picture's own planes: 4:2:0 of the ring's size
    // and format, planar with one pitch for both chroma planes, or NV12.
    const bool planar = format == YUV420P && picture.planes() == 3 && picture.pitch(1) == picture.pitch(2);
    const bool nv12 = format == NV12 && picture.planes() == 2;
    if (picture.isEmpty() || !(planar || nv12) || tight == 0 || !m_ring || width != m_width || height != m_height
        || format != m_format || m_frameSize != tight || !m_cpuConverted || !convertsOnCpu(format, width, height))
        return PlanesQueued::NeedsWhole;
    {
        QMutexLocker ringLock(m_ring->mutex());
        // Its place in the ring, left unwritten: a road that reads the ring lays it there.
        if (!m_ring->writeSpace(tight)) {
            if (m_ring->capacity() - m_ring->count() >= tight)
                return PlanesQueued::NeedsWhole;
            m_nextTime = -1;
            return PlanesQueued::Refused;
        }
        m_ring->append(nullptr, tight);
        m_times.push_back(m_nextTime);
        m_kept.push_back(std::move(picture));
    }
    m_nextTime = -1;
    m_hasFrame = true;
    return PlanesQueued::Queued;
}

bool UploadTextureGL::convertsOnCpu(int format, int width, int height) const
{
    // Odd sizes keep the GPU passes, which lay such frames out as they always did.
    if (ConversionPaths::current() != ConversionPath::Cpu || width <= 0 || height <= 0 || width % 2 != 0
        || height % 2 != 0)
        return false;
    // 4:2:0 frames, what decoders give. Packed and planar 4:2:2 keep the GPU passes, whose
    // horizontal chroma interpolation a nearest sample does not reproduce within a code value.
    return format == YUV420P || format == YV12 || format == NV12;
}

bool UploadTextureGL::hdMatrix(int format, int width, int height) const
{
    // The matrix the GPU pass takes: NV12 by the standard, planar frames by their size (the
    // effect library's planar rule: HD above 1279 wide or 576 high).
    return format == NV12 ? m_colorStandard == 1 : (width > 1279 || height > 576);
}

CpuConvert::Yuv420 UploadTextureGL::planes(const unsigned char* data, int format, int width, int height)
{
    const int wh = width * height;
    const unsigned char* y = data;
    const unsigned char* u = data + wh;
    const unsigned char* v = data + wh + wh / 4;
    if (format == YV12)
        std::swap(u, v);
    return format == NV12 ? CpuConvert::Yuv420{y, width, u, u + 1, width, 2}
                          : CpuConvert::Yuv420{y, width, u, v, width / 2, 1};
}

CpuConvert::Yuv420 UploadTextureGL::planes(const FrameHandover::KeptPicture& kept)
{
    if (kept.format() == NV12)
        return CpuConvert::Yuv420{kept.data(0), kept.pitch(0), kept.data(1), kept.data(1) + 1, kept.pitch(1), 2};
    return CpuConvert::Yuv420{kept.data(0), kept.pitch(0), kept.data(1), kept.data(2), kept.pitch(1), 1};
}

const FrameHandover::KeptPicture* UploadTextureGL::keptPicture(bool head) const
{
    const FrameHandover::KeptPicture* kept = head ? (m_kept.empty() ? nullptr : &m_kept.front()) : &m_lastKept;
    return kept && !kept->isEmpty() ? kept : nullptr;
}

void UploadTextureGL::layKept(bool head, unsigned char* at)
{
    const FrameHandover::KeptPicture* kept = keptPicture(head);
    if (kept && at && kept->tightBytes() == m_frameSize)
        kept->copyTight(at);
}

void UploadTextureGL::convertOnCpu(const CpuConvert::Yuv420& from, int format, int width, int height,
                                   unsigned char* rgba)
{
    // Video range to full-range RGB after the source's standard; each chroma sample serves its
    // 2x2 block, as the GPU's conversion passes sample it (nearest). The bytes come in the
    // texture's own order, R, G, B, A, which the driver then copies without reordering.
    CpuConvert::yuv420ToRgba(from, width, height,
                             hdMatrix(format, width, height) ? CpuConvert::Matrix::Bt709 : CpuConvert::Matrix::Bt601,
                             rgba, width * 4);
}

bool UploadTextureGL::takeDirect(const CpuConvert::Yuv420& from, const QSize& size, GLTexture* texture)
{
    // Straight into the x264 helper's frame slot where that helper alone takes the picture.
    std::shared_ptr<PictureBytes> nv12 = framebytes::roomFor(size_t(size.width()) * size_t(size.height()) * 3 / 2);
    if (!m_directScale.take(from, m_width, m_height, size.width(), size.height(), *nv12))
        return false;
    texture->setDirectPicture(std::move(nv12));
    return true;
}

void UploadTextureGL::takeBytes(const CpuConvert::Yuv420& from, GLTexture* texture)
{
    const QSize size = texture->bytesSize();
    if (size.isEmpty())
        return;
    // From pictures of its own that nobody holds any more (not the shared pool's, which keeps
    // pictures of one size: the direct road's for the encoders).
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    std::shared_ptr<PictureBytes> rgba;
    for (std::shared_ptr<PictureBytes>& kept : m_bytesKept) {
        if (kept && kept.use_count() == 1 && kept->size() == bytes) {
            // The count is read without ordering: what the last other holder read of the picture
            // comes before it is written again.
            std::atomic_thread_fence(std::memory_order_acquire);
            rgba = kept;
            break;
        }
    }
    if (!rgba) {
        rgba = std::make_shared<PictureBytes>(bytes);
        // the oldest let go of for it: the canvas holds a few at the most
        std::rotate(m_bytesKept.begin(), m_bytesKept.begin() + 1, m_bytesKept.end());
        m_bytesKept.back() = rgba;
    }
    m_monitorScale.take(from, m_width, m_height, size.width(), size.height(),
                        hdMatrix(m_format, m_width, m_height) ? CpuConvert::Matrix::Bt709 : CpuConvert::Matrix::Bt601,
                        rgba->data());
    texture->setPictureBytes(std::move(rgba), size, TextureManager::newStamp());
}

bool UploadTextureGL::uploadMonitor(const CpuConvert::Yuv420& from, const QSize& size, GLTexture* texture, bool fullFrame)
{
    if (!fullFrame && texture->monitorCurrent() && texture->monitorFbo()->size() == size)
        return true; // a repeat: the monitors hold its picture
    GLFramebufferObject* target = texture->monitorTarget(size);
    if (!target)
        return false;
    m_monitorPicture.resize(size_t(size.width()) * size_t(size.height()) * 4);
    m_monitorScale.take(from, m_width, m_height, size.width(), size.height(),
                        hdMatrix(m_format, m_width, m_height) ? CpuConvert::Matrix::Bt709 : CpuConvert::Matrix::Bt601,
                        m_monitorPicture.data());
    uploadConverted(target, QRect(QPoint(0, 0), size), m_monitorPicture.data());
    texture->setMonitorCurrent(true);
    texture->setOpaquePicture(true);
    return true;
}

void UploadTextureGL::uploadConverted(GLFramebufferObject* target, const QRect& rect, const unsigned char* rgba)
{
    // The frame's first line goes to the rectangle's first row, as the conversion passes draw.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, target->texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x(), rect.y(), rect.width(), rect.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

void UploadTextureGL::clear()
{
    QMutexLocker lock(&m_mutex);
    if (m_ring)
        m_ring->clear();
    m_times.clear();
    m_kept.clear();
    m_lastKept = FrameHandover::KeptPicture();
    m_lastFrame = -1;
}

int UploadTextureGL::dropEarlierThan(qint64 micros)
{
    QMutexLocker lock(&m_mutex);
    int dropped = 0;
    // The frame drawn last stays where it is: a repeat before the next frame comes draws it.
    while (m_ring && m_frameSize > 0 && !m_times.empty() && m_times.front() >= 0 && m_times.front() < micros
           && m_ring->drop(m_frameSize)) {
        m_times.pop_front();
        if (!m_kept.empty())
            m_kept.pop_front();
        ++dropped;
    }
    return dropped;
}

void UploadTextureGL::setNextPictureTime(qint64 micros)
{
    QMutexLocker lock(&m_mutex);
    m_nextTime = micros;
}

int UploadTextureGL::videoQueueSize()
{
    QMutexLocker lock(&m_mutex);
    if (!m_ring || m_frameSize <= 0)
        return 0;
    return m_ring->count() / m_frameSize;
}

void UploadTextureGL::dropFrame()
{
    if (!m_ring)
        return;
    const int position = m_ring->readPosition();
    if (m_ring->drop(m_frameSize)) {
        m_lastFrame = position;
        if (!m_times.empty())
            m_times.pop_front();
        // A repeat draws the frame drawn last again: its kept picture stays until the next.
        m_lastKept = FrameHandover::KeptPicture();
        if (!m_kept.empty()) {
            m_lastKept = std::move(m_kept.front());
            m_kept.pop_front();
        }
    }
}

bool UploadTextureGL::directPath(int format) const
{
    ProjectPreset* preset = EngineServices::projectPreset();
    if (!preset || preset->processing()->uploadUsage == 0)
        return false;
    switch (format) {
    case YUV420P:
    case YV12:
    case YUV422P:
    case NV12:
    case UYVY:
    case YUYV:
        return true;
    default:
        return false;
    }
}

void UploadTextureGL::drawDirect(GLFramebufferObject* target, const QRect& rect, unsigned char* y)
{
    LibEffect* fx = EngineServices::libEffect();
    const int w = m_width, h = m_height, wh = w * h;
    switch (m_format) {
    case YUV420P:
        fx->yuvPlanar_to_rgba(target, rect, y, y + wh, y + wh + wh / 4, w, w, h, YUV420P, m_colorStandard);
        break;
    case YV12:
        fx->yuvPlanar_to_rgba(target, rect, y, y + wh + wh / 4, y + wh, w, w, h, YV12, m_colorStandard);
        break;
    case YUV422P:
        fx->yuvPlanar_to_rgba(target, rect, y, y + wh, y + wh + wh / 2, w, w, h, YUV422P, m_colorStandard);
        break;
    case NV12:
        fx->nv12_to_rgba(target, rect, y, y + wh, w, w, h, NV12, m_colorStandard);
        break;
    case UYVY:
        fx->uyvy_to_rgba(target, rect, y, 2 * w, w, h, UYVY, m_colorStandard);
        break;
    case YUYV:
        fx->yuyv_to_rgba(target, rect, y, 2 * w, w, h, YUYV, m_colorStandard);
        break;
    default:
        break;
    }
}

void UploadTextureGL::copyToBuffers(unsigned char* y)
{
    const int wh = m_width * m_height;
    switch (m_format) {
    case YUV420P:
    case YV12:
        m_buffers->uploadBuffer(y, y + wh, y + wh + wh / 4);
        break;
    case YUV422P:
        m_buffers->uploadBuffer(y, y + wh, y + wh + wh / 2);
        break;
    case NV12:
        m_buffers->uploadBuffer(y, y + wh);
        break;
    default:
        m_buffers->uploadBuffer(y);
        break;
    }
    m_buffersFilled = true;
}

void UploadTextureGL::drawBuffers(GLFramebufferObject* target, const QRect& rect, bool sourcePremultiplied,
                                  bool premultiplyOutput, bool flipVertical)
{
    LibEffect* fx = EngineServices::libEffect();
    UploadBuffer* b = m_buffers;
    const int w = m_width, h = m_height;
    switch (m_format) {
    case YUV420P:
        fx->yuvPlanar_to_rgba(target, rect, b->bufferY(), b->bufferCb(), b->bufferCr(), w, w, h, YUV420P,
                              m_colorStandard);
        break;
    case YV12:
        fx->yuvPlanar_to_rgba(target, rect, b->bufferY(), b->bufferCr(), b->bufferCb(), w, w, h, YV12,
                              m_colorStandard);
        break;
    case YUV422P:
        fx->yuvPlanar_to_rgba(target, rect, b->bufferY(), b->bufferCb(), b->bufferCr(), w, w, h, YUV422P,
                              m_colorStandard);
        break;
    case NV12:
        fx->nv12_to_rgba(target, rect, b->bufferY(), b->bufferCbCr(), w, w, h, NV12, m_colorStandard);
        break;
    case UYVY:
        fx->uyvy_to_rgba(target, rect, b->bufferYCbCr(), 2 * w, w, h, UYVY, m_colorStandard);
        break;
    case YUYV:
        fx->yuyv_to_rgba(target, rect, b->bufferYCbCr(), 2 * w, w, h, YUYV, m_colorStandard);
        break;
    case UYVA:
        fx->uyva_to_rgba(target, rect, b->bufferYCbCr(), 2 * w, w, h, UYVA, m_colorStandard);
        break;
    default:
        // Packed RGB: the row length handed on is in bytes.
        fx->bgra_to_rgba(target, rect, b->bufferRgb(), w * packedPixelBytes(m_format), w, h, m_format,
                         m_colorStandard, sourcePremultiplied, premultiplyOutput, flipVertical);
        break;
    }
}

bool UploadTextureGL::updateTexture(GLTexture* texture, TextureUsagesFlag usage, bool repeatLastFrame,
                                    bool sourcePremultiplied, bool premultiplyOutput, bool flipVertical,
                                    bool redrawOnly)
{
    QMutexLocker lock(&m_mutex);
    if (!redrawOnly && (!m_ring || !m_hasFrame))
        return false;
    if (!texture) {
        dropFrame();
        return false;
    }
    LibEffect* fx = EngineServices::libEffect();
    if (!fx) {
        qWarning("UploadTextureGL::updateTexture: no effect library to convert with");
        return false;
    }

    GLFramebufferObject* target = nullptr;
    if (usage == TempTextureFbo)
        target = texture->tempTextureFbo(0);
    else if (usage == InterlaceFbo)
        target = texture->interlaceFbo();
    else
        target = texture->textureFbo();
    if (!target) {
        qWarning("UploadTextureGL::updateTexture: the texture has no frame-buffer for usage %d", int(usage));
        return false;
    }
    const QRect rect = texture->rect();
    texture->setUploadedRect(rect);

    if (usage == TempTextureFbo) {
        const int w = rect.right() - rect.left() + 1;
        const int h = rect.bottom() - rect.top() + 1;
        const bool changed = w != g_lastUploadedWidth.load() || h != g_lastUploadedHeight.load();
        if (changed) {
            g_lastUploadedWidth = w;
            g_lastUploadedHeight = h;
        }
        if (changed || m_alpha) {
            target->bind();
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            target->release();
        }
    }

    unsigned char* source = nullptr;
    bool fullFrame = true;
    if (!redrawOnly) {
        QMutexLocker ringLock(m_ring->mutex());
        const int readable = m_ring->contiguous();
        if (readable < m_frameSize && !repeatLastFrame)
            return false;
        fullFrame = readable >= m_frameSize;
        source = m_ring->readPointer();
    }
    if (fullFrame && !redrawOnly)
        texture->setPictureTime(m_times.empty() ? -1 : m_times.front());

    const bool onCpu = m_cpuConverted && convertsOnCpu(m_format, m_width, m_height) && !flipVertical
                       && rect.width() == m_width && rect.height() == m_height;
    if (!onCpu && !redrawOnly) {
        // The roads below read the ring's bytes: a kept picture is laid in its place first.
        QMutexLocker ringLock(m_ring->mutex());
        if (fullFrame)
            layKept(true, source);
        else if (m_lastFrame >= 0)
            layKept(false, m_ring->readPointer() - m_ring->readPosition() + m_lastFrame);
    }
    if (onCpu) {
        if (redrawOnly)
            return fullFrame;
        unsigned char* frame = source;
        if (!fullFrame) // repeat: the frame drawn last, when one was
            frame = m_lastFrame >= 0 ? m_ring->readPointer() - m_ring->readPosition() + m_lastFrame : nullptr;
        bool drawn = fullFrame;
        // A picture kept by reference is converted from the decoder's own planes.
        const FrameHandover::KeptPicture* kept = frame ? keptPicture(fullFrame) : nullptr;
        if (frame) {
            const CpuConvert::Yuv420 from = kept ? planes(*kept) : planes(frame, m_format, m_width, m_height);
            // The direct road takes the decoded picture (scaled to the canvas where it has another
            // size), where the matrix is the one the encoders' pictures are packed in (BT.709).
            const GLTexture::DirectTake take =
                usage == InterlaceFbo ? GLTexture::DirectTake::Off : texture->directTake();
            bool direct = take != GLTexture::DirectTake::Off && hdMatrix(m_format, m_width, m_height);
            const QSize directSize = texture->directSize().isEmpty() ? QSize(m_width, m_height) : texture->directSize();
            const size_t directBytes = size_t(directSize.width()) * size_t(directSize.height()) * 3 / 2;
            const FrameBytes& picture = texture->directPicture();
            if (direct && (fullFrame || !texture->directCurrent() || !picture || picture->size() != directBytes)) {
                direct = takeDirect(from, directSize, texture);
                texture->setDirectCurrent(direct); // a picture that cannot be scaled is uploaded
            }
            // A picture the deinterlacing draws on from its own frame-buffer is no picture of
            // the texture's yet.
            if (fullFrame && usage != InterlaceFbo)
                takeBytes(from, texture);
            // Views alone showing it, each at a fraction of its size: the monitors' picture at
            // the size they need in place of the whole one.
            const QSize monitor = direct && take == GLTexture::DirectTake::WithTexture ? texture->monitorSize() : QSize();
            if (!monitor.isEmpty() && uploadMonitor(from, monitor, texture, fullFrame)) {
                if (fullFrame) {
                    m_convertedCurrent = false;
                    texture->setTextureStale(true);
                }
            } else if (!direct || take == GLTexture::DirectTake::WithTexture) {
                texture->setMonitorCurrent(false);
                // The last converted picture is kept: a repeat uploads it again unconverted.
                if (fullFrame || !m_convertedCurrent) {
                    m_converted.resize(size_t(m_width) * size_t(m_height) * 4);
                    convertOnCpu(from, m_format, m_width, m_height, m_converted.data());
                    m_convertedCurrent = true;
                }
                uploadConverted(target, rect, m_converted.data());
                texture->setOpaquePicture(true);
                if (!direct && fullFrame)
                    texture->setDirectCurrent(false);
                if (texture->textureStale()) {
                    // The picture skipped while the direct road ran reaches the texture now.
                    texture->setTextureStale(false);
                    drawn = true;
                }
            } else if (fullFrame) {
                m_convertedCurrent = false;
                texture->setTextureStale(true);
            }
        }
        dropFrame();
        return drawn;
    }

    // A picture drawn by the passes below is newer than any taken for the direct road or the
    // monitors.
    if (fullFrame && !redrawOnly) {
        texture->setDirectCurrent(false);
        texture->setMonitorCurrent(false);
    }
    texture->setOpaquePicture(false);

    if (directPath(m_format)) {
        if (!redrawOnly) {
            unsigned char* frame = source;
            if (!fullFrame) // repeat: the frame drawn last, when one was
                frame = m_lastFrame >= 0 ? m_ring->readPointer() - m_ring->readPosition() + m_lastFrame : nullptr;
            if (frame)
                drawDirect(target, rect, frame);
            dropFrame();
        }
        return fullFrame;
    }

    bool fresh = false;
    if (!m_buffers || m_buffers->width() != m_width || m_buffers->height() != m_height
        || m_buffers->format() != m_format) {
        delete m_buffers;
        m_buffers = new UploadBuffer();
        m_buffersFilled = false;
        fresh = true;
        if (!m_buffers->initialize(m_width, m_width, m_height, m_format)) {
            delete m_buffers;
            m_buffers = nullptr;
            if (ProjectPreset* preset = EngineServices::projectPreset())
                preset->processing()->uploadUsage = 1;
            qInfo("Upload usages change.");
            return false;
        }
    }
    Q_UNUSED(fresh)
    if (source && (!repeatLastFrame || fullFrame))
        copyToBuffers(source);
    if (m_buffersFilled)
        drawBuffers(target, rect, sourcePremultiplied, premultiplyOutput, flipVertical);
    if (!redrawOnly)
        dropFrame();
    return fullFrame;
}

QPixmap UploadTextureGL::snapshot(const QSize& size) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QMutexLocker lock(&m_mutex);
        if (m_ring && m_frameSize > 0 && !size.isEmpty()) {
            QMutexLocker ringLock(m_ring->mutex());
            if (m_ring->contiguous() >= m_frameSize) {
                // (a kept picture's bytes are not in the ring: laid tight apart)
                std::vector<unsigned char> laid;
                unsigned char* frame = m_ring->readPointer();
                if (const FrameHandover::KeptPicture* kept = keptPicture(true)) {
                    laid.resize(size_t(kept->tightBytes()));
                    kept->copyTight(laid.data());
                    frame = laid.data();
                }
                AVResampler scaler(0, 0, 0);
                if (!scaler.resampleVideo(frame, m_width, m_height, m_format, image.bits(),
                                          size.width(), size.height(), RGB32, 3, false))
                    image.fill(Qt::black);
            }
        }
    }
    QPixmap pixmap(size);
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(image));
    painter.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 5, 5, Qt::AbsoluteSize);
    painter.end();
    return pixmap;
}
