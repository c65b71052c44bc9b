/*
 * Finds rows of the control table by address, applies records to them and moves the persistent
 * ones to and from the project document. A Model goes through commandChange() to variant() and on
 * to that Variant's setter or click signal; the Variants' valueChanged signal, connected in the
 * constructor, leads on to the CommandManager. The static functions turn type numbers and slot
 * indexes into names and back. Untranslated names also serve as keys of the "COMMAND" object, so
 * loading, saving and ModelData::defaultJson() rely on the same spelling.
 */
#include "app/control/ModelManager.h"

#include "app/control/CommandManager.h"
#include "app/control/Variant.h"
#include "app/project/ProjectManager.h"
#include "libupdater/version/VersionComparator.h"

#include "libcommon/module/LibCommon.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSettings>

// Indexed by layout type, so the order must follow the enum. Renaming an entry also changes the
// key under which that layout's values are stored, and existing projects would no longer match.
const char* const ModelManager::LayoutTypeName[LayoutType::Count] = {
    "NONE",    "CAM",     "CLIP",     "STILL", "M/E",      "AUDIO", "BLACK", "PROGRAM",     "PROGRAM(CLEAN)",
    "PROGRAM(DELAY)", "PREVIEW", "MULTIVIEW", "DSK", "SWITCHER", "SYSTEM", "PTZ",   "AUDIO MIXER", "VIDEO HUB"};

// Indexed by command type in enum order; these too are keys in stored projects. A new command
// needs its name at the same position, as a forgotten last entry would compile and leave a null
// pointer.
const char* const ModelManager::CommandTypeName[CommandType::Count] = {
    "NONE",
    "LAYOUT",
    "RUNNING SERVER",
    "MACRO PLAYLIST",
    "MACRO REPEAT",
    "MEDIA BROWSER 1",
    "MEDIA BROWSER 2",
    "STREAMING",
    "RECORDING",
    "ISOCORDER",
    "PLAYOUT",
    "GRAB",
    "DELAY SWITCH",
    "[DELAY] DURATION",
    "[DELAY] MEDIA",
    "[AUDIO] PANNING",
    "[AUDIO] VOLUME",
    "[AUDIO] MIXING",
    "[AUDIO] HEADPHONE",
    "[AUDIO] FORCE PGM",
    "[SWITCHER] SELECT PVW",
    "[SWITCHER] SELECT PGM",
    "[SWITCHER] BKGD",
    "[SWITCHER] FTB",
    "[SWITCHER] TAKE",
    "[SWITCHER] AUTO",
    "[SWITCHER] SLIDER",
    "[SWITCHER] DIRECTION",
    "[DSK] SELECT PREVIEW",
    "[DSK] SELECT MEDIA",
    "[DSK] SELECT TRANSITION",
    "[DSK] DURATION",
    "[DSK] TAKE",
    "[DSK] AUTO",
    "[MEDIA] SELECT",
    "[MEDIA] REVERSE PLAY",
    "[MEDIA] PLAY",
    "[MEDIA] PREVIOUS",
    "[MEDIA] NEXT",
    "[MEDIA] AUTOPLAY",
    "[MEDIA] AUTOPAUSE",
    "[MEDIA] AUTOTRANSITION",
    "[MEDIA] PLAYLIST",
    "[MEDIA] REPEAT",
    "[M/E] SELECT SCENE",
    "[M/E] SELECT KINET",
};

const char* const ModelManager::ValuesVersion = ModuleIdentity::Version;

namespace {
// The version from which stored headphone switches are kept as they are.
const char* const kHeadphoneUpgradeVersion = "3.0.0.10092";

// The empty test comes first because at(0) needs a character: "CAM " splits into "CAM" and an
// empty part.
bool startsWithDigit(const QString& part)
{
    return !part.isEmpty() && part.at(0).isDigit();
}

// Text ending in a number is matched by its first word, other text as a whole: "CAM 3" finds "CAM"
// and gives 1, "PREVIEW" must equal a name and gives 10. With twoOrMoreParts false, only text of
// exactly two parts counts as numbered. The first match in enum order wins, and no match gives -1.
int layoutTypeOf(const QString& text, bool translated, bool twoOrMoreParts)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    const bool numbered = twoOrMoreParts ? parts.size() >= 2 : parts.size() == 2;
    for (int t = 0; t < LayoutType::Count; ++t) {
        const QString name = translated ? QCoreApplication::translate("ModelManager", ModelManager::LayoutTypeName[t])
                                        : QString::fromLatin1(ModelManager::LayoutTypeName[t]);
        if (numbered && startsWithDigit(parts.last())) {
            if (name.contains(parts.first()))
                return t;
        } else if (name == text) {
            return t;
        }
    }
    return -1;
}
} // namespace

