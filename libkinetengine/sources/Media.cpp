/*
 * Holds what a media source shares with the rest of the engine: its texture and effect chain, its
 * owners, users and decode callbacks, an audio monitor made on demand, one recording and the
 * outputs. A recording runs from startRecording() to stopRecording(), and recordMutex covers the
 * encoder and its frame buffer, so frames arriving on another thread cannot meet an encoder being
 * deleted. Data for the outputs takes a separate path through m_outputManager. m_listMutex guards
 * the user list and the making of the monitor.
 */
#include "libkinetengine/sources/Media.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/util/Utility.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/model/BaseEffect.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/outputs/EncoderMaker.h"
#include "libkinetengine/outputs/OutputManager.h"

#include "libcommon/presets/ProjectPreset.h"

#include <QDebug>
#include <QMatrix4x4>
#include <QMutexLocker>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

const char* const kDefaultEffects[] = {"BrightnessContrast", "HueSaturation", "Levels"};

struct KindName {
    int kind;
    const char* name;
};

const KindName kTypeNames[] = {
    {1, "MediaCapture"},        {4, "MediaDeckLink"},
    {8, "MediaDisplayCapture"}, {16, "MediaWindowCapture"},
    {32, "MediaGameCapture"},   {64, "MediaMovie"},
    {128, "MediaImage"},        {256, "MediaAudio"},
    {512, "MediaKinet"},        {1024, "MediaKinetTemplate"},
    {2048, "MediaRemoteStream"}, {4096, "MediaNdiStream"},
    {8192, "MediaWebBrowser"},  {16384, "MediaChatting"},
    {65536, "MediaAja"},
};

// A variant that holds no EffectModel gives a default one, so callers always get a usable value.
EffectModel modelOf(BaseEffect* effect)
{
    const QVariant variant = effect->effectModel();
    if (variant.canConvert<EffectModel>())
        return variant.value<EffectModel>();
    return EffectModel();
}

} // namespace

Media::Media()
{
    if (LibEffect* library = EngineServices::libEffect()) {
        // An effect the library lacks still gets a default model, so positions stay fixed: Levels
        // is at index 2 even if HueSaturation is not found. Without a library the list stays
        // empty.
        for (const char* name : kDefaultEffects) {
            if (BaseEffect* effect = library->findEffect(QString::fromLatin1(name)))
                m_effectModels.append(modelOf(effect));
            else
                m_effectModels.append(EffectModel());
        }
    }
    m_crop = QRect(0, 0, 0, 0);
    m_outputManager = new OutputManager(this);
}

Media::~Media()
{
    {
        // Taking the lock waits for an enqueueVideo() or enqueueAudio() in progress before its
        // encoder is deleted. The block ends the lock before the rest is torn down.
        QMutexLocker lock(&recordMutex);
        m_recording.store(false, std::memory_order_release);
        delete recordEncoder;
        recordEncoder = nullptr;
        recordQueue.clear();
        recordQueue.shrink_to_fit();
    }
    delete m_outputManager;
    m_outputManager = nullptr;
    delete m_texture;
    m_texture = nullptr;
    delete m_audioMonitor.exchange(nullptr);
    // Released with free(), so whatever fills m_audioBuffer must allocate it with malloc() or its
    // relatives, not new[].
    std::free(m_audioBuffer);
    m_audioBuffer = nullptr;
}

void Media::ecodingStatus(IEncoder*, EncoderResult) {}

// These playback calls have neutral bodies: both decodeVideo() forms report false and the others
// do nothing.
bool Media::decodeVideo(const TimeStamp*) { return false; }
bool Media::decodeVideo(int, double, VideoQueue*, int&, bool) { return false; }
void Media::decodeAudio(int) {}
void Media::play(bool) {}
void Media::pause() {}
void Media::stop() {}
void Media::setSeekTime(double) {}
void Media::setSeekFrame(int, bool, bool) {}
void Media::setMarkIn(double) {}
void Media::setMarkOut(double) {}

void Media::addCallback(IDecodedCallback* callback)
{
    m_decoded.add(callback);
}

