/*
 * Captures document changes as records that find their objects again by name when applied. Each
 * constructor copies what it needs from live objects, and apply() resolves the names through the
 * scene manager, returning false when a lookup fails. openAhead() follows the same lookups but
 * changes no property itself. UndoCollection groups records into one step and owns them.
 */
#include "libkinetstudio/undo/UndoRecords.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"

namespace KStudio {

namespace {

// Null when there is no library instance, so callers test the result before using it.
SceneManager* document()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->sceneManager() : nullptr;
}

} // namespace

// The property must be non-null, while a set that is null or has no owner leaves objectName empty.
PropertyUndo::PropertyUndo(PropertySet* set, PropertyBase* property)
{
    BaseEditor* owner = set ? set->owner : nullptr;
    objectName = owner ? owner->name() : QString();
    const PropertyDef* def = property->definition;
    propertyId = def->id;
    oldValue.type = def->type;
    oldValue.text = QLatin1String("");
    // The parent property carries an object address as an integer. It is turned into that object's
    // name here, while the object still exists, yet the type stays PT_UNSIGNED_LONG, which apply()
    // uses to recognise it.
    if (def->type == PT_UNSIGNED_LONG && def->id == QLatin1String("parent")) {
        auto* handle = reinterpret_cast<BaseEditor*>(
            static_cast<quintptr>(property->previousVariantValue().toULongLong()));
        oldValue.value = handle ? handle->name() : QString();
    } else {
        oldValue.value = property->previousVariantValue();
    }
    caption = objectName + QStringLiteral("'s ") + def->group + QStringLiteral(" change");
}

bool PropertyUndo::apply()
{
    SceneManager* manager = document();
    BaseEditor* object = manager ? manager->findObjectID(objectName) : nullptr;
    if (!object)
        return false;
    // Work on a copy, so oldValue keeps the parent's name and not an address.
    PropertyValue value = oldValue;
    if (propertyId == QLatin1String("parent") && value.type == PT_UNSIGNED_LONG) {
        BaseEditor* parent = manager->findObjectID(value.value.toString());
        if (!parent)
            return false;
        value.value = QVariant::fromValue(static_cast<quint64>(reinterpret_cast<quintptr>(parent)));
    }
    QMap<QString, PropertyValue> map;
    map.insert(propertyId, value);
    object->getProperties()->setValueMap(map);
    return true;
}

void PropertyUndo::openAhead(SourceSwap& swap) const
{
    SceneManager* manager = document();
    BaseEditor* object = manager ? manager->findObjectID(objectName) : nullptr;
    if (!object)
        return;
    QMap<QString, PropertyValue> map;
    map.insert(propertyId, oldValue);
    object->openAhead(map, swap);
}

ObjectCreationUndo::ObjectCreationUndo(BaseEditor* object) : objectName(object->name())
{
    caption = QStringLiteral("Create ") + objectName;
}

bool ObjectCreationUndo::apply()
{
    SceneManager* manager = document();
    BaseEditor* object = manager ? manager->findObjectID(objectName) : nullptr;
    if (!object)
        return false;
    manager->destroyEditorObject(object, true);
    return true;
}

// Build this before the object is destroyed, since parent, type and properties are read from it.
ObjectDeletionUndo::ObjectDeletionUndo(BaseEditor* object)
{
    BaseEditor* parent = object->parentEditor();
    parentName = parent ? parent->name() : QString();
    typeName = object->typeName();
    object->getPropertyMap(propertyValues);
}

bool ObjectDeletionUndo::apply()
{
    SceneManager* manager = document();
    if (!manager)
        return false;
    BaseEditor* parent = nullptr;
    if (!parentName.isEmpty()) {
        // A parent that is gone would leave the object under the current scene instead.
        parent = manager->findObjectID(parentName);
        if (!parent)
            return false;
    }
    QMap<QString, PropertyValue> values = propertyValues;
    BaseEditor* object = manager->createEditorObject(parent, typeName, values, true, true, true);
    // The parent reported is the one the new object really has, not the one looked up above.
    if (object && object->parentEditor())
        manager->noteRecreatedParent(object->parentEditor());
    return object != nullptr;
}

// The object does not exist at this point, so the factory for its type opens the sources from the
// saved properties.
void ObjectDeletionUndo::openAhead(SourceSwap& swap) const
{
    SceneManager* manager = document();
    if (BaseEditorFactory* factory = manager ? manager->getEditorObjectFactory(typeName) : nullptr)
        factory->openAhead(propertyValues, swap);
}

UndoCollection::UndoCollection(const QString& text)
{
    caption = text;
}

UndoCollection::~UndoCollection()
{
    for (UndoBase* record : records)
        delete record;
}

// Runs newest first, so a move recorded after a creation is undone before the object is destroyed.
bool UndoCollection::apply()
{
    bool ok = true;
    // apply() stands left of &&, so a failure does not stop the rest: results true, false, true
    // run all three and return false.
    for (int i = records.size() - 1; i >= 0; --i)
        ok = records[i]->apply() && ok;
    return ok;
}

void UndoCollection::openAhead(SourceSwap& swap) const
{
    for (const UndoBase* record : records)
        record->openAhead(swap);
}

// Takes ownership of the record and ignores null. Append in the order the changes happened,
// because apply() walks backwards.
void UndoCollection::addUndo(UndoBase* record)
{
    if (record)
        records.append(record);
}

} // namespace KStudio
