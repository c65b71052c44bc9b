#pragma once
// The common "parent" property: the parent object's address as a handle (0 for none). Its
// setter is always bound and cannot refuse; an equal handle never notifies.

#include "libkinetstudio/model/PropertyBase.h"

namespace KStudio {

class ParentProperty : public PropertyBase {
public:
    using Handle = quint64;
    using Setter = bool (*)(void* object, PropertyBase* property, const Handle& value);

    ParentProperty(const PropertyDef* definition, Handle initial, void* owner, Setter setter);

    template <class C, bool (C::*Method)(PropertyBase*, const Handle&)>
    static bool method_stub(void* object, PropertyBase* property, const Handle& value)
    {
        return (static_cast<C*>(object)->*Method)(property, value);
    }

    QVariant variantValue() const override { return QVariant::fromValue(current); }
    QVariant previousVariantValue() const override { return QVariant::fromValue(previous); }
    void setVariantValue(const QVariant& value) override { setValue(value.toULongLong(), false); }
    void initVariantValue(const QVariant& value) override { initValue(value.toULongLong()); }
    QString valueName() const override { return QString(); }
    void setValueByName(const QString&) override {}
    void setTarget(PropertyBase*) override {}

    // force is ignored: an equal handle changes nothing.
    void setValue(const Handle& value, bool force);
    void initValue(const Handle& value) { current = value; }
    void setTargetValue(const Handle& value);
    Handle value() const { return current; }
    Handle previousValue() const { return previous; }

    Handle current;
    Handle previous;

private:
    void* m_owner;
    Setter m_setter;
};

} // namespace KStudio
