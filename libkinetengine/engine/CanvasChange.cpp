// Applying new project settings to a running engine: the texture manager and the read-back
// managers are rebuilt for the new canvas, the buses reset and the pulse restarted at the new
// rate. The new objects are built before the old ones go, so a rebuild that fails leaves the
// engine rendering on its old canvas.

#include "libkinetengine/engine/KinetEngine.h"

#include "libcommon/timing/PulseTimer.h"
#include "libcommon/timing/RenderAnalysis.h"
#include "libeffect/core/LibEffect.h"
#include "libkinetengine/engine/EngineRules.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/FboFactory.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/readback/DownloadManager.h"
#include "libkinetengine/sources/OutputDelay.h"

#include <QDebug>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

namespace {
constexpr int kPulseStartPolls = 500;
}

bool KinetEngine::canvasChange(const ProjectPreset& preset, bool wait)
{
    {
        QMutexLocker lock(&m_canvasChangeMutex);
        // A second request before the rebuild replaces the first; the settings to fall back to
        // stay those of before the first.
        if (m_canvasChanging.load() == 0)
            m_canvasPrevious = m_projectPreset;
        m_projectPreset = preset;
        m_canvasChanging.store(1);
    }
    if (wait) {
        m_canvasChangeMutex.lock();
        m_canvasChangeMutex.unlock();
    }
    return true;
}

bool KinetEngine::canvasChange()
{
    QMutexLocker frame(&m_canvasChangeMutex);
    qDebug() << "begin KinetEngine::canvasChanging";
    QMutexLocker download(&m_downloadMutex);

    const int width = m_projectPreset.videoOutput()->width;
    const int height = m_projectPreset.videoOutput()->height;
    auto fail = [&](const char* what) {
        qCritical("KinetEngine: canvas change to %dx%d at %.3f fps failed (%s); the engine keeps its %dx%d "
                  "canvas",
                  width, height, m_projectPreset.videoOutput()->frameRate, what,
                  m_canvasPrevious.videoOutput()->width, m_canvasPrevious.videoOutput()->height);
        m_projectPreset = m_canvasPrevious;
        m_canvasChanging.store(0);
        m_canvasChangeFailures.fetch_add(1);
        emit canvasChangeFailed();
        return false;
    };

    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return fail("no current OpenGL context");
    QOpenGLFunctions* gl = context->functions();
    if (width <= 0 || height <= 0)
        return fail("empty canvas");

    const char* vendorText = reinterpret_cast<const char*>(gl->glGetString(GL_VENDOR));
    const char* rendererText = reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER));
    ProjectModel::DeviceInfo* device = m_projectPreset.deviceInfo();
    const QString vendor = QString::fromLatin1(vendorText ? vendorText : "");
    device->gpuVendor = EngineRules::vendorClass(vendor, device->gpuVendor);
    device->vendor = vendor;
    device->renderer = QString::fromUtf8(rendererText ? rendererText : "");

    // A canvas the GPU cannot hold in one texture is refused: scaling it down would hand every
    // output a picture of another size than the operator asked for.
    const int maxTexture = FboFactory::maxTextureSize();
    if (maxTexture > 0 && (width > maxTexture || height > maxTexture)) {
        const QByteArray why = QString("the canvas is larger than the GPU's texture limit of %1x%1")
                                   .arg(maxTexture)
                                   .toUtf8();
        return fail(why.constData());
    }

    // Build the new canvas first.
    GLint maxSamples = 4;
    gl->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = EngineRules::sampleCount(maxSamples, m_projectPreset.processing()->multiSamples);
    auto* textures = new TextureManager(samples);
    if (!textures->initialize(width, height) ||
        (m_projectPreset.projectInfo()->mode == 0 && !textures->createTextures(m_slotCounts, width, height))) {
        delete textures;
        return fail("frame-buffers");
    }
    textures->resizeTempTexture(QSize(width, height));
    gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < TextureManager::MixCount; ++i) {
        if (GLFramebufferObject* fbo = textures->fbos(i)) {
            fbo->bind();
            gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            fbo->release();
        }
    }
    const QList<DownloadManager*> managers = makeDownloadManagers();
    if (managers.isEmpty()) {
        delete textures;
        return fail("read-back managers");
    }

    // Then swap it in.
    {
        QMutexLocker lock(&m_transitionsMutex);
        for (GfxTransition* bus : m_transitions)
            bus->reset();
    }
    if (m_libEffect)
        m_libEffect->reInitialize(QSize(width, height));
    delete m_textureManager;
    m_textureManager = textures;
    EngineServices::setTextureManager(m_textureManager);
    m_samples = samples;
    qDeleteAll(m_downloadManagers);
    m_downloadManagers = managers;
    m_programAheadAsked.store(false, std::memory_order_release); // made again for the new managers

    const double rate = m_projectPreset.videoOutput()->frameRate;
    m_frameStamp.frameRate = rate;
    m_frameStamp.highRate = EngineRules::isHighFrameRate(rate);
    m_frameStamp.phase = 1;
    if (m_renderAnalysis)
        m_renderAnalysis->fps().start();
    m_pulsePeriod = EngineRules::pulsePeriod(rate);
    if (m_pulseTimer) {
        // The pulse stops for the rebuild: the frame after it is one period on.
        m_framePaceRestart.store(true);
        m_pulseTimer->initialize2(this, m_pulsePeriod);
        // A host driving the frames by hand keeps doing so.
        if (!m_manualPulse) {
            for (int i = 0; i < kPulseStartPolls && !m_pulseTimer->isRunning(); ++i)
                QThread::msleep(1);
            if (!m_pulseTimer->isRunning())
                m_pulseTimer->start(QThread::InheritPriority);
        }
    }
    // The output delay holds frames of the canvas: it is rebuilt with it.
    if (m_outputDelay)
        m_outputDelay->setCanvas(width, height, rate);
    m_canvasPrevious = m_projectPreset;
    m_canvasChanging.store(0);
    qDebug() << "end KinetEngine::canvasChanging";
    return true;
}