// Listed in the order of the ValueType enum; nothing checks the length against ValueType::Count.
// Built on the first call, so the returned reference stays valid.
const QStringList& ModelManager::ValueTypeNames()
{
    static const QStringList names{"NONE", "Integer", "Boolean", "Float", "Double", "String", "Mouse"};
    return names;
}

ModelManager::ModelManager(QObject* parent) : QObject(parent)
{
    // Queued connections can only carry a Model once the type is registered.
    qRegisterMetaType<Model>("Model");
    // The data member is built before this body runs, so the Variants exist. Without a dispatcher
    // at this moment, nothing is connected here.
    if (CommandManager* dispatcher = CommandManager::instance()) {
        for (Variant* v : data.variants())
            connect(v, qOverload<Model>(&Variant::valueChanged), dispatcher, &CommandManager::commandChange);
    }
}

ModelManager::~ModelManager() = default;

Variant* ModelManager::variant(int commandType, int layoutType, int layoutIndex) const
{
    for (Variant* v : data.variants())
        if (v->commandType == commandType && v->layoutType == layoutType && v->layoutIndex == layoutIndex)
            return v;
    return nullptr;
}

void ModelManager::commandChange(const Model& model, bool isForce)
{
    Variant* v = variant(model.commandType, model.layoutType, model.layoutIndex);
    if (!v)
        return;
    // The record's value type picks the branch, not the Variant's own. Integer and Boolean text
    // that is no number becomes 0; None, Float and Double records change nothing.
    switch (model.valueType) {
    case ValueType::Integer:
        v->setValue(model.strValue.toInt(), isForce);
        break;
    case ValueType::Boolean:
        v->applyBoolean(model.strValue.toInt(), isForce);
        break;
    case ValueType::String:
        v->setValue(model.strValue, isForce);
        break;
    // A press has no value, so strValue and isForce are ignored.
    case ValueType::Mouse:
        emit v->clicked();
        break;
    default:
        break;
    }
}

// Indexes count from 0 and names from 1: (Cam, 2) gives "CAM 3", or "3" without the name. Program
// gives "PROGRAM" whatever the index. A negative index drops the number, and an unknown layout
// type gives an empty string instead of reading past the table.
QString ModelManager::DisplayLayoutName(int layoutType, int layoutIndex, bool withName, bool withIndex)
{
    if (layoutType < 0 || layoutType >= LayoutType::Count)
        return QString();
    QString text = withName ? QString::fromLatin1(LayoutTypeName[layoutType]) : QString();
    if (isNumbered(layoutType) && layoutIndex >= 0 && withIndex) {
        if (withName)
            text += QLatin1Char(' ');
        text += QString::number(layoutIndex + 1);
    }
    return text;
}

// Follows the rules of DisplayLayoutName() but depends on the installed translation, so it must
// not be used for keys in the project document.
QString ModelManager::DisplayLayoutNameTr(int layoutType, int layoutIndex, bool withName, bool withIndex)
{
    if (layoutType < 0 || layoutType >= LayoutType::Count)
        return QString();
    QString text = withName ? QCoreApplication::translate("ModelManager", LayoutTypeName[layoutType]) : QString();
    if (isNumbered(layoutType) && layoutIndex >= 0 && withIndex) {
        if (withName)
            text += QLatin1Char(' ');
        text += QString::number(layoutIndex + 1);
    }
    return text;
}

// Black, Ptz, AudioMixer and VideoHub are numbered although SlotCount::of() gives them one slot,
// so index 0 of Black shows as "BLACK 1". Moving a type between the groups changes its key in
// stored projects.
bool ModelManager::isNumbered(int layoutType)
{
    switch (layoutType) {
    case LayoutType::Cam:
    case LayoutType::Clip:
    case LayoutType::Still:
    case LayoutType::Me:
    case LayoutType::Audio:
    case LayoutType::Black:
    case LayoutType::Dsk:
    case LayoutType::Ptz:
    case LayoutType::AudioMixer:
    case LayoutType::VideoHub:
        return true;
    default:
        return false;
    }
}

