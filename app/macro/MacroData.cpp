/*
 * Holds the steps of one macro and turns them to and from JSON. In memory a step's command, layout
 * and value types are numbers, while the file holds names, so write() looks each number up in the
 * name tables of ModelManager and load() searches the same tables backwards. load() passes each
 * step it reads through inspect() and keeps those that are accepted. The editing methods find a
 * step by its id, so ids have to be unique within a macro for an edit to reach the intended step.
 */
#include "app/macro/MacroData.h"

#include "app/control/ModelManager.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {
// Whether the slot is one of the kinds and its index is within that kind's count.
bool slotAllowed(int layoutType, int index, std::initializer_list<int> kinds)
{
    for (int kind : kinds)
        if (kind == layoutType)
            return index < SlotCount::of(layoutType);
    // Only the listed kinds have their index bounded; a type that matches none of them is accepted
    // whatever its index.
    return true;
}

// Linear search with an exact, case-sensitive match. The position found is the number stored in
// the step, so the order of a name table fixes the meaning of the numbers.
int indexOfName(const QString& name, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (name == QLatin1String(names[i]))
            return i;
    return -1;
}

// Clamps the number so that the table is never read outside its ends: with five names, -1 gives
// the first and 9 the last. A step whose name was not recognised on loading (-1) is therefore
// written under the first name.
const char* nameAt(const char* const* names, int count, int number)
{
    return names[qBound(0, number, count - 1)];
}
} // namespace

MacroData::MacroData(const QString& id, const QString& name) : id(id), name(name) {}

void MacroData::addModel(const Model& step)
{
    models.append(step);
}

void MacroData::removeModel(const Model& step)
{
    for (int i = 0; i < models.size(); ++i)
        if (models.at(i).id == step.id) {
            models.removeAt(i);
            return;
        }
}

// Replaces the whole step in place, so its position in the play order stays. A step whose id is
// not in the list is ignored, not added.
void MacroData::setMacroModel(const Model& step)
{
    for (Model& m : models)
        if (m.id == step.id) {
            m = step;
            return;
        }
}

void MacroData::setMacroModels(const QList<Model>& steps)
{
    models = steps;
}

void MacroData::clearModels()
{
    models.clear();
}

int MacroData::duration() const
{
    int total = 0;
    for (const Model& m : models)
        total += m.delayTime;
    return total;
}

QJsonObject MacroData::write() const
{
    const QStringList& valueTypes = ModelManager::ValueTypeNames();
    QJsonArray steps;
    for (const Model& m : models) {
        QJsonObject step;
        step.insert(QStringLiteral("Command Type"),
                    QString::fromLatin1(nameAt(ModelManager::CommandTypeName, CommandType::Count, m.commandType)));
        step.insert(QStringLiteral("Layout Type"),
                    QString::fromLatin1(nameAt(ModelManager::LayoutTypeName, LayoutType::Count, m.layoutType)));
        step.insert(QStringLiteral("Layout Index"), m.layoutIndex);
        // Clamped like the other two names, because QStringList::at() must not be given the -1 of
        // an unknown value type.
        step.insert(QStringLiteral("Value Type"), valueTypes.at(qBound(0, m.valueType, valueTypes.size() - 1)));
        step.insert(QStringLiteral("Value"), m.strValue);
        step.insert(QStringLiteral("Delay Time"), m.delayTime);
        step.insert(QStringLiteral("ID"), m.id);
        steps.append(step);
    }
    QJsonObject object;
    object.insert(QStringLiteral("ID"), id);
    object.insert(QStringLiteral("NAME"), name);
    object.insert(QStringLiteral("MACRO"), steps);
    object.insert(QStringLiteral("HOTKEY"), hotkey.toString(QKeySequence::PortableText));
    return object;
}

// Overwrites this macro entirely, also when it returns false, so a caller has to discard the
// object in that case. Absent or wrongly typed fields become empty texts, 0 or an empty step list.
bool MacroData::load(const QJsonObject& object)
{
    id = object.value(QStringLiteral("ID")).toString();
    name = object.value(QStringLiteral("NAME")).toString();
    const QJsonValue key = object.value(QStringLiteral("HOTKEY"));
    hotkey = QKeySequence();
    if (!key.isNull())
        hotkey = QKeySequence::fromString(key.toString(), QKeySequence::PortableText);
    models.clear();
    const QStringList& valueTypes = ModelManager::ValueTypeNames();
    const QJsonArray steps = object.value(QStringLiteral("MACRO")).toArray();
    for (const QJsonValue& element : steps) {
        const QJsonObject o = element.toObject();
        Model step;
        step.commandType = indexOfName(o.value(QStringLiteral("Command Type")).toString(), ModelManager::CommandTypeName,
                                       CommandType::Count);
        step.layoutType = indexOfName(o.value(QStringLiteral("Layout Type")).toString(), ModelManager::LayoutTypeName,
                                      LayoutType::Count);
        step.layoutIndex = o.value(QStringLiteral("Layout Index")).toInt(0);
        step.valueType = valueTypes.indexOf(o.value(QStringLiteral("Value Type")).toString());
        step.strValue = o.value(QStringLiteral("Value")).toString();
        step.delayTime = o.value(QStringLiteral("Delay Time")).toInt(0);
        step.id = o.value(QStringLiteral("ID")).toString();
        // Checked only once all fields are filled in, since inspect() looks at the command, the
        // slot and the value together. A rejected step is dropped alone and the rest of the macro
        // still loads.
        if (inspect(step))
            models.append(step);
    }
    return !id.isEmpty() && !name.isEmpty();
}

// The slot that is checked is the one named by the value text, not the slot the step addresses. An
// empty value names no slot and is accepted, as is any command without a case below, including the
// -1 of an unknown name.
bool MacroData::inspect(const Model& step) const
{
    if (step.strValue.isEmpty())
        return true;
    const int type = ModelManager::layoutTypeFromString(step.strValue);
    const int index = ModelManager::layoutIndexFromString(step.strValue);
    using namespace LayoutType;
    switch (step.commandType) {
    case CommandType::MediaBrowser1:
        return slotAllowed(type, index, {Clip, Still, Audio});
    case CommandType::MediaBrowser2:
        return slotAllowed(type, index, {Me});
    case CommandType::DskSelectMedia:
        // Here the addressed slot counts too: an index equal to SlotCount::Dsk is already one past
        // the last slot, so the step is refused before its value is looked at.
        if (step.layoutType == Dsk && step.layoutIndex >= SlotCount::Dsk)
            return false;
        return slotAllowed(type, index, {Cam, Clip, Still, Me, Audio});
    case CommandType::SwitcherSelectPvw:
    case CommandType::SwitcherSelectPgm:
        return slotAllowed(type, index, {Cam, Clip, Still, Me, Audio});
    default:
        return true;
    }
}
