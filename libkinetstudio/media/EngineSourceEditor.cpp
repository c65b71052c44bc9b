/*
 * Ties a scene object to a running engine source and keeps object and source in step. A changed
 * preset arrives in the bound setter, which either updates the running source or replaces it
 * through loadMedia() and releaseSource(). News from the source travels the other way: the
 * callbacks go through postToGui(), and the object then takes over picture size or device
 * settings. m_media is the shared state that painting and queued calls consult, so it must stop
 * naming a source before that source is released.
 */
#include "libkinetstudio/media/EngineSourceEditor.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/BaseKinet.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libcommon/presets/MediaRecords.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureDrawer.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/SourceSwap.h"

#include <QFileInfo>
#include <QObject>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace KStudio {

namespace {

QRectF rectOf(const QVariant& value)
{
    // A value that is no rectangle gives an empty one, which takeSourceSize() may later fill from
    // the source.
    return value.canConvert<QRectF>() ? value.toRectF() : QRectF();
}

// The "mediaPreset" among values.
bool presetIn(const QMap<QString, PropertyValue>& values, MediaPreset* preset)
{
    // On false the caller's preset is left untouched.
    const auto found = values.constFind(QStringLiteral("mediaPreset"));
    if (found == values.constEnd() || !found->value.canConvert<MediaPreset>())
        return false;
    *preset = found->value.value<MediaPreset>();
    return true;
}

} // namespace

EngineSourceEditorFactory::EngineSourceEditorFactory(SceneManager* manager, const QString& typeName, int typeId)
    : ShapeEditorFactory(manager)
{
    m_typeName = typeName;
    m_editorType = typeId;
    m_iconFileName = QStringLiteral("node.svg");
    addPropertyDefinition(QStringLiteral("mediaPreset"), typeName + QStringLiteral("::MediaPreset"),
                          QStringLiteral("mediaPreset of the object."), PT_MEDIA_PRESET, true, true, true);
}

BaseEditor* EngineSourceEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    BaseEditor* made = newObject();
    auto* object = dynamic_cast<EngineSourceEditor*>(made);
    // The cast is also null when newObject() makes nothing, and deleting null does nothing.
    if (!object) {
        delete made;
        return nullptr;
    }
    // The marker is removed so that createProperties() does not meet it. Only a fresh object gets
    // a generated name.
    const bool fresh = values.remove(QStringLiteral("init")) > 0;
    if (fresh) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        object->setName(id);
        object->setAliasName(QObject::tr(m_typeName.toLatin1().constData()));
    }
    // The size must be in place before the preset. A source that is running already reports its
    // picture size at once on this thread, and takeSourceSize() fills only an empty rectangle, so
    // a stored size set later would find the rectangle taken.
    const auto size = values.find(QStringLiteral("size"));
    if (size != values.end()) {
        const QRectF rect = rectOf(size->value);
        object->setNativeRect(rect);
        object->setBaseRect(rect);
        values.erase(size);
    }
    // Set before the preset because loadMedia() passes isReference() to the engine when it creates
    // the source.
    const auto reference = values.constFind(QStringLiteral("reference"));
    if (reference != values.constEnd())
        object->setReference(reference->value.canConvert<bool>() ? reference->value.toBool() : false);
    const auto preset = values.constFind(QStringLiteral("mediaPreset"));
    if (preset != values.constEnd()) {
        const MediaPreset media = preset->value.value<MediaPreset>();
        object->setMediaPreset(media, false);
        // A new object is named after its file; one read from a scene keeps its stored name.
        if (fresh && aliasFromPreset())
            values.insert(QStringLiteral("aliasName"),
                          PropertyValue{PT_STRING, QFileInfo(media.mediaInfo()->url).baseName(), QString()});
    }
    object->createProperties(values);
    object->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    // Qualified to set Qt's own item flags from the finished properties.
    object->QGraphicsItem::setSelected(object->isSelected());
    object->QGraphicsItem::setVisible(object->isVisible());
    return object;
}

void EngineSourceEditorFactory::openAhead(const QMap<QString, PropertyValue>& values, SourceSwap& swap) const
{
    // A reference (a copy pasted beside its original) shares the running source of its input.
    const auto reference = values.constFind(QStringLiteral("reference"));
    if (reference != values.constEnd() && reference->value.toBool())
        return;
    MediaPreset preset;
    if (presetIn(values, &preset))
        openAhead(preset, swap);
}