int ModelManager::layoutTypeFromString(const QString& text)
{
    return layoutTypeOf(text, false, false);
}

int ModelManager::layoutTypeFromStringTranslation(const QString& text)
{
    return layoutTypeOf(text, true, true);
}

// Undoes the counting from 1: "CAM 3" gives 2. Text without a number gives -2, which differs from
// the -1 that "CAM 0" gives.
int ModelManager::layoutIndexFromString(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() >= 2 && startsWithDigit(parts.last()))
        return parts.last().toInt() - 1;
    return -2;
}

// Takes the bare name, matched exactly and with case: "CAM" gives 1, "CAM 1" gives -1.
int ModelManager::LayoutTypeFromName(const QString& name)
{
    for (int t = 0; t < LayoutType::Count; ++t)
        if (name == QLatin1String(LayoutTypeName[t]))
            return t;
    return -1;
}

int ModelManager::CommandTypeFromName(const QString& name)
{
    for (int c = 0; c < CommandType::Count; ++c)
        if (name == QLatin1String(CommandTypeName[c]))
            return c;
    return -1;
}

// Clamping keeps the lookup inside the table: -3 reads as "NONE" and 99 as the last command.
QString ModelManager::CommandTypeNameTr(int commandType)
{
    return QCoreApplication::translate("ModelManager", CommandTypeName[qBound(0, commandType, CommandType::Count - 1)]);
}

QString ModelManager::commandName(int commandType)
{
    return QString::fromLatin1(CommandTypeName[qBound(0, commandType, CommandType::Count - 1)]);
}

void ModelManager::loadValues()
{
    QSettings settings;
    // The old version must be read before it is overwritten below, since it decides the upgrade. A
    // later load then compares against ValuesVersion.
    const QString stored = settings.value(QStringLiteral("version")).toString();
    const bool upgrade = stored.isEmpty() || VersionComparator::majorNumber(stored) < 3 ||
                         VersionComparator::comparator(QString::fromLatin1(kHeadphoneUpgradeVersion), stored) > 0;
    settings.setValue(QStringLiteral("version"), QString::fromLatin1(ValuesVersion));
    settings.sync();

    ProjectManager* project = ProjectManager::instance();
    for (Variant* v : data.variants()) {
        if (!v->isPersistent())
            continue;
        // Fetched anew for each Variant, since receivers run during the forced sets and may change
        // the document. Without a project the object is empty and every Variant keeps its value.
        const QJsonObject document = project ? project->jsonObject() : QJsonObject();
        const QJsonObject command = document.value(QStringLiteral("COMMAND")).toObject();
        const QJsonObject slot = command.value(DisplayLayoutName(v->layoutType, v->layoutIndex, true, true)).toObject();
        if (slot.isEmpty()) {
            // The slot is not in the document: the current value is set again, forced so that
            // receivers still hear it.
            v->setValue(v->strValue, true);
        } else if (upgrade && v->commandType == CommandType::AudioHeadphone && v->layoutType != LayoutType::Preview) {
            // On an upgrade the stored headphone switch is overridden with on; Preview is exempt
            // and keeps its stored value.
            v->setValue(true, true);
        } else {
            const QString value = slot.value(commandName(v->commandType)).toString();
            // A missing entry, an empty text or a JSON value that is not a string reads as empty
            // here and leaves the current value in place.
            v->setValue(value.isEmpty() ? v->strValue : value, true);
        }
    }
    // Set before inspect(), so that code it triggers already sees isLoaded() as true.
    loaded = true;
    inspect();
}

void ModelManager::saveValues()
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return;
    for (const Variant* v : data.variants()) {
        if (!v->isPersistent())
            continue;
        // Each level is a copy, so the change is put back from slot to command to document.
        // Starting from the document's present content keeps entries that no Variant covers.
        QJsonObject command = project->jsonObject().value(QStringLiteral("COMMAND")).toObject();
        const QString slotName = DisplayLayoutName(v->layoutType, v->layoutIndex, true, true);
        QJsonObject slot = command.value(slotName).toObject();
        slot.insert(commandName(v->commandType), v->strValue);
        command.insert(slotName, slot);
        project->write(QStringLiteral("COMMAND"), command);
    }
}
