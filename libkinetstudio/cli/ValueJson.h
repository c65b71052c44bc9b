#pragma once
// Property values as JSON for the studio tool: numbers, bools and strings as they are; points,
// sizes and vectors as [x,y(,z)], rectangles [x,y,w,h], colours "#aarrggbb", fonts
// {family,pointSize,bold,italic,underline}, painter paths [[type,x,y],...], images
// {width,height}, byte arrays Base64, records as objects by field name (missing fields keep
// their defaults), lists as arrays.

#include "libkinetstudio/model/PropertyValue.h"

#include <QJsonValue>

namespace KStudio::ValueJson {

// null for a null value.
QJsonValue toJson(const PropertyValue& value);
// The value of code type described by json; a null QVariant when the code holds no value.
QVariant fromJson(PropertyType type, const QJsonValue& json);

} // namespace KStudio::ValueJson
