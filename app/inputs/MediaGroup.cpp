/*
 * Stands as a slot in front of one media source at a time: calls made on the slot go to the source
 * it holds, and an empty slot ignores them or answers with a default. A source enters through
 * setMedia, either directly or after waiting as the pending one until its texture exists;
 * textureCreated then queues createMedia, which swaps it in and applies the stored effect
 * settings. setMedia exchanges the pointer under the canvas-change mutex, releases the old source
 * afterwards, then brings slider, audio and title into line. Callbacks from sources are carried to
 * the slot's own thread before they touch the window or the managers. The control values at the
 * end are read from the shared model by the slot's layout type and index.
 */
#include "app/inputs/MediaGroup.h"

#include "app/inputs/NotifycationManager.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/common/ProgramWindow.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libwidgets/widgets/values/RangeSlider.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <cmath>
#include <utility>

namespace {

// The shared empty effect list of empty slots.
QList<EffectModel>& noEffects()
{
    // Callers get a reference they can write to, so whatever one of them left in the list is
    // cleared before the next one sees it.
    static QList<EffectModel> empty;
    empty.clear();
    return empty;
}

// Halves go away from zero: 1.5 seconds at 25 frames a second is 37.5 and gives 38.
int roundedFrames(double seconds, double frameRate)
{
    return int(std::round(seconds * frameRate));
}

} // namespace

MediaGroup::MediaGroup(int layoutType, int layoutIndex, Media* media)
    : m_layoutType(layoutType)
    , m_layoutIndex(layoutIndex)
    , m_media(media)
    , m_title(ModelManager::DisplayLayoutNameTr(layoutType, layoutIndex, true, true))
{
    m_typeName = QStringLiteral("MediaGroup");
    // A queued connection stores a copy of the argument in an event, which needs the type
    // registered under the name the signal uses.
    qRegisterMetaType<Media*>("Media*");
    // Queued even within one thread: createMedia runs from the event loop, never inside the
    // source's own textureCreated call, so it can replace and release sources there.
    connect(this, &MediaGroup::emitCreateMedia, this, &MediaGroup::createMedia, Qt::QueuedConnection);
}

// Each pointer is cleared before its source is released, so a call that comes back into the slot
// meanwhile finds it empty. The sources are let go of without being paused.
MediaGroup::~MediaGroup()
{
    Media* source = m_media.exchange(nullptr);
    if (source)
        releaseSource(source, false);
    if (Media* pending = std::exchange(m_pending, nullptr))
        releaseSource(pending, false);
}

// ---- owner callbacks ----

namespace {

// Runs what a callback does on the slot's own (user-interface) thread: at once when called
// there, else through a queued call that is dropped when the slot is gone.
template <class F>
void onSlotThread(MediaGroup* slot, F work)
{
    if (QThread::currentThread() == slot->thread()) {
        work(slot);
        return;
    }
    // The guard is tested when the queued call runs, on the slot's thread. work is copied into
    // that call and can outlive the caller, so it must capture values, not references.
    QPointer<MediaGroup> guard(slot);
    QMetaObject::invokeMethod(
        slot,
        [guard, work] {
            if (guard)
                work(guard.data());
        },
        Qt::QueuedConnection);
}

} // namespace

void MediaGroup::initializeCallback()
{
    onSlotThread(this, [](MediaGroup* slot) {
        Media* source = slot->media();
        MediaPreset* preset = source ? source->mediaPreset() : nullptr;
        // A WebRTC source's display name becomes the title only until the next updateTitle, which
        // sets the stored or default one again.
        if (preset && preset->mediaInfo()->kind == EnumType::MediaWebrtc && !preset->mediaInfo()->display.isEmpty()) {
            slot->m_title = preset->mediaInfo()->display;
            if (ProgramWindow* window = ProgramWindow::instance())
                window->showSlotTitle(slot->m_layoutType, slot->m_layoutIndex, slot->m_title);
        }
        if (NotifycationManager* notify = NotifycationManager::instance())
            notify->addNotifycation(0, slot);
    });
}

