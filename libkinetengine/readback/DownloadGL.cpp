#include "libkinetengine/readback/DownloadGL.h"

#include "libkinetengine/gpu/ConversionPath.h"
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

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

QString formatName(int format)
{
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
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
    }
    ~PassState()
    {
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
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
    delete ring;
    delete target;
    delete pack;
}

int DownloadGL::queueFrames()
{
    ProjectPreset* preset = EngineServices::projectPreset();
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
    return toRgb.inverted();
}

bool DownloadGL::initialize(int w, int h, int fmt)
{
    formats = {ReadbackLayout::NV12, ReadbackLayout::UYVY, ReadbackLayout::UYVA, ReadbackLayout::BGRA};
    m_width = w;
    m_height = h;
    m_format = fmt;
    if (!QGLContext::currentContext()) {
        qWarning("DownloadGL::initialize: no current GL context");
        return false;
    }
    initializeGLFunctions(QGLContext::currentContext());
    nv12Program.removeAllShaders();
    uyvyProgram.removeAllShaders();
    uyvaProgram.removeAllShaders();
    const bool nv12 = buildPacker(nv12Program, PackShaders::nv12, "NV12");
    const bool uyvy = buildPacker(uyvyProgram, PackShaders::uyvy, "UYVY");
    const bool uyva = buildPacker(uyvaProgram, PackShaders::uyva, "UYVA");
    initialised = nv12 && uyvy && uyva;
    return initialised;
}

void DownloadGL::updateColorMatrix()
{
    if (m_format == ReadbackLayout::NV12 || m_format == ReadbackLayout::UYVY || m_format == ReadbackLayout::UYVA) {
        colorMatrix = packMatrix();
        if (m_format == ReadbackLayout::NV12) {
            const QVector4D cb = colorMatrix.row(1);
            colorMatrix.setRow(1, colorMatrix.row(0));
            colorMatrix.setRow(0, cb);
        }
    }
    if (const int bytes = ReadbackLayout::frameSize(m_width, m_height, m_format))
        m_frameSize = bytes;
    planeOffset = float(m_width) * float(m_height);
    widthF = float(m_width);
    heightF = float(m_height);
    widthI = 1.0f / widthF;
    heightI = 1.0f / heightF;
    heightHalfI = 1.0f / (heightF * 0.5f);
}

bool DownloadGL::createResource()
{
    delete target;
    target = nullptr;
    delete pack;
    pack = nullptr;
    if (ring)
        retired.emplace_back(ring);
    ring = nullptr;
    transferStarted = false;

    sws_freeContext(m_sws);
    m_sws = nullptr;
    m_targetSize = m_cpuPacked ? QSize(m_width, m_height) : ReadbackLayout::targetSize(m_width, m_height, m_format);
    inputHeight = m_format == ReadbackLayout::NV12 ? m_targetSize.height() : 0;
    if (!m_targetSize.isValid() || m_targetSize.isEmpty())
        return false;

    GLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QGLFramebufferObject::NoAttachment);
    fboFormat.setTextureTarget(GL_TEXTURE_2D);
    fboFormat.setInternalTextureFormat(GL_RGBA8);
    target = new GLFramebufferObject(m_targetSize, fboFormat);
    if (!target->isValid()) {
        qWarning("DownloadGL: cannot make a %dx%d packing target", m_targetSize.width(), m_targetSize.height());
        delete target;
        target = nullptr;
        return false;
    }
    pack = new DownloadBuffer;
    const int packBytes = m_cpuPacked ? m_width * m_height * 4 : ReadbackLayout::targetBytes(m_width, m_height, m_format);
    if (!pack->initialize(m_width, m_height, m_format, packBytes)) {
        delete pack;
        pack = nullptr;
        delete target;
        target = nullptr;
        return false;
    }
    ring = new CircuitQueue<unsigned char>;
    ring->allocate(m_frameSize * queueFrames());
    return true;
}

