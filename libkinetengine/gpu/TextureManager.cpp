#include "libkinetengine/gpu/TextureManager.h"

#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/FboFactory.h"
#include "libkinetengine/gpu/GLTexture.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QtDebug>

#include <algorithm>

TextureManager::TextureManager(int samples) : m_samples(samples) {}

TextureManager::~TextureManager()
{
    for (auto*& fbo : m_mix)
        delete fbo;
    for (auto*& fbo : m_temp)
        delete fbo;
    delete m_titleSamples;
    for (auto*& fbo : m_title)
        delete fbo;
    delete m_sceneSamples;
    delete m_scene;
    for (const QList<GLTexture*>& list : qAsConst(m_slots))
        qDeleteAll(list);
    delete m_transition;
}

int TextureManager::classifyVendor(const QString& vendor)
{
    if (vendor.contains(QLatin1String("ATI")) || vendor.contains(QLatin1String("AMD")))
        return VendorAmd;
    if (vendor.contains(QLatin1String("NVIDIA")))
        return VendorNvidia;
    if (vendor.contains(QLatin1String("Intel")))
        return VendorIntel;
    return VendorOther;
}

GLFramebufferObject* TextureManager::makeSamplesFbo(const QSize& size, const char* what) const
{
    GLFramebufferObjectFormat format;
    format.setSamples(m_samples);
    format.setAttachment(QGLFramebufferObject::CombinedDepthStencil);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA8);
    return FboFactory::makeFbo(size, format, what);
}

bool TextureManager::initialize(int width, int height)
{
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    m_vendor = classifyVendor(QString::fromLatin1(vendor ? vendor : ""));
    const QSize size(width, height);
    resizeSceneSamplesFbo(size);
    bool ok = m_sceneSamples != nullptr;
    for (auto*& fbo : m_mix) {
        delete fbo;
        fbo = FboFactory::makeFbo(size, "TextureManager mix frame-buffer");
        ok = ok && fbo;
    }
    for (auto*& fbo : m_temp) {
        delete fbo;
        fbo = FboFactory::makeFbo(size, "TextureManager temporary frame-buffer");
        ok = ok && fbo;
    }
    if (!ok)
        qCritical("TextureManager: frame-buffers for a %dx%d canvas could not be made", width, height);
    return ok;
}

bool TextureManager::createTextures(const OperationMode& mode, int width, int height)
{
    for (int kind = 1; kind <= 4; ++kind) {
        QList<GLTexture*>& list = m_slots[kind];
        qDeleteAll(list);
        list.clear();
        for (int i = 0; i < mode.slotCount(kind); ++i)
            list.append(nullptr);
    }
    delete m_transition;
    m_transition = new GLTexture();
    if (!m_transition->createFbo(width, height, nullptr, GL_RGBA, GL_RGBA)) {
        qCritical("TextureManager: the %dx%d transition texture could not be made", width, height);
        return false;
    }
    m_transition->setEnableTexture(true);
    return true;
}

GLFramebufferObject* TextureManager::fbos(int index) const
{
    return m_mix[std::clamp(index, 0, MixCount - 1)];
}

quint64 TextureManager::mixDraws(int index) const
{
    return m_mixDraws[std::clamp(index, 0, MixCount - 1)].load();
}

quint64 TextureManager::newStamp()
{
    static std::atomic<quint64> stamps{0};
    return stamps.fetch_add(1) + 1;
}

void TextureManager::noteMixDrawn(int index)
{
    m_mixDraws[std::clamp(index, 0, MixCount - 1)].store(newStamp());
}

GLFramebufferObject* TextureManager::tempFbos(int index) const
{
    return m_temp[std::clamp(index, 0, TempCount - 1)];
}

GLFramebufferObject* TextureManager::titleFbos(int index) const
{
    return m_title[std::clamp(index, 0, TitleCount - 1)];
}

GLFramebufferObject* TextureManager::sceneFbo()
{
    if (!m_scene && m_sceneSamples) {
        m_sceneSize = m_sceneSamples->size();
        m_scene = FboFactory::makeFbo(m_sceneSize, "TextureManager scene frame-buffer");
    }
    return m_scene;
}

void TextureManager::resizeTempTexture(const QSize& size)
{
    const QSize grown(std::max(m_tempSize.width(), size.width()), std::max(m_tempSize.height(), size.height()));
    if (grown == m_tempSize)
        return;
    m_tempSize = grown;
    for (auto*& fbo : m_temp) {
        delete fbo;
        fbo = FboFactory::makeFbo(grown, "TextureManager temporary frame-buffer");
    }
}

void TextureManager::resizeTitleSampleFbo(const QSize& size)
{
    if (size == m_titleSampleSize)
        return;
    m_titleSampleSize = size;
    delete m_titleSamples;
    m_titleSamples = makeSamplesFbo(size, "TextureManager title multisample frame-buffer");
    qDebug() << "resizeTitleSampleFbo :" << size;
}

