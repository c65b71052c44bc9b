/*
 * Maps a property type to its name through a table indexed by the type's number, so both must keep
 * the same order.
 */
#include "libkinetstudio/model/PropertyDef.h"

#include <QStringList>

namespace KStudio {

const QString& PropertyDef::getTypeName(PropertyType type)
{
    static const QStringList names = {"short", "unsigned short", "int", "unsigned int", "long", "unsigned long",
                                      "Real", "String", "Vector2", "Vector3", "Vector4", "ColourValue", "bool",
                                      "Quaternion", "Matrix3", "Matrix4", "Euler"};
    static const QString none;
    // Type 6 gives "Real"; 17, one past the table, gives the empty name.
    return type >= 0 && type < names.size() ? names.at(type) : none;
}

} // namespace KStudio