bool DownloadGL::enqueue(void* framebuffer, const QSize& size, int requested)
{
    QMutexLocker lock(&resourceMutex);
    // Until this frame is read, data() has nothing new to hand out.
    transferStarted = false;
    auto* source = static_cast<GLFramebufferObject*>(framebuffer);
    if (!initialised || !source || !QGLContext::currentContext()) {
        qWarning("DownloadGL::enqueue: %s", !initialised ? "not initialised" : !source ? "no frame buffer" : "no current GL context");
        return false;
    }
    const int fmt = formats.contains(requested) ? requested : ReadbackLayout::packedFormat(requested);
    if (!ReadbackLayout::sizeSupported(size.width(), size.height(), fmt)) {
        qWarning("DownloadGL::enqueue: refused a %dx%d frame in %s", size.width(), size.height(),
                 qPrintable(formatName(fmt)));
        return false;
    }

    const bool sizeChanged = size != QSize(m_width, m_height);
    const bool formatChanged = fmt != m_format;
    const bool cpu = ConversionPaths::current() == ConversionPath::Cpu
                     && (fmt == ReadbackLayout::NV12 || fmt == ReadbackLayout::UYVY);
    const bool pathChanged = cpu != m_cpuPacked;
    m_cpuPacked = cpu;
    if (sizeChanged)
        qInfo("%s", qPrintable(QString("size changed : old(%1x%2) new(%3x%4)")
                                   .arg(m_width).arg(m_height).arg(size.width()).arg(size.height())));
    if (formatChanged)
        qInfo("%s", qPrintable(QString("format changed : old(%1) new(%2)").arg(formatName(m_format), formatName(fmt))));
    if (sizeChanged || formatChanged || pathChanged || !target) {
        m_format = fmt;
        m_width = size.width();
        m_height = size.height();
        updateColorMatrix();
        if (!createResource())
            return false;
    }

    const bool ok = fmt == ReadbackLayout::BGRA ? blitFrame(source) : m_cpuPacked ? readFrame(source) : packFrame(source);
    // The read runs on the GPU; the download thread's map waits for it. Flush, so that the
    // other context sees the commands.
    glFlush();
    transferStarted = ok;
    return ok;
}

bool DownloadGL::blitFrame(GLFramebufferObject* source)
{
    GpuPasses::count(GpuPasses::Pass::Blit);
    QGLFramebufferObject::blitFramebuffer(target, QRect(0, 0, m_width, m_height), source,
                                          QRect(0, 0, source->width(), source->height()), GL_COLOR_BUFFER_BIT,
                                          GL_NEAREST);
    target->bind();
    glBindTexture(GL_TEXTURE_2D, target->texture());
    readTarget(GL_BGRA);
    glBindTexture(GL_TEXTURE_2D, 0);
    target->release();
    return true;
}

