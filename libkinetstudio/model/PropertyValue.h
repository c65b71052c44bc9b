#pragma once
// A value as it travels between the parts of the studio: its code, the typed value and the
// saved text it was read from (kept even when unreadable, so it can be read again under another
// code).

#include "libkinetstudio/model/PropertyType.h"

#include <QString>
#include <QVariant>

namespace KStudio {

struct PropertyValue {
    PropertyType type = PT_NONE;
    QVariant value;
    QString text;

    // The text read by its code's rules at the current canvas size; never fails (an unreadable
    // text leaves value null).
    static PropertyValue createFromString(PropertyType type, QString text);
};

} // namespace KStudio

Q_DECLARE_METATYPE(KStudio::PropertyValue)