// Hands on the pointer without touching the source. By the time the queued createMedia runs, the
// slot may hold another one, so the check is made there.
void MediaGroup::textureCreated(Media* media)
{
    emit emitCreateMedia(media);
}

void MediaGroup::formatChanged(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice&)
{
    // Copied out because video is a reference that may no longer be valid when the queued call
    // runs.
    const int format = video.format;
    onSlotThread(this, [format](MediaGroup* slot) {
        if (MediaManager* manager = MediaManager::instance())
            emit manager->videoFormatChanged(format, slot->m_layoutType, slot->m_layoutIndex);
        if (NotifycationManager* notify = NotifycationManager::instance())
            notify->addNotifycation(0, slot);
    });
}

void MediaGroup::connectionChanged(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio)
{
    const int videoConnection = video.connection;
    const int audioConnection = audio.connection;
    onSlotThread(this, [videoConnection, audioConnection](MediaGroup* slot) {
        if (MediaManager* manager = MediaManager::instance())
            emit manager->connectionChanged(videoConnection, audioConnection, slot->m_layoutType, slot->m_layoutIndex);
    });
}

// ---- forwarding ----

bool MediaGroup::loadMedia(bool load)
{
    // The source is fetched once into a local, here and in the forwards below, so the null test
    // and the call concern the same pointer even if setMedia swaps it in between.
    Media* m = media();
    return m ? m->loadMedia(load) : false;
}

void MediaGroup::loadFinished()
{
    if (Media* m = media())
        m->loadFinished();
}

void MediaGroup::play(bool reverse)
{
    if (Media* m = media()) {
        m->setRepeat(loopsItself());
        // An end-of-play call of the play before still under way on another thread (one that
        // came in before the first took the end) ends before the end is armed again: it tells
        // that play's end, not this one's. The slot is listed again before the play starts, so
        // the end of a clip shorter than the time these take is told to it too.
        m->removePlayStatusCallback(this);
        // Set before the slot is listed again: an end told right after the listing must find it
        // armed.
        m_endArmed.store(true);
        m->addPlayStatusCallback(this);
        m->play(reverse);
    }
}

// The slot leaves the callback list after the source has paused, so a status told during the pause
// can still arrive. Later ones don't until play() lists the slot again; stop() works the same way.
void MediaGroup::pause()
{
    if (Media* m = media()) {
        m->pause();
        m->removePlayStatusCallback(this);
    }
}

void MediaGroup::stop()
{
    if (Media* m = media()) {
        m->stop();
        m->removePlayStatusCallback(this);
    }
}

void MediaGroup::setSeekTime(double seconds)
{
    if (Media* m = media())
        m->setSeekTime(seconds);
}

void MediaGroup::setSeekFrame(int frame, bool accurate, bool clear)
{
    if (Media* m = media())
        m->setSeekFrame(frame, accurate, clear);
}

void MediaGroup::setMarkIn(double seconds)
{
    if (Media* m = media())
        m->setMarkIn(seconds);
}

void MediaGroup::setMarkOut(double seconds)
{
    if (Media* m = media())
        m->setMarkOut(seconds);
}

int MediaGroup::volume() const
{
    Media* m = media();
    return m ? m->volume() : 0;
}

void MediaGroup::setVolume(int volume)
{
    if (Media* m = media())
        m->setVolume(volume);
}

bool MediaGroup::enableVideoDelay()
{
    Media* m = media();
    return m ? m->enableVideoDelay() : false;
}

bool MediaGroup::enableAudioDelay()
{
    Media* m = media();
    return m ? m->enableAudioDelay() : false;
}

void MediaGroup::setVideoDelay(int ms)
{
    if (Media* m = media())
        m->setVideoDelay(ms);
}

void MediaGroup::setAudioDelay(int ms)
{
    if (Media* m = media())
        m->setAudioDelay(ms);
}

double MediaGroup::duration() const
{
    Media* m = media();
    return m ? m->duration() : 0.0;
}

