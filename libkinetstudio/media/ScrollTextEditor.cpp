#include "libkinetstudio/media/ScrollTextEditor.h"

#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/scrolltext/ScrollText.h"

#include <QDebug>
#include <QMutex>
#include <QPainter>

namespace KStudio {

namespace {

QMutex& networkMutex()
{
    static QMutex mutex;
    return mutex;
}

ScrollTextEditor::OscNetwork& network()
{
    static ScrollTextEditor::OscNetwork value;
    return value;
}

} // namespace

ScrollTextEditor::OscNetwork ScrollTextEditor::oscNetwork()
{
    QMutexLocker lock(&networkMutex());
    return network();
}

void ScrollTextEditor::setOscNetwork(const OscNetwork& value)
{
    QMutexLocker lock(&networkMutex());
    network() = value;
}

ScrollTextEditorFactory::ScrollTextEditorFactory(SceneManager* manager) : ShapeEditorFactory(manager)
{
    m_typeName = QStringLiteral("ScrollText");
    m_editorType = 213;
    m_iconFileName = QStringLiteral("node.svg");
    addPropertyDefinition(QStringLiteral("mediaPreset"), QStringLiteral("ScrollText::MediaPreset"),
                          QStringLiteral("mediaPreset of the object."), PT_MEDIA_PRESET, true, true, true);
    addPropertyDefinition(QStringLiteral("rollTextPreset"), QStringLiteral("ScrollText::RollTextPreset"),
                          QStringLiteral("rollTextPreset of the Object."), PT_ROLL_TEXT_PRESET, true, true, true);
    addPropertyDefinition(QStringLiteral("finishAction"), QStringLiteral("ScrollText::FinishAction"),
                          QStringLiteral("finishAction of the object."), PT_INT, true, true, true);
}

BaseEditorFactory* ScrollTextEditorFactory::duplicate()
{
    auto* copy = new ScrollTextEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* ScrollTextEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* ticker = new ScrollTextEditor(this);
    if (values.remove(QStringLiteral("init")) > 0) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        ticker->setName(id);
        ticker->setAliasName(QObject::tr("ScrollText"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, ticker->aliasName(), QString()});
    }
    if (values.contains(QStringLiteral("size"))) {
        const QVariant size = values.value(QStringLiteral("size")).value;
        const QRectF rect = size.canConvert<QRectF>() ? size.toRectF() : QRectF();
        ticker->setNativeRect(rect);
        ticker->setBaseRect(rect);
        values.remove(QStringLiteral("size"));
    }
    if (values.contains(QStringLiteral("reference")))
        ticker->setReference(values.value(QStringLiteral("reference")).value.toBool());
    MediaPreset preset;
    if (SourceLayer::presetFrom(values, preset))
        ticker->setMediaPreset(preset);
    const auto text = values.constFind(QStringLiteral("rollTextPreset"));
    if (text != values.constEnd() && text->value.canConvert<RollTextPreset>())
        ticker->setRollTextPreset(text->value.value<RollTextPreset>(), true);
    ticker->createProperties(values);
    ticker->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    ticker->QGraphicsItem::setSelected(ticker->isSelected());
    ticker->QGraphicsItem::setVisible(ticker->isVisible());
    return ticker;
}

ScrollTextEditor::ScrollTextEditor(BaseEditorFactory* factory) : ShapeEditor(factory)
{
    m_objectType = ObjectScrollText;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x103FFA);
    using S = ScrollTextEditor;
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("mediaPreset"))) {
        m_mediaPreset = Property<MediaPreset>::bound<S, &S::setMediaPreset>(d, MediaPreset(), this);
        m_properties.addProperty(m_mediaPreset);
    }
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("rollTextPreset"))) {
        m_rollTextPreset = Property<RollTextPreset>::bound<S, &S::setRollTextPreset>(d, RollTextPreset(), this);
        m_properties.addProperty(m_rollTextPreset);
    }
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("finishAction"))) {
        m_finishAction = Property<int>::bound<S, &S::setFinishAction>(d, 0, this);
        m_properties.addProperty(m_finishAction);
    }
}

