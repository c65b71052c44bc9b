/*
 * Plays a scene project as a media source and keeps its timing, its media and its file in step.
 * Loading stretches the scenes from 30 frames a second to the project's rate, and seeking and
 * duration convert between seconds and frames at that same rate. The play controls set m_playState
 * and pass the command on to the media of the scenes' objects, which are reached through
 * displayObjects(). A scene switch pauses and rewinds all media, swaps scene and timing under the
 * engine's canvas-change mutex, then starts the new scene's media. Successful reads and writes
 * record the file's time and size, against which fileChangedOnDisk() compares.
 */
#include "app/inputs/Kinet.h"

#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SceneFiles.h"
#include "app/inputs/SceneLoadFailures.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>

using namespace KStudio;

namespace {

// The shape kinds that can show a slot (Shape, RectangleShape, EllipseShape, PolygonShape).
constexpr int FirstShapeKind = 103;
constexpr int LastShapeKind = 106;

// Null when there is no engine. A QMutexLocker given null locks nothing, so callers need no check
// of their own.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

// Children that are layers but not BaseEditor objects are left out, and a null scene gives an
// empty list.
QList<BaseEditor*> displayObjects(SceneEditor* scene)
{
    QList<BaseEditor*> out;
    if (!scene)
        return out;
    for (BaseLayer* layer : scene->displayChildren())
        if (auto* object = dynamic_cast<BaseEditor*>(layer))
            out.append(object);
    return out;
}

} // namespace

Kinet::Kinet(MediaPreset& preset, bool transition) : BaseKinet(preset, transition), m_transition(transition)
{
    m_typeName = QStringLiteral("MediaKinet");
}

Kinet::~Kinet()
{
    m_life.reset();
}

// Tries each source in turn and skips a rate of zero or less. The final 30.0 keeps the result
// above zero, which duration() relies on when it divides by it.
double Kinet::projectFrameRate() const
{
    if (ProjectManager* project = ProjectManager::instance())
        if (project->projectPreset()->videoOutput()->frameRate > 0)
            return project->projectPreset()->videoOutput()->frameRate;
    if (KinetEngine* engine = KinetEngine::instance())
        if (engine->projectPreset()->videoOutput()->frameRate > 0)
            return engine->projectPreset()->videoOutput()->frameRate;
    const double own = const_cast<Kinet*>(this)->videoOutput()->frameRate;
    return own > 0 ? own : 30.0;
}

bool Kinet::loadMedia(bool rescale)
{
    // Only a scene file that cannot be opened is reported; one that opens but fails to load just
    // returns false.
    if (!BaseKinet::loadMedia(rescale)) {
        const QString path = mediaInfo()->url;
        // A preset that names no file has nothing to tell.
        if (mediaInfo()->kind == EnumType::MediaScene && !path.isEmpty() && !QFile(path).open(QIODevice::ReadOnly))
            SceneLoadFailures::report(path);
        return false;
    }
    // A project at 60 frames a second gives a scale of 2.0, one at 30 leaves the scene's own
    // timing.
    if (rescale)
        setTimeScale(projectFrameRate() / 30.0);
    // A fresh token for each successful load: pointers guarded by the token of an earlier load
    // expire here.
    m_life = std::make_shared<int>(0);
    return true;
}

bool Kinet::readDocument(const QString& path)
{
    const bool read = SceneFiles::instance()->read(sceneManager(), path);
    if (read)
        noteFileState();
    return read;
}

bool Kinet::writeDocument()
{
    const bool saved = SceneFiles::instance()->save(sceneManager(), QString());
    if (saved)
        noteFileState();
    return saved;
}

void Kinet::noteFileState()
{
    const QFileInfo file(SourcePath::of(*mediaPreset()));
    m_fileModified = file.lastModified();
    // No real file has size -1, so a file that appears after being noted as missing counts as
    // changed.
    m_fileSize = file.exists() ? file.size() : -1;
}

bool Kinet::fileChangedOnDisk()
{
    const QFileInfo file(SourcePath::of(*mediaPreset()));
    // A deleted or unreachable file is not a change, as there is nothing to read again.
    if (!file.exists())
        return false;
    return file.lastModified() != m_fileModified || file.size() != m_fileSize;
}

bool Kinet::redrawDue(SceneEditor* scene)
{
    // A new texture starts empty: it is painted whatever else holds; so is another scene or
    // frame (a playing animation), and a new picture of what an object shows (a clip's frame, a
    // clock's text). A scene open in the studio is painted when the editor changed it too; the
    // program's own changes of a scene ask for a render.
    return (scene->editorOpen ? pictureStale(scene) : contentStale(scene)) || changesEachRender(scene) ||
           scene->isVirtualTexture() || scene->pendingRenders != 0 || updateRequest()[0] > 0;
}

int Kinet::frameAfterStretch(int endFrame) const
{
    // With the position at 25 and a stretched end frame of 250 this is 62.5, rounded to frame 63.
    return qRound(m_positionPercent.load() * endFrame / 100.0);
}

