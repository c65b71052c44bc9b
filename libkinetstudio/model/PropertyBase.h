#pragma once
// The base of every property of a scene object: its definition, its change signal and the link
// to a target property it follows.

#include "libkinetstudio/model/Connection.h"
#include "libkinetstudio/model/PropertyDef.h"

namespace KStudio {

class PropertyBase {
public:
    explicit PropertyBase(const PropertyDef* definition) : definition(definition) {}
    virtual ~PropertyBase() = default;
    PropertyBase(const PropertyBase&) = delete;
    PropertyBase& operator=(const PropertyBase&) = delete;

    virtual QVariant variantValue() const = 0;
    // Converts to the property's type (a value that does not convert is the type's default)
    // and sets it as a user change.
    virtual void setVariantValue(const QVariant& value) = 0;
    virtual QVariant previousVariantValue() const = 0;
    // The name of the definition's choice equal to the value; empty without one.
    virtual QString valueName() const = 0;
    virtual void setValueByName(const QString& name) = 0;
    // Follows target (which holds the same type); null stops following.
    virtual void setTarget(PropertyBase* target) = 0;
    // Stores a converted value silently: no setter, no signal, previous untouched.
    virtual void initVariantValue(const QVariant& value) = 0;

    const PropertyDef* definition;
    PropertySignal changed;
    ScopedConnection targetConnection;
};

} // namespace KStudio
