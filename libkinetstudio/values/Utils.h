#pragma once
// The saved text of property values, and the folder part of a path.

#include "libkinetstudio/model/PropertyValue.h"

namespace KStudio {

class BaseEditor;

class Utils {
public:
    // The text of the value's type and value at the current canvas size (text is not read).
    static QString getValueString(PropertyValue& value);
    // The path up to and including its last slash or backslash; empty without either.
    static QString extractFilePath(const QString& path);
    // The saved block of one object: its "Object" element with the attributes and one
    // "Property" line per saved property, indented by indent spaces (scene files 2, templates 4).
    static QString getObjectSaveStringV2(BaseEditor* object, int indent, bool withParent);
    // The style block of one object: its kind and its "fill", "stroke" and "text" only.
    static QString ObjectSaveStyle(BaseEditor* object, int indent);
};

} // namespace KStudio
