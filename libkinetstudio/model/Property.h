#pragma once
// A property of one value type: the value, the value before the last change, an optional
// setter of the owning object that may refuse a value, and a change signal.

#include "libkinetstudio/model/PropertyBase.h"
#include "libkinetstudio/values/PropertyEquality.h"

#include <memory>

namespace KStudio {

template <class T>
struct PropertySetterFunction {
    using Function = bool (*)(void* object, PropertyBase* property, const T& value);

    void* object = nullptr;
    Function function = nullptr;

    template <class C, bool (C::*Method)(PropertyBase*, const T&)>
    static bool method_stub(void* object, PropertyBase* property, const T& value)
    {
        return (static_cast<C*>(object)->*Method)(property, value);
    }
};

template <class T>
class Property : public PropertyBase {
public:
    using Setter = typename PropertySetterFunction<T>::Function;

    Property(const PropertyDef* definition, const T& initial, void* owner = nullptr, Setter setter = nullptr)
        : PropertyBase(definition), current(initial), previous(initial)
    {
        registerValueTypes();
        if (setter)
            this->setter.reset(new PropertySetterFunction<T>{owner, setter});
    }
    // The owner's method bound as setter: Property<int>::bound<Obj, &Obj::setZ>(def, 0, obj).
    template <class C, bool (C::*Method)(PropertyBase*, const T&)>
    static Property* bound(const PropertyDef* definition, const T& initial, C* owner)
    {
        return new Property(definition, initial, owner, &PropertySetterFunction<T>::template method_stub<C, Method>);
    }
    ~Property() override { targetConnection.release(); }

    QVariant variantValue() const override { return QVariant::fromValue(current); }
    QVariant previousVariantValue() const override { return QVariant::fromValue(previous); }
    void setVariantValue(const QVariant& value) override { setValue(qvariant_cast<T>(value), false); }
    void initVariantValue(const QVariant& value) override { initValue(qvariant_cast<T>(value)); }

    QString valueName() const override
    {
        if (!definition)
            return QString();
        const QVariant v = variantValue();
        for (const auto& choice : definition->choices)
            if (choice.second == v)
                return choice.first;
        return QString();
    }

    void setValueByName(const QString& name) override
    {
        if (!definition)
            return;
        for (const auto& choice : definition->choices)
            if (choice.first == name) {
                setValue(qvariant_cast<T>(choice.second), false);
                return;
            }
    }

    void setTarget(PropertyBase* target) override
    {
        targetConnection.release();
        if (!target)
            return;
        targetConnection.assign(target->changed.connect(
            this, &SignalFunction::method_stub<Property<T>, &Property<T>::slotTargetChange>));
        setTargetValue(qvariant_cast<T>(target->variantValue()));
    }

    // The user's change: an equal value does nothing unless forced; a refused one restores the
    // old value silently; an accepted one ends following a target and is announced.
    virtual void setValue(const T& value, bool force)
    {
        if (!force && PropertyEquality<T>::equal(value, current))
            return;
        previous = current;
        current = value;
        if (setter && !setter->function(setter->object, this, current)) {
            current = previous;
            return;
        }
        targetConnection.release();
        changed.emitChange(this, QVariant::fromValue(current));
    }

    virtual void initValue(const T& value) { current = value; }

    virtual void setTargetValue(const T& value)
    {
        previous = current;
        current = value;
        changed.emitChange(this, QVariant::fromValue(current));
    }

    virtual T& value() { return current; }
    virtual T& previousValue() { return previous; }

    // The followed target changed: every change is passed on, equal or not.
    void slotTargetChange(const PropertyBase* sender, QVariant value)
    {
        Q_UNUSED(sender);
        previous = current;
        current = qvariant_cast<T>(value);
        if (setter && !setter->function(setter->object, this, current)) {
            current = previous;
            return;
        }
        changed.emitChange(this, value);
    }

    T current;
    T previous;
    std::unique_ptr<PropertySetterFunction<T>> setter;
};

} // namespace KStudio
