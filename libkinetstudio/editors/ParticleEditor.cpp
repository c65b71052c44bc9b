/*
 * Makes layer objects that carry a type number and a native rectangle but paint no content.
 * createObject() applies the creation values to the new object first, then builds its properties
 * from the same map and attaches it to the parent.
 */
#include "libkinetstudio/editors/ParticleEditor.h"

#include "libkinetstudio/gl/TexturePainter.h"

#include <QPainter>
#include <QPainterPath>

namespace KStudio {

ParticleEditorFactory::ParticleEditorFactory(SceneManager* manager) : NodeEditorFactory(manager)
{
    m_typeName = QStringLiteral("Particle");
    m_editorType = 109;
    m_kind = true;
    m_iconFileName = QStringLiteral("node.svg");
}

BaseEditorFactory* ParticleEditorFactory::duplicate()
{
    auto* copy = new ParticleEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* ParticleEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* particle = new ParticleEditor(this);
    // A new object's generated id goes both into the map and onto the object, so
    // createProperties() below receives the same name.
    if (values.contains(QStringLiteral("init"))) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        particle->setName(id);
        particle->setAliasName(QStringLiteral("Particle"));
    }
    const auto type = values.constFind(QStringLiteral("type"));
    // The type is no property, so it is taken out of the map before createProperties() sees it.
    // Text that is no number gives 0, not the member's default of 1.
    if (type != values.constEnd()) {
        particle->setParticleType(type->value.toInt());
        values.remove(QStringLiteral("type"));
    }
    const auto position = values.constFind(QStringLiteral("position"));
    if (position != values.constEnd())
        particle->setPosition(position->value.canConvert<QPointF>() ? position->value.toPointF() : QPointF());
    const auto geometry = values.constFind(QStringLiteral("geometry"));
    // Only the path's bounding rectangle is used; a value that holds no path gives an empty
    // rectangle.
    if (geometry != values.constEnd())
        particle->setNativeRect(
            (geometry->value.canConvert<QPainterPath>() ? qvariant_cast<QPainterPath>(geometry->value) : QPainterPath())
                .boundingRect());
    particle->createProperties(values);
    particle->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    return particle;
}

ParticleEditor::ParticleEditor(BaseEditorFactory* factory) : NodeEditor(factory) {}

void ParticleEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (paintsWithOpenGL(painter)) {
        painter->save();
        painter->restore();
    }
}

} // namespace KStudio
