/*
 * Turns rendered frame buffers into packed video frames in CPU memory, split over two threads. The
 * processing thread rebuilds resources when the requested shape changes, starts a pixel read into
 * a pack buffer and queues it; the download thread takes the oldest entry, maps it and copies or
 * packs its bytes into a ring, whose memory the caller reads. A finished picture can be queued as
 * a shared block instead. One queue mutex guards the waiting list, the spare packs with their
 * count, and the current ring. Shaders must be built by initialize() before frames are accepted.
 */
#include "libkinetengine/readback/DownloadGL.h"

#include <cstring>

#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/CpuConvert.h"
#include "libkinetengine/gpu/GpuPasses.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libeffect/convert/PixelStore.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/readback/DownloadBuffer.h"
#include "libkinetengine/readback/PackShaders.h"
#include "libkinetengine/readback/ReadbackLayout.h"

#include <QGLContext>
#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

QString formatName(int format)
{
    // The name table is read for 0 to 27; other values are printed as plain numbers.
    return format >= 0 && format < 28 ? PixelFormatNames[format] : QString::number(format);
}

bool buildPacker(GLShaderProgram& program, const char* fragment, const char* name)
{
    if (!program.addShaderFromSourceCode(QGLShader::Vertex, PackShaders::vertex)
        || !program.addShaderFromSourceCode(QGLShader::Fragment, fragment) || !program.link()) {
        qWarning("DownloadGL: the %s packer does not build: %s", name, qPrintable(program.log()));
        return false;
    }
    return true;
}

// Saves and restores the state the packing pass changes.
class PassState {
public:
    PassState()
    {
        glGetIntegerv(GL_VIEWPORT, viewport);
        blend = glIsEnabled(GL_BLEND);
        depth = glIsEnabled(GL_DEPTH_TEST);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        // Blending, a depth test or a scissor box could change or drop pixels, and here each pixel
        // is packed frame data.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
    }
    ~PassState()
    {
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        // The constructor turned all three off, so only those that were on need a call.
        if (blend)
            glEnable(GL_BLEND);
        if (depth)
            glEnable(GL_DEPTH_TEST);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
    }

private:
    GLint viewport[4] = {0, 0, 0, 0};
    GLboolean blend, depth, scissor;
};

} // namespace

DownloadGL::DownloadGL() = default;

DownloadGL::~DownloadGL()
{
    sws_freeContext(m_sws);
    delete target;
    delete chromaTarget;
}

int DownloadGL::queueFrames()
{
    ProjectPreset* preset = EngineServices::projectPreset();
    // Without a preset the answer is 10; a preset's value is held within 3 to 30, so 1 becomes 3.
    // It sizes the ring and the store of handed pictures.
    const int frames = preset ? preset->processing()->outputVideoQueueSize : 10;
    return qBound(3, frames, 30);
}

QMatrix4x4 DownloadGL::packMatrix()
{
    // YCbCr (video range, values 0..1) to RGB after BT.709; the packers need its inverse.
    const QMatrix4x4 toRgb(1.164384f, 0.0f, 1.787390f, -0.970259f, //
                           1.164384f, -0.212879f, -0.530946f, 0.300312f, //
                           1.164384f, 2.112402f, 0.0f, -1.133402f, //
                           0.0f, 0.0f, 0.0f, 1.0f);
    // The inverse takes RGB to Y, Cb, Cr. Black comes out near 0.0627, 0.5020 and 0.5020, which is
    // 16, 128 and 128 as bytes.
    return toRgb.inverted();
}

bool DownloadGL::initialize(int w, int h, int fmt)
{
    // Records the shape and builds the programs; targets, pack buffers and the ring are left to
    // rebuild().
    m_width = w;
    m_height = h;
    m_format = fmt;
    if (!QGLContext::currentContext()) {
        qWarning("DownloadGL::initialize: no current GL context");
        return false;
    }
    initializeGLFunctions(QGLContext::currentContext());
    // Clearing the programs first lets a repeated call build them afresh instead of adding a
    // second set of shaders.
    nv12LumaProgram.removeAllShaders();
    nv12ChromaProgram.removeAllShaders();
    uyvyProgram.removeAllShaders();
    uyvaProgram.removeAllShaders();
    const bool luma = buildPacker(nv12LumaProgram, PackShaders::nv12Luma, "NV12 luma");
    const bool chroma = buildPacker(nv12ChromaProgram, PackShaders::nv12Chroma, "NV12 chroma");
    const bool uyvy = buildPacker(uyvyProgram, PackShaders::uyvy, "UYVY");
    const bool uyva = buildPacker(uyvaProgram, PackShaders::uyva, "UYVA");
    // All four are needed whatever the present format, because a later frame may ask for another
    // one. Each build is tried even after a failure, so each problem gets logged.
    initialised = luma && chroma && uyvy && uyva;
    return initialised;
}

