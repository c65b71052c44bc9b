/*
 * Builds effect objects, which draw nothing themselves and keep their model in one property. The
 * factory puts the effect and its mark into the value map, and the object then builds its
 * properties from that map and joins its parent. The property's definition comes from the factory,
 * so the factory has to define "effect" before it makes an object.
 */
#include "libkinetstudio/editors/EffectEditor.h"

namespace KStudio {

EffectEditorFactory::EffectEditorFactory(SceneManager* manager) : BaseEditorFactory(manager)
{
    m_typeName = QStringLiteral("Effect");
    m_editorType = EditorEffect;
    m_kind = true;
    m_iconFileName = QStringLiteral("node.svg");
    addPropertyDefinition(QStringLiteral("effect"), QStringLiteral("effect"), QStringLiteral("effect of the object."),
                          PT_EFFECT, true, true, true);
}

BaseEditorFactory* EffectEditorFactory::duplicate()
{
    // The constructor sets the names and the definition again; the registration index is the one
    // value carried over by hand, and the object count is not copied.
    auto* copy = new EffectEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* EffectEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* effect = new EffectEditor(this);
    // "init" leaves the map even when there is no name. With both present, a name "Blur" becomes
    // the alias and a unique id takes its place as the object's name.
    if (values.remove(QStringLiteral("init")) > 0 && values.contains(QStringLiteral("name"))) {
        const QString id = createUniqueID();
        effect->setName(id);
        effect->setAliasName(values.value(QStringLiteral("name")).value.toString());
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
    }
    const auto model = values.constFind(QStringLiteral("effect"));
    if (model != values.constEnd())
        effect->setEffect(model->value.canConvert<EffectModel>() ? qvariant_cast<EffectModel>(model->value)
                                                                 : EffectModel());
    // Every object of this kind is an effect, however it is made (the effect library's panel, an
    // edit script, a file whose objects lack the mark): the timeline lists it by the mark.
    values.insert(QStringLiteral("effectType"), PropertyValue{PT_BOOL, true, QString()});
    // Has to follow the inserts above, since it reads the id and the mark from the map.
    effect->createProperties(values);
    effect->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    return effect;
}

EffectEditor::EffectEditor(BaseEditorFactory* factory) : BaseEditor(factory)
{
    // Qt does not call paint for an item with this flag.
    setFlag(ItemHasNoContents, true);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    m_objectType = ObjectEffect;
    m_childAcceptTypes = ObjectTypes();
    m_animationTypes = AnimationEffectKeyframe;
    using S = EffectEditor;
    // Without the definition no property is added and m_effect stays null.
    if (const PropertyDef* d = m_factory->getPropertyDefinition(QStringLiteral("effect")))
        m_properties.addProperty(m_effect = Property<EffectModel>::bound<S, &S::setEffect>(d, EffectModel(), this));
}

void EffectEditor::load(bool on)
{
    // A second load is ignored until unLoad has run, whatever the argument.
    if (isLoaded())
        return;
    BaseEditor::load(on);
}

void EffectEditor::unLoad()
{
    if (!isLoaded())
        return;
    BaseEditor::unLoad();
}

} // namespace KStudio
