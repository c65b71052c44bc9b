#pragma once
// The channel keyframe kinds: each stores the value of one animated channel of its object at
// its frame and copies that value from the object when it is keyed.

#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/GeometryData.h"
#include "libkinetstudio/values/LayerEffect.h"
#include "libkinetstudio/values/ShapePresets.h"
#include "libkinetstudio/values/StrokeStyle.h"
#include "libkinetstudio/values/Text.h"
#include "libkinetstudio/values/ValueMetaTypes.h"

#include "libeffect/model/EffectModel.h"

#include <QPointF>
#include <QRectF>
#include <QVector2D>
#include <QVector3D>

namespace KStudio {

// The factory of one channel kind: the keyframe definitions, then the channel's own.
template <class Editor>
class ChannelEditorFactory : public BaseKeyframeEditorFactory {
public:
    explicit ChannelEditorFactory(SceneManager* manager) : BaseKeyframeEditorFactory(manager)
    {
        m_typeName = QString::fromLatin1(Editor::kindName());
        m_editorType = Editor::KindType;
        Editor::define(*this);
    }
    BaseEditorFactory* duplicate() override
    {
        auto* copy = new ChannelEditorFactory<Editor>(m_sceneManager);
        copy->setRegistrationIndex(registrationIndex());
        return copy;
    }
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override
    {
        auto* keyframe = new Editor(this);
        return finishKeyframe(keyframe, parent, values, true);
    }
};

// The kind name of a channel type id (302 to 317); empty for any other id.
QString channelKindName(int type);
// The factory of a keyframe kind or of the keyframe container by kind name; null for others.
BaseEditorFactory* createKeyframeFactory(SceneManager* manager, const QString& typeName);

class EffectKeyframeEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 302;
    static const char* kindName() { return "EffectKeyframe"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit EffectKeyframeEditor(BaseEditorFactory* factory);
    // An effect's keyframe keeps its selection in its saved map.
    void getPropertyMapImpl(QMap<QString, PropertyValue>& map) override;

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    EffectModel effect() const { return propertyValue(m_value, EffectModel(EffectModel())); }
    void setEffect(const EffectModel& value) { setPropertyValue(m_value, value); }

private:
    Property<EffectModel>* m_value = nullptr;
};
using EffectKeyframeEditorFactory = ChannelEditorFactory<EffectKeyframeEditor>;

class SizeEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 303;
    static const char* kindName() { return "Size"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit SizeEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual QRectF nativeRect() const { return propertyValue(m_value, QRectF(QRectF(0, 0, 0, 0))); }
    virtual void setNativeRect(const QRectF& value) { setPropertyValue(m_value, value); }
    virtual bool setNativeRect(PropertyBase*, const QRectF&) { return true; }

private:
    Property<QRectF>* m_value = nullptr;
};
using SizeEditorFactory = ChannelEditorFactory<SizeEditor>;

class RotateEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 306;
    static const char* kindName() { return "Rotate"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit RotateEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual QVector3D rotate() const { return propertyValue(m_value, QVector3D(QVector3D(0, 0, 0))); }
    virtual void setRotate(const QVector3D& value) { setPropertyValue(m_value, value); }
    virtual bool setRotate(PropertyBase*, const QVector3D&) { return true; }

private:
    Property<QVector3D>* m_value = nullptr;
};
using RotateEditorFactory = ChannelEditorFactory<RotateEditor>;

class ScaleEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 307;
    static const char* kindName() { return "Scale"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit ScaleEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual QVector2D scale() const { return propertyValue(m_value, QVector2D(QVector2D(0, 0))); }
    virtual void setScale(const QVector2D& value) { setPropertyValue(m_value, value); }
    virtual bool setScale(PropertyBase*, const QVector2D&) { return true; }

private:
    Property<QVector2D>* m_value = nullptr;
};
using ScaleEditorFactory = ChannelEditorFactory<ScaleEditor>;

class ShearEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 308;
    static const char* kindName() { return "Shear"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit ShearEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual QVector2D shear() const { return propertyValue(m_value, QVector2D(QVector2D(0, 0))); }
    virtual void setShear(const QVector2D& value) { setPropertyValue(m_value, value); }
    virtual bool setShear(PropertyBase*, const QVector2D&) { return true; }

private:
    Property<QVector2D>* m_value = nullptr;
};
using ShearEditorFactory = ChannelEditorFactory<ShearEditor>;

class AnchorEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 309;
    static const char* kindName() { return "Anchor"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit AnchorEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual QPointF anchor() const { return propertyValue(m_value, QPointF(QPointF(0, 0))); }
    virtual void setAnchor(const QPointF& value) { setPropertyValue(m_value, value); }
    virtual bool setAnchor(PropertyBase*, const QPointF&) { return true; }

private:
    Property<QPointF>* m_value = nullptr;
};
using AnchorEditorFactory = ChannelEditorFactory<AnchorEditor>;

class CropEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 310;
    static const char* kindName() { return "Crop"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit CropEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual QRectF crop() const { return propertyValue(m_value, QRectF(QRectF(0, 0, 0, 0))); }
    virtual void setCrop(const QRectF& value) { setPropertyValue(m_value, value); }

private:
    Property<QRectF>* m_value = nullptr;
};
using CropEditorFactory = ChannelEditorFactory<CropEditor>;

class FillEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 311;
    static const char* kindName() { return "Fill"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit FillEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual FillStyle fill() const { return propertyValue(m_value, FillStyle(FillStyle(FillStyle::Solid, QColor(85, 170, 255, 255)))); }
    virtual void setFill(const FillStyle& value) { setPropertyValue(m_value, value); }

private:
    Property<FillStyle>* m_value = nullptr;
};
using FillEditorFactory = ChannelEditorFactory<FillEditor>;

class StrokeEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 312;
    static const char* kindName() { return "Stroke"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit StrokeEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual StrokeStyle stroke() const { return propertyValue(m_value, StrokeStyle(StrokeStyle(FillStyle::None))); }
    virtual void setStroke(const StrokeStyle& value) { setPropertyValue(m_value, value); }

private:
    Property<StrokeStyle>* m_value = nullptr;
};
using StrokeEditorFactory = ChannelEditorFactory<StrokeEditor>;

class TextPresetEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 313;
    static const char* kindName() { return "TextPreset"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit TextPresetEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    Text text() const { return propertyValue(m_value, Text(Text())); }
    void setText(const Text& value) { setPropertyValue(m_value, value); }

private:
    Property<Text>* m_value = nullptr;
};
using TextPresetEditorFactory = ChannelEditorFactory<TextPresetEditor>;

class OpacityEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 314;
    static const char* kindName() { return "Opacity"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit OpacityEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual int opacity() const { return propertyValue(m_value, int(0)); }
    virtual void setOpacity(const int& value) { setPropertyValue(m_value, value); }

private:
    Property<int>* m_value = nullptr;
};
using OpacityEditorFactory = ChannelEditorFactory<OpacityEditor>;

class LayerEffectEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 317;
    static const char* kindName() { return "LayerEffect"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit LayerEffectEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    LayerEffect layerEffect() const { return propertyValue(m_value, LayerEffect(LayerEffect())); }
    void setLayerEffect(const LayerEffect& value) { setPropertyValue(m_value, value); }

private:
    Property<LayerEffect>* m_value = nullptr;
};
using LayerEffectEditorFactory = ChannelEditorFactory<LayerEffectEditor>;

class GeometryEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 304;
    static const char* kindName() { return "Geometry"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit GeometryEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual QList<GeometryList> geometry() const { return propertyValue(m_geometry, QList<GeometryList>()); }
    virtual void setGeometry(const QList<GeometryList>& value) { setPropertyValue(m_geometry, value); }
    virtual bool closedCurve() const { return propertyValue(m_closedCurve, false); }
    virtual void setClosedCurve(const bool& value) { setPropertyValue(m_closedCurve, value); }
    virtual bool setGeometry(PropertyBase*, const QList<GeometryList>&) { return true; }
    virtual bool setClosedCurve(PropertyBase*, const bool&) { return true; }

private:
    Property<QList<GeometryList>>* m_geometry = nullptr;
    Property<bool>* m_closedCurve = nullptr;
};
using GeometryEditorFactory = ChannelEditorFactory<GeometryEditor>;

// A Position keyframe also keeps its node of the object's movement path: the node's point
// follows "position", and a node moved on the path moves the position.
class PositionEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 305;
    static const char* kindName() { return "Position"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit PositionEditor(BaseEditorFactory* factory);

    void setSelectedImpl(bool on) override;
    void load(bool on) override;
    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    bool setKeyframe(PropertyBase* property, const int& frame) override;
    virtual QPointF position() const { return propertyValue(m_position, QPointF()); }
    virtual void setPosition(const QPointF& value) { setPropertyValue(m_position, value); }
    virtual GeometryData geometryData() const { return propertyValue(m_geometryData, GeometryData()); }
    virtual void setGeometryData(const GeometryData& value) { setPropertyValue(m_geometryData, value); }
    virtual bool setPosition(PropertyBase*, const QPointF& value);
    virtual bool setGeometryData(PropertyBase*, const GeometryData& value);

private:
    void updatePath();

    Property<QPointF>* m_position = nullptr;
    Property<GeometryData>* m_geometryData = nullptr;
};
using PositionEditorFactory = ChannelEditorFactory<PositionEditor>;

class MaskEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 315;
    static const char* kindName() { return "Mask"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit MaskEditor(BaseEditorFactory* factory);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    double feather() override { return propertyValue(m_feather, 0.0); }
    void setFeather(double value) override { setPropertyValue(m_feather, value); }
    bool isInvertMasked() override { return propertyValue(m_invertMask, false); }
    void setInvertMasked(bool value) override { setPropertyValue(m_invertMask, value); }

private:
    Property<double>* m_feather = nullptr;
    Property<bool>* m_invertMask = nullptr;
};
using MaskEditorFactory = ChannelEditorFactory<MaskEditor>;

// The parameters of a rectangle, ellipse or polygon shape; the channel bit follows the kind of
// the shape that owns the container.
class ShapeParameterEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 316;
    static const char* kindName() { return "ShapeParameter"; }
    static void define(BaseKeyframeEditorFactory& factory);
    explicit ShapeParameterEditor(BaseEditorFactory* factory);

