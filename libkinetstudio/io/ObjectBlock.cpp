/*
 * Turns one object into the indented text of an Object element with one Property line for each
 * stored value. The full block starts from the object's property map, puts renamed paths into its
 * values and prints them under a name and a type; the style block prints at most three properties
 * and carries no name. Both build their lines with the same helpers, so escaping of user text
 * happens in one place.
 */
#include "libkinetstudio/io/ObjectBlock.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/io/XmlText.h"
#include "libkinetstudio/values/Utils.h"

#include "libcommon/presets/MediaPreset.h"

namespace KStudio {

namespace {

QString attribute(const char* name, const QString& value)
{
    // Both values are passed to one arg call, so a "%1" or "%2" inside the first is not taken for
    // a place marker.
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), XmlText::escape(value));
}

// Plain shapes of the parametric kinds are saved as "Shape" so they read back as such.
QString savedTypeName(BaseEditor* object)
{
    const int type = object->editorType();
    // An object of these types keeps its own type name when it lacks the property or when the flag
    // is true.
    if (type >= 104 && type <= 106)
        if (PropertyBase* p = object->getProperty(QStringLiteral("parametricShape")))
            if (!p->variantValue().toBool())
                return QStringLiteral("Shape");
    return object->typeName();
}

// A value is replaced only when the whole of it equals a key; a path that stands inside a longer
// text stays as it is.
void rename(PropertyValue& value, const QHash<QString, QString>& renames)
{
    if (renames.isEmpty())
        return;
    switch (value.type) {
    case PT_STRING: {
        auto it = renames.constFind(value.value.toString());
        if (it != renames.constEnd())
            value.value = *it;
        break;
    }
    case PT_STRING_LIST: {
        QStringList list = value.value.toStringList();
        // An item that is no key is its own default, so the length and order of the list stay.
        for (QString& item : list)
            item = renames.value(item, item);
        value.value = list;
        break;
    }
    case PT_MEDIA_PRESET: {
        MediaPreset preset = value.value.value<MediaPreset>();
        auto it = renames.constFind(preset.mediaInfo()->url);
        if (it != renames.constEnd()) {
            // The variant gave out a copy of the preset, so the changed one has to be stored back.
            preset.mediaInfo()->url = *it;
            value.value = QVariant::fromValue(preset);
        }
        break;
    }
    default:
        break;
    }
}

QString propertyLine(const QString& indent, const QString& id, PropertyValue& value)
{
    // The type goes out as the enum's number: renumbering the enum would change what is written.
    return indent + QStringLiteral("<Property") + attribute("id", id) +
           attribute("type", QString::number(int(value.type))) +
           attribute("value", Utils::getValueString(value)) + QStringLiteral("></Property>\n");
}

} // namespace

QString objectBlock(BaseEditor* object, int indent, bool withParent, const QHash<QString, QString>& renames)
{
    const QString pad(indent, QLatin1Char(' '));
    const QString inner(indent + 2, QLatin1Char(' '));
    QString out = pad + QStringLiteral("<Object") + attribute("name", object->name()) +
                  attribute("typename", savedTypeName(object));
    if (withParent)
        if (BaseEditor* parent = object->parentEditor())
            if (!parent->name().isEmpty())
                out += attribute("parentnode", parent->name());
    out += QStringLiteral(">\n");
    QMap<QString, PropertyValue> map;
    object->getPropertyMap(map);
    // The name and type already stand in the opening tag, where the type may read "Shape" and a
    // second copy could contradict it.
    for (const char* id : {"name", "typename", "selected"})
        map.remove(QString::fromLatin1(id));
    // The map runs in key order, so equal properties give the same lines in the same order at each
    // save.
    for (auto it = map.begin(); it != map.end(); ++it) {
        rename(*it, renames);
        out += propertyLine(inner, it.key(), *it);
    }
    out += pad + QStringLiteral("</Object>\n");
    return out;
}

QString Utils::getObjectSaveStringV2(BaseEditor* object, int indent, bool withParent)
{
    return object ? objectBlock(object, indent, withParent, {}) : QString();
}

QString Utils::ObjectSaveStyle(BaseEditor* object, int indent)
{
    if (!object)
        return QString();
    const QString pad(indent, QLatin1Char(' '));
    const QString inner(indent + 2, QLatin1Char(' '));
    QString out = pad + QStringLiteral("<Object") + attribute("typename", object->typeName()) + QStringLiteral(">\n");
    QMap<QString, PropertyValue> map;
    object->getPropertyMap(map);
    // These come out in this order, not in key order, and one the object lacks is skipped.
    for (const char* id : {"fill", "stroke", "text"}) {
        auto it = map.find(QString::fromLatin1(id));
        if (it != map.end())
            out += propertyLine(inner, it.key(), *it);
    }
    out += pad + QStringLiteral("</Object>\n");
    return out;
}

} // namespace KStudio
