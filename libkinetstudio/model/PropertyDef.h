#pragma once
// The definition of one property of an object kind, held by the kind's factory.

#include "libkinetstudio/model/PropertyType.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace KStudio {

using PropertyChoices = QList<QPair<QString, QVariant>>;

struct PropertyDef {
    PropertyDef() = default;
    PropertyDef(const QString& id, const QString& group, const QString& description, PropertyType type,
                bool flag1 = true, bool flag2 = true, bool tracked = true)
        : id(id), group(group), description(description), type(type), flag1(flag1), flag2(flag2), tracked(tracked)
    {
    }

    // The names of codes 0 to 16 ("short" ... "Euler"); the empty text for any other code.
    static const QString& getTypeName(PropertyType type);

    QString id;
    QString group; // "Transforms::Position"
    QString description;
    PropertyType type = PT_NONE;
    bool flag1 = true; // the property panel follows the property
    bool flag2 = true;
    bool tracked = true; // changes reach the set's listeners
    PropertyChoices choices; // named values; none by default
    QString componentLabels[4] = {"X", "Y", "Z", "W"};
    QVariant values[3];
    qint32 extra = 0;
};

} // namespace KStudio
