#include "libkinetstudio/media/BaseKinet.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/compositor/GraphicsEffectSlim.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/media/ClipEditor.h"
#include "libkinetstudio/media/ScenePicture.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/audio/linux/AudioRenderSDL.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/MediaRegistry.h"

#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QPainter>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace KStudio;

namespace {

QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

QList<BaseEditor*> displayObjects(SceneEditor* scene)
{
    QList<BaseEditor*> out;
    for (BaseLayer* layer : scene->displayChildren())
        if (auto* object = dynamic_cast<BaseEditor*>(layer))
            out.append(object);
    return out;
}

} // namespace

BaseKinet::BaseKinet(MediaPreset& preset, bool playOnly) : MediaPreset(preset), m_playOnly(playOnly)
{
    m_typeName = QStringLiteral("Scene");
}

BaseKinet::~BaseKinet()
{
    m_loaded = 0;
    if (m_sceneManager) {
        // A studio still showing this document (the program's teardown deletes its sources
        // before the studio window lets go) must not reach the freed document.
        LibKinetStudio* library = LibKinetStudio::instance();
        if (library && library->sceneManager() == m_sceneManager)
            library->setSceneManager(nullptr);
        SceneManager::destorySceneManager(m_sceneManager);
        m_sceneManager = nullptr;
    }
    std::atomic_store(&m_sounds, std::shared_ptr<const SoundSet>());
    m_savedTimings.clear();
}

SceneEditor* BaseKinet::scene() const
{
    return m_sceneManager ? m_sceneManager->currentScene() : nullptr;
}

void BaseKinet::setProjectGeometry()
{
    const int w = videoOutput()->width;
    const int h = videoOutput()->height;
    mediaInfo()->width = w;
    mediaInfo()->height = h;
    setBoundingRect(0, 0, w, h);
    setDuration(mediaInfo()->duration);
    m_bounds = QRect(0, 0, w, h);
}

void BaseKinet::createAudioBuffer()
{
    int bytes = kAudioBytes;
    if (KinetEngine* engine = KinetEngine::instance()) {
        if (AudioMixer* mixer = engine->audioMixer())
            bytes = std::max(bytes, mixer->maxBlockBytes());
        if (AudioRenderSDL* output = engine->audioOutput())
            bytes = std::max(bytes, output->blockBytes());
    }
    if (!m_audioBuffer) {
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
        m_audioBytes = m_audioBuffer ? bytes : 0;
    } else {
        std::memset(m_audioBuffer, 0, size_t(m_audioBytes.load()));
        setAudioBlockBytes(bytes);
    }
}

void BaseKinet::setAudioBlockBytes(int bytes)
{
    if (bytes <= m_audioBytes.load())
        return;
    auto* grown = static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
    if (!grown)
        return;
    unsigned char* old = nullptr;
    {
        KinetEngine* engine = KinetEngine::instance();
        QMutexLocker block(engine && engine->registry() ? engine->registry()->audioMutex() : nullptr);
        old = m_audioBuffer;
        m_audioBuffer = grown;
        m_audioBytes = bytes;
    }
    std::free(old);
}

void BaseKinet::notifyOwners()
{
    forEachOwner([](InitializeCallback* owner) { owner->initializeCallback(); });
}

bool BaseKinet::newScene()
{
    m_enableVideo = true;
    m_enableAudio = true;
    m_manageTimeline = true;
    setProjectGeometry();
    if (!m_sceneManager)
        m_sceneManager = SceneManager::createSceneManager(!m_playOnly);
    m_sceneManager->afterLoadScene();
    m_sceneManager->setSceneMedia(this);
    GraphicsScene::setCanvasSize(QSize(mediaInfo()->width, mediaInfo()->height));
    const QSize canvas = GraphicsScene::canvasSize();
    SceneEditor* made = m_sceneManager->createScene(false, true, QSizeF(canvas));
    m_sceneManager->setCurrentScene(made);
    if (made) {
        if (BaseEditor* parent = made->parentEditor())
            parent->zIndexing();
        made->setCurrentSceneFrame(made->startSceneFrame());
    }
    createAudioBuffer();
    m_baseDuration = made ? made->duration() : 0;
    setTimeScale(1.0);
    m_loaded = 1;
    notifyOwners();
    return true;
}

