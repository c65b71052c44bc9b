#include "libkinetstudio/media/StreamEditor.h"

#include "libkinetstudio/media/SourceAddress.h"

#include "libeffect/model/EffectModel.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/Media.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>

namespace KStudio {

namespace {

QString kindName(bool hls)
{
    return hls ? QStringLiteral("HlsStream") : QStringLiteral("NetStream");
}

} // namespace

StreamEditorFactory::StreamEditorFactory(SceneManager* manager, bool hls) : ShapeEditorFactory(manager), m_hls(hls)
{
    m_typeName = kindName(hls);
    m_editorType = hls ? 209 : 208;
    m_iconFileName = QStringLiteral("node.svg");
    addPropertyDefinition(QStringLiteral("mediaPreset"), m_typeName + QStringLiteral("::MediaPreset"),
                          QStringLiteral("mediaPreset of the object."), PT_MEDIA_PRESET, true, true, true);
}

BaseEditorFactory* StreamEditorFactory::duplicate()
{
    auto* copy = new StreamEditorFactory(m_sceneManager, m_hls);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* StreamEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* stream = new StreamEditor(this, m_hls);
    if (values.remove(QStringLiteral("init")) > 0) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        stream->setName(id);
        stream->setAliasName(QObject::tr(m_hls ? "HlsStream" : "NetStream"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, stream->aliasName(), QString()});
    }
    if (values.contains(QStringLiteral("size"))) {
        const QVariant size = values.value(QStringLiteral("size")).value;
        const QRectF rect = size.canConvert<QRectF>() ? size.toRectF() : QRectF();
        stream->setNativeRect(rect);
        stream->setBaseRect(rect);
        values.remove(QStringLiteral("size"));
    }
    if (values.contains(QStringLiteral("reference")))
        stream->setReference(values.value(QStringLiteral("reference")).value.toBool());
    MediaPreset preset;
    if (SourceLayer::presetFrom(values, preset))
        stream->setMediaPreset(preset);
    stream->createProperties(values);
    stream->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    stream->QGraphicsItem::setSelected(stream->isSelected());
    stream->QGraphicsItem::setVisible(stream->isVisible());
    return stream;
}

StreamEditor::StreamEditor(BaseEditorFactory* factory, bool hls) : ShapeEditor(factory), m_hls(hls)
{
    m_objectType = hls ? ObjectHlsStream : ObjectNetStream;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x1019FA);
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("mediaPreset"))) {
        m_mediaPreset = Property<MediaPreset>::bound<StreamEditor, &StreamEditor::setMediaPreset>(d, MediaPreset(), this);
        m_properties.addProperty(m_mediaPreset);
    }
    setFlag(ItemHasNoContents, true);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
}

StreamEditor::~StreamEditor()
{
    release();
}

bool StreamEditor::addressAllowed(const QString& address) const
{
    return m_hls ? SourceAddress::hlsAllowed(address) : SourceAddress::streamAllowed(address);
}

void StreamEditor::release()
{
    Media* old = m_source;
    m_source = nullptr;
    if (old) {
        old->removeCallback(this);
        SourceLayer::releaseSource(this, old);
    }
}

void StreamEditor::connectTo(MediaPreset& preset)
{
    const QString address = SourceLayer::pathOf(preset);
    if (!addressAllowed(address)) {
        qWarning().noquote() << kindName(m_hls) << ": refusing the address" << SourceAddress::shown(address);
        return;
    }
    m_source = SourceLayer::createSource(this, preset, isReference());
    if (!m_source)
        return;
    if (m_source->refCount() == 1) {
        m_source->addCallback(this);
        m_source->createThread();
    } else {
        initializeCallback();
    }
}

bool StreamEditor::setMediaPreset(PropertyBase*, const MediaPreset& preset)
{
    MediaPreset copy = preset;
    const QString address = SourceLayer::pathOf(copy);
    if (m_source) {
        MediaPreset* own = m_source->mediaPreset();
        if (address.isEmpty()) {
            release();
        } else if (own && SourceLayer::pathOf(*own) == address) {
            if (!m_hls)
                own->mediaInfo()->transport = copy.mediaInfo()->transport;
            if (own->mediaInfo()->audioDelay != copy.mediaInfo()->audioDelay) {
                own->mediaInfo()->audioDelay = copy.mediaInfo()->audioDelay;
                m_source->setAudioDelay(copy.mediaInfo()->audioDelay);
            }
            if (m_hls)
                m_source->setHlsChange(copy.mediaInfo()->playlist, copy.mediaInfo()->bandwidth);
            own->mediaInfo()->deinterlace = copy.mediaInfo()->deinterlace;
        } else {
            release();
            connectTo(copy);
        }
    } else if (!address.isEmpty()) {
        connectTo(copy);
    }
    return true;
}

void StreamEditor::takeSize()
{
    MediaPreset* own = m_source ? m_source->mediaPreset() : nullptr;
    if (!own)
        return;
    const int w = own->mediaInfo()->width;
    const int h = own->mediaInfo()->height;
    if (w == 0 || h == 0)
        return;
    const QRectF native = nativeRect();
    if (!(native.width() > 0 && native.height() > 0)) {
        const QRectF rect = SourceLayer::centred(w, h);
        setNativeRect(rect);
        setBaseRect(rect);
    }
    if (m_mediaPreset)
        m_mediaPreset->setValue(*own, true);
    setFlag(ItemHasNoContents, false);
    setFlag(ItemIsSelectable, true);
    setFlag(ItemIsMovable, true);
}

void StreamEditor::initializeCallback()
{
    m_relay.post([this] { takeSize(); });
}

bool StreamEditor::hasVisibleChromakey()
{
    for (BaseLayer* layer : visibleEffectEditors()) {
        auto* effect = dynamic_cast<BaseEditor*>(layer);
        if (!effect || !effect->isVisible())
            continue;
        PropertyBase* property = effect->getProperty(QStringLiteral("effect"));
        if (!property)
            continue;
        const QVariant model = property->variantValue();
        if (model.canConvert<EffectModel>() && model.value<EffectModel>().effectName() == QLatin1String("Chromakey"))
            return true;
    }
    return false;
}

void StreamEditor::decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int)
{
    // One look at the effects per batch of frames that arrive before the user-interface
    // thread gets to it.
    if (m_framePending.exchange(true))
        return;
    m_relay.post([this] {
        m_framePending = false;
        if (hasVisibleChromakey())
            setNeedUpdateCache(true);
    });
}

void StreamEditor::load(bool on)
{
    if (isLoaded())
        return;
    if (m_source && m_source->refCount() > 1)
        initializeCallback();
    ShapeEditor::load(on);
}

void StreamEditor::unLoad()
{
    if (isLoaded())
        ShapeEditor::unLoad();
}

void StreamEditor::reset(AnimationType channel)
{
    if (channel == AnimationSize) {
        MediaPreset* own = m_source ? m_source->mediaPreset() : nullptr;
        if (own)
            setNativeRect(SourceLayer::centred(own->mediaInfo()->width, own->mediaInfo()->height));
        return;
    }
    ShapeEditor::reset(channel);
}

void StreamEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!SourceLayer::showsNow(this) || !m_source)
        return;
    SourceLayer::drawSourcePicture(painter, this, m_source->texture());
}

void StreamEditor::draw(QPainter* painter)
{
    if (!m_source)
        SourceLayer::drawNotice(painter, baseRect(), QCoreApplication::translate("KStudio", "A connection is required."));
    ShapeEditor::draw(painter);
}

} // namespace KStudio