void MediaGroup::setDuration(double seconds)
{
    Media* m = media();
    // An unchanged length stops here because setSliderRange resets the handles to the whole clip
    // and the position to 0, which would drop a range already chosen.
    if (!m || m->duration() == seconds)
        return;
    m->setDuration(seconds);
    setSliderRange(m);
}

int MediaGroup::playState() const
{
    Media* m = media();
    return m ? m->playState() : 0;
}

bool MediaGroup::enableAudio() const
{
    Media* m = media();
    return m ? m->enableAudio() : false;
}

bool MediaGroup::enableVideo() const
{
    Media* m = media();
    return m ? m->enableVideo() : false;
}

GLTexture* MediaGroup::texture()
{
    Media* m = media();
    return m ? m->texture() : nullptr;
}

unsigned char* MediaGroup::audioBuffer()
{
    Media* m = media();
    return m ? m->audioBuffer() : nullptr;
}

MediaPreset* MediaGroup::mediaPreset()
{
    Media* m = media();
    return m ? m->mediaPreset() : nullptr;
}

void MediaGroup::addPlayStatusCallback(IPlayStatusCallback* callback)
{
    if (Media* m = media())
        m->addPlayStatusCallback(callback);
}

void MediaGroup::removePlayStatusCallback(IPlayStatusCallback* callback)
{
    if (Media* m = media())
        m->removePlayStatusCallback(callback);
}

void MediaGroup::formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio)
{
    if (Media* m = media())
        m->formatChange(video, audio);
}

void MediaGroup::externalAudioChange(const MediaModel::AudioDevice& audio)
{
    if (Media* m = media())
        m->externalAudioChange(audio);
}

// The result is a reference, so an empty slot answers with its own base-class rectangle, not a
// temporary. The setter doesn't write to that one: on an empty slot it does nothing. Crop, flip
// and rotation follow the same pattern.
const QRect& MediaGroup::boundingRect() const
{
    Media* m = media();
    return m ? m->boundingRect() : Media::boundingRect();
}

void MediaGroup::setBoundingRect(int x, int y, int w, int h)
{
    if (Media* m = media())
        m->setBoundingRect(x, y, w, h);
}

const QRect& MediaGroup::crop() const
{
    Media* m = media();
    return m ? m->crop() : Media::crop();
}

void MediaGroup::setCrop(const QRect& margins)
{
    if (Media* m = media())
        m->setCrop(margins);
}

const QRect& MediaGroup::renderCropRect() const
{
    Media* m = media();
    return m ? m->renderCropRect() : Media::renderCropRect();
}

bool MediaGroup::flip()
{
    Media* m = media();
    return m ? m->flip() : Media::flip();
}

void MediaGroup::setFlip(bool flip)
{
    if (Media* m = media())
        m->setFlip(flip);
}

int MediaGroup::rotate()
{
    Media* m = media();
    return m ? m->rotate() : Media::rotate();
}

void MediaGroup::setRotate(int rotate)
{
    if (Media* m = media())
        m->setRotate(rotate);
}

QPixmap MediaGroup::snapshot(const QSize& size) const
{
    Media* m = media();
    return m ? m->snapshot(size) : QPixmap();
}

void MediaGroup::mousePressEvent(QMouseEvent* event)
{
    if (Media* m = media())
        m->mousePressEvent(event);
}

void MediaGroup::mouseReleaseEvent(QMouseEvent* event)
{
    if (Media* m = media())
        m->mouseReleaseEvent(event);
}

void MediaGroup::mouseMoveEvent(QMouseEvent* event)
{
    if (Media* m = media())
        m->mouseMoveEvent(event);
}

void MediaGroup::wheelEvent(QWheelEvent* event)
{
    if (Media* m = media())
        m->wheelEvent(event);
}

void MediaGroup::keyPressEvent(QKeyEvent* event)
{
    if (Media* m = media())
        m->keyPressEvent(event);
}

void MediaGroup::resizeEvent(QResizeEvent* event)
{
    if (Media* m = media())
        m->resizeEvent(event);
}

