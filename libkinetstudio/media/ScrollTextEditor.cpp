#include "libkinetstudio/media/ScrollTextEditor.h"

#include "libkinetstudio/media/SourceLayer.h"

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

ScrollTextEditorFactory::ScrollTextEditorFactory(SceneManager* manager)
    : EngineSourceEditorFactory(manager, QStringLiteral("ScrollText"), 213)
{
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

BaseEditor* ScrollTextEditorFactory::newObject()
{
    return new ScrollTextEditor(this);
}

BaseEditor* ScrollTextEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    const auto text = values.constFind(QStringLiteral("rollTextPreset"));
    const bool hasText = text != values.constEnd() && text->value.canConvert<RollTextPreset>();
    const RollTextPreset settings = hasText ? text->value.value<RollTextPreset>() : RollTextPreset();
    BaseEditor* made = EngineSourceEditorFactory::createObject(parent, values);
    // Forced, so that the source receives the text settings even when they are the default.
    if (auto* ticker = dynamic_cast<ScrollTextEditor*>(made); ticker && hasText)
        ticker->setRollTextPreset(settings, true);
    return made;
}

ScrollTextEditor::ScrollTextEditor(BaseEditorFactory* factory) : EngineSourceEditor(factory)
{
    m_objectType = ObjectScrollText;
    m_animationTypes = AnimationTypes(0x103FFA);
    using S = ScrollTextEditor;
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
    // While this class's releaseSource still runs: the play-status listener goes first.
    dropSource();
}

ScrollText* ScrollTextEditor::ticker()
{
    // Only a scrolling-text source takes text settings; a preset naming another kind gets
    // a source of that kind, which is left alone.
    return dynamic_cast<ScrollText*>(media());
}

void ScrollTextEditor::sourceCreated(Media* source)
{
    source->addPlayStatusCallback(this);
}

void ScrollTextEditor::releaseSource(Media* source)
{
    source->removePlayStatusCallback(this);
    EngineSourceEditor::releaseSource(source);
}

void ScrollTextEditor::setRollTextPreset(const RollTextPreset& preset, bool force)
{
    if (m_rollTextPreset)
        m_rollTextPreset->setValue(preset, force);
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
    if (Media* source = media(); source && action == Loop)
        source->play(false);
    return true;
}

void ScrollTextEditor::endPlayCallback()
{
    Media* source = media();
    if (!source)
        return;
    const int action = finishAction();
    if (action == Loop)
        source->play(false);
    else if (action == Stop)
        source->pause();
}

void ScrollTextEditor::takeSourceSize()
{
    Media* source = media();
    if (!source)
        return;
    const int w = source->mediaPreset()->mediaInfo()->width;
    const int h = source->mediaPreset()->mediaInfo()->height;
    if (w == 0 || h == 0)
        return;
    const QRectF rect = centredRect(w, h);
    setNativeRect(rect);
    setBaseRect(rect);
}

void ScrollTextEditor::load(bool on)
{
    if (!isLoaded())
        ShapeEditor::load(on);
}

void ScrollTextEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    EngineSourceEditor::paint(painter, option, widget);
    Media* source = media();
    GLTexture* texture = source ? source->texture() : nullptr;
    // A ticker within its frames counts as changed after every paint.
    if (SourceLayer::showsNow(this) && texture && texture->enableTexture())
        setNeedUpdateCache(true);
}

} // namespace KStudio
