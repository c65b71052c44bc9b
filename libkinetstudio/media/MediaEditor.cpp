/*
 * Builds and runs the Media layer, a shape that plays a clip or sound from an engine source. The
 * factory defines the layer's own properties and turns a map of stored values into a finished
 * object, filling in names for a new one. The editor binds those properties to its setters and
 * hands out the audio buffer and volume of its source. While loaded in edit mode it is registered
 * with the studio timeline, and a flag pairs that registration with its removal on unload or
 * destruction.
 */
#include "libkinetstudio/media/MediaEditor.h"

#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/SourceLayer.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/Media.h"

#include <QDebug>
#include <QFileInfo>

namespace KStudio {

// The names defined here are the ones the MediaEditor constructor looks up; a property whose
// definition is not found there is not created.
MediaEditorFactory::MediaEditorFactory(SceneManager* manager) : ShapeEditorFactory(manager)
{
    m_typeName = QStringLiteral("Media");
    m_editorType = 100;
    m_iconFileName = QStringLiteral("node.svg");
    addPropertyDefinition(QStringLiteral("mediaPreset"), QStringLiteral("mediaPreset"),
                          QStringLiteral("mediaPreset of the object."), PT_MEDIA_PRESET, true, true, true);
    addPropertyDefinition(QStringLiteral("markIn"), QStringLiteral("markIn"), QStringLiteral("markIn of the object."),
                          PT_INT, true, true, true);
    addPropertyDefinition(QStringLiteral("markOut"), QStringLiteral("markOut"),
                          QStringLiteral("markOut of the object."), PT_INT, true, true, true);
}

BaseEditorFactory* MediaEditorFactory::duplicate()
{
    // The copy shares the scene manager and keeps the registration index, but nothing else is
    // carried over here.
    auto* copy = new MediaEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

// Works in a fixed order: identity, geometry, preset and marks first, then the properties from the
// completed map, then the parent and the first reset. The caller's map is changed on the way:
// "init" is taken out, and a new object's name and alias are written in.
BaseEditor* MediaEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* media = new MediaEditor(this);
    // "init" marks a new object. It is removed so that it does not reach createProperties as a
    // value.
    const bool fresh = values.remove(QStringLiteral("init")) > 0;
    if (fresh) {
        // The id goes into both the map and the object, so the two agree when the properties are
        // created from the map.
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        media->setName(id);
        media->setAliasName(m_typeName);
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, m_typeName, QString()});
    }
    if (values.contains(QStringLiteral("position"))) {
        // A value that does not convert to a point puts the object at (0, 0).
        const QVariant at = values.value(QStringLiteral("position")).value;
        media->setPosition(at.canConvert<QPointF>() ? at.toPointF() : QPointF());
    }
    if (values.contains(QStringLiteral("size"))) {
        const QVariant size = values.value(QStringLiteral("size")).value;
        media->setNativeRect(size.canConvert<QRectF>() ? size.toRectF() : QRectF());
    }
    MediaPreset preset;
    if (SourceLayer::presetFrom(values, preset))
        media->setMediaPreset(preset);
    // A new object is named after its file; one read from a scene is written back unchanged.
    if (fresh && SourceLayer::presetFrom(values, preset)) {
        // Replaces the type name stored above. baseName stops at the first dot, so
        // "goal.final.mp4" gives "goal".
        values.insert(QStringLiteral("aliasName"),
                      PropertyValue{PT_STRING, QFileInfo(SourceLayer::pathOf(preset)).baseName(), QString()});
        const int kind = preset.mediaInfo()->kind;
        // For these two kinds a second id replaces the first one, again in both the map and the
        // object.
        if (kind == 1 || kind == 4) {
            const QString id = createUniqueID();
            values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
            media->setName(id);
        }
    }
    // A sound file has no picture to pick.
    if (SourceLayer::presetFrom(values, preset) && preset.mediaInfo()->kind == 256) {
        // Applies to new and loaded objects alike. Qt does not call paint for an item without
        // contents, and the other two flags keep it from being selected or dragged.
        media->setFlag(QGraphicsItem::ItemHasNoContents, true);
        media->setFlag(QGraphicsItem::ItemIsSelectable, false);
        media->setFlag(QGraphicsItem::ItemIsMovable, false);
    }
    if (values.contains(QStringLiteral("markIn"))) {
        const QVariant in = values.value(QStringLiteral("markIn")).value;
        media->setMarkIn(in.canConvert<int>() ? in.toInt() : 0);
    }
    // Comes after the naming steps because it reads the map they completed.
    media->createProperties(values);
    media->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    media->reset();
    // The qualified calls reach the Qt item's own setters, whatever the editor classes declare
    // under the same names.
    media->QGraphicsItem::setSelected(media->isSelected());
    media->QGraphicsItem::setVisible(media->isVisible());
    return media;
}

