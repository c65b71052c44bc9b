/*
 * Keeps a control's value as text whatever its type, and stores it before emitting, so a slot that
 * reads the record back sees the new value.
 */
#include "app/control/Variant.h"

Variant::Variant(QObject* parent, int commandType, int layoutType, int layoutIndex, int valueType,
                 const QString& defaultValue, bool available, bool persistent, bool alwaysNotify)
    : QObject(parent), Model(commandType, layoutType, layoutIndex, valueType, defaultValue), persistent(persistent),
      alwaysNotify(alwaysNotify)
{
    // This member is inherited, so the initializer list cannot set it.
    this->available = available;
}

void Variant::setValue()
{
    // Text that is no number reads as 0, so "abc" turns to "1", while "5" turns to "0".
    const bool on = strValue.toInt() == 0;
    strValue = on ? QStringLiteral("1") : QStringLiteral("0");
    emit valueChanged(on);
    emit valueChanged(model());
}

void Variant::setValue(bool value, bool isForce)
{
    if (!isForce && value == (strValue.toInt() != 0))
        return;
    strValue = value ? QStringLiteral("1") : QStringLiteral("0");
    emit valueChanged(value);
    emit valueChanged(model());
}

void Variant::setValue(int value, bool isForce)
{
    if (!isForce && value == strValue.toInt())
        return;
    strValue = QString::number(value);
    emit valueChanged(value);
    emit valueChanged(model());
}

void Variant::setValue(QString value, bool isForce)
{
    // The comparison is by text: "01" over "1" counts as a change here, though the integer setter
    // would skip it.
    if (!alwaysNotify && !isForce && value == strValue)
        return;
    strValue = value;
    if (valueType == ValueType::Boolean)
        emit valueChanged(value.toInt() != 0);
    else if (valueType == ValueType::Integer)
        emit valueChanged(value.toInt());
    else
        emit valueChanged(value);
    emit valueChanged(model());
}

void Variant::click()
{
    emit valueChanged(model());
}

void Variant::applyBoolean(int number, bool isForce)
{
    // Any nonzero number means on, so 7 is stored as "1".
    const bool on = number != 0;
    if (!isForce && on == (strValue.toInt() != 0))
        return;
    strValue = on ? QStringLiteral("1") : QStringLiteral("0");
    emit valueChanged(on);
    emit valueChanged(model());
}