void Kinet::addSounds(SceneEditor* scene, std::vector<Media*>& sources)
{
    MediaManager* inputs = MediaManager::instance();
    if (!inputs)
        return;
    for (BaseEditor* object : displayObjects(scene)) {
        const int kind = object->editorType();
        if (kind < FirstShapeKind || kind > LastShapeKind)
            continue;
        auto* shape = dynamic_cast<ShapeEditor*>(object);
        if (!shape)
            continue;
        const VirtualPreset preset = shape->virtualPreset();
        MediaGroup* slot = inputs->itemOfType(preset.layoutType, preset.layoutIndex);
        if (!slot)
            continue;
        MediaPreset* played = slot->mediaPreset();
        Media* source = slot->media();
        // A slot that plays a scene itself adds nothing: its sound would come twice or loop.
        if (!source || !played || played->mediaInfo()->kind == EnumType::MediaScene || !slot->audioBuffer() ||
            !slot->enableAudioMixing())
            continue;
        // Two shapes showing the same slot yield the same Media pointer, which is added once;
        // sources already in the caller's list are not repeated either.
        if (std::find(sources.begin(), sources.end(), source) == sources.end())
            sources.push_back(source);
    }
}

void Kinet::pauseAllMedia(bool rewind)
{
    SceneManager* document = sceneManager();
    if (!document)
        return;
    for (SceneEditor* scene : document->sceneList())
        for (BaseEditor* object : displayObjects(scene)) {
            Media* media = object->media();
            if (!media)
                continue;
            if (rewind) {
                MediaPreset* preset = media->mediaPreset();
                if (!preset)
                    continue;
                media->setSeekTime(0.0);
                media->pause();
                preset->updateRequest()[1] = 1;
            } else {
                media->pause();
            }
        }
}

void Kinet::playSceneMedia(SceneEditor* scene)
{
    for (BaseEditor* object : displayObjects(scene))
        startMedia(object);
}

void Kinet::startMedia(BaseEditor* object)
{
    // Media run forward even when play(true) reverses the scene.
    if (Media* media = object->media())
        media->play(false);
}

void Kinet::play(bool reverse)
{
    // Set before the scene is looked up, so the state reads as playing even when there is no
    // current scene.
    m_playState = 2;
    setPlayReverse(reverse);
    SceneEditor* current = scene();
    if (!current)
        return;
    // A scene resting on its last frame would have nothing left to play, so it starts over.
    if (managesTimeline() && current->currentSceneFrame() == current->endSceneFrame())
        current->setCurrentSceneFrame(0);
    playSceneMedia(current);
}

void Kinet::pause()
{
    m_playState = 1;
    pauseAllMedia(false);
}

void Kinet::stop()
{
    m_playState = 0;
    // Paused, not stopped: a later play resumes them where they were.
    pauseAllMedia(false);
}

void Kinet::setSeekTime(double seconds)
{
    SceneEditor* current = scene();
    if (!current)
        return;
    const int frame = qRound(seconds * projectFrameRate());
    // At 50 frames a second, 2.5 seconds is frame 125, held to 100 in a scene ending there. The
    // inner max keeps the upper bound from falling below 0, which std::clamp requires.
    current->setCurrentSceneFrame(std::clamp(frame, 0, std::max(0, current->endSceneFrame())));
}

double Kinet::duration() const
{
    SceneEditor* current = scene();
    if (!current || !current->isAnimation())
        return Media::duration();
    qDebug().noquote() << "Kinet::duration()" << current->startSceneFrame() << current->endSceneFrame()
                       << current->duration();
    // The stretched frame count over the project's rate: 250 frames at 50 a second last 5 seconds.
    return current->duration() / projectFrameRate();
}

bool Kinet::setCurrentScene(const QString& name)
{
    SceneManager* document = sceneManager();
    if (!document)
        return false;
    // Comes before the name is looked up, so a call that returns false has paused and rewound the
    // media too.
    pauseAllMedia(true);
    SceneEditor* found = nullptr;
    for (SceneEditor* candidate : document->sceneList())
        if (candidate && candidate->name() == name) {
            found = candidate;
            break;
        }
    if (!found)
        return false;
    {
        // The frame loop never sees a scene half switched.
        QMutexLocker lock(canvasMutex());
        // Kept before the reset below, so that the new scene gets the same stretch.
        const double scale = timeScale();
        // The scene left gets its own frames back (the file holds those), the new one is
        // stretched from its own duration and keyframes.
        if (scale > 0.0)
            setTimeScale(1.0);
        // The order matters: the scale is reset while the old scene is still current, and the base
        // duration is taken from the new scene before the stretch is applied again. At scale 2.0,
        // a new scene of 150 frames has base 150 and plays over 300.
        document->setCurrentScene(found);
        setBaseDuration(found->duration());
        forgetTimings();
        setTimeScale(scale > 0.0 ? scale : 1.0);
        found->setCurrentSceneFrame(found->startSceneFrame());
    }
    // Done once the mutex is released, so that writing the file does not hold up the frame loop.
    if (!m_transition)
        saveScene();
    found->setCurrentSceneFrame(found->startSceneFrame());
    playSceneMedia(found);
    return true;
}