MediaEditor::MediaEditor(BaseEditorFactory* factory) : ShapeEditor(factory)
{
    m_objectType = ObjectMedia;
    m_childAcceptTypes = ObjectTypes(0x3F20);
    m_animationTypes = AnimationTypes(0x1019FA);
    using M = MediaEditor;
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("mediaPreset"))) {
        m_mediaPreset = Property<MediaPreset>::bound<M, &M::setMediaPreset>(d, MediaPreset(), this);
        m_properties.addProperty(m_mediaPreset);
    }
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("markIn"))) {
        m_markIn = Property<int>::bound<M, &M::setMarkIn>(d, 0, this);
        m_properties.addProperty(m_markIn);
    }
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("markOut"))) {
        m_markOut = Property<int>::bound<M, &M::setMarkOut>(d, 0, this);
        m_properties.addProperty(m_markOut);
    }
}

MediaEditor::~MediaEditor()
{
    qDebug() << "~MediaEditor" << aliasName();
    qDebug() << "~MediaEditor"
             << "Destory Thread";
    // The timeline holds a plain pointer to this object, so it has to be taken off before the
    // object is gone. After an unLoad this does nothing.
    leaveTimeLine();
    // The object leaves the engine's audio renders before its queue is emptied; the engine itself
    // may already be gone.
    if (KinetEngine* engine = KinetEngine::instance())
        engine->removeAudioRender(this);
    m_audioQueue.clear();
}

unsigned char* MediaEditor::audioBuffer()
{
    // Null without a source, so callers must check the result before reading from it.
    return m_source ? m_source->audioBuffer() : nullptr;
}

int MediaEditor::volume()
{
    return m_source ? m_source->volume() : 0;
}

void MediaEditor::seek(int frame)
{
    // Both ends belong to the range: with frames 100 to 200, frames 99 and 201 reset the layer,
    // while 100 and 200 leave it as it is.
    if (frame < startFrame() || frame > endFrame())
        reset();
}

bool MediaEditor::setStartFrame(PropertyBase* property, const int& frame)
{
    SceneEditor* scene = sceneEditor();
    // The current frame is checked before the base setter receives the new start; without a scene,
    // frame 0 is checked.
    seek(scene ? scene->currentSceneFrame() : 0);
    return ShapeEditor::setStartFrame(property, frame);
}

void MediaEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    ShapeEditor::createProperties(values);
}

void MediaEditor::load(bool on)
{
    // A repeated load stops here, so the base load and the timeline registration run once per
    // loading.
    if (isLoaded())
        return;
    ShapeEditor::load(on);
    // Loaded for editing, the media follows the studio timeline's play and seek.
    LibKinetStudio* library = LibKinetStudio::instance();
    SceneManager* document = library ? library->sceneManager() : nullptr;
    if (document && document->isEditMode() && library->timeLine() && !m_onTimeLine) {
        library->timeLine()->addTimeLine(this);
        m_onTimeLine = true;
    }
}

void MediaEditor::unLoad()
{
    if (!isLoaded())
        return;
    // Leaves the timeline before the base unloads, so the timeline cannot drive a layer that is
    // already unloaded.
    leaveTimeLine();
    ShapeEditor::unLoad();
}

void MediaEditor::leaveTimeLine()
{
    if (!m_onTimeLine)
        return;
    // Cleared before the library is looked up, so a second call returns early even if the library
    // or its timeline no longer exists.
    m_onTimeLine = false;
    LibKinetStudio* library = LibKinetStudio::instance();
    if (library && library->timeLine())
        library->timeLine()->removeTimeLine(this);
}

void MediaEditor::reset(AnimationType channel)
{
    // The channel is a set of bits: the mask settings go back to their defaults only if it shares
    // a bit with AnimationMask, while the base reset runs for any channel.
    if (int(channel) & int(AnimationMask)) {
        setFeather(0.0);
        setMasked(false);
        setInvertMasked(false);
    }
    ShapeEditor::reset(channel);
}

} // namespace KStudio