void EngineSourceEditorFactory::openAhead(const MediaPreset& preset, SourceSwap& swap) const
{
    // presetAhead() may change the preset it is given, so it works on a copy, and the changed copy
    // is what gets opened.
    MediaPreset made(preset);
    if (presetAhead(made))
        swap.open(made);
}

EngineSourceEditor::EngineSourceEditor(BaseEditorFactory* factory)
    : ShapeEditor(factory), m_notifier(std::make_unique<EngineNotifier>())
{
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x1019FA);
    // Without a definition the property stays null; mediaPreset() then returns an empty preset and
    // storing one does nothing.
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("mediaPreset"))) {
        m_mediaPreset =
            Property<MediaPreset>::bound<EngineSourceEditor, &EngineSourceEditor::setMediaPreset>(d, MediaPreset(), this);
        m_properties.addProperty(m_mediaPreset);
    }
}

EngineSourceEditor::~EngineSourceEditor()
{
    // In this destructor the virtual releaseSource() is this class's own. A subclass that
    // overrides it has to call dropSource() in its own destructor for the override to run; the
    // call here then finds no source.
    dropSource();
    // Queued notifications still on their way are discarded with the notifier.
    m_notifier.reset();
}

KinetEngine* EngineSourceEditor::engine()
{
    return KinetEngine::instance();
}

void EngineSourceEditor::dropSource()
{
    // Taken and cleared in one step, so whoever reads m_media next sees null and not a source
    // being released, and a second call does nothing.
    if (Media* source = m_media.exchange(nullptr))
        releaseSource(source);
}

MediaPreset EngineSourceEditor::mediaPreset() const
{
    return m_mediaPreset ? m_mediaPreset->current : MediaPreset();
}

void EngineSourceEditor::setMediaPreset(const MediaPreset& preset, bool force)
{
    if (m_mediaPreset)
        m_mediaPreset->setValue(preset, force);
}

bool EngineSourceEditor::setMediaPreset(PropertyBase*, const MediaPreset& preset)
{
    // Re-entered when the new source sizes the object at once and its preset is stored.
    const bool wasUpdating = m_updating;
    m_updating = true;
    MediaPreset copy(preset);
    Media* old = media();
    // The source can go on running: only the settings that differ are applied to it.
    if (old && keepsSource(old, copy)) {
        updateSource(old, copy);
    } else if (old && releaseBeforeCreate()) {
        // For sources that cannot exist twice at a time. The pointer is cleared first, so the
        // object has no picture until the new source is set.
        setSource(nullptr);
        releaseSource(old);
        loadMedia(copy);
    } else if (old) {
        // The new source takes the old one's place in m_media before the old one is released.
        loadMedia(copy);
        releaseSource(old);
    } else {
        loadMedia(copy);
    }
    // Restored rather than set to false: a nested call ends with the flag still true, and only the
    // outermost one clears it.
    m_updating = wasUpdating;
    // A new source of an object the scene shows already (a file changed, its change undone).
    if (media() != old && isLoaded())
        followScenePlay();
    // The preset is accepted even when the engine made no source; the object then simply has none.
    return true;
}

void EngineSourceEditor::followScenePlay()
{
    // Started once the change has let go of the canvas: the engine's frame does not wait for a
    // start, and the object may have left the scene again by then (the notifier goes with it).
    const QPointer<EngineNotifier> alive(m_notifier.get());
    CanvasLock::afterRelease([this, alive] {
        // alive is tested first because the other tests already use the object. The rest is asked
        // again since the object may have been unloaded or lost its source while the call waited.
        if (!alive || !isLoaded() || !media())
            return;
        // Without a document, or with scene media of another kind, the cast gives null and nothing
        // is started.
        SceneManager* document = sceneManager();
        if (auto* player = dynamic_cast<BaseKinet*>(document ? document->sceneMedia() : nullptr))
            player->startEntered(this);
    });
}