void TextureManager::resizeTitleFbo(const QSize& size)
{
    if (size == m_titleSize)
        return;
    m_titleSize = size;
    for (auto*& fbo : m_title) {
        delete fbo;
        fbo = FboFactory::makeFbo(size, "TextureManager title frame-buffer");
    }
    qDebug() << "resizeTitleFbo :" << size;
}

void TextureManager::resizeSceneFbo(const QSize& size)
{
    if (size == m_sceneSize)
        return;
    m_sceneSize = size;
    delete m_scene;
    m_scene = FboFactory::makeFbo(size, "TextureManager scene frame-buffer");
    qDebug() << "resize scene fbo :" << size;
}

void TextureManager::resizeSceneSamplesFbo(const QSize& size)
{
    if (size == m_sceneSampleSize)
        return;
    m_sceneSampleSize = size;
    delete m_sceneSamples;
    m_sceneSamples = makeSamplesFbo(size, "TextureManager scene multisample frame-buffer");
    qDebug() << "resize Scene Samples fbo :" << size;
}

GLTexture* TextureManager::texture(int kind, int index) const
{
    const QList<GLTexture*> list = m_slots.value(kind);
    return index >= 0 && index < list.size() ? list.at(index) : nullptr;
}

void TextureManager::setTexture(int kind, int index, GLTexture* texture)
{
    auto it = m_slots.find(kind);
    if (it == m_slots.end() || it->isEmpty())
        return;
    if (index < 0 || index >= it->size()) {
        qWarning("TextureManager::setTexture: slot %d of kind %d does not exist", index, kind);
        return;
    }
    GLTexture*& slot = (*it)[index];
    if (!texture && slot)
        delete slot;
    slot = texture;
}

void TextureManager::blitFramebuffer(GLFramebufferObject* target, const QRect& targetRect,
                                     GLFramebufferObject* source, const QRect& sourceRect,
                                     GLFramebufferObject* intermediate)
{
    if (m_vendor == VendorAmd && intermediate) {
        const QRect whole(0, 0, intermediate->width(), intermediate->height());
        QGLFramebufferObject::blitFramebuffer(intermediate, whole, source, whole, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        QGLFramebufferObject::blitFramebuffer(target, targetRect, intermediate, sourceRect, GL_COLOR_BUFFER_BIT,
                                              GL_NEAREST);
        return;
    }
    if (copiedRowByRow(target, targetRect, source, sourceRect))
        return;
    QGLFramebufferObject::blitFramebuffer(target, targetRect, source, sourceRect, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

bool TextureManager::copiedRowByRow(GLFramebufferObject* target, const QRect& targetRect, GLFramebufferObject* source,
                                    const QRect& sourceRect)
{
    // A software rasteriser copies rows that keep their order as plain memory, but turns a
    // picture upside down by drawing it, each pixel through a shader on the CPU: a 1080p
    // picture costs it about 12 ms of CPU that way against a fraction of a millisecond row by
    // row. So there a copy that only turns a picture of one sample upside down is made as one
    // straight copy per row, the same pixels. The copy needs the rows drawn: the driver finishes
    // the drawing queued before it first, which it would do for the turned copy's draw anyway.
    if (ConversionPaths::current() != ConversionPath::Cpu || !target || !source || !target->isValid() ||
        !source->isValid() || source->format().samples() > 0 || target->format().samples() > 0)
        return false;
    const int width = sourceRect.width();
    const int rows = sourceRect.height();
    if (width <= 0 || rows <= 0 || targetRect.width() != width || targetRect.height() != -rows)
        return false;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions* gl = context ? context->extraFunctions() : nullptr;
    if (!gl)
        return false;
    GLint readBound = 0;
    GLint drawBound = 0;
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBound);
    gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBound);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, source->handle());
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->handle());
    // The rectangles count from the top of each frame buffer, as Qt's blit takes them; GL counts
    // its rows from the bottom. A target taller than the picture (a scene player's texture of
    // another size than the frame buffer the scene is drawn in) gets the picture in its top rows,
    // where its readers look for it. The turned copy takes the source's GL row sourceBottom + r to the
    // target's GL row targetTop - 1 - r.
    const int sx = sourceRect.x();
    const int tx = targetRect.x();
    const int sourceBottom = source->height() - (sourceRect.y() + rows);
    const int targetTop = target->height() - (targetRect.y() - rows);
    for (int r = 0; r < rows; ++r)
        gl->glBlitFramebuffer(sx, sourceBottom + r, sx + width, sourceBottom + r + 1, tx, targetTop - 1 - r,
                              tx + width, targetTop - r, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBound));
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBound));
    return true;
}
