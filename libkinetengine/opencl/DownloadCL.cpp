/*
 * Turns RGBA frames into NV12 on a background thread and queues the results with their time
 * stamps. A frame enters through enqueue(), which blits it from OpenGL, or enqueueHost(), which
 * writes it from memory; both pass acceptSize(), fill the source buffer and call wake().
 * threadCallback() then runs the kernel, maps the output buffer and appends the bytes to the ring,
 * from which data() takes the oldest frame. The mutex guards the pending flag, the ring and its
 * stamps. Both entry points refuse work until set-up has started the thread.
 */
#include "libkinetengine/opencl/DownloadCL.h"

#include "libcommon/gl/GLWrappers.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/threads/ThreadCallback.h"
#include "libkinetengine/engine/EngineServices.h"

#include <QtGlobal>

DownloadCL::DownloadCL()
{
    m_format = NV12;
}

DownloadCL::~DownloadCL()
{
    // The shared image stays acquired from setUp() until here, so it is handed back while the
    // context still exists.
    if (context && acquired)
        context->release(shared);
    {
        QMutexLocker lock(&mutex);
        // Set under the mutex so that the thread cannot miss it between testing its wait condition
        // and going to sleep.
        stopping = true;
        wakeCondition.wakeAll();
    }
    delete thread; // joins the conversion thread
    if (context)
        context->finish();
    // The thread appends to the ring, so the ring may go only after the join; the OpenCL objects
    // likewise go before their context.
    delete ring;
    kernel.release();
    program.release();
    shared.release();
    source.release();
    output.release();
    delete context;
    delete share;
}

int DownloadCL::queueFrames()
{
    ProjectPreset* preset = EngineServices::projectPreset();
    const int frames = preset ? preset->processing()->outputVideoQueueSize : 10;
    // A preset value of 50 gives 30 and a value of 1 gives 3; without a preset the count is 10.
    return qBound(3, frames, 30);
}

bool DownloadCL::initialize(int w, int h, int fmt)
{
    return setUp(w, h, fmt, true);
}

bool DownloadCL::initializeHost(int w, int h, int fmt)
{
    // Without sharing, acquired stays false, so enqueue() refuses frames and enqueueHost() is the
    // way in.
    return setUp(w, h, fmt, false);
}