void DownloadGL::updateColorMatrix()
{
    if (m_format == ReadbackLayout::NV12 || m_format == ReadbackLayout::UYVY || m_format == ReadbackLayout::UYVA) {
        colorMatrix = packMatrix();
        // For NV12 the rows Y, Cb, Cr become Cb, Y, Cr. The Cb row is saved first, since the next
        // call overwrites it.
        if (m_format == ReadbackLayout::NV12) {
            const QVector4D cb = colorMatrix.row(1);
            colorMatrix.setRow(1, colorMatrix.row(0));
            colorMatrix.setRow(0, cb);
        }
    }
    // A frame size of 0 leaves the former value in place.
    if (const int bytes = ReadbackLayout::frameSize(m_width, m_height, m_format))
        m_frameSize = bytes;
}

bool DownloadGL::readsThroughTarget(const QSize& framebuffer) const
{
    // The GPU path draws into its target even at equal size; the CPU path can do without when no
    // scaling is needed.
    return !m_cpuPacked || framebuffer != m_targetSize;
}

void DownloadGL::deleteTargets()
{
    delete target;
    // The pointers double as flags for whether targets exist, so they are cleared along with the
    // objects.
    target = nullptr;
    delete chromaTarget;
    chromaTarget = nullptr;
}

bool DownloadGL::makeTargets()
{
    deleteTargets();
    // NV12 on the GPU needs one target per plane: a single-channel one for luma and a two-channel
    // one for chroma. Other cases use one RGBA target.
    const bool planes = !m_cpuPacked && m_format == ReadbackLayout::NV12;
    auto makeTarget = [](const QSize& size, GLenum internalFormat) -> GLFramebufferObject* {
        GLFramebufferObjectFormat fboFormat;
        fboFormat.setAttachment(QGLFramebufferObject::NoAttachment);
        fboFormat.setTextureTarget(GL_TEXTURE_2D);
        fboFormat.setInternalTextureFormat(internalFormat);
        auto* fbo = new GLFramebufferObject(size, fboFormat);
        if (!fbo->isValid()) {
            qWarning("DownloadGL: cannot make a %dx%d packing target", size.width(), size.height());
            delete fbo;
            return nullptr;
        }
        return fbo;
    };
    target = makeTarget(m_targetSize, planes ? GL_R8 : GL_RGBA8);
    if (target && planes) {
        chromaTarget = makeTarget(ReadbackLayout::chromaTargetSize(m_width, m_height, m_format), GL_RG8);
        // Both planes or neither: callers test target alone to learn whether the set is complete.
        if (!chromaTarget)
            deleteTargets();
    }
    return target != nullptr;
}

bool DownloadGL::createResource(const QSize& framebuffer)
{
    deleteTargets();
    // Cleared before anything can fail, so a build that stops halfway is tried again by the next
    // frame instead of passing as ready.
    m_made = false;
    m_packBytes = 0;
    {
        // Frames waiting keep their own ring; new ones go into the ring made below.
        QMutexLocker lock(&m_queueMutex);
        // Without a ring prepared() answers false, which holds until the new one is published at
        // the end.
        ring.reset();
    }

    m_targetSize = m_cpuPacked ? QSize(m_width, m_height) : ReadbackLayout::targetSize(m_width, m_height, m_format);
    if (!m_targetSize.isValid() || m_targetSize.isEmpty())
        return false;
    // The CPU path reads a frame buffer of the frame's own size as it is: its target (a whole
    // frame's texture, tens of milliseconds of the processing thread on a loaded software
    // rasteriser) is made only for reads that scale.
    if (readsThroughTarget(framebuffer) && !makeTargets())
        return false;
    m_packBytes = packBytes(QSize(m_width, m_height), m_format, m_cpuPacked);
    // The first pack buffers, made before a frame needs them where none is spare (one made ahead
    // on another context is); spare ones of another size go.
    std::vector<std::unique_ptr<DownloadBuffer>> made;
    // All packs are taken before one is given back; returned at once, the first would simply be
    // taken again by the next round.
    for (int i = 0; i < kFirstPacks; ++i) {
        std::unique_ptr<DownloadBuffer> pack = takePack();
        if (!pack) {
            // Packs already taken go back to the spares, which keeps them in step with m_packs.
            for (std::unique_ptr<DownloadBuffer>& p : made)
                givePack(std::move(p));
            deleteTargets();
            return false;
        }
        made.push_back(std::move(pack));
    }
    for (std::unique_ptr<DownloadBuffer>& pack : made)
        givePack(std::move(pack));
    auto fresh = std::make_shared<Ring>();
    // Room for queueFrames() whole frames: at 3,110,400 bytes a frame and 10 frames that is
    // 31,104,000. The allocation runs outside the lock so that other threads are not held up.
    fresh->allocate(m_frameSize * queueFrames());
    {
        QMutexLocker lock(&m_queueMutex);
        ring = std::move(fresh);
        // The new ring's memory may be asked for once through takeFreshMemory().
        ringTaken = false;
    }
    m_made = true;
    return true;
}

