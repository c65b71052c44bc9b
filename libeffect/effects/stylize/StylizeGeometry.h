#pragma once
// The geometry uniforms of the stylize and grain effects for an inclusive rectangle on a source
// of W x H pixels.

#include <QRect>
#include <QSize>
#include <QVector2D>

namespace fxstylize {

// The rectangle's middle in texture coordinates (origin bottom-left); the halving truncates.
inline QVector2D centre(const QRect& r, const QSize& source)
{
    const int cx = (r.left() + r.right()) / 2;
    const int cy = (r.top() + r.bottom()) / 2;
    return QVector2D(float(cx) / float(source.width()), float(source.height() - cy) / float(source.height()));
}

// (W / rw, H / rh): texture coordinates times this measure in rectangle widths and heights.
inline QVector2D aspect(const QRect& r, const QSize& source)
{
    const int rw = qMax(1, r.right() - r.left() + 1);
    const int rh = qMax(1, r.bottom() - r.top() + 1);
    return QVector2D(float(source.width()) / float(rw), float(source.height()) / float(rh));
}

// (rw / W, rh / H).
inline QVector2D ratio(const QRect& r, const QSize& source)
{
    const double rw = r.right() - r.left() + 1;
    const double rh = r.bottom() - r.top() + 1;
    return QVector2D(float(rw / source.width()), float(rh / source.height()));
}

} // namespace fxstylize
