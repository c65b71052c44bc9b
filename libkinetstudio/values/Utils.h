#pragma once
// The saved text of property values, and the folder part of a path.

#include "libkinetstudio/model/PropertyValue.h"

namespace KStudio {

class Utils {
public:
    // The text of the value's type and value at the current canvas size (text is not read).
    static QString getValueString(PropertyValue& value);
    // The path up to and including its last slash or backslash; empty without either.
    static QString extractFilePath(const QString& path);
};

} // namespace KStudio