void MediaGroup::focusOutEvent(QFocusEvent* event)
{
    if (Media* m = media())
        m->focusOutEvent(event);
}

void MediaGroup::presetChange()
{
    if (Media* m = media())
        m->presetChange();
}

// Gives the source's own list, not a copy, so edits act on the live effects. Code that changes
// them while frames are drawn needs the canvas-change mutex, as loadEffectSetting takes it.
QList<EffectModel>& MediaGroup::effectModels()
{
    Media* m = media();
    return m ? m->effectModels() : noEffects();
}

bool MediaGroup::enableChromakey() const
{
    Media* m = media();
    return m ? m->enableChromakey() : false;
}

bool MediaGroup::enableAudioMixing() const
{
    Media* m = media();
    // An empty slot reports mixing as on, unlike headphone and forced output, which it reports as
    // off.
    return m ? m->enableAudioMixing() : true;
}

bool MediaGroup::enableAudioHeadphone() const
{
    Media* m = media();
    return m ? m->enableAudioHeadphone() : false;
}

bool MediaGroup::enableForceOutput() const
{
    Media* m = media();
    return m ? m->enableForceOutput() : false;
}

AudioMonitor* MediaGroup::audioMonitor() const
{
    Media* m = media();
    return m ? m->audioMonitor() : nullptr;
}

bool MediaGroup::isSupportPtz() const
{
    Media* m = media();
    return m ? m->isSupportPtz() : false;
}

void MediaGroup::ptzCommand(const PtzCommand& command)
{
    if (Media* m = media())
        m->ptzCommand(command);
}

bool MediaGroup::isSupportRecording()
{
    Media* m = media();
    return m ? m->isSupportRecording() : false;
}

bool MediaGroup::isRecording()
{
    Media* m = media();
    return m ? m->isRecording() : false;
}

bool MediaGroup::startRecording(CodecPreset* preset)
{
    Media* m = media();
    return m ? m->startRecording(preset) : false;
}

void MediaGroup::stopRecording()
{
    if (Media* m = media())
        m->stopRecording();
}

// ---- the source of the slot ----

void MediaGroup::releaseSource(Media* source, bool pauseFirst)
{
    if (pauseFirst)
        source->pause();
    // The slot leaves the source's users and callbacks first and gives its reference back last:
    // after deleteMedia the source is no longer the slot's to touch.
    source->removeUser(this);
    source->removePlayStatusCallback(this);
    KinetEngine* engine = KinetEngine::instance();
    // Only a reference the slot was given (the slot is one of the source's owners) goes back.
    if (engine && source->hasOwner(this))
        engine->deleteMedia(this, source);
}

// At most one source waits. The new one is in place before the old is released, so a createMedia
// still queued for the old one no longer matches m_pending and is dropped. Setting the same source
// again releases nothing.
void MediaGroup::setPendingMedia(Media* media)
{
    Media* old = std::exchange(m_pending, media);
    if (old && old != media)
        releaseSource(old, true);
}

