#pragma once
// The canvas-relative form of saved values: points through the save and load transforms of the
// shared canvas size, lengths divided and multiplied by its width. While the canvas size is not
// positive (before the host sets it) a dimension counts as 1, so nothing becomes inf or nan.

#include "libkinetstudio/values/CanvasSize.h"

#include <QMatrix>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace KStudio::CanvasScale {

inline double width()
{
    const int w = CanvasSize::shared().width();
    return w > 0 ? w : 1.0;
}

inline double height()
{
    const int h = CanvasSize::shared().height();
    return h > 0 ? h : 1.0;
}

inline QMatrix saveMatrix()
{
    return QMatrix(1.0 / width(), 0, 0, 1.0 / height(), 0, 0);
}

inline QMatrix loadMatrix()
{
    return QMatrix(width(), 0, 0, height(), 0, 0);
}

inline QPointF toRelative(const QPointF& p)
{
    return saveMatrix().map(p);
}

inline QPointF fromRelative(const QPointF& p)
{
    return loadMatrix().map(p);
}

} // namespace KStudio::CanvasScale