    void createProperties(QMap<QString, PropertyValue>& values) override;
    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override;
    virtual RectanglePreset rectanglePreset() const { return propertyValue(m_rectangle, RectanglePreset()); }
    virtual void setRectanglePreset(const RectanglePreset& value) { setPropertyValue(m_rectangle, value); }
    virtual EllipsePreset ellipsePreset() const { return propertyValue(m_ellipse, EllipsePreset()); }
    virtual void setEllipsePreset(const EllipsePreset& value) { setPropertyValue(m_ellipse, value); }
    virtual PolygonPreset polygonPreset() const { return propertyValue(m_polygon, PolygonPreset()); }
    virtual void setPolygonPreset(const PolygonPreset& value) { setPropertyValue(m_polygon, value); }
    virtual bool setRectanglePreset(PropertyBase*, const RectanglePreset&) { return true; }
    virtual bool setEllipsePreset(PropertyBase*, const EllipsePreset&) { return true; }
    virtual bool setPolygonPreset(PropertyBase*, const PolygonPreset&) { return true; }

private:
    Property<RectanglePreset>* m_rectangle = nullptr;
    Property<EllipsePreset>* m_ellipse = nullptr;
    Property<PolygonPreset>* m_polygon = nullptr;
};
using ShapeParameterEditorFactory = ChannelEditorFactory<ShapeParameterEditor>;

} // namespace KStudio