// Puts newSource into the slot, or empties it on null. The order matters: swap, release of the old
// source, then slider, audio and title, which describe the new one.
void MediaGroup::setMedia(Media* newSource)
{
    // Emptying the slot also drops a waiting source, which would otherwise move in once its
    // texture came. Any other source handed in leaves the waiting one alone.
    if (!newSource) {
        m_ptz = PtzSettings();
        setPendingMedia(nullptr);
    } else if (newSource == m_pending) {
        // The waiting source becomes the current one and keeps the reference it holds, so it is
        // only forgotten here; setPendingMedia would release it.
        m_pending = nullptr;
    }

    Media* old = nullptr;
    {
        KinetEngine* engine = KinetEngine::instance();
        // Held for the exchange alone: no frame drawn under this mutex sees the source change
        // halfway, and the pause and release below don't keep the frame loop waiting.
        QMutexLocker canvas(engine ? engine->canvasChangeMutex() : nullptr);
        old = m_media.exchange(newSource, std::memory_order_acq_rel);
    }
    if (old == newSource)
        old = nullptr; // the same source again: the slot keeps its one reference

    if (old) {
        // Waits for the old source's calls into the slot: none is under way afterwards, and
        // the new source's end is its own.
        releaseSource(old, true);
        // The old source's end may have used up the flag; the new source starts with it armed.
        m_endArmed.store(true);
        // Replacing a source may have ended the last camera recording. The slot already holds the
        // new source, so its isRecording() no longer speaks of the old one. If no camera slot
        // records, the IsoCorder control is set to 0.
        bool recording = false;
        if (MediaManager* manager = MediaManager::instance())
            for (MediaGroup* slot : manager->mediaItems())
                if (slot->m_layoutType == LayoutType::Cam && slot->isRecording())
                    recording = true;
        if (!recording)
            command(CommandType::IsoCorder, LayoutType::System, 0, ValueType::Boolean, QStringLiteral("0"));
    }

    // The manager attaches the slot to a source it makes; a source handed over directly is
    // attached here.
    if (newSource && !newSource->users().contains(this))
        newSource->addUser(this);

    // Camera slots leave the slider alone. For the others a null source sets it to an empty range.
    if (m_layoutType != LayoutType::Cam)
        setSliderRange(newSource);

    if (newSource)
        syncAudio(newSource);
    else if (ProgramWindow* window = ProgramWindow::instance())
        window->refreshAudioStrip(m_layoutType, m_layoutIndex);

    updateTitle();
}

// Selects the whole clip and puts the position at 0: 10 seconds at 29.97 frames a second is 299.7,
// so the range is 0 to 300. Marks must therefore be applied after this call. Without a source or
// preset, everything becomes 0.
void MediaGroup::setSliderRange(Media* source)
{
    RangeSlider* slider = positionSlider();
    if (!slider)
        return;
    if (source && source->mediaPreset()) {
        const double frameRate = source->mediaPreset()->videoOutput()->frameRate;
        if (ProgramWindow* window = ProgramWindow::instance())
            window->setMediaFrameRate(m_layoutType, m_layoutIndex, frameRate);
        const int frames = roundedFrames(source->duration(), frameRate);
        slider->setRange(0, frames);
        slider->setValues(0, frames, 0);
    } else {
        slider->setRange(0, 0);
        slider->setValues(0, 0, 0);
    }
}

// A source has one audio monitor however many slots show it. Its only user writes its control
// values into the monitor; once there are more, the monitor is left as it is and the strip of the
// first user is synced.
void MediaGroup::syncAudio(Media* source)
{
    const QList<void*> users = source->users();
    if (users.size() == 1) {
        AudioMonitor* monitor = source->audioMonitor();
        ModelManager* model = ModelManager::instance();
        if (!monitor || !model)
            return;
        // Returns false and leaves out as it was when the model has no such value, so the monitor
        // keeps its present setting.
        auto value = [&](int commandType, int& out) {
            Variant* v = model->variant(commandType, m_layoutType, m_layoutIndex);
            if (v)
                out = v->strValue.toInt();
            return v != nullptr;
        };
        int v = 0;
        if (value(CommandType::AudioPanning, v)) {
            // The control runs in hundredths: 50 becomes 0.5.
            monitor->setPanning(float(v) * 0.01f);
            monitor->update();
        }
        if (value(CommandType::AudioVolume, v)) {
            monitor->setGain(AudioMonitor::valueFromScale(float(v)));
            monitor->update();
        }
        if (value(CommandType::AudioMixing, v))
            monitor->setEnableMixer(v != 0);
        if (value(CommandType::AudioHeadphone, v))
            monitor->setEenableHeadphone(v != 0);
        if (value(CommandType::AudioForcePgm, v))
            monitor->setEnableForcePgm(v != 0);
    } else if (users.size() >= 2) {
        // users() holds plain void pointers, so this cast is right only for those put in as
        // MediaGroup pointers, as setMedia does with addUser(this). A user of another type would
        // break it.
        auto* first = static_cast<MediaGroup*>(users.first());
        if (ProgramWindow* window = ProgramWindow::instance())
            window->syncAudioStrip(first->m_layoutType, first->m_layoutIndex);
    }
}