ScrollTextEditor::~ScrollTextEditor()
{
    if (m_source) {
        m_source->removePlayStatusCallback(this);
        SourceLayer::releaseSource(this, m_source);
        m_source = nullptr;
    }
}

ScrollText* ScrollTextEditor::ticker() const
{
    // Only a scrolling-text source takes text settings; a preset naming another kind gets
    // a source of that kind, which is left alone.
    return dynamic_cast<ScrollText*>(m_source);
}

void ScrollTextEditor::setRollTextPreset(const RollTextPreset& preset, bool force)
{
    if (m_rollTextPreset)
        m_rollTextPreset->setValue(preset, force);
}

bool ScrollTextEditor::setMediaPreset(PropertyBase*, const MediaPreset& preset)
{
    if (!m_source) {
        MediaPreset copy = preset;
        m_source = SourceLayer::createSource(this, copy, isReference());
        if (m_source)
            m_source->addPlayStatusCallback(this);
    }
    return true;
}

bool ScrollTextEditor::setRollTextPreset(PropertyBase*, const RollTextPreset& preset)
{
    ScrollText* source = ticker();
    if (!source)
        return true;
    if (preset.oscMode != 0) {
        const OscNetwork listen = oscNetwork();
        source->setOscNetwork(listen.bindAddress, listen.allowedSenders, listen.maxText);
        const bool opened = source->setPreset(preset.oscAddress, preset.oscPort, preset.font, preset.color,
                                              preset.direction, preset.speed);
        qDebug() << "is opened:" << opened;
        m_oscListening = opened;
        if (opened) {
            m_oscStatus.clear();
        } else {
            m_oscStatus = QObject::tr("The OSC port %1 cannot be opened.").arg(preset.oscPort);
            qWarning().noquote() << "ScrollText: the OSC receiver on port" << preset.oscPort << "did not open";
        }
    } else {
        source->setPreset(preset.html, preset.direction, preset.speed);
        m_oscListening = true;
        m_oscStatus.clear();
    }
    return true;
}

bool ScrollTextEditor::setFinishAction(PropertyBase*, const int& action)
{
    if (m_source && action == Loop)
        m_source->play(false);
    return true;
}

void ScrollTextEditor::endPlayCallback()
{
    if (!m_source)
        return;
    const int action = finishAction();
    if (action == Loop)
        m_source->play(false);
    else if (action == Stop)
        m_source->pause();
}

void ScrollTextEditor::initializeCallback()
{
    m_relay.post([this] {
        MediaPreset* preset = m_source ? m_source->mediaPreset() : nullptr;
        if (!preset)
            return;
        const int w = preset->mediaInfo()->width;
        const int h = preset->mediaInfo()->height;
        if (w == 0 || h == 0)
            return;
        const QRectF rect = SourceLayer::centred(w, h);
        setNativeRect(rect);
        setBaseRect(rect);
    });
}

void ScrollTextEditor::load(bool on)
{
    if (!isLoaded())
        ShapeEditor::load(on);
}

void ScrollTextEditor::unLoad()
{
    if (isLoaded())
        ShapeEditor::unLoad();
}

void ScrollTextEditor::reset(AnimationType channel)
{
    if (channel == AnimationSize) {
        MediaPreset* preset = m_source ? m_source->mediaPreset() : nullptr;
        if (preset)
            setNativeRect(SourceLayer::centred(preset->mediaInfo()->width, preset->mediaInfo()->height));
        return;
    }
    ShapeEditor::reset(channel);
}

void ScrollTextEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!SourceLayer::showsNow(this) || !m_source)
        return;
    if (!SourceLayer::drawSourcePicture(painter, this, m_source->texture()))
        return;
    setNeedUpdateCache(true);
}

} // namespace KStudio