PackShape DownloadGL::packShape(const QSize& size, int requested)
{
    const int fmt = deliveredFormat(requested);
    // An unsupported size gives an empty shape, whose 0 bytes makePack() and sparesShort() take as
    // nothing to make.
    if (!ReadbackLayout::sizeSupported(size.width(), size.height(), fmt))
        return {};
    return {size, fmt, packBytes(size, fmt, packsOnCpu(fmt))};
}

// At 1920x1080 the CPU path needs 8,294,400 bytes for BGRA, although the NV12 frame made from it
// has 3,110,400.
int DownloadGL::packBytes(const QSize& size, int format, bool cpu)
{
    // The CPU path reads BGRA and packs it on the download thread.
    return cpu ? size.width() * size.height() * 4 : ReadbackLayout::targetBytes(size.width(), size.height(), format);
}

std::unique_ptr<DownloadBuffer> DownloadGL::makePack(const PackShape& shape)
{
    // Works from the shape alone, without lock or members, so spares can be made away from the
    // processing thread. It needs a current GL context.
    auto pack = std::make_unique<DownloadBuffer>();
    if (shape.bytes <= 0 || !pack->initialize(shape))
        return nullptr;
    return pack;
}

int DownloadGL::sparesShort(const PackShape& shape)
{
    if (shape.bytes <= 0)
        return 0;
    QMutexLocker lock(&m_queueMutex);
    const int spare = int(std::count_if(m_spare.begin(), m_spare.end(),
                                        [&](const std::unique_ptr<DownloadBuffer>& p) { return p->madeFor(shape); }));
    // The shortage of fitting spares, cut to the room left below the bound. m_packs also counts
    // packs that are queued or in use, so the answer can be 0 with no spare at hand.
    return std::max(0, std::min(kStockedPacks - spare, kMostWaiting - m_packs));
}

void DownloadGL::addSpares(std::vector<std::unique_ptr<DownloadBuffer>>& packs)
{
    QMutexLocker lock(&m_queueMutex);
    // Packs that no longer fit below the bound stay in the caller's vector, which still owns them;
    // null entries are dropped uncounted.
    while (!packs.empty() && m_packs < kMostWaiting) {
        std::unique_ptr<DownloadBuffer> pack = std::move(packs.back());
        packs.pop_back();
        if (!pack)
            continue;
        m_spare.push_back(std::move(pack));
        m_packs += 1;
    }
}

// Returns a spare of the present shape, or makes one while the bound allows, or null. The pack
// stays counted in m_packs while it is out, so it must come back through givePack() or travel with
// a queued frame.
std::unique_ptr<DownloadBuffer> DownloadGL::takePack()
{
    std::vector<std::unique_ptr<DownloadBuffer>> other; // deleted after the lock, with GL calls
    std::unique_ptr<DownloadBuffer> pack;
    bool room = false;
    {
        QMutexLocker lock(&m_queueMutex);
        while (!m_spare.empty() && !pack) {
            std::unique_ptr<DownloadBuffer> spare = std::move(m_spare.back());
            m_spare.pop_back();
            if (spare->madeFor(packShapeNow())) {
                pack = std::move(spare);
            } else {
                other.push_back(std::move(spare));
                // A spare of another shape leaves the count at once, which makes room for its
                // replacement.
                m_packs -= 1;
            }
        }
        room = !pack && m_packs < kMostWaiting;
        if (room)
            m_packs += 1; // counted before it is made, so none is made past the bound
    }
    other.clear();
    // Here pack is either a fitting spare or null because the bound is reached.
    if (!room)
        return pack;
    // Made outside the lock, since GL allocation may take long and the download thread needs the
    // queue meanwhile.
    pack = makePack(packShapeNow());
    if (!pack) {
        QMutexLocker lock(&m_queueMutex);
        // Takes back the place reserved above, or failed attempts would use up the bound.
        m_packs -= 1;
    }
    return pack;
}

