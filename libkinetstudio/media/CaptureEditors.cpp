/*
 * Holds one editor class for two kinds of captured source, with m_ndi choosing the branch in
 * nearly every method. A preset is compared with the running source by keepsSource; updateSource
 * writes the settings that can change under a running source into that source's own preset, and
 * loadMedia asks the engine for a source. The picture size may be unknown at that time, so
 * takeSourceSize sets m_sized only once both dimensions are there, and paint keeps asking until
 * then.
 */
#include "libkinetstudio/media/CaptureEditors.h"

#include "libkinetstudio/media/SourceLayer.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/Media.h"

namespace KStudio {

namespace {

// Compares just the fields that cannot change under a running source. Audio delay, premultiplied
// alpha and deinterlace are left out on purpose, because updateSource applies them: a preset that
// differs only in a delay of 0 against 120 still counts as the same source.
bool sameNdi(const MediaModel::MediaInfo& a, const MediaModel::MediaInfo& b)
{
    return a.source == b.source && a.ndiUrl == b.ndiUrl && a.lowBandwidth == b.lowBandwidth &&
           a.audioOnly == b.audioOnly;
}

} // namespace

CaptureEditorFactory::CaptureEditorFactory(SceneManager* manager, bool ndi)
    : EngineSourceEditorFactory(manager, ndi ? QStringLiteral("Ndi") : QStringLiteral("ScreenCapture"), ndi ? 207 : 202)
    , m_ndi(ndi)
{
}

BaseEditorFactory* CaptureEditorFactory::duplicate()
{
    auto* copy = new CaptureEditorFactory(m_sceneManager, m_ndi);
    // The constructor does not take the registration index, so it has to be carried over
    // separately.
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* CaptureEditorFactory::newObject()
{
    return new CaptureEditor(this, m_ndi);
}

BaseEditor* CaptureEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    // A new NDI object is named after the source it shows; one read from a scene keeps its
    // stored name, so that a scene saved again is the same file.
    MediaPreset preset;
    // The test for "init" comes first, so values read from a scene are not parsed here. The insert
    // replaces an alias that the values already held.
    if (m_ndi && values.contains(QStringLiteral("init")) && SourceLayer::presetFrom(values, preset))
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, preset.mediaInfo()->source, QString()});
    return EngineSourceEditorFactory::createObject(parent, values);
}

CaptureEditor::CaptureEditor(BaseEditorFactory* factory, bool ndi) : EngineSourceEditor(factory), m_ndi(ndi)
{
    m_objectType = ndi ? ObjectNdi : ObjectScreenCapture;
}

bool CaptureEditor::keepsSource(Media* source, const MediaPreset& next) const
{
    const MediaPreset& running = *source->mediaPreset();
    if (m_ndi)
        return sameNdi(*running.mediaInfo(), *next.mediaInfo());
    return running.screenCaptureInfo()->screenId == next.screenCaptureInfo()->screenId;
}

void CaptureEditor::updateSource(Media* source, const MediaPreset& next)
{
    MediaPreset* running = source->mediaPreset();
    if (m_ndi) {
        // The source is told only when the delay differs. Going from 0 to 120 makes one call; a
        // second update with 120 makes none, because the running preset was brought up to date.
        if (running->mediaInfo()->audioDelay != next.mediaInfo()->audioDelay) {
            running->mediaInfo()->audioDelay = next.mediaInfo()->audioDelay;
            source->setAudioDelay(next.mediaInfo()->audioDelay);
        }
        running->mediaInfo()->premultipliedAlpha = next.mediaInfo()->premultipliedAlpha;
        running->mediaInfo()->deinterlace = next.mediaInfo()->deinterlace;
        return;
    }
    // Nothing else of the preset reaches a running screen capture.
    *running->screenCaptureInfo() = *next.screenCaptureInfo();
    // presetChange takes no argument, so the new options must already be in the running preset
    // when it is called.
    source->presetChange();
    if (running->audioDevice()->id != next.audioDevice()->id)
        source->formatChange(*next.videoDevice(), *next.audioDevice());
}

void CaptureEditor::loadMedia(MediaPreset& preset)
{
    // An NDI object whose source changes gets a source of its own, never a shared one.
    const bool replacing = media() != nullptr;
    KinetEngine* kinet = engine();
    // The last argument asks for sharing: false for an NDI object that already had a source,
    // otherwise the object's own reference flag. Without an engine the source is null, and
    // setSource is still called with it.
    Media* source = kinet ? kinet->createMedia(this, preset, m_ndi && replacing ? false : isReference()) : nullptr;
    setSource(source);
    // A count above 1 means that another user already holds this source. It may have its picture
    // by now, so the object asks at once instead of waiting for a notification.
    if (source && source->refCount() > 1)
        initializeCallback();
}

bool CaptureEditor::setMediaPreset(PropertyBase* property, const MediaPreset& preset)
{
    EngineSourceEditor::setMediaPreset(property, preset);
    if (m_ndi) {
        // The flags are set in both directions, so an object that goes from audio-only back to a
        // source with a picture can be picked and moved again.
        const bool audioOnly = preset.mediaInfo()->audioOnly;
        setFlag(ItemHasNoContents, audioOnly);
        setFlag(ItemIsSelectable, !audioOnly);
        setFlag(ItemIsMovable, !audioOnly);
    }
    return true;
}

void CaptureEditor::takeSourceSize()
{
    Media* source = media();
    if (!source)
        return;
    const MediaModel::MediaInfo& info = *source->mediaPreset()->mediaInfo();
    // One missing dimension is enough to wait: 1920 by 0 leaves m_sized false, and a later paint
    // tries again.
    if (info.width == 0 || info.height == 0)
        return;
    EngineSourceEditor::takeSourceSize();
    m_sized = true;
}

void CaptureEditor::load(bool on)
{
    if (m_ndi) {
        EngineSourceEditor::load(on);
        return;
    }
    // A shared screen is sized by the next paint or notification, not here.
    if (!isLoaded())
        ShapeEditor::load(on);
}

void CaptureEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    EngineSourceEditor::paint(painter, option, widget);
    if (m_sized || !SourceLayer::showsNow(this))
        return;
    Media* source = media();
    GLTexture* texture = source ? source->texture() : nullptr;
    if (texture && texture->enableTexture())
        initializeCallback();
}

} // namespace KStudio