void MediaGroup::updateTitle()
{
    const QString name = ModelManager::DisplayLayoutName(m_layoutType, m_layoutIndex, true, true);
    QString title = ModelManager::DisplayLayoutNameTr(m_layoutType, m_layoutIndex, true, true);
    if (ProjectManager* project = ProjectManager::instance()) {
        const QJsonValue stored = project->jsonObject().value(QStringLiteral("TITLE")).toObject().value(name);
        // A stored title wins even when it is empty; only a missing or null one leaves the
        // default.
        if (!stored.isUndefined() && !stored.isNull())
            title = stored.toString();
    }
    m_title = title;
    if (ProgramWindow* window = ProgramWindow::instance())
        window->showSlotTitle(m_layoutType, m_layoutIndex, m_title);
}

// Runs on the slot's thread at the end of the path from textureCreated. A waiting source is first
// moved into the slot; for one already there, only the PTZ link and the stored settings are
// renewed.
void MediaGroup::createMedia(Media* source)
{
    // Only a source the slot holds (or waits for) is looked at: another may be gone already.
    if (!source || (source != m_pending && source != media()))
        return;
    if (source == m_pending) {
        // Read before the swap and set again after it, so the new source gets the play state the
        // slot had, whatever releasing the old one did to it.
        const bool playing = isPlay();
        setMedia(source);
        setPlay(playing ? 1 : 0);
        source->loadFinished();
    }
    if (source->isSupportPtz()) {
        m_ptz.type = PtzSettings::LINK_NDI;
        m_ptz.portName = QStringLiteral("NDI");
    }
    // Must follow setMedia, whose setSliderRange selects the whole clip: called earlier, the
    // stored marks would vanish from the slider.
    loadEffectSetting();
}

// Null without a program window, so callers test the result before use.
RangeSlider* MediaGroup::positionSlider() const
{
    ProgramWindow* window = ProgramWindow::instance();
    return window ? window->mediaPositionSlider(m_layoutType, m_layoutIndex) : nullptr;
}

// ---- control values ----

bool MediaGroup::flagValue(int commandType, bool fallback) const
{
    // Any number but 0 counts as on. A stored word such as "true" isn't a number, reads as 0 and
    // counts as off.
    return intValue(commandType, fallback ? 1 : 0) != 0;
}

// The fallback stands in only for a missing model or value; a stored text that isn't a number
// gives 0, not the fallback.
int MediaGroup::intValue(int commandType, int fallback) const
{
    ModelManager* model = ModelManager::instance();
    Variant* v = model ? model->variant(commandType, m_layoutType, m_layoutIndex) : nullptr;
    return v ? v->strValue.toInt() : fallback;
}

// The target is passed in and need not be this slot: setMedia addresses the System layout with it.
// Without a model the command is dropped.
void MediaGroup::command(int commandType, int layoutType, int layoutIndex, int valueType, const QString& value) const
{
    ModelManager* model = ModelManager::instance();
    if (!model)
        return;
    Model change(commandType, layoutType, layoutIndex, valueType, value);
    change.available = true;
    model->commandChange(change, false);
}

// Without a stored value, play and auto transition count as off, while auto play, auto pause,
// playlist and repeat count as on.
bool MediaGroup::isPlay() const
{
    return flagValue(CommandType::MediaPlay, false);
}

bool MediaGroup::isAutoPlay() const
{
    return flagValue(CommandType::MediaAutoPlay, true);
}

bool MediaGroup::isAutoPause() const
{
    return flagValue(CommandType::MediaAutoPause, true);
}

bool MediaGroup::isMultiPlay() const
{
    return flagValue(CommandType::MediaPlaylist, true);
}

// The slot's repeat setting. play() passes the source the result of loopsItself(), not this flag
// directly.
bool MediaGroup::isLoopPlay() const
{
    return flagValue(CommandType::MediaRepeat, true);
}

bool MediaGroup::isAutoTransition() const
{
    return flagValue(CommandType::MediaAutoTransition, false);
}