void DownloadGL::givePack(std::unique_ptr<DownloadBuffer> pack)
{
    if (!pack)
        return;
    QMutexLocker lock(&m_queueMutex);
    // The shape is not checked and the count stays, as the pack still exists. One that outlived a
    // rebuild is sorted out by the next takePack(), so no GL object is deleted here.
    m_spare.push_back(std::move(pack));
}

void DownloadGL::queue(std::unique_ptr<DownloadBuffer> pack, const FrameBytes& picture)
{
    auto frame = std::make_unique<Waiting>();
    // The entry carries its own copy of the shape, because a rebuild may change the members before
    // the download thread gets to it.
    frame->pack = std::move(pack);
    frame->picture = picture;
    frame->stamp = m_requestStamp;
    frame->width = m_width;
    frame->height = m_height;
    frame->format = m_format;
    frame->frameSize = m_frameSize;
    // A picture arrives packed already, so it never asks for CPU packing.
    frame->cpuPacked = m_cpuPacked && !picture;
    QMutexLocker lock(&m_queueMutex);
    // The shared reference keeps this ring alive for the frame even when a rebuild replaces the
    // current one.
    frame->ring = ring;
    m_waiting.push_back(std::move(frame));
}

int DownloadGL::waiting()
{
    QMutexLocker lock(&m_queueMutex);
    return int(m_waiting.size());
}

bool DownloadGL::nextStamp(TimeStamp* stamp)
{
    QMutexLocker lock(&m_queueMutex);
    // Looks at the oldest frame without removing it; when none waits, *stamp is left as it was.
    if (m_waiting.empty())
        return false;
    *stamp = m_waiting.front()->stamp;
    return true;
}

int DownloadGL::deliveredFormat(int requested)
{
    // The four packed formats pass unchanged; any other request is mapped to one by
    // ReadbackLayout.
    const bool packed = requested == ReadbackLayout::NV12 || requested == ReadbackLayout::UYVY
                        || requested == ReadbackLayout::UYVA || requested == ReadbackLayout::BGRA;
    return packed ? requested : ReadbackLayout::packedFormat(requested);
}

bool DownloadGL::packsOnCpu(int format)
{
    // BGRA and UYVA stay with the GL path even when the CPU conversion path is chosen.
    return ConversionPaths::current() == ConversionPath::Cpu
           && (format == ReadbackLayout::NV12 || format == ReadbackLayout::UYVY);
}

bool DownloadGL::madeFor(const QSize& size, int format, bool cpu) const
{
    // m_made is part of the test, so a shape whose resources failed to build does not match.
    return size == QSize(m_width, m_height) && format == m_format && cpu == m_cpuPacked && m_made;
}

bool DownloadGL::rebuild(const QSize& size, int fmt, bool cpu, const QSize& framebuffer)
{
    {
        QMutexLocker lock(&m_queueMutex); // prepared() reads the shape on other threads
        m_cpuPacked = cpu;
        m_format = fmt;
        m_width = size.width();
        m_height = size.height();
        updateColorMatrix();
    }
    // Called after the block has ended, since createResource() takes the queue mutex itself.
    return createResource(framebuffer);
}

bool DownloadGL::prepare(const QSize& size, int requested, const QSize& framebuffer)
{
    const int fmt = deliveredFormat(requested);
    if (!initialised || !QGLContext::currentContext()
        || !ReadbackLayout::sizeSupported(size.width(), size.height(), fmt))
        return false;
    const bool cpu = packsOnCpu(fmt);
    const bool made = madeFor(size, fmt, cpu);
    // The shape alone is not enough: a CPU read-back made without a target still needs one when
    // this frame buffer has another size. In that case only the targets are added and the ring
    // stays.
    if (made && (target || !readsThroughTarget(framebuffer)))
        return true;
    qInfo("DownloadGL: read-back prepared for %dx%d in %s", size.width(), size.height(), qPrintable(formatName(fmt)));
    const bool ready = made ? makeTargets() : rebuild(size, fmt, cpu, framebuffer);
    glFlush();
    return ready;
}

