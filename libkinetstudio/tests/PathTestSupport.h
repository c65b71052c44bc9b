#pragma once
// Helpers of the path tests: shapes built from point lists and a readable dump of a subpath's
// node positions and flags.

#include "libkinetstudio/shapes/PathShape.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace pathtest {

// A subpath through points, closed when asked.
inline void addPolyline(KStudio::PathShape& shape, std::initializer_list<QPointF> points, bool closed)
{
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            shape.moveTo(p);
        else
            shape.lineTo(p);
        first = false;
    }
    if (closed)
        shape.close();
}

// "x,y:flags" per node, space separated; flags as letters s(tart) e(nd) c(losed).
inline QString dump(const KStudio::PathShape& shape, int subpath)
{
    QStringList nodes;
    const KStudio::PathSubpathList list = shape.subpaths();
    if (subpath < 0 || subpath >= list.size())
        return QString("none");
    for (const KStudio::PathPoint* node : *list.at(subpath)) {
        QString flags;
        if (node->properties() & KStudio::PathPoint::SubpathStart)
            flags += 's';
        if (node->properties() & KStudio::PathPoint::SubpathEnd)
            flags += 'e';
        if (node->properties() & KStudio::PathPoint::SubpathClosed)
            flags += 'c';
        nodes << QString("%1,%2:%3").arg(node->point().x()).arg(node->point().y()).arg(flags);
    }
    return nodes.join(' ');
}

} // namespace pathtest
