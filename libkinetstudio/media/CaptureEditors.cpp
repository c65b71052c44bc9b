#include "libkinetstudio/media/CaptureEditors.h"

#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/Media.h"

namespace KStudio {

namespace {

bool sameNdi(const MediaModel::MediaInfo& a, const MediaModel::MediaInfo& b)
{
    return a.source == b.source && a.ndiUrl == b.ndiUrl && a.lowBandwidth == b.lowBandwidth &&
           a.audioOnly == b.audioOnly;
}

bool sameAudioDevice(const MediaModel::AudioDevice& a, const MediaModel::AudioDevice& b)
{
    return a.id == b.id;
}

} // namespace

CaptureEditorFactory::CaptureEditorFactory(SceneManager* manager, bool ndi) : ShapeEditorFactory(manager), m_ndi(ndi)
{
    m_typeName = ndi ? QStringLiteral("Ndi") : QStringLiteral("ScreenCapture");
    m_editorType = ndi ? 207 : 202;
    m_iconFileName = QStringLiteral("node.svg");
    addPropertyDefinition(QStringLiteral("mediaPreset"), m_typeName + QStringLiteral("::MediaPreset"),
                          QStringLiteral("mediaPreset of the object."), PT_MEDIA_PRESET, true, true, true);
}

BaseEditorFactory* CaptureEditorFactory::duplicate()
{
    auto* copy = new CaptureEditorFactory(m_sceneManager, m_ndi);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* CaptureEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* capture = new CaptureEditor(this, m_ndi);
    if (values.remove(QStringLiteral("init")) > 0) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        capture->setName(id);
        capture->setAliasName(QObject::tr(m_ndi ? "Ndi" : "ScreenCapture"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, capture->aliasName(), QString()});
    }
    if (values.contains(QStringLiteral("size"))) {
        const QVariant size = values.value(QStringLiteral("size")).value;
        const QRectF rect = size.canConvert<QRectF>() ? size.toRectF() : QRectF();
        capture->setNativeRect(rect);
        capture->setBaseRect(rect);
        values.remove(QStringLiteral("size"));
    }
    if (values.contains(QStringLiteral("reference")))
        capture->setReference(values.value(QStringLiteral("reference")).value.toBool());
    MediaPreset preset;
    if (SourceLayer::presetFrom(values, preset)) {
        capture->setMediaPreset(preset);
        if (m_ndi)
            values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, preset.mediaInfo()->source, QString()});
    }
    capture->createProperties(values);
    capture->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    capture->QGraphicsItem::setSelected(capture->isSelected());
    capture->QGraphicsItem::setVisible(capture->isVisible());
    return capture;
}

CaptureEditor::CaptureEditor(BaseEditorFactory* factory, bool ndi) : ShapeEditor(factory), m_ndi(ndi)
{
    m_objectType = ndi ? ObjectNdi : ObjectScreenCapture;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x1019FA);
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("mediaPreset"))) {
        m_mediaPreset = Property<MediaPreset>::bound<CaptureEditor, &CaptureEditor::setMediaPreset>(d, MediaPreset(), this);
        m_properties.addProperty(m_mediaPreset);
    }
}

CaptureEditor::~CaptureEditor()
{
    SourceLayer::releaseSource(this, m_source);
    m_source = nullptr;
}

void CaptureEditor::applyScreen(MediaPreset& copy)
{
    MediaPreset* own = m_source ? m_source->mediaPreset() : nullptr;
    if (own && own->screenCaptureInfo()->screenId == copy.screenCaptureInfo()->screenId) {
        *own->screenCaptureInfo() = *copy.screenCaptureInfo();
        m_source->presetChange();
        if (!sameAudioDevice(*own->audioDevice(), *copy.audioDevice()))
            m_source->formatChange(*copy.videoDevice(), *copy.audioDevice());
        return;
    }
    Media* old = m_source;
    m_source = SourceLayer::createSource(this, copy, isReference());
    SourceLayer::releaseSource(this, old);
}

void CaptureEditor::applyNdi(MediaPreset& copy)
{
    MediaPreset* own = m_source ? m_source->mediaPreset() : nullptr;
    if (own && sameNdi(*own->mediaInfo(), *copy.mediaInfo())) {
        if (own->mediaInfo()->audioDelay != copy.mediaInfo()->audioDelay) {
            own->mediaInfo()->audioDelay = copy.mediaInfo()->audioDelay;
            m_source->setAudioDelay(copy.mediaInfo()->audioDelay);
        }
        own->mediaInfo()->premultipliedAlpha = copy.mediaInfo()->premultipliedAlpha;
        own->mediaInfo()->deinterlace = copy.mediaInfo()->deinterlace;
    } else if (m_source) {
        // A changed source is always one of this object's own.
        Media* old = m_source;
        m_source = SourceLayer::createSource(this, copy, false);
        SourceLayer::releaseSource(this, old);
    } else {
        m_source = SourceLayer::createSource(this, copy, isReference());
    }
    const bool audioOnly = copy.mediaInfo()->audioOnly;
    setFlag(ItemHasNoContents, audioOnly);
    setFlag(ItemIsSelectable, !audioOnly);
    setFlag(ItemIsMovable, !audioOnly);
}

bool CaptureEditor::setMediaPreset(PropertyBase*, const MediaPreset& preset)
{
    MediaPreset copy = preset;
    if (m_ndi)
        applyNdi(copy);
    else
        applyScreen(copy);
    return true;
}

void CaptureEditor::takeSize()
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
    if (!m_ndi)
        setMediaPreset(*own);
    m_sized = true;
}

void CaptureEditor::initializeCallback()
{
    m_relay.post([this] { takeSize(); });
}

void CaptureEditor::load(bool on)
{
    if (isLoaded())
        return;
    if (m_ndi && m_source && m_source->refCount() > 1)
        initializeCallback();
    ShapeEditor::load(on);
}

void CaptureEditor::unLoad()
{
    if (isLoaded())
        ShapeEditor::unLoad();
}

void CaptureEditor::reset(AnimationType channel)
{
    if (channel == AnimationSize) {
        MediaPreset* own = m_source ? m_source->mediaPreset() : nullptr;
        if (own)
            setNativeRect(SourceLayer::centred(own->mediaInfo()->width, own->mediaInfo()->height));
        return;
    }
    ShapeEditor::reset(channel);
}

void CaptureEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!SourceLayer::showsNow(this) || !m_source)
        return;
    if (!SourceLayer::drawSourcePicture(painter, this, m_source->texture()))
        return;
    if (!m_sized)
        initializeCallback();
}

} // namespace KStudio