bool DownloadGL::prepared(const QSize& size, int requested)
{
    const int fmt = deliveredFormat(requested);
    // The shape is set, and the ring made last of all, under the lock: the targets and pack
    // buffers are the processing thread's.
    QMutexLocker lock(&m_queueMutex);
    return size == QSize(m_width, m_height) && fmt == m_format && packsOnCpu(fmt) == m_cpuPacked && ring;
}

void* DownloadGL::takeFreshMemory(size_t* bytes)
{
    QMutexLocker lock(&m_queueMutex);
    *bytes = 0;
    // Each ring's storage is handed out once; later calls get null and 0 bytes until a rebuild
    // makes a new ring.
    if (!ring || ringTaken)
        return nullptr;
    ringTaken = true;
    return ring->storage(bytes);
}

bool DownloadGL::enqueue(void* framebuffer, const QSize& size, int requested)
{
    auto* source = static_cast<GLFramebufferObject*>(framebuffer);
    if (!initialised || !source || !QGLContext::currentContext()) {
        qWarning("DownloadGL::enqueue: %s", !initialised ? "not initialised" : !source ? "no frame buffer" : "no current GL context");
        return false;
    }
    const int fmt = deliveredFormat(requested);
    if (!ReadbackLayout::sizeSupported(size.width(), size.height(), fmt)) {
        qWarning("DownloadGL::enqueue: refused a %dx%d frame in %s", size.width(), size.height(),
                 qPrintable(formatName(fmt)));
        return false;
    }

    const bool sizeChanged = size != QSize(m_width, m_height);
    const bool formatChanged = fmt != m_format;
    const bool cpu = packsOnCpu(fmt);
    // Size and format can stay the same while the conversion path switches, which changes both the
    // targets and the pack buffer's bytes.
    const bool pathChanged = cpu != m_cpuPacked;
    if (sizeChanged)
        qInfo("%s", qPrintable(QString("size changed : old(%1x%2) new(%3x%4)")
                                   .arg(m_width).arg(m_height).arg(size.width()).arg(size.height())));
    if (formatChanged)
        qInfo("%s", qPrintable(QString("format changed : old(%1) new(%2)").arg(formatName(m_format), formatName(fmt))));
    if ((sizeChanged || formatChanged || pathChanged || !m_made) && !rebuild(size, fmt, cpu, source->size()))
        return false;
    // A read that scales on the CPU path, made for reads that did not, makes its target now.
    if (!target && readsThroughTarget(source->size()) && !makeTargets())
        return false;

    std::unique_ptr<DownloadBuffer> pack = takePack();
    // The frame is given up rather than waited for, so a slow download thread does not stall
    // processing.
    if (!pack) {
        qWarning("DownloadGL::enqueue: %d frames wait for the download thread; frame %lld is not read back",
                 waiting(), static_cast<long long>(m_requestStamp.frame));
        return false;
    }
    // BGRA is tested first because it needs no packing on either path.
    const bool ok = fmt == ReadbackLayout::BGRA ? blitFrame(source, pack.get())
                    : m_cpuPacked               ? readFrame(source, pack.get())
                                                : packFrame(source, pack.get());
    // The read runs on the GPU; the download thread's map waits for it. Flush, so that the
    // other context sees the commands.
    glFlush();
    if (!ok) {
        // Nothing was queued, so the pack returns to the spares and remains usable.
        givePack(std::move(pack));
        return false;
    }
    queue(std::move(pack), nullptr);
    return true;
}

bool DownloadGL::enqueuePicture(const FrameBytes& picture, const QSize& size, int requested)
{
    // Accepts any request whose packed form is NV12, the layout the picture must have.
    if (!initialised || !picture || ReadbackLayout::packedFormat(requested) != ReadbackLayout::NV12
        || !ReadbackLayout::sizeSupported(size.width(), size.height(), requested))
        return false;
    // The picture's size stands in for the frame buffer's, so on the CPU path a rebuild makes no
    // scaling target.
    const bool cpu = packsOnCpu(ReadbackLayout::NV12);
    if (!madeFor(size, ReadbackLayout::NV12, cpu) && !rebuild(size, ReadbackLayout::NV12, cpu, size))
        return false;
    // A block shorter than one frame would let receivers read past its end.
    if (picture->size() < size_t(m_frameSize))
        return false;
    // No pack buffer is used here, so takePack() cannot enforce the bound; the queue's length is
    // checked instead.
    if (waiting() >= kMostWaiting) {
        qWarning("DownloadGL::enqueuePicture: %d frames wait for the download thread; frame %lld is not handed out",
                 kMostWaiting, static_cast<long long>(m_requestStamp.frame));
        return false;
    }
    // The share itself is handed out: the picture is never written again.
    queue(nullptr, picture);
    return true;
}