bool DownloadCL::setUp(int w, int h, int fmt, bool requireSharing)
{
    // The pointer is set before the steps that can fail, so a second call is refused even after
    // such a failure; a retry then needs a new object.
    if (context) {
        qWarning("DownloadCL::initialize: already initialised");
        return false;
    }
    if (fmt != NV12) {
        qWarning("DownloadCL::initialize: OpenCL reads back NV12 only, not format %d", fmt);
        return false;
    }
    if (w <= 0 || h <= 0 || w % 8 != 0 || h % 2 != 0) {
        qWarning("DownloadCL::initialize: refused size %dx%d (width a multiple of 8, height even)", w, h);
        return false;
    }
    m_width = initialWidth = w;
    m_height = initialHeight = h;
    context = new QCLContextGL();
    const bool created = requireSharing ? context->create(QCLPlatform())
                                        : context->createOn(QCLDevice::devices(CL_DEVICE_TYPE_DEFAULT), QString());
    if (!created) {
        qWarning("OpenCL::create : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    if (requireSharing && !context->supportsObjectSharing()) {
        qWarning("OpenCL::supportsObjectSharing : false");
        return false;
    }
    program = context->createProgramFromSourceFile(QStringLiteral(":/resources/rgb2nv12.cl"));
    if (program.isNull()) {
        qWarning("colorspace : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    if (!program.build(QStringLiteral("-cl-fast-relaxed-math")))
        return false;
    kernel = program.createKernel("rgb2nv12");
    if (kernel.isNull()) {
        qWarning("Resample : %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    // Luma plus half as many chroma bytes: 1920x1080 gives 2073600 + 1036800 = 3110400 bytes, with
    // a stride of 480.
    m_frameSize = w * h + (w * h) / 2;
    stride = w >> 2;
    output = context->createBufferHost(nullptr, size_t(m_frameSize), QCLMemoryObject::WriteOnly);
    source = context->createBufferDevice(size_t(4) * w * h, QCLMemoryObject::ReadOnly);
    if (output.isNull() || source.isNull()) {
        qWarning("DownloadCL::initialize: %s", qPrintable(QCLContext::errorName(context->lastError())));
        return false;
    }
    if (requireSharing) {
        GLFramebufferObjectFormat format;
        format.setTextureTarget(GL_TEXTURE_2D);
        format.setInternalTextureFormat(GL_RGBA8);
        format.setAttachment(QGLFramebufferObject::NoAttachment);
        share = new GLFramebufferObject(w, h, format);
        shared = context->createTexture2D(share->texture(), QCLMemoryObject::WriteOnly);
        if (!share->isValid() || shared.isNull())
            return false;
        acquired = !context->acquire(shared).isNull();
        if (!acquired)
            return false;
    }
    ring = new CircuitQueue<unsigned char>();
    ring->allocate(m_frameSize * queueFrames());
    // Started last, because the thread uses the kernel, the buffers and the ring without checking
    // that they exist.
    thread = new ThreadCallback(this);
    thread->start(QThread::TimeCriticalPriority);
    return true;
}

bool DownloadCL::acceptSize(const QSize& size)
{
    // Compared with the set-up size, not the current one: after a 1920x1080 set-up, a drop to
    // 1280x720 and a return to 1920x1080 are both accepted.
    if (size.width() > initialWidth || size.height() > initialHeight) {
        qWarning("DownloadCL::enqueue: refused a %dx%d frame, larger than the %dx%d buffers", size.width(),
                 size.height(), initialWidth, initialHeight);
        return false;
    }
    if (size.width() <= 0 || size.height() <= 0 || size.width() % 8 != 0 || size.height() % 2 != 0) {
        qWarning("DownloadCL::enqueue: refused a %dx%d frame (width a multiple of 8, height even)", size.width(),
                 size.height());
        return false;
    }
    if (size != QSize(m_width, m_height)) {
        // Geometry, ring and stamps change under one lock, so the thread cannot pick up a mixture.
        // Converted frames still waiting in the old ring are discarded.
        QMutexLocker lock(&mutex);
        m_width = size.width();
        m_height = size.height();
        m_frameSize = m_width * m_height + (m_width * m_height) / 2;
        stride = m_width >> 2;
        auto* fresh = new CircuitQueue<unsigned char>();
        fresh->allocate(m_frameSize * queueFrames());
        delete ring;
        ring = fresh;
        ringStamps.clear();
    }
    return true;
}

void DownloadCL::wake()
{
    QMutexLocker lock(&mutex);
    // This is a flag, not a count: two hand-overs before the thread wakes lead to one conversion,
    // which carries the later stamp.
    pending = true;
    pendingStamp = m_requestStamp;
    wakeCondition.wakeOne();
}

bool DownloadCL::enqueue(void* framebuffer, const QSize& size, int)
{
    if (!thread || !acquired || !framebuffer || failed.load())
        return false;
    if (!acceptSize(size))
        return false;
    auto* fbo = static_cast<GLFramebufferObject*>(framebuffer);
    const int fboHeight = fbo->size().height();
    const QRect into(0, fboHeight - size.height(), size.width(), size.height());
    QGLFramebufferObject::blitFramebuffer(share, into, fbo, QRect(QPoint(0, 0), fbo->size()), GL_COLOR_BUFFER_BIT,
                                          GL_NEAREST);
    QCLEvent copy = shared.copyTo(QRect(0, 0, size.width(), size.height()), source, 0);
    copy.release();
    wake();
    return true;
}

bool DownloadCL::enqueueHost(const unsigned char* rgba, const QSize& size)
{
    if (!thread || !rgba || failed.load())
        return false;
    if (!acceptSize(size))
        return false;
    if (!source.write(0, rgba, size_t(4) * size.width() * size.height()))
        return false;
    wake();
    return true;
}

void DownloadCL::threadCallback()
{
    for (;;) {
        int w, h, s, n;
        TimeStamp stamp;
        {
            // The geometry is copied under the lock so that the long kernel run below does not
            // hold up wake() or data().
            QMutexLocker lock(&mutex);
            while (!pending && !stopping)
                wakeCondition.wait(&mutex);
            if (stopping)
                return;
            pending = false;
            stamp = pendingStamp;
            w = m_width, h = m_height, s = stride, n = m_frameSize;
        }
        kernel.setLocalWorkSize(16, 16);
        // For 1920x1080, s is 480 and the range is 720 x 1080; the height is rounded up to 1088, a
        // multiple of 16.
        kernel.setRoundedGlobalWorkSize(s + s / 2, h);
        kernel.setArg(0, source), kernel.setArg(1, output), kernel.setArg(2, h), kernel.setArg(3, w);
        kernel.setArg(4, static_cast<unsigned int>(s));
        // The run's own status: the context's last error may come from a hand-over on another thread.
        QCLEvent done = kernel.run();
        const int status = done.isNull() ? context->lastError() : done.waitForFinished();
        if (done.isNull() || status != CL_SUCCESS) {
            qWarning("OpenCL::kernel : %s", qPrintable(QCLContext::errorName(status)));
            // Final for this object: the thread ends here and both entry points return false from
            // now on.
            failed.store(true);
            kernel.releaseEvent();
            return;
        }
        void* mapped = output.map(0, size_t(n), CL_MAP_READ);
        if (mapped) {
            // A stamp is pushed only when its frame went into the ring, which keeps the two queues
            // in step for data().
            QMutexLocker lock(&mutex);
            // a size change while converting makes this frame stale
            if (n == m_frameSize && ring->append(static_cast<const unsigned char*>(mapped), n))
                ringStamps.push_back(stamp);
        }
        output.unmap(mapped);
        kernel.releaseEvent();
    }
}

unsigned char* DownloadCL::data()
{
    QMutexLocker lock(&mutex);
    // Cleared first, so a call that finds no complete frame does not leave the previous frame's
    // stamp behind.
    handedStampNow = TimeStamp();
    if (!ring || ring->contiguous() < m_frameSize || ring->count() < m_frameSize)
        return nullptr;
    // The result points into the ring's own memory, so the caller must not free it.
    unsigned char* p = ring->readPointer();
    ring->drop(m_frameSize);
    if (!ringStamps.empty()) {
        handedStampNow = ringStamps.front();
        ringStamps.pop_front();
    }
    return p;
}