bool BaseKinet::loadMedia(bool manageTimeline)
{
    m_enableVideo = true;
    m_enableAudio = true;
    m_manageTimeline = manageTimeline;
    if (mediaInfo()->kind != EnumType::MediaScene)
        return false;
    setProjectGeometry();
    if (!m_sceneManager)
        m_sceneManager = SceneManager::createSceneManager(!m_playOnly);
    m_sceneManager->setSceneMedia(this);
    const QString path = mediaInfo()->url;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The shared canvas size is this project's only once its document loaded: a failed load
    // leaves the other scenes of the library as they were.
    const QSize previousCanvas = GraphicsScene::canvasSize();
    GraphicsScene::setCanvasSize(QSize(mediaInfo()->width, mediaInfo()->height));
    if (!readDocument(path)) {
        GraphicsScene::setCanvasSize(previousCanvas);
        return false;
    }
    file.close();

    SceneEditor* chosen = nullptr;
    RootEditor* root = m_sceneManager->rootEditor();
    const QString last = root ? root->lastScene() : QString();
    for (SceneEditor* candidate : m_sceneManager->sceneList())
        if (candidate && candidate->name() == last)
            chosen = candidate;
    if (!chosen && root) {
        const QList<BaseLayer*> children = root->children(AnimationTypes(AnimationAll));
        for (BaseLayer* child : children)
            if ((chosen = dynamic_cast<SceneEditor*>(child)))
                break;
    }
    if (!chosen)
        return false; // a document without a scene plays nothing
    m_sceneManager->setCurrentScene(chosen);
    chosen->setCurrentSceneFrame(chosen->startSceneFrame());
    createAudioBuffer();
    if (m_manageTimeline) {
        m_baseDuration = chosen->duration();
        setTimeScale(1.0);
    }
    m_loaded = 1;
    notifyOwners();
    return true;
}

bool BaseKinet::readDocument(const QString& path)
{
    return m_sceneManager->loadScene(path) == 1;
}

bool BaseKinet::writeDocument()
{
    return m_sceneManager->saveScene(QString());
}

void BaseKinet::forgetTimings()
{
    QMutexLocker lock(canvasMutex());
    m_savedTimings.clear();
    m_loadedFrames.clear();
    m_timeScale = 0.0;
}

void BaseKinet::setTimeScale(double scale)
{
    QMutexLocker lock(canvasMutex());
    if (scale == m_timeScale)
        return;
    m_timeScale = scale;
    SceneEditor* current = scene();
    if (!current)
        return;
    const int D = m_baseDuration;
    const int f = scale > 0.5 ? 1 : 0;
    current->setDuration(qRound(D * scale));
    current->setEndSceneFrame(qRound(D * scale) - f);
    current->setCurrentSceneFrame(frameAfterStretch(qRound(D * scale) - f));
    RootEditor* root = m_sceneManager->rootEditor();
    if (!root || root->sceneType() != 1)
        m_savedTimings.clear();
    if (m_savedTimings.isEmpty()) {
        // Each keyframe's frame at scale 1 is the one it stood on when the player first saw
        // it, which for the scene's own keyframes is the load's setTimeScale(1.0). Objects and
        // keyframes are remembered by their document identities, never by address: the
        // document may delete them, and new ones may take their memory, at any time.
        QHash<QString, int> seen;
        for (BaseEditor* object : displayObjects(current)) {
            if (object->isKeyframeType())
                continue;
            const QString id = object->name();
            if (m_sceneManager->findObjectID(id) != object)
                continue; // not reachable by its identity, so it cannot be followed safely
            ObjectTiming timing{id, D, {}};
            for (BaseLayer* layer : object->keyframes(1, false))
                if (auto* keyframe = dynamic_cast<BaseKeyframeEditor*>(layer)) {
                    const QString keyId = keyframe->name();
                    if (m_sceneManager->findObjectID(keyId) != keyframe)
                        continue;
                    const int frame = m_loadedFrames.value(keyId, keyframe->keyframe());
                    seen.insert(keyId, frame);
                    timing.keyframes.append(KeyframeTiming{keyId, frame});
                }
            m_savedTimings.append(timing);
        }
        m_loadedFrames = seen;
    }
    // Timings whose object or keyframe the document no longer holds are dropped.
    for (auto timing = m_savedTimings.begin(); timing != m_savedTimings.end();) {
        BaseEditor* object = m_sceneManager->findObjectID(timing->object);
        if (!object) {
            timing = m_savedTimings.erase(timing);
            continue;
        }
        object->setEndFrame(qRound(timing->duration * scale) - f);
        for (auto k = timing->keyframes.begin(); k != timing->keyframes.end();) {
            auto* keyframe = dynamic_cast<BaseKeyframeEditor*>(m_sceneManager->findObjectID(k->keyframe));
            if (!keyframe) {
                m_loadedFrames.remove(k->keyframe);
                k = timing->keyframes.erase(k);
                continue;
            }
            keyframe->setKeyframe(qRound(k->frame * scale));
            ++k;
        }
        ++timing;
    }
}