FrameBytes DownloadGL::handedShare() const
{
    // Read and written by the download thread alone, as data() is.
    return handedNow;
}

bool DownloadGL::blitFrame(GLFramebufferObject* source, DownloadBuffer* into)
{
    GpuPasses::count(GpuPasses::Pass::Blit);
    // Copies the whole source into the target, scaling to the frame's size by nearest pixel when
    // the two differ.
    QGLFramebufferObject::blitFramebuffer(target, QRect(0, 0, m_width, m_height), source,
                                          QRect(0, 0, source->width(), source->height()), GL_COLOR_BUFFER_BIT,
                                          GL_NEAREST);
    // glReadPixels reads the bound frame buffer, so the target has to be bound first.
    target->bind();
    glBindTexture(GL_TEXTURE_2D, target->texture());
    readTarget(into, m_targetSize, GL_BGRA, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    target->release();
    return true;
}

bool DownloadGL::readFrame(GLFramebufferObject* source, DownloadBuffer* into)
{
    // At the frame's own size the frame-buffer is read as it is; at another size it is scaled
    // into the target first.
    if (source->size() == m_targetSize) {
        source->bind();
        // Reads plain BGRA; the conversion waits until data() calls packOnCpu() on the download
        // thread.
        readTarget(into, m_targetSize, GL_BGRA, 4);
        source->release();
        return true;
    }
    GpuPasses::count(GpuPasses::Pass::Blit);
    QGLFramebufferObject::blitFramebuffer(target, QRect(QPoint(0, 0), m_targetSize), source,
                                          QRect(QPoint(0, 0), source->size()), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    target->bind();
    readTarget(into, m_targetSize, GL_BGRA, 4);
    target->release();
    return true;
}

bool DownloadGL::packOnCpu(const Waiting& frame, const unsigned char* bgra, unsigned char* into)
{
    const int w = frame.width, h = frame.height;
    const AVPixelFormat to = frame.format == ReadbackLayout::NV12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_UYVY422;
    // A null destination means the ring had no room in one piece: the frame is packed into
    // m_packed, from which data() appends it.
    if (!into) {
        m_packed.resize(size_t(frame.frameSize));
        into = m_packed.data();
    }
    // Even sizes take the vectorised integer pack; odd ones swscale's.
    if (w % 2 == 0 && (to == AV_PIX_FMT_UYVY422 || h % 2 == 0)) {
        // UYVY halves its chroma across but not down, so 1920x1081 comes this way as UYVY and goes
        // to swscale as NV12.
        if (to == AV_PIX_FMT_NV12)
            CpuConvert::bgraToNv12(bgra, w, h, CpuConvert::Matrix::Bt709, into);
        else
            CpuConvert::bgraToUyvy(bgra, w, h, CpuConvert::Matrix::Bt709, into);
        return true;
    }
    // The context is kept between frames and fits one size and format, so a change of either
    // discards it.
    if (m_sws && (m_swsSize != QSize(w, h) || m_swsFormat != frame.format)) {
        sws_freeContext(m_sws);
        m_sws = nullptr;
    }
    if (!m_sws) {
        m_swsSize = QSize(w, h);
        m_swsFormat = frame.format;
        // BT.709, full-range RGB to video range; the chroma of each 2x2 (NV12) or 2x1 (UYVY)
        // block is the block's mean, as the GPU packers take it (RGB input averages pixel
        // pairs, the area filter row pairs).
        m_sws = sws_alloc_context();
        if (!m_sws)
            return false;
        // These options must be set before sws_init_context(), which builds the filters from them.
        av_opt_set_int(m_sws, "srcw", w, 0);
        av_opt_set_int(m_sws, "srch", h, 0);
        av_opt_set_int(m_sws, "src_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(m_sws, "dstw", w, 0);
        av_opt_set_int(m_sws, "dsth", h, 0);
        av_opt_set_int(m_sws, "dst_format", to, 0);
        av_opt_set_int(m_sws, "sws_flags", SWS_AREA | SWS_ACCURATE_RND, 0);
        av_opt_set_int(m_sws, "dst_h_chr_pos", 128, 0);
        // UYVY keeps a chroma sample on every row: placed half a row down, swscale would blend
        // the chroma of neighbouring rows.
        av_opt_set_int(m_sws, "dst_v_chr_pos", to == AV_PIX_FMT_NV12 ? 128 : 0, 0);
        av_opt_set_int(m_sws, "threads", 1, 0);
        if (sws_init_context(m_sws, nullptr, nullptr) < 0) {
            qWarning("DownloadGL: no swscale context for the CPU packing");
            // Freed and cleared, so the next frame tries again instead of using a context that was
            // not initialised.
            sws_freeContext(m_sws);
            m_sws = nullptr;
            return false;
        }
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // Source range 1 is full and destination range 0 is video; 1 << 16 is 1.0 in fixed point,
        // leaving contrast and saturation unchanged.
        sws_setColorspaceDetails(m_sws, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    const uint8_t* src[4] = {bgra, nullptr, nullptr, nullptr};
    const int srcStride[4] = {w * 4, 0, 0, 0};
    uint8_t* dst[4] = {into, nullptr, nullptr, nullptr};
    int dstStride[4] = {w, 0, 0, 0};
    if (to == AV_PIX_FMT_NV12) {
        // The chroma plane starts right behind the luma: at 1920x1081 that is byte 2,075,520.
        dst[1] = into + size_t(w) * size_t(h);
        dstStride[1] = w;
    } else {
        dstStride[0] = w * 2;
    }
    // Fewer rows written than the frame has counts as failure.
    return sws_scale(m_sws, src, srcStride, 0, h, dst, dstStride) == h;
}

bool DownloadGL::packFrame(GLFramebufferObject* source, DownloadBuffer* into)
{
    if (!source->texture()) {
        qWarning("DownloadGL::enqueue: the frame buffer has no texture to read");
        return false;
    }
    // Packed at the frame-buffer's own size, every per-pixel tap lies on a texel centre.
    const bool exact = source->size() == QSize(m_width, m_height);
    {
        // Lives to the end of this block, so the viewport and the switches are restored on leaving
        // it.
        PassState state;
        glEnable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source->texture());
        // drawPass() changes the filters on the source texture itself, which others may sample
        // later, so they are read here and put back below.
        GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);

        if (m_format == ReadbackLayout::NV12) {
            // The luma plane comes first, at offset 0 with one byte per pixel.
            drawPass(nv12LumaProgram, target, source->texture(), exact);
            readTarget(into, target->size(), GL_RED, 1);
            target->release();
            // The filtered tap at each block's centre gives the mean of the block.
            drawPass(nv12ChromaProgram, chromaTarget, source->texture(), false);
            // The chroma goes behind the luma plane. The offset follows from the target's size,
            // not the frame's: a 1920x1080 target puts it at byte 2,073,600.
            readTarget(into, chromaTarget->size(), GL_RG, 2, target->width() * target->height());
            chromaTarget->release();
        } else {
            drawPass(m_format == ReadbackLayout::UYVY ? uyvyProgram : uyvaProgram, target, source->texture(), exact);
            readTarget(into, m_targetSize, GL_RGBA, 4);
            target->release();
        }

        // Texture parameters apply to the bound texture, so the source is bound again before its
        // filters are restored.
        glBindTexture(GL_TEXTURE_2D, source->texture());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return true;
}

// One packing pass: the program draws a quad over the whole of `into`, sampling `source`.
// Leaves `into` bound.
void DownloadGL::drawPass(GLShaderProgram& program, GLFramebufferObject* into, GLuint source, bool exactTexels)
{
    into->bind();
    // Set for each pass, since the chroma target differs in size from the luma target.
    glViewport(0, 0, into->width(), into->height());
    glBindTexture(GL_TEXTURE_2D, source);
    // Nearest keeps pixels exact when sizes match; linear blends neighbours for scaling and for
    // the chroma mean.
    const GLint filter = exactTexels ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    program.bind();
    program.setUniformValue("colorMatrix", colorMatrix);
    // Unit 0 is the one packFrame() made active and bound the source to.
    program.setUniformValue("image", 0);
    if (&program == &uyvyProgram || &program == &uyvaProgram) {
        // Texel steps come from the frame's size in pixels, not from the target's.
        const float w = float(m_width), h = float(m_height);
        program.setUniformValue("_MainTex_TexelSize", QVector4D(1.0f / w, 1.0f / h, w, h));
    }
    GpuPasses::count(GpuPasses::Pass::Pack);
    // Texture 0 to 1 runs the same way as position -1 to 1, so the quad itself adds no flip.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, 1);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, 1);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, 1);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, 1);
    glEnd();
    program.release();
}

void DownloadGL::readTarget(DownloadBuffer* into, const QSize& size, GLenum pixelFormat, int bytesPerPixel, int offset)
{
    // The alignment depends on the row's length in bytes: a one-byte format at width 1922 has rows
    // that are no multiple of 4.
    setPixelStoreiAlignment(GL_PACK_ALIGNMENT, size.width() * bytesPerPixel);
    into->bind();
    // With the pack buffer bound the last argument is a byte offset into it, and the call need not
    // wait for the pixels.
    glReadPixels(0, 0, size.width(), size.height(), pixelFormat, GL_UNSIGNED_BYTE,
                 reinterpret_cast<void*>(static_cast<intptr_t>(offset)));
    into->release();
}

unsigned char* DownloadGL::data()
{
    // Cleared before anything else, so an early return leaves no share or stamp of the previous
    // frame behind.
    handedNow.reset();
    handedStampNow = TimeStamp();
    std::unique_ptr<Waiting> frame;
    {
        QMutexLocker lock(&m_queueMutex);
        if (m_waiting.empty())
            return nullptr;
        // The frame leaves the queue here, so a failure further down drops it and the next call
        // moves on to the following one.
        frame = std::move(m_waiting.front());
        m_waiting.pop_front();
    }
    // The receivers of the frame handed out before are done with it by now: its ring may go
    // where a rebuild replaced it.
    m_handedRing = frame->ring;
    m_handedSize = QSize(frame->width, frame->height);
    m_handedFormat = frame->format;
    if (frame->picture) {
        handedNow = std::move(frame->picture);
        // Kept as long as a ring frame stays valid, for receivers that read it a little later.
        handedPictures.push_back(handedNow);
        // With a limit of 10, the eleventh picture pushes out the oldest.
        if (int(handedPictures.size()) > queueFrames())
            handedPictures.erase(handedPictures.begin());
        handedStampNow = frame->stamp;
        // The cast serves the return type alone; the block is shared and must not be written
        // through this pointer.
        return const_cast<unsigned char*>(handedNow->data());
    }
    Ring* into = frame->ring.get();
    if (!into || !frame->pack)
        return nullptr;
    // Mapped outside every lock: the map waits for the read, while the processing thread reads
    // its next frames into other pack buffers.
    const char* bytes = frame->pack->map();
    if (!bytes) {
        qWarning("DownloadGL::data: the pack buffer cannot be mapped");
        // Even an unmapped pack goes back, or its place below the bound would be lost.
        givePack(std::move(frame->pack));
        return nullptr;
    }
    bool appended = false;
    if (frame->cpuPacked) {
        // Packed straight into the ring where the frame fits there in one piece.
        QMutexLocker ringLock(into->mutex());
        // The ring's lock is held from here through append(), so the slot cannot be given to
        // another writer in between.
        unsigned char* slot = into->writeSpace(frame->frameSize);
        const bool packed = packOnCpu(*frame, reinterpret_cast<const unsigned char*>(bytes), slot);
        frame->pack->unmap();
        // With a slot the bytes are in place already and null is passed; otherwise they are copied
        // from m_packed.
        appended = packed && into->append(slot ? nullptr : m_packed.data(), frame->frameSize);
    } else {
        appended = into->append(reinterpret_cast<const unsigned char*>(bytes), frame->frameSize);
        // Unmapping ends the life of bytes, so it has to follow the copy.
        frame->pack->unmap();
    }
    givePack(std::move(frame->pack));
    if (!appended)
        return nullptr;

    QMutexLocker ringLock(into->mutex());
    if (into->contiguous() < frame->frameSize)
        return nullptr;
    // Taken before drop() moves the read position on. The caller gets the ring's own memory, not a
    // copy, so it must finish with the frame before later ones overwrite it.
    unsigned char* handed = into->readPointer();
    into->drop(frame->frameSize);
    handedStampNow = frame->stamp;
    return handed;
}