void EngineSourceEditor::loadMedia(MediaPreset& preset)
{
    KinetEngine* kinet = engine();
    Media* source = kinet ? kinet->createMedia(this, preset, isReference()) : nullptr;
    // Set even when creation failed, so that m_media does not go on naming the previous source.
    setSource(source);
    if (!source)
        return;
    sourceCreated(source);
    // A source that was running already knows its picture size.
    if (source->refCount() > 1)
        initializeCallback();
}

bool EngineSourceEditor::keepsSource(Media* source, const MediaPreset& next) const
{
    // The same video device name means the same source; every other difference is left to
    // updateSource().
    return source->mediaPreset()->videoDevice()->name == next.videoDevice()->name;
}

void EngineSourceEditor::updateSource(Media* source, const MediaPreset& next)
{
    // This is the source's own preset, edited in place, so the comparisons below must come before
    // the values are overwritten.
    MediaPreset* running = source->mediaPreset();
    // A format change is asked for only when a device record really differs, so storing an equal
    // preset does not disturb the running source.
    if (!MediaRecords::equal(*running->videoDevice(), *next.videoDevice()) ||
        !MediaRecords::equal(*running->audioDevice(), *next.audioDevice()))
        source->formatChange(*next.videoDevice(), *next.audioDevice());
    if (running->mediaInfo()->audioDelay != next.mediaInfo()->audioDelay) {
        running->mediaInfo()->audioDelay = next.mediaInfo()->audioDelay;
        source->setAudioDelay(next.mediaInfo()->audioDelay);
    }
    running->mediaInfo()->deinterlace = next.mediaInfo()->deinterlace;
    running->mediaInfo()->useAlpha = next.mediaInfo()->useAlpha;
}

void EngineSourceEditor::releaseSource(Media* source)
{
    if (KinetEngine* kinet = engine())
        kinet->deleteMedia(this, source);
}

void EngineSourceEditor::postToGui(std::function<void()> call)
{
    if (m_notifier)
        m_notifier->post(std::move(call));
}

void EngineSourceEditor::initializeCallback()
{
    // Runs at once when called on the notifier's thread and is queued from any other.
    postToGui([this] { takeSourceSize(); });
}

void EngineSourceEditor::textureCreated(Media* source)
{
    // The pointer may be stale by the time a queued call runs, so it is compared with the current
    // source before anything is done with it.
    postToGui([this, source] {
        // Only the source still owned by the object counts.
        if (source && source == media())
            onTextureCreated(source);
    });
}

void EngineSourceEditor::formatChanged(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio)
{
    // Both records are captured by value: the caller's references need not outlive a queued call.
    postToGui([this, video, audio] { followDevice(video, audio); });
}

void EngineSourceEditor::connectionChanged(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio)
{
    postToGui([this, video, audio] { followDevice(video, audio); });
}

QRectF EngineSourceEditor::centredRect(int width, int height)
{
    // Whole-number halves keep the corner on whole coordinates: 1919 by 1079 gives a corner at
    // (-959, -539).
    return QRectF(-(width / 2), -(height / 2), width, height);
}

void EngineSourceEditor::takeSourceSize()
{
    Media* source = media();
    // The source may have been dropped while this call was queued.
    if (!source)
        return;
    const MediaPreset running = *source->mediaPreset();
    const int w = running.mediaInfo()->width;
    const int h = running.mediaInfo()->height;
    const QRectF native = nativeRect();
    // Only an empty rectangle is filled, so a size that was stored or set by hand survives. A
    // source that does not know its size yet changes nothing.
    if (!(native.width() > 0 && native.height() > 0) && w > 0 && h > 0) {
        const QRectF candidate = centredRect(w, h);
        setNativeRect(candidate);
        setBaseRect(candidate);
    }
    // This leads back into the bound setter. With the rule in this class's keepsSource() the
    // device name matches, so the running source is kept and not made anew.
    if (storesSourcePreset())
        setMediaPreset(running, false);
}

void EngineSourceEditor::followDevice(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio)
{
    MediaPreset copy = mediaPreset();
    *copy.videoDevice() = video;
    *copy.audioDevice() = audio;
    // While a preset is being applied, a report the source makes at once on this thread is the
    // echo of that change and is not stored. A queued report arrives after the flag is cleared and
    // is stored.
    if (!m_updating)
        setMediaPreset(copy, false);
}