bool BaseKinet::decodeVideo(const TimeStamp* stamp)
{
    if (!m_loaded.load())
        return false;
    const int w = mediaInfo()->width;
    const int h = mediaInfo()->height;
    if (!m_texture || m_texture->width() != w || m_texture->height() != h) {
        delete m_texture;
        m_texture = new GLTexture;
        m_texture->createFbo(w, h, nullptr, GL_RGBA, GL_RGBA);
        m_texture->setEnableTexture(true);
        if (m_sceneManager)
            m_sceneManager->sceneFrameBuffer = m_texture->textureFbo();
    }
    setFramesPassed(stamp ? stamp->framesPassed : 1);
    return render(stamp ? stamp->frameRate : 0.0, false);
}

BaseKinet::DrawnPicture BaseKinet::pictureOf(SceneEditor* scene) const
{
    const GraphicsScene* canvas = scene ? scene->graphicsScene() : nullptr;
    return DrawnPicture{m_texture, scene, scene ? scene->currentSceneFrame() : -1, canvas ? canvas->changes() : 0u,
                        ScenePicture::contentPictures(scene)};
}

bool BaseKinet::contentStale(SceneEditor* scene) const
{
    const DrawnPicture now = pictureOf(scene);
    return now.texture != m_drawn.texture || now.scene != m_drawn.scene || now.frame != m_drawn.frame ||
           now.content != m_drawn.content;
}

bool BaseKinet::pictureStale(SceneEditor* scene) const
{
    const GraphicsScene* canvas = scene ? scene->graphicsScene() : nullptr;
    return contentStale(scene) || (canvas ? canvas->changes() : 0u) != m_drawn.changes;
}

bool BaseKinet::changesEachRender(SceneEditor* scene) const
{
    KinetEngine* engine = KinetEngine::instance();
    return ScenePicture::changesEachRender(scene, engine ? engine->libEffect() : nullptr);
}

bool BaseKinet::redrawDue(SceneEditor* scene)
{
    return pictureStale(scene) || changesEachRender(scene) || scene->isVirtualTexture() || scene->transitionPreview ||
           scene->pendingRenders != 0 || updateRequest()[0] > 0;
}

