/*
 * Builds the fixed set of slots once and from then on only changes which source plays in each. A
 * preset becomes a source in setMedia, which then takes one of three ways: a source already in use
 * is just attached, a clip or still waits as pending until its texture exists, and anything else
 * goes into the slot and starts at once. Clearing a slot runs through the same method with a null
 * preset. Source changes made here hold the recursive mutex, while slot lookups take no lock.
 */
#include "app/inputs/MediaManager.h"

#include "app/inputs/NotifycationManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/Kinet.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/common/ProgramWindow.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/remote/RemoteStream.h"
#include "libwidgets/widgets/values/RangeSlider.h"

#include <QBuffer>
#include <QGLWidget>
#include <QMutexLocker>

MediaManager::MediaManager()
{
    initialize();
}

MediaManager::~MediaManager()
{
    // The slots are deleted with the context current, so that GL objects released on the way have
    // one; the context itself goes last. The slots have no QObject parent, so this is where they
    // are freed.
    if (glContext)
        glContext->makeCurrent();
    qDeleteAll(m_mediaItems);
    m_mediaItems.clear();
    if (glContext)
        glContext->doneCurrent();
    glContext.reset();
}

void MediaManager::initialize()
{
    // Without an engine or its shared widget no context is made, and makeCurrent then returns
    // false; the slots are still created.
    KinetEngine* engine = KinetEngine::instance();
    if (engine && engine->sharedWidget()) {
        glContext = std::make_unique<GLContext>(engine->glFormat(), engine->sharedWidget());
        glContext->create(engine->sharedWidget()->context());
    }
    const int kinds[][2] = {{LayoutType::Cam, m_camCount},
                            {LayoutType::Clip, m_clipCount},
                            {LayoutType::Still, m_stillCount},
                            {LayoutType::Me, m_meCount},
                            {LayoutType::Audio, m_audioCount}};
    for (const auto& kind : kinds)
        for (int i = 0; i < kind[1]; ++i)
            m_mediaItems.append(new MediaGroup(kind[0], i, nullptr));
    // The engine gets the slots themselves, not their sources, so this list stays valid when a
    // slot's source is swapped.
    if (engine && engine->registry()) {
        QList<Media*> inputs;
        for (MediaGroup* item : m_mediaItems)
            inputs.append(item);
        engine->registry()->setInputMediaList(inputs);
    }
    if (ProjectManager* project = ProjectManager::instance())
        connect(this, &MediaManager::loaded, project, &ProjectManager::progressStep);
}

bool MediaManager::makeCurrent()
{
    if (!glContext)
        return false;
    glContext->makeCurrent();
    return true;
}

void MediaManager::doneCurrent()
{
    if (glContext)
        glContext->doneCurrent();
}

MediaGroup* MediaManager::itemOfType(int layoutType, int layoutIndex) const
{
    for (MediaGroup* item : m_mediaItems)
        if (item->layoutType() == layoutType && item->layoutIndex() == layoutIndex)
            return item;
    return nullptr;
}

MediaGroup* MediaManager::itemOfMedia(Media* media) const
{
    if (!media)
        return nullptr;
    // Compares presets rather than pointers to media, so a slot passed as media is found too: its
    // mediaPreset is that of its current source. Empty slots are skipped, and of several slots
    // sharing a source the first in list order is returned.
    MediaPreset* preset = media->mediaPreset();
    for (MediaGroup* item : m_mediaItems)
        if (item->media() && item->mediaPreset() == preset)
            return item;
    return nullptr;
}

MediaGroup* MediaManager::createMediaGroup(int layoutType, int layoutIndex)
{
    return new MediaGroup(layoutType, layoutIndex, nullptr);
}