void Media::removeCallback(IDecodedCallback* callback)
{
    m_decoded.remove(callback);
}

void Media::forEachOwner(const std::function<void(InitializeCallback*)>& call)
{
    m_owners.forEach(call);
}

// Resets the render crop to the whole rectangle. Margins set earlier stay in m_crop but are not
// applied again here, so setCrop() has to follow a change of bounds.
void Media::setBoundingRect(int x, int y, int w, int h)
{
    m_boundingRect = QRect(x, y, w, h);
    m_renderCropRect = m_boundingRect;
}

// The QRect serves as four edge distances, not as an area. With bounds of 0, 0, 1920, 1080,
// right() is 1919, so left and right margins of 100 put the edges at 100 and 1819, a width of
// 1720.
void Media::setCrop(const QRect& margins)
{
    m_crop = margins;
    m_renderCropRect.setLeft(margins.left());
    m_renderCropRect.setTop(margins.top());
    m_renderCropRect.setRight(m_boundingRect.right() - margins.right());
    m_renderCropRect.setBottom(m_boundingRect.bottom() - margins.bottom());
}

QPixmap Media::snapshot(const QSize&) const { return QPixmap(); }

bool Media::enableChromakey() const
{
    for (const EffectModel& model : m_effectModels) {
        if (model.effectName() == QLatin1String("Chromakey") && const_cast<EffectModel&>(model).isEnabled())
            return true;
    }
    return false;
}

