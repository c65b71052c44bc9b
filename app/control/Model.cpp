/*
 * The value is kept as text and parsed on each read, so "12.5" reads 0.
 */
#include "app/control/Model.h"

Model::Model(int commandType, int layoutType, int layoutIndex, int valueType, const QString& value)
    : commandType(commandType), layoutType(layoutType), layoutIndex(layoutIndex), valueType(valueType), strValue(value)
{
}

int Model::intValue() const
{
    return strValue.toInt();
}
