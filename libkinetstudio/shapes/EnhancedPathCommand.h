#pragma once
// One command of an enhanced path: a letter and its parameters, executed to append the letter's
// geometry (moves, lines, curves, arcs, quarter ellipses, closing) to the owning shape's path.
// The parameters are evaluated afresh at every execution.

#include <QChar>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace KStudio {

class EnhancedPathParameter;
class EnhancedPathShape;
class PathPoint;

class EnhancedPathCommand {
public:
    EnhancedPathCommand(const QChar& command, EnhancedPathShape* parent);
    ~EnhancedPathCommand();

    // Appends the geometry; false only for M without points.
    bool execute();
    // Null is ignored; the parameter stays the shape's own.
    void addParameter(EnhancedPathParameter* parameter);
    QString toString() const;

    // The parameter values paired into points; empty when they do not fill whole groups.
    QList<QPointF> pointsFromParameters();
    // The last node of the shape's last subpath; null when there is none.
    PathPoint* lastPathPoint() const;
    QRectF rectFromPoints(const QPointF& a, const QPointF& b) const;
    // Radians in (0, 2pi], counter-clockwise on screen.
    double angleFromPoint(const QPointF& point) const;
    double radSweepAngle(double start, double stop, bool clockwise) const;
    double degSweepAngle(double start, double stop, bool clockwise) const;

private:
    QChar m_command;
    QList<EnhancedPathParameter*> m_parameters;
    EnhancedPathShape* m_parent;
};

} // namespace KStudio
