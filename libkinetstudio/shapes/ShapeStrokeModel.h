#pragma once
// How far a stroke reaches beyond a shape's outline (Insets), and the abstract stroke model a
// shape may carry. A model is shared by reference count: a holder calls ref() when it takes the
// model and deref() when it lets go, and deletes the model once deref() returns false.

#include <QAtomicInt>

class QColor;
class QDebug;
class QPainter;

namespace KStudio {

class BaseShape;

struct Insets {
    Insets() = default;
    Insets(double t, double b, double l, double r) : top(t), bottom(b), left(l), right(r) {}
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

class ShapeStrokeModel {
public:
    ShapeStrokeModel();
    virtual ~ShapeStrokeModel();

    virtual void strokeInsets(const BaseShape* shape, Insets& insets) const = 0;
    virtual bool hasTransparency() const = 0;
    virtual void paint(BaseShape* shape, QPainter& painter) = 0;
    virtual void paint(BaseShape* shape, QPainter& painter, const QColor& color) = 0;

    // True when the new count is not 0.
    bool ref();
    // True while references remain; false when the last one is gone.
    bool deref();
    int useCount() const;

private:
    ShapeStrokeModel(const ShapeStrokeModel&) = delete;
    ShapeStrokeModel& operator=(const ShapeStrokeModel&) = delete;
    QAtomicInt* m_refCount;
};

} // namespace KStudio

QDebug operator<<(QDebug debug, const KStudio::Insets& insets);
