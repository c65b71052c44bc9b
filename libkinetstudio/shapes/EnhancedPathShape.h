#pragma once
// A parametric shape drawn by a small program: path commands in an integer view box whose
// parameters are constants, named values, modifiers ("$n") and named formulas ("?name"). The
// result is mirrored if asked and scaled to the shape's size, or stretched beyond the stretch
// points when the aspect ratio differs from the view box's. Handles are bound to parameters:
// dragging one writes the modifiers it names and the path is rebuilt from the program.

#include "libkinetstudio/shapes/ParameterShape.h"

#include <QHash>
#include <QMap>
#include <QRect>
#include <QVariant>

namespace KStudio {

class EnhancedPathCommand;
class EnhancedPathFormula;
class EnhancedPathHandle;
class EnhancedPathParameter;

class EnhancedPathShape : public ParameterShape {
public:
    explicit EnhancedPathShape(const QRect& viewBox);
    ~EnhancedPathShape() override;

    void setSize(const QSizeF& size) override;
    QPointF normalize() override;
    void moveHandleAction(int handleId, const QPointF& point, Qt::KeyboardModifiers modifiers) override;
    void updatePath(const QSizeF& size) override;

    // Empties the program (commands, handles, formulas, parameters, modifiers) and the path.
    void reset();
    void addCommand(const QString& text);
    void addCommand(const QString& text, bool triggerUpdate);
    // A whole path text; a command letter counts at the start or after whitespace only.
    void parsePathData(const QString& data);
    void addFormula(const QString& name, const QString& text);
    void addModifiers(const QString& text);
    // Keys "draw:handle-position", "draw:handle-polar", "draw:handle-range-x-minimum" and so on.
    void addHandle(const QMap<QString, QVariant>& handle);
    // The shape's parameter for a text, made on first use; null when the text names nothing.
    EnhancedPathParameter* parameter(const QString& text);

    double evaluateReference(const QString& reference);
    double evaluateConstantOrReference(const QString& text);
    void modifyReference(const QString& reference, double value);
    QRect viewBox() const;
    void enableResultCache(bool enable);

    bool useStretchPoints(const QSizeF& size, qreal& scale);
    void setMirrorHorizontally(bool mirror);
    void setMirrorVertically(bool mirror);
    void setPathStretchPointX(qreal x);
    void setPathStretchPointY(qreal y);
    QPointF shapeToViewbox(const QPointF& point) const;
    void evaluateHandles();

private:
    QRect m_viewBox;
    QRectF m_viewBound;
    QTransform m_viewMatrix;
    QTransform m_mirrorMatrix;
    QPointF m_viewBoxOffset;
    QList<EnhancedPathCommand*> m_commands;
    QList<EnhancedPathHandle*> m_enhancedHandles;
    QMap<QString, EnhancedPathFormula*> m_formulae;
    QList<qreal> m_modifiers;
    QMap<QString, EnhancedPathParameter*> m_parameters;
    bool m_mirrorVertically = false;
    bool m_mirrorHorizontally = false;
    qreal m_pathStretchPointX = -1;
    qreal m_pathStretchPointY = -1;
    QHash<QString, qreal> m_resultCache;
    bool m_cacheResults = false;
};

// A handle bound to parameters: its position (cartesian, or polar about a centre, as angle in
// degrees and radius), with optional ranges that bound a drag.
class EnhancedPathHandle {
public:
    explicit EnhancedPathHandle(EnhancedPathShape* parent);
    ~EnhancedPathHandle();

    bool hasPosition() const;
    void setPosition(EnhancedPathParameter* x, EnhancedPathParameter* y);
    void setRangeX(EnhancedPathParameter* minX, EnhancedPathParameter* maxX);
    void setRangeY(EnhancedPathParameter* minY, EnhancedPathParameter* maxY);
    void setPolarCenter(EnhancedPathParameter* x, EnhancedPathParameter* y);
    void setRadiusRange(EnhancedPathParameter* minRadius, EnhancedPathParameter* maxRadius);
    bool isPolar() const;

    // View box coordinates.
    QPointF position();
    void changePosition(const QPointF& position);

private:
    EnhancedPathShape* m_parent;
    EnhancedPathParameter* m_positionX = nullptr;
    EnhancedPathParameter* m_positionY = nullptr;
    EnhancedPathParameter* m_minimumX = nullptr;
    EnhancedPathParameter* m_minimumY = nullptr;
    EnhancedPathParameter* m_maximumX = nullptr;
    EnhancedPathParameter* m_maximumY = nullptr;
    EnhancedPathParameter* m_polarX = nullptr;
    EnhancedPathParameter* m_polarY = nullptr;
    EnhancedPathParameter* m_minRadius = nullptr;
    EnhancedPathParameter* m_maxRadius = nullptr;
};

} // namespace KStudio
