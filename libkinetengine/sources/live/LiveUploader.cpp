/*
 * Keeps one current UploadTexture and a list of replaced ones, all guarded by a single mutex.
 * Frames go in through enqueue and are drawn later by upload, or by draw, which wraps upload
 * around the deinterlacer. upload holds the mutex while its callback runs, so replace, retire,
 * enqueue and snapshot wait and the uploader in use cannot change under it. pack stands apart: it
 * touches no members and joins separately stored planes into one buffer.
 */
#include "libkinetengine/sources/live/LiveUploader.h"

#include "libcommon/constants/SharedConstants.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/gpu/Deinterlace.h"
#include "libkinetengine/gpu/GLTexture.h"

#include <QMutexLocker>

#include <cstring>

// Takes no lock, so no other thread may still be calling in.
LiveUploader::~LiveUploader()
{
    qDeleteAll(m_retired);
    delete m_current;
}

void LiveUploader::replace(int format, int colorStandard)
{
    // Built before the lock is taken, so a running upload or enqueue is not held up by the
    // construction.
    auto* fresh = new UploadTexture(format, colorStandard);
    QMutexLocker lock(&m_mutex);
    if (m_current)
        m_retired.append(m_current);
    m_current = fresh;
}

bool LiveUploader::draw(const TimeStamp* stamp, GLTexture* texture, int deinterlace, int fieldOrder)
{
    const auto type = EnumType::DeinterlaceType(deinterlace);
    const auto order = EnumType::FieldOrder(fieldOrder);
    return upload([&](UploadTexture* uploader) {
        return Deinterlace::processing(stamp, type, order, texture, uploader, true, false, true, true, false);
    });
}

void LiveUploader::clear(GLTexture* texture)
{
    if (!texture)
        return;
    // Both framebuffers are wiped, since clearing one would leave the old picture in the other.
    for (GLFramebufferObject* fbo : {texture->tempTextureFbo(0), texture->textureFbo()}) {
        if (!fbo)
            continue;
        fbo->bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        fbo->release();
    }
}

void LiveUploader::retire()
{
    QMutexLocker lock(&m_mutex);
    if (m_current)
        m_retired.append(m_current);
    m_current = nullptr;
}

bool LiveUploader::exists() const
{
    QMutexLocker lock(&m_mutex);
    return m_current != nullptr;
}

void LiveUploader::enqueue(unsigned char* data, int size, int format, const QList<int>& pitches, int width,
                           int height)
{
    if (!data)
        return;
    QMutexLocker lock(&m_mutex);
    if (m_current)
        m_current->enqueue(data, size, format, pitches, width, height, width, height);
}

// The callback runs under a non-recursive mutex: calling a locking method of this object from it
// would deadlock.
bool LiveUploader::upload(const std::function<bool(UploadTexture*)>& upload)
{
    QMutexLocker lock(&m_mutex);
    qDeleteAll(m_retired);
    // qDeleteAll leaves the pointers in the list; without this the next upload would delete them
    // again.
    m_retired.clear();
    return m_current ? upload(m_current) : false;
}

QPixmap LiveUploader::snapshot(const QSize& size) const
{
    QMutexLocker lock(&m_mutex);
    return m_current ? m_current->snapshot(size) : QPixmap();
}

int LiveUploader::retiredCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_retired.size();
}

bool LiveUploader::pack(std::vector<unsigned char>& out, int format, int width, int height,
                        const QList<const unsigned char*>& planes, const QList<int>& lineSizes)
{
    using namespace EnumType;
    struct Plane {
        int rowBytes;
        int rows;
    };
    QList<Plane> layout;
    switch (format) {
    case YUV420P:
    case YV12:
        // Chroma sizes round up: 5x3 gives 15 luma bytes and two planes of 3x2, 27 in total.
        // Planes are copied in the order given, with no swap for YV12.
        layout = {{width, height}, {(width + 1) / 2, (height + 1) / 2}, {(width + 1) / 2, (height + 1) / 2}};
        break;
    case NV12:
        layout = {{width, height}, {2 * ((width + 1) / 2), (height + 1) / 2}};
        break;
    case UYVY:
    case YUYV:
        layout = {{2 * width, height}};
        break;
    case RGB24:
        layout = {{3 * width, height}};
        break;
    case RGB32:
    case BGRA:
    case ARGB:
        layout = {{4 * width, height}};
        break;
    default:
        return false;
    }
    if (planes.size() < layout.size() || lineSizes.size() < layout.size())
        return false;
    size_t total = 0;
    for (const Plane& p : layout)
        total += size_t(p.rowBytes) * size_t(p.rows);
    // From here on a false result can leave out resized and partly filled.
    out.resize(total);
    unsigned char* dst = out.data();
    for (int i = 0; i < layout.size(); ++i) {
        const Plane& p = layout.at(i);
        // A line size shorter than the row, negative ones included, is refused.
        if (!planes.at(i) || lineSizes.at(i) < p.rowBytes)
            return false;
        for (int row = 0; row < p.rows; ++row) {
            std::memcpy(dst, planes.at(i) + size_t(row) * size_t(lineSizes.at(i)), size_t(p.rowBytes));
            dst += p.rowBytes;
        }
    }
    return true;
}
