#include "libeffect/core/EffectClassRegistry.h"

#include <QHash>

namespace {
// Built on first use, so registration order across translation units does not matter.
QHash<QString, EffectCreator>& creators()
{
    static QHash<QString, EffectCreator> table;
    return table;
}
}

bool EffectClassRegistry::add(const char* className, EffectCreator creator)
{
    creators().insert(QString::fromLatin1(className), creator);
    return true;
}

EffectCreator EffectClassRegistry::find(const QString& className)
{
    return creators().value(className, nullptr);
}

QStringList EffectClassRegistry::classNames()
{
    QStringList names = creators().keys();
    names.sort();
    return names;
}
