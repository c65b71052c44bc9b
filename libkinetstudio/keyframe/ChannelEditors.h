#pragma once
// The channel keyframe kinds: each stores the value of one animated channel of its object at
// its frame and copies that value from the object when it is keyed.

#include "libkinetstudio/document/ObjectTypes.h"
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
#include <QVector>
#include <QVector3D>

namespace KStudio {

class NodeEditor;

// One channel kind as the table in ChannelEditors.cpp lists it: its type id, its kind name, the
// animation channel its keyframes drive (none for shape parameters, whose channel follows their
// shape) and the definitions of its values (property id, group, description, type).
struct ChannelValueDefinition {
    const char* id;
    const char* group;
    const char* description;
    PropertyType type;
};

struct ChannelKind {
    int type;
    const char* name;
    AnimationType animation;
    QVector<ChannelValueDefinition> values;
};

// The table row of a channel type id (302 to 317); null for any other id.
const ChannelKind* channelKind(int type);
// The kind name of a channel type id (302 to 317); empty for any other id.
QString channelKindName(int type);
// The factory of a keyframe kind or of the keyframe container by kind name; null for others.
BaseEditorFactory* createKeyframeFactory(SceneManager* manager, const QString& typeName);

// The factory of one channel kind: the keyframe definitions, then the channel's own from its row.
template <class Editor>
class ChannelEditorFactory : public BaseKeyframeEditorFactory {
public:
    explicit ChannelEditorFactory(SceneManager* manager) : BaseKeyframeEditorFactory(manager)
    {
        const ChannelKind* kind = channelKind(Editor::KindType);
        m_typeName = QString::fromLatin1(kind->name);
        m_editorType = kind->type;
        for (const ChannelValueDefinition& value : kind->values)
            addValueDefinition(value.id, value.group, value.description, value.type);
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

// The object as a node (a layer with transforms); null for any other object.
NodeEditor* channelNode(BaseEditor* object);

// The shared body of the channel kinds that keep one value: its property (the row's first value,
// starting at initial) and its animation channel, and the copy of that value from the keyed
// object: the node's own value where the object is a node and the kind reads one, else the
// object's property of the same id.
template <class T>
class ValueChannelEditor : public BaseKeyframeEditor {
public:
    using NodeValue = T (*)(NodeEditor* node);

    using BaseKeyframeEditor::setKeyframe;
    void setKeyframe(BaseEditor* object) override
    {
        if (!object)
            return;
        if (NodeEditor* node = m_fromNode ? channelNode(object) : nullptr)
            setValue(m_fromNode(node));
        else
            copyProperty(object, m_id, m_value);
    }

protected:
    ValueChannelEditor(BaseEditorFactory* factory, int type, const T& initial, NodeValue fromNode = nullptr)
        : BaseKeyframeEditor(factory), m_initial(initial), m_fromNode(fromNode)
    {
        const ChannelKind* kind = channelKind(type);
        m_animationTypes = kind->animation;
        m_id = kind->values.first().id;
        if (const PropertyDef* d = definition(factory, m_id))
            m_value = addValue(new Property<T>(d, initial));
    }
    T value() const { return propertyValue(m_value, m_initial); }
    void setValue(const T& value) { setPropertyValue(m_value, value); }

private:
    Property<T>* m_value = nullptr;
    const T m_initial;
    const NodeValue m_fromNode;
    const char* m_id = nullptr;
};

class EffectKeyframeEditor : public ValueChannelEditor<EffectModel> {
public:
    static constexpr int KindType = 302;
    explicit EffectKeyframeEditor(BaseEditorFactory* factory);
    // An effect's keyframe keeps its selection in its saved map.
    void getPropertyMapImpl(QMap<QString, PropertyValue>& map) override;

    EffectModel effect() const { return value(); }
    void setEffect(const EffectModel& value) { setValue(value); }
};
using EffectKeyframeEditorFactory = ChannelEditorFactory<EffectKeyframeEditor>;

class SizeEditor : public ValueChannelEditor<QRectF> {
public:
    static constexpr int KindType = 303;
    explicit SizeEditor(BaseEditorFactory* factory);

    virtual QRectF nativeRect() const { return value(); }
    virtual void setNativeRect(const QRectF& value) { setValue(value); }
    virtual bool setNativeRect(PropertyBase*, const QRectF&) { return true; }
};
using SizeEditorFactory = ChannelEditorFactory<SizeEditor>;

class RotateEditor : public ValueChannelEditor<QVector3D> {
public:
    static constexpr int KindType = 306;
    explicit RotateEditor(BaseEditorFactory* factory);

    virtual QVector3D rotate() const { return value(); }
    virtual void setRotate(const QVector3D& value) { setValue(value); }
    virtual bool setRotate(PropertyBase*, const QVector3D&) { return true; }
};
using RotateEditorFactory = ChannelEditorFactory<RotateEditor>;

class ScaleEditor : public ValueChannelEditor<QVector2D> {
public:
    static constexpr int KindType = 307;
    explicit ScaleEditor(BaseEditorFactory* factory);

    virtual QVector2D scale() const { return value(); }
    virtual void setScale(const QVector2D& value) { setValue(value); }
    virtual bool setScale(PropertyBase*, const QVector2D&) { return true; }
};
using ScaleEditorFactory = ChannelEditorFactory<ScaleEditor>;

class ShearEditor : public ValueChannelEditor<QVector2D> {
public:
    static constexpr int KindType = 308;
    explicit ShearEditor(BaseEditorFactory* factory);

    virtual QVector2D shear() const { return value(); }
    virtual void setShear(const QVector2D& value) { setValue(value); }
    virtual bool setShear(PropertyBase*, const QVector2D&) { return true; }
};
using ShearEditorFactory = ChannelEditorFactory<ShearEditor>;

class AnchorEditor : public ValueChannelEditor<QPointF> {
public:
    static constexpr int KindType = 309;
    explicit AnchorEditor(BaseEditorFactory* factory);

    virtual QPointF anchor() const { return value(); }
    virtual void setAnchor(const QPointF& value) { setValue(value); }
    virtual bool setAnchor(PropertyBase*, const QPointF&) { return true; }
};
using AnchorEditorFactory = ChannelEditorFactory<AnchorEditor>;

class CropEditor : public ValueChannelEditor<QRectF> {
public:
    static constexpr int KindType = 310;
    explicit CropEditor(BaseEditorFactory* factory);

    virtual QRectF crop() const { return value(); }
    virtual void setCrop(const QRectF& value) { setValue(value); }
};
using CropEditorFactory = ChannelEditorFactory<CropEditor>;

class FillEditor : public ValueChannelEditor<FillStyle> {
public:
    static constexpr int KindType = 311;
    explicit FillEditor(BaseEditorFactory* factory);

    virtual FillStyle fill() const { return value(); }
    virtual void setFill(const FillStyle& value) { setValue(value); }
};
using FillEditorFactory = ChannelEditorFactory<FillEditor>;

class StrokeEditor : public ValueChannelEditor<StrokeStyle> {
public:
    static constexpr int KindType = 312;
    explicit StrokeEditor(BaseEditorFactory* factory);

    virtual StrokeStyle stroke() const { return value(); }
    virtual void setStroke(const StrokeStyle& value) { setValue(value); }
};
using StrokeEditorFactory = ChannelEditorFactory<StrokeEditor>;

class TextPresetEditor : public ValueChannelEditor<Text> {
public:
    static constexpr int KindType = 313;
    explicit TextPresetEditor(BaseEditorFactory* factory);

    Text text() const { return value(); }
    void setText(const Text& value) { setValue(value); }
};
using TextPresetEditorFactory = ChannelEditorFactory<TextPresetEditor>;

class OpacityEditor : public ValueChannelEditor<int> {
public:
    static constexpr int KindType = 314;
    explicit OpacityEditor(BaseEditorFactory* factory);

    virtual int opacity() const { return value(); }
    virtual void setOpacity(const int& value) { setValue(value); }
};
using OpacityEditorFactory = ChannelEditorFactory<OpacityEditor>;

class LayerEffectEditor : public ValueChannelEditor<LayerEffect> {
public:
    static constexpr int KindType = 317;
    explicit LayerEffectEditor(BaseEditorFactory* factory);

    LayerEffect layerEffect() const { return value(); }
    void setLayerEffect(const LayerEffect& value) { setValue(value); }
};
using LayerEffectEditorFactory = ChannelEditorFactory<LayerEffectEditor>;

class GeometryEditor : public BaseKeyframeEditor {
public:
    static constexpr int KindType = 304;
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
