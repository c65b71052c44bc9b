#pragma once
// The one concrete stroke model: a colour, a pen and a line brush. Its insets grow with square
// caps and miter joins; a path shape is bordered by filling its stroke outline, any other shape
// by stroking its outline.

#include "libkinetstudio/shapes/ShapeStrokeModel.h"

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QVector>

namespace KStudio {

class ShapeStroke : public ShapeStrokeModel {
public:
    ShapeStroke();
    ShapeStroke(double width, const QColor& color);
    // Copies colour, pen and line brush; the copy starts without references.
    ShapeStroke(const ShapeStroke& other);
    ShapeStroke& operator=(const ShapeStroke& other);
    ~ShapeStroke() override;

    void strokeInsets(const BaseShape* shape, Insets& insets) const override;
    // True when the colour's alpha is above 0.
    bool hasTransparency() const override;
    void paint(BaseShape* shape, QPainter& painter) override;
    void paint(BaseShape* shape, QPainter& painter, const QColor& color) override;

    void setLineWidth(double width);
    double lineWidth() const;
    void setCapStyle(Qt::PenCapStyle style);
    Qt::PenCapStyle capStyle() const;
    void setJoinStyle(Qt::PenJoinStyle style);
    Qt::PenJoinStyle joinStyle() const;
    void setMiterLimit(double limit);
    double miterLimit() const;
    void setDashOffset(double offset);
    double dashOffset() const;
    // A custom dash style (above 5) takes dashes as the pattern; other styles ignore them.
    void setLineStyle(Qt::PenStyle style, const QVector<double>& dashes);
    Qt::PenStyle lineStyle() const;
    QVector<double> lineDashes() const;
    QColor color() const;
    void setColor(const QColor& color);
    QBrush lineBrush() const;
    void setLineBrush(const QBrush& brush);

private:
    struct Private;
    Private* d;
};

} // namespace KStudio
