#pragma once
// One object of a loaded or saved object template: what to create it as and with. The host's
// template library reads these lists.

#include "libkinetstudio/model/PropertyValue.h"

#include <QMap>
#include <QString>

namespace KStudio {

struct ObjectTemplateData {
    QString typeName;
    // Every object after the first carries "parentnode", its parent's name inside the template.
    QMap<QString, PropertyValue> properties;
    // The template file; a list made by saving has it in its first element only.
    QString filePath;
};

} // namespace KStudio