void EngineSourceEditor::openAhead(const QMap<QString, PropertyValue>& values, SourceSwap& swap)
{
    MediaPreset next;
    if (presetIn(values, &next) && presetAhead(next))
        swap.open(next);
}

bool EngineSourceEditor::presetAhead(MediaPreset& next) const
{
    // A source that the new preset would keep needs nothing opened ahead; otherwise the factory
    // decides.
    Media* running = m_media.load();
    if (running && keepsSource(running, next))
        return false;
    auto* kind = dynamic_cast<const EngineSourceEditorFactory*>(factory());
    return kind && kind->presetAhead(next);
}

void EngineSourceEditor::load(bool on)
{
    if (isLoaded())
        return;
    Media* source = media();
    // A shared source may have announced its size before this object was listening, so the size is
    // asked for here.
    if (source && source->refCount() > 1)
        initializeCallback();
    ShapeEditor::load(on);
    followScenePlay();
}

void EngineSourceEditor::unLoad()
{
    if (isLoaded())
        ShapeEditor::unLoad();
}

void EngineSourceEditor::reset(AnimationType channel)
{
    // Only the size has a natural value in the source, its picture size; the other channels are
    // reset by the shape.
    if (channel != AnimationSize) {
        ShapeEditor::reset(channel);
        return;
    }
    Media* source = media();
    if (!source)
        return;
    const MediaModel::MediaInfo& info = *source->mediaPreset()->mediaInfo();
    // Only the native rectangle is changed; the base rectangle stays.
    setNativeRect(centredRect(info.width, info.height));
}

bool EngineSourceEditor::hasVisibleChromakey()
{
    for (BaseLayer* layer : visibleEffectEditors()) {
        auto* effect = dynamic_cast<BaseEditor*>(layer);
        // A layer that is no editor or has no "effect" property is passed over.
        PropertyBase* model = effect ? effect->getProperty(QStringLiteral("effect")) : nullptr;
        if (model && model->variantValue().value<EffectModel>().effectName() == QLatin1String("Chromakey") &&
            layer->isVisible())
            return true;
    }
    return false;
}

QRectF EngineSourceEditor::textureSourceRect(const QRectF& native, const QRectF& crop)
{
    // The crop rectangle holds four margins, not an area: x is left, y top, width right and height
    // bottom.
    const int left = int(crop.x());
    const int top = int(crop.y());
    const int right = int(crop.width());
    const int bottom = int(crop.height());
    const int w = int(native.width());
    const int h = int(native.height());
    // The negative height turns the picture over, as texture rows count from the bottom. A 1920 by
    // 1080 picture with margins 10, 20, 30 and 40 gives (10, 1040, 1880, -1020), which runs from
    // 1040 back to 20.
    return QRectF(left, h - bottom, w - left - right, -(h - top - bottom));
}

void EngineSourceEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    SceneEditor* scene = sceneEditor();
    // Without a scene the frame counts as 0. Both ends of the range are included.
    const int frame = scene ? scene->currentSceneFrame() : 0;
    if (frame < startFrame() || frame > endFrame())
        return;
    // Read once, so that the whole paint works with the same pointer even if m_media changes
    // meanwhile.
    Media* source = media();
    if (!source)
        return;
    // Nothing is drawn before the source has a usable texture, or while a subclass hides it, as a
    // removed clip does.
    GLTexture* texture = source->texture();
    if (!texture || !texture->enableTexture() || !drawsSource())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setOpacity(opacity() / 100.0);
    QPaintEngine* paintEngine = painter->paintEngine();
    GLFramebufferObject* fbo = texture->textureFbo();
    // Only an OpenGL 2 painter can use the texture; on any other nothing is drawn.
    if (paintEngine && paintEngine->type() == QPaintEngine::OpenGL2 && fbo) {
        const QRectF native = nativeRect();
        // Rounded to the nearest whole pixel, so 639.5 becomes 640. This is the native size, in
        // the same units as the cropped source rectangle, and the result is stretched into
        // baseRect().
        const QSize textureSize(int(std::floor(native.width() + 0.5)), int(std::floor(native.height() + 0.5)));
        TextureDrawer::draw(painter, baseRect(), fbo->texture(), textureSize, textureSourceRect(native, crop()));
    }
    painter->restore();
}

} // namespace KStudio
