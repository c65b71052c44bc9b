/*
 * Builds and draws a layer that is a plain black rectangle. The factory settles the name and the
 * native rectangle first, then lets the object create its properties, join its parent and pass its
 * stored state to Qt. Painting depends on the paint engine, the scene's current frame and the
 * crop.
 */
#include "libkinetstudio/editors/GeneratorEditor.h"

#include "libkinetstudio/editors/SceneEditor.h"

#include <QPaintEngine>
#include <QPainter>

namespace KStudio {

GeneratorEditorFactory::GeneratorEditorFactory(SceneManager* manager) : NodeEditorFactory(manager)
{
    m_typeName = QStringLiteral("Generator");
    m_editorType = 102;
}

BaseEditorFactory* GeneratorEditorFactory::duplicate()
{
    auto* copy = new GeneratorEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* GeneratorEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* generator = new GeneratorEditor(this);
    // A new object gets a unique id as its name and the type name as its alias; the name that came
    // in the map is not kept.
    if (values.remove(QStringLiteral("init")) > 0 && values.contains(QStringLiteral("name"))) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, m_typeName, QString()});
        generator->setName(id);
        generator->setAliasName(m_typeName);
    }
    if (values.contains(QStringLiteral("size"))) {
        const QVariant size = values.value(QStringLiteral("size")).value;
        // A "size" that cannot be read as a rectangle gives an empty one; without the key the
        // native rectangle is left alone.
        generator->setNativeRect(size.canConvert<QRectF>() ? size.toRectF() : QRectF());
    }
    generator->createProperties(values);
    generator->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    // The qualified calls go straight to Qt's item, so its selected and visible state follow the
    // values the object holds once its properties exist.
    generator->QGraphicsItem::setSelected(generator->isSelected());
    generator->QGraphicsItem::setVisible(generator->isVisible());
    return generator;
}

GeneratorEditor::GeneratorEditor(BaseEditorFactory* factory) : NodeEditor(factory)
{
    m_objectType = ObjectGenerator;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x1011FA);
}

void GeneratorEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    NodeEditor::createProperties(values);
}

void GeneratorEditor::load(bool on)
{
    if (!isLoaded())
        NodeEditor::load(on);
}

void GeneratorEditor::unLoad()
{
    if (isLoaded())
        NodeEditor::unLoad();
}

void GeneratorEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // On an engine other than OpenGL2 nothing is drawn, nor when the painter has no engine.
    QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::OpenGL2)
        return;
    SceneEditor* scene = sceneEditor();
    // Without a scene the layer is drawn as at frame 0. Both ends of the range count: with start
    // 10 and end 20, frames 10 and 20 are drawn and 21 is not.
    const int frame = scene ? scene->currentSceneFrame() : 0;
    if (frame < startFrame() || frame > endFrame())
        return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    const QRectF base = baseRect();
    const QRectF c = crop();
    // The crop's width and height are the insets from the right and bottom edges, not a size. A
    // base of (0, 0, 100, 50) with a crop of (10, 5, 20, 15) leaves a clip at (10, 5) that is 70
    // wide and 30 high. Intersecting keeps any clip the caller has set.
    painter->setClipRect(QRectF(base.x() + c.x(), base.y() + c.y(), base.width() - c.x() - c.width(),
                                base.height() - c.y() - c.height()),
                         Qt::IntersectClip);
    painter->drawRects(&base, 1);
    painter->restore();
}

} // namespace KStudio