// Runs the enabled effects in list order, drawing back and forth between two temporary frame
// buffers. The picture is read from temporary buffer 0 and the result ends there too. Without a
// texture, a library or an enabled effect nothing is drawn.
void Media::applyEffect()
{
    GLTexture* picture = texture();
    LibEffect* library = EngineServices::libEffect();
    if (!picture || !picture->textureFbo() || !library)
        return;
    // The chain points into m_effectModels, so that list must not change until the loop is done.
    QList<const EffectModel*> chain;
    for (EffectModel& model : m_effectModels) {
        if (model.isEnabled())
            chain.append(&model);
    }
    if (chain.isEmpty())
        return;
    GLFramebufferObject* t0 = picture->tempTextureFbo(0);
    GLFramebufferObject* t1 = picture->tempTextureFbo(1);
    if (!t0 || !t1)
        return;
    const int W = t0->width();
    const int H = t0->height();
    const int w = picture->textureFbo()->width();
    const int h = picture->textureFbo()->height();
    glViewport(0, 0, W, H);
    QMatrix4x4 matrix;
    // Maps pixels to clip space with y turned over: x from 0 to W becomes -1 to 1, and y from 0 to
    // H becomes 1 to -1.
    matrix.scale(2.0f / W, -2.0f / H, 1.0f);
    matrix.translate(-W / 2.0f, -H / 2.0f);
    // The picture may be smaller than the temporary buffer and sits at its high y end: with H 1088
    // and h 1080 the rectangle starts at y 8.
    const QRect r(0, H - h, w, h);

    GLFramebufferObject* source = t0;
    GLFramebufferObject* target = t1;
    for (int i = 0; i < chain.size(); ++i) {
        target->bind();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        library->effect(target, source, nullptr, r, r, matrix, *chain.at(i), 0.0, 0.0);
        target->release();
        // No swap follows the last effect, so target still names the buffer with the result. Three
        // effects go 0 to 1, 1 to 0, 0 to 1 and need the copy below; two end in buffer 0.
        if (chain.size() > 1 && i + 1 < chain.size())
            std::swap(source, target);
    }
    // An even chain ends in temporary frame-buffer 0 already; blitting it onto itself would
    // read and write the same pixels.
    if (target != t0)
        QGLFramebufferObject::blitFramebuffer(t0, r, target, r, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

QString Media::typeNameOfKind(int kind)
{
    // Kinds are compared for equality, not as a mask, so a combination of bits or an unlisted kind
    // gives an empty string.
    for (const KindName& entry : kTypeNames) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

const QString& Media::typeName()
{
    // The name is looked up until one is found and then kept. An empty result, as when there is no
    // preset yet, is tried again on the next call.
    if (m_typeName.isEmpty()) {
        if (MediaPreset* preset = mediaPreset())
            m_typeName = typeNameOfKind(preset->mediaInfo()->kind);
    }
    return m_typeName;
}

void Media::addRef(InitializeCallback* owner)
{
    m_owners.add(owner);
    m_refCount.fetch_add(1, std::memory_order_acq_rel);
}

void Media::removeRef(InitializeCallback* owner)
{
    // A source thread may be calling the owner right now: the owner may be freed as soon as
    // this returns. A call on this very thread (the owner giving its reference back from
    // inside the call) is not waited for.
    if (owner)
        m_owners.remove(owner);
    // The count drops even for a null owner, so each call must match one addRef().
    m_refCount.fetch_sub(1, std::memory_order_acq_rel);
}

bool Media::hasOwner(InitializeCallback* owner) const
{
    return owner && m_owners.contains(owner);
}

// Returns a copy, so the caller can walk it without holding the lock while users come and go.
QList<void*> Media::users()
{
    QMutexLocker lock(&m_listMutex);
    return m_users;
}

void Media::addUser(void* user)
{
    QMutexLocker lock(&m_listMutex);
    m_users.append(user);
}

void Media::removeUser(void* user)
{
    QMutexLocker lock(&m_listMutex);
    // Removes a single entry: a user added twice has to be removed twice.
    m_users.removeOne(user);
}

// A texture of the right size is kept and no owner is told. Otherwise the old one is deleted
// first, so pointers to it are invalid from then on. If creation fails, m_texture is null and the
// next call tries again.
bool Media::fitTexture(int width, int height)
{
    if (m_texture && m_texture->width() == width && m_texture->height() == height)
        return true;
    delete m_texture;
    m_texture = new GLTexture();
    if (!m_texture->createFbo(width, height, nullptr, GL_RGBA, GL_RGBA)) {
        delete m_texture;
        m_texture = nullptr;
        return false;
    }
    m_texture->setEnableTexture(true);
    // Owners are told last, when m_texture is set and ready for them to read.
    forEachOwner([&](InitializeCallback* owner) { owner->textureCreated(this); });
    return true;
}

AudioMonitor* Media::audioMonitor() const
{
    // The usual case takes no lock; the acquire pairs with the release store below, so a monitor
    // seen here is fully built. One that exists is returned even after the last user has gone.
    if (AudioMonitor* monitor = m_audioMonitor.load(std::memory_order_acquire))
        return monitor;
    QMutexLocker lock(&m_listMutex);
    if (m_users.isEmpty())
        return nullptr;
    // Looked up again under the lock, because another thread may have made the monitor since the
    // first look; without this two could be created and one lost.
    AudioMonitor* monitor = m_audioMonitor.load(std::memory_order_acquire);
    if (!monitor) {
        monitor = new AudioMonitor(2, 1.0f, 0.0f);
        m_audioMonitor.store(monitor, std::memory_order_release);
    }
    return monitor;
}

bool Media::enableAudioMixing() const
{
    AudioMonitor* monitor = audioMonitor();
    // With no users and no monitor the defaults apply: mixing on here, headphone and forced output
    // off in the two methods below.
    return monitor ? monitor->enableMixer() : true;
}

bool Media::enableAudioHeadphone() const
{
    AudioMonitor* monitor = audioMonitor();
    return monitor ? monitor->enableHeadphone() : false;
}

bool Media::enableForceOutput() const
{
    AudioMonitor* monitor = audioMonitor();
    return monitor ? monitor->enableForcePgm() : false;
}

int Media::layoutType()
{
    int type = -1;
    bool first = true;
    // The walk over the owners is not cut short, so the exchange lets only the first one answer
    // and later ones are passed over. With no owners the result is -1.
    forEachOwner([&](InitializeCallback* owner) {
        if (std::exchange(first, false))
            type = owner->layoutType();
    });
    return type;
}

int Media::layoutIndex()
{
    int index = -1;
    bool first = true;
    // Same first-owner rule as layoutType(), so both values describe the same owner as long as the
    // list does not change between the calls.
    forEachOwner([&](InitializeCallback* owner) {
        if (std::exchange(first, false))
            index = owner->layoutIndex();
    });
    return index;
}

bool Media::startRecording(CodecPreset* preset)
{
    if (!preset)
        return false;
    QMutexLocker lock(&recordMutex);
    // One recording at a time. An encoder whose start() failed also counts, so stopRecording() is
    // needed before another try.
    if (recordEncoder) {
        qWarning() << "Media::startRecording: a recording of this source exists already";
        return false;
    }
    const int w = width();
    const int h = height();
    const double rate = fps();
    qDebug() << "Media::startRecording" << w << h << rate;
    // The caller's preset is overwritten with the source's own size and rate, and it keeps these
    // values even if the encoder then fails to initialize.
    preset->videoCodec()->width = w;
    preset->videoCodec()->height = h;
    preset->videoCodec()->frameRate = rate;
    preset->videoCodec()->field = 0;
    preset->videoOutput()->width = w;
    preset->videoOutput()->height = h;
    preset->videoOutput()->frameRate = rate;
    IEncoder* encoder = EncoderMaker::make();
    if (!encoder->initialize(this, preset, false)) {
        delete encoder;
        return false;
    }
    recordEncoder = encoder;
    if (!encoder->start())
        return false; // kept until stopRecording, receiving nothing
    // Raised only once the encoder runs; until then enqueueVideo() and enqueueAudio() drop what
    // they are given.
    m_recording.store(true, std::memory_order_release);
    return true;
}

void Media::stopRecording()
{
    QMutexLocker lock(&recordMutex);
    m_recording.store(false, std::memory_order_release);
    delete recordEncoder;
    recordEncoder = nullptr;
    // The buffer must be empty again, because enqueueVideo() takes its size from the first frame
    // it finds it empty for.
    recordQueue.clear();
    recordQueue.shrink_to_fit();
}

void Media::enqueueVideo(unsigned char* data, int w, int h, int format)
{
    if (!data)
        return;
    // The flag and the encoder are tested under the lock, so neither can change before the frame
    // has been passed on.
    QMutexLocker lock(&recordMutex);
    if (!m_recording.load(std::memory_order_acquire) || !recordEncoder)
        return;
    const int size = Utility::calculateBufferSize(w, h, format);
    if (size <= 0)
        return;
    // The first frame fixes the buffer's size for the whole recording. If it takes 1000 bytes, a
    // later frame of 800 is copied and one of 1200 is dropped.
    if (recordQueue.empty())
        recordQueue.assign(static_cast<size_t>(size), 0);
    if (static_cast<size_t>(size) > recordQueue.size())
        return; // larger than the frames the recording was started with
    // data must hold at least the computed size. The encoder is given this copy, not the caller's
    // memory, and the next frame overwrites it.
    std::memcpy(recordQueue.data(), data, static_cast<size_t>(size));
    recordEncoder->enqueueVideo(recordQueue.data(), w, h, format);
}

void Media::enqueueAudio(unsigned char* data, int size)
{
    if (!data || size <= 0)
        return;
    QMutexLocker lock(&recordMutex);
    // Audio is not buffered here: the encoder gets the caller's pointer directly, still under the
    // lock.
    if (m_recording.load(std::memory_order_acquire) && recordEncoder)
        recordEncoder->enqueueAudio(data, size);
}

// The output calls only forward to m_outputManager, which lives from constructor to destructor.
// They take no lock here and do not depend on a recording.
bool Media::isOutput(int kinds) { return m_outputManager->isOutput(kinds); }
bool Media::startOutput(int kind, CodecPreset* preset) { return m_outputManager->startOutput(kind, preset); }
void Media::stopOutput(int kind) { m_outputManager->stopOutput(kind); }

void Media::enqueueVideoData(unsigned char* data, int size, int w, int h, int format)
{
    m_outputManager->enqueueVideo(data, size, w, h, format);
}

void Media::enqueueAudioData(unsigned char* data, int size) { m_outputManager->enqueueAudio(data, size); }