bool DownloadGL::readFrame(GLFramebufferObject* source)
{
    // At the frame's own size the frame-buffer is read as it is; at another size it is scaled
    // into the target first.
    if (source->size() == m_targetSize) {
        source->bind();
        readTarget(GL_BGRA);
        source->release();
        return true;
    }
    GpuPasses::count(GpuPasses::Pass::Blit);
    QGLFramebufferObject::blitFramebuffer(target, QRect(QPoint(0, 0), m_targetSize), source,
                                          QRect(QPoint(0, 0), source->size()), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    target->bind();
    readTarget(GL_BGRA);
    target->release();
    return true;
}

bool DownloadGL::packOnCpu(const unsigned char* bgra)
{
    const AVPixelFormat to = m_format == ReadbackLayout::NV12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_UYVY422;
    if (!m_sws) {
        // BT.709, full-range RGB to video range; the chroma of each 2x2 (NV12) or 2x1 (UYVY)
        // block is the block's mean, as the GPU packers take it (RGB input averages pixel
        // pairs, the area filter row pairs).
        m_sws = sws_alloc_context();
        if (!m_sws)
            return false;
        av_opt_set_int(m_sws, "srcw", m_width, 0);
        av_opt_set_int(m_sws, "srch", m_height, 0);
        av_opt_set_int(m_sws, "src_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(m_sws, "dstw", m_width, 0);
        av_opt_set_int(m_sws, "dsth", m_height, 0);
        av_opt_set_int(m_sws, "dst_format", to, 0);
        av_opt_set_int(m_sws, "sws_flags", SWS_AREA | SWS_ACCURATE_RND, 0);
        av_opt_set_int(m_sws, "dst_h_chr_pos", 128, 0);
        av_opt_set_int(m_sws, "dst_v_chr_pos", 128, 0);
        av_opt_set_int(m_sws, "threads", 1, 0);
        if (sws_init_context(m_sws, nullptr, nullptr) < 0) {
            qWarning("DownloadGL: no swscale context for the CPU packing");
            sws_freeContext(m_sws);
            m_sws = nullptr;
            return false;
        }
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(m_sws, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    m_packed.resize(size_t(m_frameSize));
    const uint8_t* src[4] = {bgra, nullptr, nullptr, nullptr};
    const int srcStride[4] = {m_width * 4, 0, 0, 0};
    uint8_t* dst[4] = {m_packed.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {m_width, 0, 0, 0};
    if (to == AV_PIX_FMT_NV12) {
        dst[1] = m_packed.data() + size_t(m_width) * size_t(m_height);
        dstStride[1] = m_width;
    } else {
        dstStride[0] = m_width * 2;
    }
    return sws_scale(m_sws, src, srcStride, 0, m_height, dst, dstStride) == m_height;
}

bool DownloadGL::packFrame(GLFramebufferObject* source)
{
    if (!source->texture()) {
        qWarning("DownloadGL::enqueue: the frame buffer has no texture to read");
        return false;
    }
    GLShaderProgram* program = m_format == ReadbackLayout::NV12 ? &nv12Program
                               : m_format == ReadbackLayout::UYVY ? &uyvyProgram
                                                                   : &uyvaProgram;
    {
        PassState state;
        glViewport(0, 0, m_targetSize.width(), m_targetSize.height());
        glEnable(GL_TEXTURE_2D);
        target->bind();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source->texture());
        // Filtered sampling: the NV12 chroma samples at the corner of each 2x2 block take the
        // block's mean, and a frame packed at another size is scaled smoothly.
        GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        program->bind();
        program->setUniformValue("colorMatrix", colorMatrix);
        program->setUniformValue("image", 0);
        if (m_format == ReadbackLayout::NV12) {
            program->setUniformValue("u_plane_offset", planeOffset);
            program->setUniformValue("width", widthF);
            program->setUniformValue("height", heightF);
            program->setUniformValue("width_i", widthI);
            program->setUniformValue("height_i", heightI);
            program->setUniformValue("height_d2_i", heightHalfI);
            program->setUniformValue("input_height", float(inputHeight));
        } else {
            program->setUniformValue("_MainTex_TexelSize", QVector4D(widthI, heightI, widthF, heightF));
        }
        GpuPasses::count(GpuPasses::Pass::Pack);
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
        program->release();

        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        readTarget(GL_RGBA);
    }
    target->release();
    return true;
}

void DownloadGL::readTarget(GLenum pixelFormat)
{
    setPixelStoreiAlignment(GL_PACK_ALIGNMENT, m_targetSize.width() * 4);
    pack->bind();
    glReadPixels(0, 0, m_targetSize.width(), m_targetSize.height(), pixelFormat, GL_UNSIGNED_BYTE, nullptr);
    pack->release();
}

unsigned char* DownloadGL::data()
{
    QMutexLocker lock(&resourceMutex);
    // The receivers of frames handed out before a rebuild are done with them by now.
    retired.clear();
    if (!ring || !pack || !transferStarted)
        return nullptr;

    const char* bytes = pack->map();
    if (!bytes) {
        qWarning("DownloadGL::data: the pack buffer cannot be mapped");
        return nullptr;
    }
    bool appended = false;
    if (m_cpuPacked) {
        const bool packed = packOnCpu(reinterpret_cast<const unsigned char*>(bytes));
        pack->unmap();
        appended = packed && ring->append(m_packed.data(), m_frameSize);
    } else {
        appended = ring->append(reinterpret_cast<const unsigned char*>(bytes), m_frameSize);
        pack->unmap();
    }
    if (!appended)
        return nullptr;

    QMutexLocker ringLock(ring->mutex());
    if (ring->contiguous() < m_frameSize)
        return nullptr;
    unsigned char* frame = ring->readPointer();
    ring->drop(m_frameSize);
    return frame;
}
