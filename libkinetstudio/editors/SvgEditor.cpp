/*
 * Shows an SVG picture as a scene layer. The factory builds the layer from a map of property
 * values, load() reads the file and sizes the base rectangle from its view box, and paint()
 * renders into that rectangle while the current frame is in range. The renderer is either the
 * layer's own or one handed in, and m_sharedRenderer records which, so that a shared one is not
 * deleted here.
 */
#include "libkinetstudio/editors/SvgEditor.h"

#include "libkinetstudio/editors/SceneEditor.h"

#include "libcommon/presets/MediaPreset.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace KStudio {

namespace {

// Whether the scene's current frame lies in the layer's frame range.
bool showsNow(BaseEditor* object)
{
    SceneEditor* scene = object->sceneEditor();
    // Without a scene the frame counts as 0. Both ends are inclusive: a range of 10 to 20 shows on
    // 21 frames.
    const int frame = scene ? scene->currentSceneFrame() : 0;
    return frame >= object->startFrame() && frame <= object->endFrame();
}

QRectF rectOf(const QVariant& value)
{
    return value.canConvert<QRectF>() ? value.toRectF() : QRectF();
}

} // namespace

SvgEditorFactory::SvgEditorFactory(SceneManager* manager) : NodeEditorFactory(manager)
{
    m_typeName = QStringLiteral("Svg");
    m_editorType = 101;
    addPropertyDefinition(QStringLiteral("mediaPath"), QStringLiteral("mediaPath"),
                          QStringLiteral("mediaPath of the object."), PT_STRING, true, true, true);
}

BaseEditorFactory* SvgEditorFactory::duplicate()
{
    auto* copy = new SvgEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* SvgEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* svg = new SvgEditor(this);
    // remove() both tests for the marker and takes it out, so createProperties() does not receive
    // it.
    if (values.remove(QStringLiteral("init")) > 0) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, m_typeName, QString()});
        svg->setName(id);
        svg->setAliasName(m_typeName);
    }
    if (values.contains(QStringLiteral("geometry")))
        svg->setNativeRect(values.value(QStringLiteral("geometry")).value.value<QPainterPath>().boundingRect());
    // Applied after the geometry, so the size wins when both are given.
    if (values.contains(QStringLiteral("size")))
        svg->setNativeRect(rectOf(values.value(QStringLiteral("size")).value));
    if (values.contains(QStringLiteral("mediaPreset"))) {
        const MediaPreset preset = values.value(QStringLiteral("mediaPreset")).value.value<MediaPreset>();
        const QString path = preset.mediaInfo()->url;
        svg->setMediaPath(path);
        // Replaces an alias already in the map. baseName() stops at the first dot: "logo.v2.svg"
        // gives "logo".
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, QFileInfo(path).baseName(), QString()});
    }
    svg->createProperties(values);
    svg->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    svg->QGraphicsItem::setSelected(svg->isSelected());
    svg->QGraphicsItem::setVisible(svg->isVisible());
    return svg;
}

SvgEditor::SvgEditor(BaseEditorFactory* factory) : QObject(nullptr), NodeEditor(factory)
{
    m_objectType = ObjectSvg;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x1019FA);
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("mediaPath"))) {
        m_mediaPath = Property<QString>::bound<SvgEditor, &SvgEditor::setMediaPath>(d, QString(), this);
        m_properties.addProperty(m_mediaPath);
    }
    // Being a QObject child, this renderer is deleted with the layer, so the destructor has
    // nothing to free.
    m_renderer = new QSvgRenderer(this);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    m_maximumCacheSize = QSize(1024, 768);
}

SvgEditor::~SvgEditor() = default;

void SvgEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    NodeEditor::createProperties(values);
}

void SvgEditor::load(bool on)
{
    // A repeated call is ignored while loaded, so a changed path is not read again here.
    if (isLoaded())
        return;
    NodeEditor::load(on);
    const QString path = mediaPath();
    if (QFileInfo(path).isFile())
        m_renderer->load(path);
    else if (!m_sharedRenderer) {
        // Nothing to read: an empty picture, without a message.
        delete m_renderer;
        // A fresh renderer drops any earlier picture and is not valid, so paint() draws nothing.
        m_renderer = new QSvgRenderer(this);
    }
    const QRectF box = m_renderer->viewBoxF();
    // Centres the picture on the layer's origin, ignoring the view box's own offset: 200 by 100
    // gives (-100, -50, 200, 100).
    setBaseRect(QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()));
}

void SvgEditor::unLoad()
{
    if (isLoaded())
        NodeEditor::unLoad();
}

void SvgEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!showsNow(this))
        return;
    painter->save();
    if (!m_renderer->isValid()) {
        painter->restore();
        return;
    }
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
    // With an element id, that element alone is stretched over the base rectangle.
    if (m_elementId.isEmpty())
        m_renderer->render(painter, baseRect());
    else
        m_renderer->render(painter, m_elementId, baseRect());
    painter->restore();
}

void SvgEditor::setSharedRenderer(QSvgRenderer* renderer)
{
    // Only the layer's own renderer is deleted; on a later call the previous shared one is left to
    // its owner.
    if (!m_sharedRenderer)
        delete m_renderer;
    m_renderer = renderer;
    m_sharedRenderer = true;
}

void SvgEditor::setCachingEnabled(bool on)
{
    setCacheMode(on ? QGraphicsItem::DeviceCoordinateCache : QGraphicsItem::NoCache);
}

} // namespace KStudio
