#pragma once
// The item pages of shape objects: the path page (whether the outline is closed) and the pages
// of the parametric rectangle, ellipse, polygon and star, which rewrite the whole preset from
// their boxes on every change, one undo step per gesture with a key of the shape channel. The
// polygon and star pages also show the new outline's size in the transform page.
//
// The host (the Property group's page) picks the page, sets the keyframe ids and wires the
// keyframe and reset buttons.
//
// Thread: the user-interface thread. Owned by the host.

#include "app/studio/itempages/ShapeForms.h"

#include <QWidget>

namespace KStudio {
class BaseEditor;
}
class PropertyView;

class GeometryProperty : public QWidget, public Ui::GeometryProperty {
    Q_OBJECT
public:
    explicit GeometryProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void geometryChanged(double value = 0, bool firstValue = true);

private:
    PropertyView* m_view = nullptr;
};

class RectangleProperty : public QWidget, public Ui::RectangleProperty {
    Q_OBJECT
public:
    explicit RectangleProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void shapeChanged(double value = 0, bool firstValue = true);

private:
    PropertyView* m_view = nullptr;
};

class EllipseProperty : public QWidget, public Ui::EllipseProperty {
    Q_OBJECT
public:
    explicit EllipseProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void valueChange(double value = 0, bool firstValue = true);

private:
    PropertyView* m_view = nullptr;
};

class PolygonProperty : public QWidget, public Ui::PolygonProperty {
    Q_OBJECT
public:
    explicit PolygonProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void shapeChanged(double value = 0, bool firstValue = true);

private:
    PropertyView* m_view = nullptr;
};

class StarProperty : public QWidget, public Ui::StarProperty {
    Q_OBJECT
public:
    explicit StarProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void shapeChanged(double value = 0, bool firstValue = true);

private:
    PropertyView* m_view = nullptr;
};
