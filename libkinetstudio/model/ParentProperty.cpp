/*
 * Stores a parent handle and the one before it and announces changes; setValue also runs the
 * owner's setter, setTargetValue does not.
 */
#include "libkinetstudio/model/ParentProperty.h"

namespace KStudio {

ParentProperty::ParentProperty(const PropertyDef* definition, Handle initial, void* owner, Setter setter)
    : PropertyBase(definition), current(initial), previous(initial), m_owner(owner), m_setter(setter)
{
}

void ParentProperty::setValue(const Handle& value, bool)
{
    if (value == current)
        return;
    previous = current;
    current = value;
    // Called after storing, so the setter already finds the new handle in the property.
    if (m_setter)
        m_setter(m_owner, this, current);
    changed.emitChange(this, QVariant::fromValue(current));
}

void ParentProperty::setTargetValue(const Handle& value)
{
    previous = current;
    current = value;
    changed.emitChange(this, QVariant::fromValue(current));
}

} // namespace KStudio
