/*
 * Plays a media file as a scene object and carries out the chosen action when it ends. loadMedia
 * gets the source from the engine, sourceCreated subscribes to its pictures and play status, and
 * releaseSource undoes both subscriptions. Callbacks from the source are posted to the
 * user-interface thread, where finished replays the clip or updates m_removed. That flag is
 * cleared again by play and by a new finish action.
 */
#include "libkinetstudio/media/ClipEditor.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/Media.h"

namespace KStudio {

ClipEditorFactory::ClipEditorFactory(SceneManager* manager)
    : EngineSourceEditorFactory(manager, QStringLiteral("Clip"), 206)
{
    // The ClipEditor constructor finds the definition by this name and binds it with a default of
    // 0.
    addPropertyDefinition(QStringLiteral("finishAction"), QStringLiteral("finishAction"),
                          QStringLiteral("finishAction of the object."), PT_INT, true, true, true);
}

BaseEditorFactory* ClipEditorFactory::duplicate()
{
    auto* copy = new ClipEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* ClipEditorFactory::newObject()
{
    return new ClipEditor(this);
}

ClipEditor::ClipEditor(BaseEditorFactory* factory) : EngineSourceEditor(factory)
{
    m_objectType = ObjectClip;
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("finishAction"))) {
        m_finishAction = Property<int>::bound<ClipEditor, &ClipEditor::setFinishAction>(d, 0, this);
        m_properties.addProperty(m_finishAction);
    }
}

ClipEditor::~ClipEditor()
{
    // The source is dropped in this destructor because virtual calls made here still reach this
    // class's overrides, such as releaseSource. From a base destructor they would reach the base
    // version, and the subscriptions made here would remain.
    dropSource();
}

int ClipEditor::finishAction() const
{
    return m_finishAction ? m_finishAction->current : 0;
}

void ClipEditor::setFinishAction(const int& action)
{
    // Choosing another action also forgets an earlier removal, even when the property is not
    // defined.
    m_removed = false;
    if (m_finishAction)
        m_finishAction->setValue(action, false);
}

void ClipEditor::play()
{
    Media* source = media();
    if (!source)
        return;
    // Reached only with a source, so calling play on a clip without one leaves an earlier removal
    // in force.
    m_removed = false;
    source->play(false);
}

int ClipEditor::mediaType() const
{
    return mediaPreset().mediaInfo()->kind;
}

void ClipEditor::loadMedia(MediaPreset& preset)
{
    Media* source = nullptr;
    // An empty path makes no source, but setSource and presetTaken still run, so the object
    // follows the new preset in either case.
    if (!preset.mediaInfo()->url.isEmpty()) {
        KinetEngine* kinet = engine();
        source = kinet ? kinet->createMedia(this, preset, isReference()) : nullptr;
    }
    // The source is stored before it is subscribed to and started, so media() already returns it
    // when a callback is handled.
    setSource(source);
    if (source)
        sourceCreated(source);
    presetTaken(preset);
}

void ClipEditor::sourceCreated(Media* source)
{
    // Both subscriptions come before the thread starts, so the first decoded picture is not
    // missed.
    source->addCallback(this);
    source->addPlayStatusCallback(this);
    // A file this clip opened starts decoding; a source shared with others runs already.
    if (source->refCount() == 1)
        source->createThread();
}

void ClipEditor::presetTaken(const MediaPreset& preset)
{
    // An audio file has nothing to draw, so the item must not be picked or moved with the mouse.
    if (preset.mediaInfo()->kind == EnumType::MediaAudioFile) {
        setFlag(QGraphicsItem::ItemHasNoContents, true);
        setFlag(QGraphicsItem::ItemIsSelectable, false);
        setFlag(QGraphicsItem::ItemIsMovable, false);
    }
}

bool ClipEditor::keepsSource(Media* source, const MediaPreset& next) const
{
    // Only the path decides. A changed delay or deinterlace setting keeps the file open and goes
    // through updateSource.
    return source->mediaPreset()->mediaInfo()->url == next.mediaInfo()->url;
}

void ClipEditor::updateSource(Media* source, const MediaPreset& next)
{
    MediaPreset* running = source->mediaPreset();
    if (running->mediaInfo()->audioDelay != next.mediaInfo()->audioDelay) {
        running->mediaInfo()->audioDelay = next.mediaInfo()->audioDelay;
        source->setAudioDelay(next.mediaInfo()->audioDelay);
    }
    running->mediaInfo()->deinterlace = next.mediaInfo()->deinterlace;
}

void ClipEditor::releaseSource(Media* source)
{
    // Both subscriptions end before the base class releases the source, since a source shared with
    // other users goes on calling its listeners.
    source->removeCallback(this);
    source->removePlayStatusCallback(this);
    EngineSourceEditor::releaseSource(source);
}

void ClipEditor::takeSourceSize()
{
    EngineSourceEditor::takeSourceSize();
    // A movie hands play-status listeners to its decoder, which exists only once the file is
    // open: the listener given at creation may have come too early.
    if (Media* source = media())
        source->addPlayStatusCallback(this);
}

void ClipEditor::onTextureCreated(Media* source)
{
    source->addPlayStatusCallback(this);
    // What the engine found in the file: picture size and duration.
    setMediaPreset(*source->mediaPreset(), false);
}

void ClipEditor::decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int)
{
    // The chroma key is checked inside the posted call, so the item's state is read and changed on
    // the user-interface thread only. Without a visible key the cache is left alone.
    postToGui([this] {
        if (hasVisibleChromakey())
            setNeedUpdateCache(true);
    });
}

void ClipEditor::endPlayCallback()
{
    postToGui([this] { finished(); });
}

void ClipEditor::finished()
{
    // The call was posted, so the source may have been dropped between the end of play and this
    // moment.
    Media* source = media();
    if (!source)
        return;
    switch (finishAction()) {
    case Loop:
        source->play(false);
        break;
    case Stop:
        m_removed = false;
        break;
    case Remove:
        // Only the flag changes. The source stays open, so a later play can clear the flag and
        // start the clip again.
        m_removed = true;
        break;
    default:
        break;
    }
}

} // namespace KStudio
