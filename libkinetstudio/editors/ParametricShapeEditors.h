#pragma once
// The parametric shape kinds: a rounded rectangle, an ellipse (or a part of one) and a regular
// polygon or star, each a Shape whose outline is computed from its preset. While
// "parametricShape" is true the preset is what the canvas handles edit and what animates;
// converted to a path the object is a plain Shape drawn from its "geometry".

#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/values/ShapePresets.h"

namespace KStudio {

class RectangleShapeEditorFactory : public ShapeEditorFactory {
public:
    explicit RectangleShapeEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class EllipseShapeEditorFactory : public ShapeEditorFactory {
public:
    explicit EllipseShapeEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class PolygonShapeEditorFactory : public ShapeEditorFactory {
public:
    explicit PolygonShapeEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

// What the three kinds share: the switch between their preset channel and the geometry.
class ParametricShapeEditor : public ShapeEditor {
public:
    ParametricShapeEditor(BaseEditorFactory* factory, ObjectType type, quint32 animationTypes, quint32 presetChannel);

    void load(bool on) override;
    void unLoad() override;
    using ShapeEditor::setParametricShape;
    bool setParametricShape(PropertyBase* property, const bool& on) override;

    // Makes the kind's shape for the rectangle's size and makes it parametric.
    virtual void createPathShape(const QRectF& rect) = 0;
    using ShapeEditor::createPathShape;
    // After the shape's handles were dragged: whether the preset the shape's parameters now
    // give differs from the object's, and with apply, that preset becomes the object's (the
    // shape itself is left as it is).
    virtual bool takePresetFromShape(bool apply) = 0;

protected:
    // The tracker's base rectangle from its native rectangle and the crop, unless the operator
    // holds Alt alone.
    void followNativeRect();

private:
    quint32 m_presetChannel;
};

class RectangleShapeEditor : public ParametricShapeEditor {
public:
    explicit RectangleShapeEditor(BaseEditorFactory* factory);

    bool takePresetFromShape(bool apply) override;
    void reset(AnimationType channel) override;
    void updateParameticPreset() override;
    void createPathShape(const QRectF& rect) override;
    using ParametricShapeEditor::createPathShape;

    virtual RectanglePreset preset() const { return value(m_preset, RectanglePreset()); }
    virtual void setPreset(const RectanglePreset& p) { store(m_preset, p); }
    virtual bool setPreset(PropertyBase*, const RectanglePreset& p);

private:
    Property<RectanglePreset>* m_preset = nullptr;
};

class EllipseShapeEditor : public ParametricShapeEditor {
public:
    explicit EllipseShapeEditor(BaseEditorFactory* factory);

    bool takePresetFromShape(bool apply) override;
    void reset(AnimationType channel) override;
    void createPathShape(const QRectF& rect) override;
    using ParametricShapeEditor::createPathShape;

    virtual EllipsePreset preset() const { return value(m_preset, EllipsePreset()); }
    virtual void setPreset(const EllipsePreset& p) { store(m_preset, p); }
    virtual bool setPreset(PropertyBase*, const EllipsePreset& p);

private:
    Property<EllipsePreset>* m_preset = nullptr;
};

class PolygonShapeEditor : public ParametricShapeEditor {
public:
    explicit PolygonShapeEditor(BaseEditorFactory* factory);

    bool takePresetFromShape(bool apply) override;
    void reset(AnimationType channel) override;
    void createPathShape(const QRectF& rect) override;
    using ParametricShapeEditor::createPathShape;

    virtual bool starShape() const { return value(m_starShape, false); }
    virtual void setStarShape(const bool& on) { store(m_starShape, on); }
    virtual PolygonPreset preset() const { return value(m_preset, PolygonPreset()); }
    virtual void setPreset(const PolygonPreset& p) { store(m_preset, p); }
    virtual bool setStarShape(PropertyBase*, const bool&) { return true; }
    virtual bool setPreset(PropertyBase*, const PolygonPreset& p);

private:
    Property<PolygonPreset>* m_preset = nullptr;
    Property<bool>* m_starShape = nullptr;
};

} // namespace KStudio
