#pragma once
// The point comparison of the value records: each coordinate within 1e-12 (reals otherwise
// compare exactly).

#include <QPointF>
#include <QRectF>
#include <cmath>

namespace KStudio {

inline bool fuzzyPointEqual(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}

} // namespace KStudio
