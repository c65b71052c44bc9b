/*
 * Makes, clones and deletes the objects of one kind and holds the property definitions they are
 * built from. Creation goes from createObject to finishObject, which settles identity, properties
 * and parent record in that order; cloning turns the source into a value map marked "init" and
 * takes the same road. The object count rises in finishObject and falls in destroyObject, so an
 * object has to be destroyed through the factory that counted it. The scene manager is used but
 * not owned.
 */
#include "libkinetstudio/document/BaseEditorFactory.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/events/EventManager.h"

#include <QUuid>

namespace KStudio {

// Runs before the constructor of a derived kind, so the common ids are already taken when the kind
// adds its own. Since the first definition wins, a kind that adds "visible" again gets the common
// definition back and its own arguments are ignored.
BaseEditorFactory::BaseEditorFactory(SceneManager* manager) : m_sceneManager(manager)
{
    // One row of the table below; followed fills both flag1 and flag2 of the definition, and
    // tracked its last argument.
    struct Common {
        const char* id;
        const char* group;
        const char* description;
        PropertyType type;
        bool followed;
        bool tracked;
    };
    // Only "selected" and "loaded" are untracked.
    static const Common common[] = {
        {"name", "Name", "The name of the Object.", PT_STRING, true, true},
        {"aliasName", "aliasName", "The aliasName of the Object.", PT_STRING, true, true},
        {"typename", "Type Name", "The type name of the object.", PT_STRING, false, true},
        {"parent", "", "The pointer to parent Object.", PT_UNSIGNED_LONG, false, true},
        {"selected", "", "Is the Object selected?", PT_BOOL, false, false},
        {"loaded", "", "Is the Object loaded?", PT_BOOL, false, false},
        {"locked", "", "Is the Object locked?", PT_BOOL, false, true},
        {"modified", "", "Is the Object modified?", PT_BOOL, false, true},
        {"destroyed", "", "Is the Object destroyed?", PT_BOOL, false, true},
        {"keyframeType", "", "Is the Object keyframeType?", PT_BOOL, false, true},
        {"effectType", "", "Is the Object effectType?", PT_BOOL, false, true},
        {"displayType", "", "Is the Object displayType?", PT_BOOL, false, true},
        {"previewType", "", "Is the Object previewType?", PT_BOOL, false, true},
        {"zindex", "zindex", "The unique index of Object.", PT_INT, false, true},
        {"collapsed", "collapsed", "Is the Object collapsed?", PT_BOOL, false, true},
        {"visible", "visible", "Is the Object visible?", PT_BOOL, false, true},
        {"sound", "sound", "Is the Object sound?", PT_BOOL, false, true},
        {"startFrame", "startFrame", "The startFrame of Object.", PT_INT, false, true},
        {"endFrame", "endFrame", "The endFrame of Object.", PT_INT, false, true},
        {"masked", "Mask::Mask", "Is the Object masked?", PT_BOOL, true, true},
        {"alphaMasked", "Mask::AlphaMask", "Is the Object alphaMasked?", PT_BOOL, true, true},
        {"invertMasked", "Mask::InvertMask", "Is the Object invertMasked?", PT_BOOL, true, true},
        {"feather", "Mask::Feather", "feather of the object.", PT_REAL, true, true},
        {"exported", "exported", "Is the Object exported?", PT_BOOL, false, true},
        {"reference", "reference", "Is the Object reference?", PT_BOOL, false, true},
    };
    for (const Common& c : common)
        addPropertyDefinition(QString::fromLatin1(c.id), QString::fromLatin1(c.group),
                              QString::fromLatin1(c.description), c.type, c.followed, c.followed, c.tracked);
}

BaseEditorFactory::~BaseEditorFactory() = default;

// Carries over the manager and the registration index only: the constructor builds the common
// definitions again and the count starts at 0. A derived kind has to override this, or its
// duplicate would be a plain base factory.
BaseEditorFactory* BaseEditorFactory::duplicate()
{
    auto* copy = new BaseEditorFactory(m_sceneManager);
    copy->m_registrationIndex = m_registrationIndex;
    return copy;
}

PropertyDef* BaseEditorFactory::addPropertyDefinition(const QString& id, const QString& group,
                                                      const QString& description, PropertyType type, bool flag1,
                                                      bool flag2, bool tracked)
{
    auto it = m_definitions.find(id);
    if (it != m_definitions.end())
        return &it.value();
    return &m_definitions.insert(id, PropertyDef(id, group, description, type, flag1, flag2, tracked)).value();
}

// Null for an unknown id; the result points into the factory's own map and must not outlive it.
const PropertyDef* BaseEditorFactory::getPropertyDefinition(const QString& id) const
{
    auto it = m_definitions.constFind(id);
    return it == m_definitions.constEnd() ? nullptr : &it.value();
}

QString BaseEditorFactory::createUniqueID()
{
    return QUuid::createUuid().toString();
}

BaseEditor* BaseEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    return finishObject(new BaseEditor(this), parent, values);
}

BaseEditor* BaseEditorFactory::finishObject(BaseEditor* object, BaseEditor** parent,
                                            QMap<QString, PropertyValue>& values)
{
    // Only the presence of "init" counts, not its value. With it, the name and alias in the map
    // are replaced, so a clone does not take over its source's identity; without it, as for saved
    // values, they stay as given. The map is the caller's, who sees the new entries afterwards.
    if (values.contains(QStringLiteral("init"))) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, displayName(), QString()});
        object->setName(id);
        object->setAliasName(displayName());
    }
    object->createProperties(values);
    // Both a null parent and a pointer to a null parent give an object without one. The parent's
    // child list is not touched here, so linking is left to the caller.
    object->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    return object;
}

// The source must not be null. createObject is virtual, so a kind that overrides it gets clones of
// its own type.
BaseEditor* BaseEditorFactory::cloneObject(BaseEditor** parent, BaseEditor* source)
{
    QMap<QString, PropertyValue> map;
    source->getPropertyMap(map);
    map.insert(QStringLiteral("init"), PropertyValue{PT_STRING, QString(), QString()});
    return createObject(parent, map);
}

void BaseEditorFactory::destroyObject(BaseEditor* object)
{
    if (!object)
        return;
    // Sent first, while the object still has its properties and children for receivers to look at.
    if (EventManager* events = EventManager::instance(); events && m_sceneManager && m_sceneManager->isEditMode()) {
        ObjectStateEvent event(nullptr, object, ObjectDestroying);
        events->sendEvent(m_sceneManager, nullptr, &event);
    }
    // Listeners go before unloading and the destruction of the children, so they hear nothing of
    // the teardown.
    object->getProperties()->removeAllListener();
    object->unLoad();
    object->destroyAllChildren();
    // Read before the delete, since the manager needs both the name and the object to unregister
    // it.
    const QString name = object->name();
    if (!name.isEmpty() && m_sceneManager)
        m_sceneManager->unRegisterObjectName(name, object);
    delete object;
    --m_objectCount;
}

void BaseEditorFactory::fitToCanvas(QMap<QString, PropertyValue>&, double) {}

void BaseEditorFactory::openAhead(const QMap<QString, PropertyValue>&, SourceSwap&) const {}

} // namespace KStudio