bool BaseKinet::render(double fps, bool)
{
    SceneEditor* current = scene();
    if (!current)
        return false;
    int* refresh = updateRequest();
    KinetEngine* engine = KinetEngine::instance();
    TextureManager* textures = engine ? engine->textureManager() : nullptr;
    GLFramebufferObject* samples = textures ? textures->sceneSamplesFbo() : nullptr;
    GLTexture* target = texture();
    // What the picture shows is taken before it is drawn: a change that comes while it is
    // drawn makes the next frame draw again.
    const DrawnPicture picture = pictureOf(current);
    const bool due = samples && target && target->textureFbo() && redrawDue(current);
    // An animation's objects take their keyframes' values at the frame; a frame that draws
    // nothing has nothing to apply them for.
    if (current->isAnimation() && due) {
        const int frame = current->currentSceneFrame();
        for (BaseEditor* object : displayObjects(current))
            object->render(frame, 1, false, refresh[0] > 0);
    }
    if (due) {
        const int sw = samples->width();
        const int sh = samples->height();
        samples->bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        samples->release();
        current->setEnableEffect(true);
        // A document that is only played is drawn nowhere else: its objects' compositing is
        // switched on only where this frame needs it (an edited one keeps the editor's).
        if (m_playOnly)
            GraphicsEffectSlim::enableWhereNeeded(current);
        if (QGraphicsScene* canvas = current->graphicsScene()) {
            const QSize size = GraphicsScene::canvasSize();
            QPainter painter(samples);
            canvas->render(&painter, QRectF(0, 0, sw, sh), QRectF(0, 0, size.width(), size.height()),
                           Qt::KeepAspectRatio);
            painter.end();
        }
        textures->blitFramebuffer(target->textureFbo(), QRect(0, sh, sw, -sh), samples, QRect(0, 0, sw, sh),
                                  textures->tempFbos(0));
        if (current->pendingRenders > 0)
            --current->pendingRenders;
        m_drawn = picture;
        m_sceneManager->sceneFramesDrawn.fetch_add(1);
    }
    // The studio's window draws a copy of the picture (the part of the frame buffer the scene
    // is drawn into), never the frame buffer itself: made while the studio shows the scene; a
    // copy that found none free at its frame is made at a later one.
    // A copy the driver has not finished by now is published as soon as it has, not at the
    // next frame. One it finished at once (a software rasteriser's often is) is told to the
    // window now, inside the frame: the window uploads it while the frame mixes, rather than
    // hearing of it only once the frame's read-backs are done.
    if (current->editorOpen && samples && target && target->textureFbo()) {
        KStudio::PictureExchange& exchange = m_sceneManager->scenePicture;
        const int publishedBefore = exchange.published();
        exchange.offer(target->textureFbo(), m_sceneManager->sceneFramesDrawn.load(),
                       QRect(0, 0, samples->width(), samples->height()));
        if (engine && exchange.published() != publishedBefore)
            engine->tellPicturesPublished();
        if (engine && exchange.reading())
            engine->publishReadWhenDone();
    }
    if (refresh[0] > 0)
        --refresh[0];
    publishSounds(current);
    if (playState() == 2 && fps > 0)
        step(current, fps);
    return due;
}

int BaseKinet::publishReads()
{
    return m_sceneManager ? m_sceneManager->scenePicture.collect() : 0;
}

void BaseKinet::advance(double fps)
{
    SceneEditor* current = scene();
    if (current && playState() == 2 && fps > 0)
        step(current, fps);
}

void BaseKinet::step(SceneEditor* current, double fps)
{
    auto position = [&](double seconds) {
        m_playStatus.forEach([seconds](IPlayStatusCallback* c) { c->positionCallback(seconds, false); });
    };
    auto ended = [&] { m_playStatus.forEach([](IPlayStatusCallback* c) { c->endPlayCallback(); }); };
    // Frames skipped by a busy engine are stepped over. A step that reaches the end frame draws
    // it; one that passes it ends play at once, standing on the end frame: the time after the
    // end frame's has come, and drawing the end frame first would make play a frame longer
    // than its time (a take on a slow machine by a whole slow frame).
    const int frames = m_framesPassed;
    if (current->isAnimation()) {
        const int frame = current->currentSceneFrame();
        if (!m_playReverse.load()) {
            const int end = current->endSceneFrame();
            if (frame + frames <= end) {
                current->setCurrentSceneFrame(frame + frames);
                position((frame + frames) / fps);
            } else {
                if (frame < end) {
                    current->setCurrentSceneFrame(end);
                    position(end / fps);
                }
                stop();
                ended();
            }
        } else {
            const int start = current->startSceneFrame();
            if (frame - frames >= start) {
                current->setCurrentSceneFrame(frame - frames);
                position((frame - frames) / fps);
            } else {
                if (frame > start) {
                    current->setCurrentSceneFrame(start);
                    position(start / fps);
                }
                stop();
                ended();
            }
        }
    } else if (duration() > m_elapsed) {
        m_elapsed += frames / fps;
        position(m_elapsed);
    } else {
        stop();
        m_elapsed = 0.0;
        ended();
    }
}

