#include "app/inputs/KinetTransition.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/ITornquil.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/io/RccManager.h"
#include "libkinetstudio/media/EngineSourceEditor.h"
#include "libkinetstudio/media/MediaEditor.h"

#include <QFile>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>

using namespace KStudio;

namespace {

// Largest scene document read to look for an alias.
constexpr qint64 MaxSceneBytes = 16 * 1024 * 1024;

const QString StingerAlias = QStringLiteral("STINGER");

std::atomic<double> sharedFrameRate{0.0};

QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

// The scene document of a package, or the file itself when it is no package.
QByteArray sceneDocument(const QString& path)
{
    QByteArray bytes;
    if (RccManager::readEntry(path, QStringLiteral("project/project.scene"), bytes, nullptr))
        return bytes;
    QFile file(path);
    if (file.size() > MaxSceneBytes || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(MaxSceneBytes);
}

MediaPreset presetOf(BaseEditor* object)
{
    if (auto* source = dynamic_cast<EngineSourceEditor*>(object))
        return source->mediaPreset();
    if (auto* media = dynamic_cast<MediaEditor*>(object))
        return media->mediaPreset();
    return MediaPreset();
}

// The source's picture made empty (on the thread whose context drew it): until its next picture
// is uploaded it shows nothing.
void clearPicture(Media* media)
{
    GLTexture* texture = media->texture();
    GLFramebufferObject* fbo = texture ? texture->textureFbo() : nullptr;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!fbo || !context)
        return;
    QOpenGLFunctions* gl = context->functions();
    const GLboolean scissor = gl->glIsEnabled(GL_SCISSOR_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
    fbo->bind();
    gl->glClearColor(0.f, 0.f, 0.f, 0.f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    fbo->release();
    if (scissor)
        gl->glEnable(GL_SCISSOR_TEST);
}

} // namespace

KinetTransition::KinetTransition(MediaPreset& preset) : Kinet(preset, true) {}

KinetTransition::~KinetTransition() = default;

QString KinetTransition::scenePath() const
{
    return const_cast<KinetTransition*>(this)->mediaInfo()->url;
}

double KinetTransition::transitionFrameRate()
{
    return sharedFrameRate.load();
}

bool KinetTransition::loadMedia(bool rescale)
{
    m_changes.fetch_add(1);
    if (!Kinet::loadMedia(rescale))
        return false;
    // Without rescaling the scene keeps its own frames until the bus gives it a speed.
    if (SceneEditor* current = scene())
        setBaseDuration(current->duration());
    return true;
}

bool KinetTransition::isStingerScene(const QString& path)
{
    QXmlStreamReader xml(sceneDocument(path));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Property"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(QLatin1String("id")) == QLatin1String("aliasName") && a.value(QLatin1String("value")) == StingerAlias)
            return true;
    }
    return false;
}

BaseEditor* KinetTransition::firstAlias(const QString& alias) const
{
    SceneEditor* current = scene();
    if (!current)
        return nullptr;
    QList<BaseLayer*> found;
    current->findChildAlias(found, alias);
    for (BaseLayer* layer : found)
        if (auto* object = dynamic_cast<BaseEditor*>(layer))
            return object;
    return nullptr;
}

GLTexture* KinetTransition::texture()
{
    KinetEngine* engine = KinetEngine::instance();
    TextureManager* textures = engine ? engine->textureManager() : nullptr;
    return textures ? textures->transitionTexture() : nullptr;
}

void KinetTransition::decodeVideo()
{
    if (!isLoaded())
        return;
    double rate = sharedFrameRate.load();
    if (rate <= 0.0) {
        // One rate for every scene transition of the run, from the first one drawn.
        double expected = 0.0;
        sharedFrameRate.compare_exchange_strong(expected, videoOutput()->frameRate);
        rate = sharedFrameRate.load();
    }
    if (playState() == ITransition::Playing) {
        // Each frame draws the picture of its own time, stepped to before it is drawn: the frame
        // that starts the take is one frame on from the start, a mixed picture where a cut would
        // show the incoming source (the periods that passed before it belong to the time before
        // the take); later frames step by the periods passed since the frame before, skipping
        // those the engine could not render (all of them, however long it stood still), so that
        // the take lasts its set time and its frame is that of the time since its start.
        KinetEngine* engine = KinetEngine::instance();
        const bool first = m_takeBegins.exchange(false);
        setFramesPassed(first || !engine ? 1 : engine->frameStamp().framesPassed);
        advance(rate);
        // The step past the last frame ends the take: its picture is not shown.
        if (playState() != ITransition::Playing)
            return;
        m_drawEachCall = true;
        drawScene();
        return;
    }
    // A position the T-bar holds: asked at every frame, drawn when its picture changed.
    m_drawEachCall = false;
    m_heldNow = heldPicture(scene());
    drawScene();
}

bool KinetTransition::drawScene()
{
    const bool drawn = Kinet::render(0.0, true);
    if (!drawn)
        return false;
    notePicture();
    GLTexture* target = texture();
    if (target)
        target->notePicture();
    // A held position's picture is remembered as such, with the texture's count that this
    // picture made: another effect's drawing moves it on.
    m_heldDrawn = !m_drawEachCall;
    if (m_heldDrawn) {
        m_heldLast = m_heldNow;
        m_heldLast.texturePictures = target ? target->pictures() : 0u;
    }
    return true;
}

KinetTransition::HeldPicture KinetTransition::heldPicture(SceneEditor* scene)
{
    HeldPicture held;
    held.changes = m_changes.load();
    GLTexture* target = texture();
    held.texture = target;
    held.texturePictures = target ? target->pictures() : 0u;
    LibKinetStudio* library = LibKinetStudio::instance();
    ITornquil* host = library ? library->tornquil() : nullptr;
    if (!scene || !host)
        return held;
    // The input slots the scene's shapes draw (the bus's sources in "A" and "B" among them), as
    // the shapes find them when they paint.
    for (BaseLayer* layer : scene->displayChildren()) {
        auto* shape = dynamic_cast<ShapeEditor*>(layer);
        if (!shape)
            continue;
        const VirtualPreset preset = shape->virtualPreset();
        if (preset.layoutType < 0 || preset.layoutIndex < 0)
            continue;
        HeldPicture::Input input;
        if (Media* source = host->media(preset.layoutType, preset.layoutIndex)) {
            GLTexture* picture = source->texture();
            input.texture = picture;
            if (picture) {
                input.framebuffer = picture->textureFbo();
                input.pictures = picture->pictures();
                input.enabled = picture->enableTexture();
            }
            input.crop = source->renderCropRect();
        }
        held.inputs.push_back(input);
    }
    return held;
}

bool KinetTransition::HeldPicture::Input::operator==(const Input& other) const
{
    return texture == other.texture && framebuffer == other.framebuffer && pictures == other.pictures &&
           enabled == other.enabled && crop == other.crop;
}

bool KinetTransition::HeldPicture::operator==(const HeldPicture& other) const
{
    return changes == other.changes && texture == other.texture && texturePictures == other.texturePictures &&
           inputs == other.inputs;
}

bool KinetTransition::redrawDue(SceneEditor* scene)
{
    if (m_drawEachCall)
        return Kinet::redrawDue(scene) || scene->isAnimation() || scene->isLive();
    return !m_heldDrawn || !(m_heldNow == m_heldLast) ||
           (scene->editorOpen ? pictureStale(scene) : contentStale(scene)) || changesEachRender(scene) ||
           scene->pendingRenders != 0 || updateRequest()[0] > 0;
}

void KinetTransition::render()
{
    // Out of sight, before a take: what its frames draw first (each object's picture, the
    // sources' textures and the programs of their effects) is made here rather than in the
    // take. The start frame leaves out what it does not show (an incoming picture at no
    // opacity, or off the canvas), so the middle frame, where the outgoing and the incoming
    // pictures both show, is drawn first; then the current frame again.
    m_drawEachCall = true;
    SceneEditor* current = scene();
    if (current && current->isAnimation() && endFrame() > startFrame()) {
        const int at = current->currentSceneFrame();
        current->setCurrentSceneFrame((startFrame() + endFrame()) / 2);
        drawScene();
        current->setCurrentSceneFrame(at);
    }
    drawScene();
}

void KinetTransition::setVirtualTexture(int index, Media* source)
{
    QString alias;
    if (index == 0)
        alias = QStringLiteral("A");
    else if (index == 1)
        alias = QStringLiteral("B");
    else
        return;
    m_changes.fetch_add(1);
    QMutexLocker lock(canvasMutex());
    SceneEditor* current = scene();
    if (!current)
        return;
    QList<BaseLayer*> found;
    current->findChildAlias(found, alias);
    for (BaseLayer* layer : found) {
        auto* object = dynamic_cast<BaseEditor*>(layer);
        if (!object)
            continue;
        if (auto* shape = dynamic_cast<ShapeEditor*>(object)) {
            VirtualPreset preset = shape->virtualPreset();
            preset.layoutType = source ? source->layoutType() : -1;
            preset.layoutIndex = source ? source->layoutIndex() : -1;
            shape->setVirtualPreset(preset);
        }
        object->setVisible(source != nullptr);
    }
}

void KinetTransition::setTimeScale(double speed)
{
    m_changes.fetch_add(1);
    Kinet::setTimeScale(speed * videoOutput()->frameRate / 30.0);
}

// Read under the canvas-change mutex, under which the frame loop moves them: a reader on another
// thread waits for the frame being drawn, never sees the frame render() draws out of sight.
int KinetTransition::startFrame()
{
    QMutexLocker lock(canvasMutex());
    SceneEditor* current = scene();
    return current ? current->startSceneFrame() : 0;
}

int KinetTransition::endFrame()
{
    QMutexLocker lock(canvasMutex());
    SceneEditor* current = scene();
    return current ? current->endSceneFrame() : 0;
}

int KinetTransition::currentFrame()
{
    QMutexLocker lock(canvasMutex());
    SceneEditor* current = scene();
    return current ? current->currentSceneFrame() : 0;
}

void KinetTransition::start(bool reverse)
{
    m_direction = reverse;
    SceneEditor* current = scene();
    if (reverse && current && current->currentSceneFrame() == 0)
        current->setCurrentSceneFrame(current->endSceneFrame());
    if (current)
        for (BaseLayer* layer : current->displayChildren())
            if (auto* object = dynamic_cast<BaseEditor*>(layer))
                if (auto* movie = dynamic_cast<Movie*>(object->media())) {
                    // Each frame of the take shows the clip's picture of the take's time, as
                    // it draws the scene's: decoded before the frame takes it.
                    movie->setPicturesOnTime(true);
                    // A take right after the last one may find the rewind's first picture
                    // still being decoded: the clip is sought to its start by time as well,
                    // so that it plays from there whatever that decode leaves.
                    MpegDecoder* decoder = movie->movieDecoder();
                    if (movie->pendingSeekFrames() > 0 || (decoder && decoder->isDecoding()))
                        movie->setSeekTime(0.0);
                }
    m_clipsMoved = true;
    m_takeBegins = true;
    m_changes.fetch_add(1);
    Kinet::play(reverse);
}

void KinetTransition::stop()
{
    m_playState = 0;
    m_changes.fetch_add(1);
    // The frame loop's thread: the clips' last pictures can go at once.
    rewindClips(true);
}

void KinetTransition::rewindClips(bool clearPictures)
{
    // Clips that a take played or the T-bar moved; once rewound they stay so until then.
    if (!m_clipsMoved.exchange(false))
        return;
    SceneManager* document = sceneManager();
    if (!document)
        return;
    // Every clip paused and rewound, its first picture decoded and shown in place of the last
    // one played: the next take opens on it, as the first take after the clip was picked.
    for (SceneEditor* each : document->sceneList())
        for (BaseLayer* layer : each->displayChildren())
            if (auto* object = dynamic_cast<BaseEditor*>(layer))
                if (Media* media = object->media()) {
                    media->pause();
                    media->setSeekFrame(0, true, true);
                    // A take clicked before the first picture is decoded shows none rather than
                    // the last one.
                    if (clearPictures)
                        clearPicture(media);
                }
}

void KinetTransition::showClipsAt(int sceneFrame)
{
    SceneEditor* current = scene();
    if (!current)
        return;
    const double sceneRate = projectFrameRate();
    for (BaseLayer* layer : current->displayChildren()) {
        auto* object = dynamic_cast<BaseEditor*>(layer);
        Media* media = object ? object->media() : nullptr;
        MediaPreset* preset = media ? media->mediaPreset() : nullptr;
        if (!preset)
            continue;
        // The clip's own time at that scene frame, as a frame of the rate its source counts
        // frame requests in (its preset's, 25 without one).
        const double seconds = std::max(0, sceneFrame - object->startFrame()) / sceneRate;
        const double rate = preset->videoOutput()->frameRate > 0.0 ? preset->videoOutput()->frameRate : 25.0;
        m_clipsMoved = true;
        media->setSeekFrame(qRound(seconds * rate), true, false);
    }
}

void KinetTransition::seeking(double seconds, int percent)
{
    QMutexLocker lock(canvasMutex());
    Kinet::setSeekTime(seconds);
    m_positionPercent = percent;
    m_changes.fetch_add(1);
    // The clips show the picture of the bar's time, still paused.
    showClipsAt(currentFrame());
}

void KinetTransition::resetFrame()
{
    m_changes.fetch_add(1);
    QMutexLocker lock(canvasMutex());
    if (SceneEditor* current = scene())
        current->setCurrentSceneFrame(current->startSceneFrame());
    // Clips the T-bar left part way are ready at their start again.
    rewindClips(false);
}

bool KinetTransition::isStinger()
{
    return firstAlias(StingerAlias) != nullptr;
}

bool KinetTransition::setStingerPath(const QString& path)
{
    m_clipOpener.letGo();
    return swapStingerClip(path, nullptr);
}

bool KinetTransition::swapStingerClip(const QString& path, Media* opened)
{
    // Declared before the lock, so that it ends after it: the clip is opened (its file read)
    // with the frame going on, and the clip let go of is closed (its threads joined) once the
    // frame is free again; only the swap waits for the frame.
    SourceSwap swap;
    BaseEditor* object = firstAlias(StingerAlias);
    MediaPreset preset = object ? presetOf(object) : MediaPreset();
    preset.mediaInfo()->url = path;
    // The clip's object is drawn by the frame loop while the bus prepares or plays the effect:
    // it changes between two frames, and never under a take. A change refused opens nothing,
    // and a clip opened on a reader for it is closed as the swap ends.
    if (!object || playState() == ITransition::Playing) {
        if (opened)
            swap.hold(preset, opened);
        return false;
    }
    auto* source = dynamic_cast<EngineSourceEditor*>(object);
    MediaPreset ahead(preset);
    if (source && source->presetAhead(ahead)) {
        // One opened on a reader is the swap's to hand over, or to close when it is not taken.
        if (opened)
            swap.hold(ahead, opened);
        else
            swap.open(ahead);
        opened = nullptr;
    }
    if (opened)
        swap.hold(preset, opened); // nothing takes it: closed as the swap ends
    QMutexLocker lock(canvasMutex());
    if (playState() == ITransition::Playing)
        return false;
    m_stingerPath = path;
    m_changes.fetch_add(1);
    if (source)
        source->setMediaPreset(preset);
    else if (auto* media = dynamic_cast<MediaEditor*>(object))
        media->setMediaPreset(preset);
    return true;
}

KinetTransition::ClipChange KinetTransition::openStingerClip(const QString& path, std::function<void(bool)> done)
{
    m_clipOpener.letGo();
    auto* source = dynamic_cast<EngineSourceEditor*>(firstAlias(StingerAlias));
    MediaPreset ahead = source ? presetOf(source) : MediaPreset();
    ahead.mediaInfo()->url = path;
    // Nothing to open off this thread (no clip, the clip it holds, a kind opened where it is
    // made, a take playing it): changed or refused at once.
    if (!source || path.isEmpty() || playState() == ITransition::Playing || !source->presetAhead(ahead))
        return setStingerPath(path) ? ClipChange::Taken : ClipChange::Refused;
    const bool opening = m_clipOpener.open(ahead, [this, path, done](Media* opened) {
        // The scene is the user-interface thread's: the swap finds its clip object anew.
        const bool taken = swapStingerClip(path, opened);
        if (done)
            done(taken);
    });
    if (!opening)
        return setStingerPath(path) ? ClipChange::Taken : ClipChange::Refused;
    return ClipChange::Opening;
}

double KinetTransition::stingerDuration()
{
    BaseEditor* object = firstAlias(StingerAlias);
    Media* media = object ? object->media() : nullptr;
    return media ? media->duration() : 0.0;
}
