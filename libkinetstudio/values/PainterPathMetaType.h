#pragma once
// The painter path as a QVariant value (Qt leaves it unregistered).

#include <QMetaType>
#include <QPainterPath>

Q_DECLARE_METATYPE(QPainterPath)