void BaseKinet::publishSounds(SceneEditor* current)
{
    // Gathered into a buffer kept across frames; a new snapshot is made only when the set
    // changed, so a steady scene allocates nothing per frame.
    std::vector<Media*>& sources = m_gathering;
    sources.clear();
    bool anySource = false;
    for (BaseLayer* layer : current->displayChildren()) {
        auto* object = dynamic_cast<BaseEditor*>(layer);
        Media* source = object ? object->media() : nullptr;
        if (!source)
            continue;
        anySource = true;
        if (object->isSound() && std::find(sources.begin(), sources.end(), source) == sources.end())
            sources.push_back(source);
    }
    addSounds(current, sources);
    const bool gather = playState() == 2 || mediaInfo()->live || current->isLive() || anySource ||
                        current->isVirtualTexture();
    const std::shared_ptr<const SoundSet> published = std::atomic_load(&m_sounds);
    if (published && published->gather == gather && published->sources == sources)
        return;
    auto set = std::make_shared<SoundSet>();
    set->gather = gather;
    set->sources = sources;
    std::atomic_store(&m_sounds, std::shared_ptr<const SoundSet>(std::move(set)));
}

void BaseKinet::decodeAudio(int bytes)
{
    if (!scene() || !m_audioBuffer || bytes <= 0)
        return;
    const int capacity = m_audioBytes.load();
    std::memset(m_audioBuffer, 0, size_t(capacity));
    const std::shared_ptr<const SoundSet> sounds = std::atomic_load(&m_sounds);
    if (!sounds || !sounds->gather) {
        m_mixedSources = 0;
        return;
    }
    // Only sources the engine still lists: one given back meanwhile is skipped (the engine
    // deletes a source only once the audio block in progress has ended).
    KinetEngine* engine = KinetEngine::instance();
    const QList<Media*> listed = engine && engine->registry() ? engine->registry()->mediaList() : QList<Media*>();
    int mixed = 0;
    for (Media* source : sounds->sources) {
        if (!listed.contains(source))
            continue;
        unsigned char* from = source->audioBuffer();
        if (!from)
            continue;
        int sourceBytes = kSourceAudioBytes;
        if (auto* player = dynamic_cast<BaseKinet*>(source))
            sourceBytes = player->audioBufferBytes();
        const int n = std::min({bytes, capacity, sourceBytes});
        SDL_MixAudioFormat(m_audioBuffer, from, AUDIO_S16LSB, Uint32(n), source->volume());
        ++mixed;
    }
    m_mixedSources = mixed;
    if (AudioMonitor* monitor = audioMonitor())
        monitor->processing(m_audioBuffer, unsigned(std::min(bytes, capacity)));
}

void BaseKinet::play(bool reverse)
{
    m_playReverse = reverse;
    if (playState() == 2)
        return;
    SceneEditor* current = scene();
    if (current) {
        if (m_manageTimeline && current->currentSceneFrame() == current->endSceneFrame())
            current->setCurrentSceneFrame(0);
        for (BaseEditor* object : displayObjects(current))
            startMedia(object);
    }
    m_playState = 2;
}

void BaseKinet::startMedia(BaseEditor* object)
{
    if (object->editorType() == 206)
        if (auto* clip = dynamic_cast<ClipEditor*>(object))
            clip->play();
}

void BaseKinet::startEntered(BaseEditor* object)
{
    SceneEditor* current = scene();
    if (!object || !current || playState() != 2 || object->sceneEditor() != current)
        return;
    startMedia(object);
}

void BaseKinet::pause()
{
    m_playState = 1;
}

void BaseKinet::stop()
{
    m_playState = 0;
}

void BaseKinet::addPlayStatusCallback(IPlayStatusCallback* callback)
{
    m_playStatus.add(callback);
}

void BaseKinet::removePlayStatusCallback(IPlayStatusCallback* callback)
{
    m_playStatus.remove(callback);
}

bool BaseKinet::setCurrentScene(const QString& name)
{
    if (!m_sceneManager)
        return false;
    for (SceneEditor* candidate : m_sceneManager->sceneList()) {
        if (!candidate || candidate->name() != name)
            continue;
        m_sceneManager->setCurrentScene(candidate);
        candidate->setCurrentSceneFrame(candidate->startSceneFrame());
        // A player on air only plays: its file (perhaps a template or a package) stays as it is.
        return m_playOnly ? true : saveScene();
    }
    return false;
}

bool BaseKinet::saveScene()
{
    if (!m_sceneManager)
        return false;
    const double scale = m_timeScale;
    setTimeScale(1.0);
    const bool saved = writeDocument();
    setTimeScale(scale);
    return saved;
}
