/*
 * Puts an audio input into a scene as an editor object and ties one engine source to that object's
 * life. The factory's constructor defines the mediaPreset property, and the editor binds that
 * property to its two-argument setMediaPreset. That setter decides whether the source in m_source
 * is adjusted or replaced, and the destructor releases whichever source is held last.
 */
#include "libkinetstudio/media/AudioCaptureEditor.h"

#include "libkinetstudio/media/SourceLayer.h"

#include "libkinetengine/sources/Media.h"

#include <QFileInfo>

namespace KStudio {

AudioCaptureEditorFactory::AudioCaptureEditorFactory(SceneManager* manager) : NodeEditorFactory(manager)
{
    m_typeName = QStringLiteral("AudioCapture");
    m_editorType = 201;
    m_iconFileName = QStringLiteral("node.svg");
    addPropertyDefinition(QStringLiteral("mediaPreset"), QStringLiteral("AudioCapture::MediaPreset"),
                          QStringLiteral("mediaPreset of the object."), PT_MEDIA_PRESET, true, true, true);
}

BaseEditorFactory* AudioCaptureEditorFactory::duplicate()
{
    auto* copy = new AudioCaptureEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* AudioCaptureEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* audio = new AudioCaptureEditor(this);
    // Removing the "init" marker both tests for it and keeps it out of the values handed to
    // createProperties.
    const bool fresh = values.remove(QStringLiteral("init")) > 0;
    if (fresh) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        audio->setName(id);
        audio->setAliasName(QObject::tr("AudioCapture"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, audio->aliasName(), QString()});
    }
    // Comes before the preset because the bound setter passes isReference() on to createSource.
    if (values.contains(QStringLiteral("reference")))
        audio->setReference(values.value(QStringLiteral("reference")).value.toBool());
    MediaPreset preset;
    if (SourceLayer::presetFrom(values, preset))
        audio->setMediaPreset(preset);
    // A new object is named after its input; one read from a scene keeps its stored name, so
    // that a scene saved again is the same file.
    if (fresh && SourceLayer::presetFrom(values, preset)) {
        // baseName() stops at the first dot, so a path ending in "line.in.2" gives the alias
        // "line".
        values.insert(QStringLiteral("aliasName"),
                      PropertyValue{PT_STRING, QFileInfo(SourceLayer::pathOf(preset)).baseName(), QString()});
        // This id replaces the one made above, in the values and on the object alike, so the two
        // agree.
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        audio->setName(id);
    }
    audio->createProperties(values);
    audio->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    audio->QGraphicsItem::setSelected(audio->isSelected());
    audio->QGraphicsItem::setVisible(audio->isVisible());
    return audio;
}

AudioCaptureEditor::AudioCaptureEditor(BaseEditorFactory* factory) : NodeEditor(factory)
{
    setFlag(ItemHasNoContents, true);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    m_objectType = ObjectAudioCapture;
    m_childAcceptTypes = ObjectTypes();
    m_animationTypes = AnimationTypes();
    // The name must match the factory's definition; without one, m_mediaPreset stays null and no
    // property is added.
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("mediaPreset"))) {
        m_mediaPreset =
            Property<MediaPreset>::bound<AudioCaptureEditor, &AudioCaptureEditor::setMediaPreset>(d, MediaPreset(), this);
        m_properties.addProperty(m_mediaPreset);
    }
}

AudioCaptureEditor::~AudioCaptureEditor()
{
    SourceLayer::releaseSource(this, m_source);
    m_source = nullptr;
}

bool AudioCaptureEditor::setMediaPreset(PropertyBase*, const MediaPreset& preset)
{
    MediaPreset copy = preset;
    MediaPreset* own = m_source ? m_source->mediaPreset() : nullptr;
    // Inputs are compared by device name alone. If only the delay goes from 0 to 120, the held
    // preset and the source both get 120 and m_source stays the same pointer. With no source yet,
    // own is null and one is created below.
    if (own && own->audioDevice()->name == copy.audioDevice()->name) {
        own->mediaInfo()->deinterlace = copy.mediaInfo()->deinterlace;
        own->mediaInfo()->audioDelay = copy.mediaInfo()->audioDelay;
        m_source->setAudioDelay(copy.mediaInfo()->audioDelay);
        return true;
    }
    Media* old = m_source;
    // m_source is reassigned before the release, so media() no longer returns the old source by
    // then.
    m_source = SourceLayer::createSource(this, copy, isReference());
    SourceLayer::releaseSource(this, old);
    return true;
}

void AudioCaptureEditor::load(bool on)
{
    // A repeated load is ignored whatever the value of on.
    if (!isLoaded())
        NodeEditor::load(on);
}

void AudioCaptureEditor::unLoad()
{
    if (isLoaded())
        NodeEditor::unLoad();
}

} // namespace KStudio
