#pragma once
// One copied object with its subtree, as duplicate and the clipboard keep it.

#include "libkinetstudio/model/PropertyValue.h"

#include <QMap>
#include <QString>
#include <QVector>

namespace KStudio {

struct ObjectCopyData {
    quint32 animationTypes = 0;
    QString name;
    QString typeName;
    QMap<QString, PropertyValue> properties;
    QVector<ObjectCopyData> children;
};

} // namespace KStudio