// Every failure after the slot is found empties it, so the previous source does not stay behind a
// false result. True for a clip or still means only that its source was made and is waiting.
bool MediaManager::setMedia(int layoutType, int layoutIndex, MediaPreset* preset)
{
    QMutexLocker lock(&mutex);
    MediaGroup* slot = itemOfType(layoutType, layoutIndex);
    if (!slot)
        return false;
    if (!preset) {
        slot->setMedia(nullptr);
        if (NotifycationManager* notify = NotifycationManager::instance())
            notify->addNotifycation(0, slot);
        return true;
    }
    KinetEngine* engine = KinetEngine::instance();
    if (!engine) {
        slot->setMedia(nullptr);
        return false;
    }

    const int kind = preset->mediaInfo()->kind;
    Media* source = nullptr;
    // A scene is made here, not by the engine's createMedia, so this branch deletes it when
    // loading fails and otherwise takes the slot's reference and adds it to the engine itself.
    if (kind == EnumType::MediaScene) {
        auto* scene = new Kinet(*preset, false);
        if (!scene->loadMedia(true)) {
            delete scene;
            slot->setMedia(nullptr);
            return false;
        }
        scene->addRef(slot);
        engine->addMedia(scene);
        source = scene;
    } else {
        // Images, streams, browsers and guest calls are requested without reuse; other kinds, such
        // as a live input, may be shared between slots.
        const bool reuse = kind != EnumType::MediaImage && kind != EnumType::MediaStream &&
                           kind != EnumType::MediaBrowser && kind != EnumType::MediaWebrtc;
        source = engine->createMedia(slot, *preset, reuse);
        if (!source) {
            qWarning().noquote() << "The source of" << ModelManager::DisplayLayoutName(layoutType, layoutIndex, true, true)
                                 << "cannot be opened:" << SourcePath::loggable(SourcePath::of(*preset));
            slot->setMedia(nullptr);
            return false;
        }
    }
    source->addUser(slot);

    // A count of 2 or more means the source is already held elsewhere and was started then. The
    // slot catches up through direct calls to its callbacks, and the early return avoids a second
    // thread and a second remoteDisconnected connection.
    if (source->refCount() >= 2) {
        slot->setMedia(source);
        slot->initializeCallback();
        slot->formatChanged(*source->mediaPreset()->videoDevice(), *source->mediaPreset()->audioDevice());
        doneCurrent();
        return true;
    }

    if (kind == EnumType::MediaRemote)
        if (auto* remote = dynamic_cast<RemoteStream*>(source))
            connect(remote, &RemoteStream::remoteDisconnected, this, &MediaManager::remoteDisconnected);

    bool play = false;
    if (ModelManager* model = ModelManager::instance())
        if (Variant* v = model->variant(CommandType::MediaPlay, layoutType, layoutIndex))
            play = v->strValue.toInt() != 0;

    if (layoutType == LayoutType::Clip) {
        ProjectManager* project = ProjectManager::instance();
        const int decoderUsage = project ? project->projectPreset()->processing()->decoderUsage : 0;
        // With a non-zero decoderUsage the old clip is released before the new one starts; with 0
        // it stays until the new one takes over. This must come before setPendingMedia, because
        // emptying a slot also gives back its waiting source.
        if (decoderUsage != 0 && slot->media())
            slot->setMedia(nullptr);
        const QPair<double, double> marks =
            markInEffectSetting(LayoutType::Clip, layoutIndex, SourcePath::of(*source->mediaPreset()));
        // A negative mark means none is stored, so (0.0, -1.0) sets the mark-in at the start and
        // leaves the mark-out alone.
        if (marks.first >= 0.0)
            source->setMarkIn(marks.first);
        if (marks.second >= 0.0)
            source->setMarkOut(marks.second);
    }
    if (layoutType == LayoutType::Clip || layoutType == LayoutType::Still) {
        // Registered as pending before the thread starts, so the slot already knows the source
        // when its texture is reported.
        slot->setPendingMedia(source);
        source->createThread();
        return true;
    }
    source->createThread();

    // setPlay forwards to the slot's current source, so the new source must be in place first.
    slot->setMedia(source);
    slot->setPlay(play ? 1 : 0);
    if (MediaPreset* current = slot->mediaPreset())
        current->updateRequest()[0] = 1;
    source->loadFinished();
    return true;
}

void MediaManager::clearItems()
{
    for (int type : {LayoutType::Cam, LayoutType::Clip, LayoutType::Still, LayoutType::Me, LayoutType::Audio})
        for (MediaGroup* item : m_mediaItems)
            if (item->layoutType() == type)
                setMedia(type, item->layoutIndex(), nullptr);
}

void MediaManager::stopItems()
{
    if (glContext)
        glContext->makeCurrent();
    // Stops playback only; the slots keep their sources, unlike in clearItems.
    for (MediaGroup* item : m_mediaItems)
        item->stop();
    doneCurrent();
}

void MediaManager::seeking(int layoutType, int layoutIndex, int frame)
{
    MediaGroup* slot = itemOfType(layoutType, layoutIndex);
    MediaPreset* preset = slot ? slot->mediaPreset() : nullptr;
    if (!preset)
        return;
    if (preset->mediaInfo()->kind == EnumType::MediaStream) {
        ProgramWindow* window = ProgramWindow::instance();
        RangeSlider* slider = window ? window->mediaPositionSlider(layoutType, layoutIndex) : nullptr;
        // True at either end of the slider, not just the last frame; it is passed on as the clear
        // argument of the seek.
        const bool atEnd = slider && (slider->mainValue() == 0 || slider->mainValue() == slider->maximum());
        slot->setSeekFrame(frame, true, atEnd);
        return;
    }
    double frameRate = 0.0;
    if (ProjectManager* project = ProjectManager::instance())
        frameRate = project->projectPreset()->videoOutput()->frameRate;
    // The frame counts at the project's output rate: frame 50 at 25 fps seeks to 2.0 seconds.
    // Without a project or a rate nothing is sought, which also avoids dividing by zero.
    if (frameRate > 0.0)
        slot->setSeekTime(frame / frameRate);
}

void MediaManager::remoteDisconnected(Media* media)
{
    for (MediaGroup* item : m_mediaItems) {
        // Matched by pointer, so a report about a source that is no longer in a slot does nothing.
        if (item->media() != media)
            continue;
        QMutexLocker lock(&mutex);
        if (auto* remote = dynamic_cast<RemoteStream*>(media))
            disconnect(remote, &RemoteStream::remoteDisconnected, this, &MediaManager::remoteDisconnected);
        item->setMedia(nullptr);
        return;
    }
}

QJsonValue MediaManager::jsonValFromPixmap(const QPixmap& pixmap)
{
    // A null picture becomes an empty string, which pixmapFrom turns back into a null picture.
    if (pixmap.isNull())
        return QJsonValue(QString());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return QJsonValue(QString::fromLatin1(bytes.toBase64()));
}

QPixmap MediaManager::pixmapFrom(const QString& text)
{
    QPixmap pixmap;
    if (!text.isEmpty())
        pixmap.loadFromData(QByteArray::fromBase64(text.toLatin1()), "PNG");
    return pixmap;
}

QPixmap MediaManager::pixmapFrom(const QVariant& value)
{
    return pixmapFrom(value.toString());
}

QPixmap MediaManager::pixmapFrom(const QJsonValue& value)
{
    // A JSON value that is not a string reads as empty text and so gives a null picture.
    return pixmapFrom(value.toString());
}
