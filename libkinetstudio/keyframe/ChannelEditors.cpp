#include "libkinetstudio/keyframe/ChannelEditors.h"

#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"
#include "libkinetstudio/values/FuzzyCompare.h"

#include <cmath>

namespace KStudio {

QString channelKindName(int type)
{
    static const char* const names[] = {"EffectKeyframe", "Size",  "Geometry", "Position", "Rotate", "Scale",
                                        "Shear",          "Anchor", "Crop",     "Fill",     "Stroke", "TextPreset",
                                        "Opacity",        "Mask",   "ShapeParameter", "LayerEffect"};
    if (!isChannelType(type))
        return QString();
    return QString::fromLatin1(names[type - EditorFirstChannel]);
}

BaseEditorFactory* createKeyframeFactory(SceneManager* manager, const QString& typeName)
{
    if (typeName == QLatin1String("KeyframeManager"))
        return new KeyframeManagerEditorFactory(manager);
    if (typeName == QLatin1String("BaseKeyframeEditor"))
        return new BaseKeyframeEditorFactory(manager);
    using Make = BaseEditorFactory* (*)(SceneManager*);
    static const QMap<QString, Make> channels = {
        {"EffectKeyframe", [](SceneManager* m) -> BaseEditorFactory* { return new EffectKeyframeEditorFactory(m); }},
        {"Size", [](SceneManager* m) -> BaseEditorFactory* { return new SizeEditorFactory(m); }},
        {"Geometry", [](SceneManager* m) -> BaseEditorFactory* { return new GeometryEditorFactory(m); }},
        {"Position", [](SceneManager* m) -> BaseEditorFactory* { return new PositionEditorFactory(m); }},
        {"Rotate", [](SceneManager* m) -> BaseEditorFactory* { return new RotateEditorFactory(m); }},
        {"Scale", [](SceneManager* m) -> BaseEditorFactory* { return new ScaleEditorFactory(m); }},
        {"Shear", [](SceneManager* m) -> BaseEditorFactory* { return new ShearEditorFactory(m); }},
        {"Anchor", [](SceneManager* m) -> BaseEditorFactory* { return new AnchorEditorFactory(m); }},
        {"Crop", [](SceneManager* m) -> BaseEditorFactory* { return new CropEditorFactory(m); }},
        {"Fill", [](SceneManager* m) -> BaseEditorFactory* { return new FillEditorFactory(m); }},
        {"Stroke", [](SceneManager* m) -> BaseEditorFactory* { return new StrokeEditorFactory(m); }},
        {"TextPreset", [](SceneManager* m) -> BaseEditorFactory* { return new TextPresetEditorFactory(m); }},
        {"Opacity", [](SceneManager* m) -> BaseEditorFactory* { return new OpacityEditorFactory(m); }},
        {"Mask", [](SceneManager* m) -> BaseEditorFactory* { return new MaskEditorFactory(m); }},
        {"ShapeParameter", [](SceneManager* m) -> BaseEditorFactory* { return new ShapeParameterEditorFactory(m); }},
        {"LayerEffect", [](SceneManager* m) -> BaseEditorFactory* { return new LayerEffectEditorFactory(m); }},
    };
    const Make make = channels.value(typeName, nullptr);
    return make ? make(manager) : nullptr;
}

void EffectKeyframeEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("effect", "effect", "effect of the object.", PT_EFFECT);
}

EffectKeyframeEditor::EffectKeyframeEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationEffectKeyframe;
    if (const PropertyDef* d = definition(factory, "effect"))
        m_value = addValue(new Property<EffectModel>(d, EffectModel()));
}

void EffectKeyframeEditor::getPropertyMapImpl(QMap<QString, PropertyValue>& map)
{
    for (const char* id : {"locked", "visible", "zindex"})
        map.remove(QString::fromLatin1(id));
}

void EffectKeyframeEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    copyProperty(object, "effect", m_value);
}

void SizeEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("size", "Transforms::size", "Size of the object.", PT_RECT);
}

SizeEditor::SizeEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationSize;
    using E = SizeEditor;
    if (const PropertyDef* d = definition(factory, "size"))
        m_value = addValue(Property<QRectF>::bound<E, &E::setNativeRect>(d, QRectF(0, 0, 0, 0), this));
}

void SizeEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setNativeRect(node->nativeRect());
    else
        copyProperty(object, "size", m_value);
}

void RotateEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("rotate", "rotate", "The rotate of the object.", PT_VECTOR3);
}

RotateEditor::RotateEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationRotate;
    using E = RotateEditor;
    if (const PropertyDef* d = definition(factory, "rotate"))
        m_value = addValue(Property<QVector3D>::bound<E, &E::setRotate>(d, QVector3D(0, 0, 0), this));
}

void RotateEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setRotate(node->rotate());
    else
        copyProperty(object, "rotate", m_value);
}

void ScaleEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("scale", "scale", "The scale of the object.", PT_VECTOR2);
}

ScaleEditor::ScaleEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationScale;
    using E = ScaleEditor;
    if (const PropertyDef* d = definition(factory, "scale"))
        m_value = addValue(Property<QVector2D>::bound<E, &E::setScale>(d, QVector2D(0, 0), this));
}

void ScaleEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setScale(node->scale());
    else
        copyProperty(object, "scale", m_value);
}

void ShearEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("shear", "Transforms::Shear", "Shear of the object.", PT_VECTOR2);
}

ShearEditor::ShearEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationShear;
    using E = ShearEditor;
    if (const PropertyDef* d = definition(factory, "shear"))
        m_value = addValue(Property<QVector2D>::bound<E, &E::setShear>(d, QVector2D(0, 0), this));
}

void ShearEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setShear(node->shear());
    else
        copyProperty(object, "shear", m_value);
}

void AnchorEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("anchor", "anchor", "The anchor of the object.", PT_POINT);
}

AnchorEditor::AnchorEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationAnchor;
    using E = AnchorEditor;
    if (const PropertyDef* d = definition(factory, "anchor"))
        m_value = addValue(Property<QPointF>::bound<E, &E::setAnchor>(d, QPointF(0, 0), this));
}

void AnchorEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setAnchor(node->anchor());
    else
        copyProperty(object, "anchor", m_value);
}

void CropEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("crop", "crop", "crop of the object.", PT_RECT);
}

CropEditor::CropEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationCrop;
    if (const PropertyDef* d = definition(factory, "crop"))
        m_value = addValue(new Property<QRectF>(d, QRectF(0, 0, 0, 0)));
}

void CropEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setCrop(node->crop());
    else
        copyProperty(object, "crop", m_value);
}

void FillEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("fill", "fill", "fill of the object.", PT_FILL);
}

FillEditor::FillEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationFill;
    if (const PropertyDef* d = definition(factory, "fill"))
        m_value = addValue(new Property<FillStyle>(d, FillStyle(FillStyle::Solid, QColor(85, 170, 255, 255))));
}

void FillEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    copyProperty(object, "fill", m_value);
}

void StrokeEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("stroke", "stroke", "stroke of the object.", PT_STROKE);
}

StrokeEditor::StrokeEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationStroke;
    if (const PropertyDef* d = definition(factory, "stroke"))
        m_value = addValue(new Property<StrokeStyle>(d, StrokeStyle(FillStyle::None)));
}

void StrokeEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    copyProperty(object, "stroke", m_value);
}

void TextPresetEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("text", "text", "text of the object.", PT_TEXT);
}

TextPresetEditor::TextPresetEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationTextPreset;
    if (const PropertyDef* d = definition(factory, "text"))
        m_value = addValue(new Property<Text>(d, Text()));
}

void TextPresetEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    copyProperty(object, "text", m_value);
}

void OpacityEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("opacity", "Blending::Opacity", "opacity of the object.", PT_INT);
}

OpacityEditor::OpacityEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationOpacity;
    if (const PropertyDef* d = definition(factory, "opacity"))
        m_value = addValue(new Property<int>(d, 0));
}

void OpacityEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setOpacity(node->opacity());
    else
        copyProperty(object, "opacity", m_value);
}

void LayerEffectEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("effect", "effect", "effect of the object.", PT_LAYER_EFFECT);
}

LayerEffectEditor::LayerEffectEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationLayerEffect;
    if (const PropertyDef* d = definition(factory, "effect"))
        m_value = addValue(new Property<LayerEffect>(d, LayerEffect()));
}

void LayerEffectEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setLayerEffect(node->layerEffect());
    else
        copyProperty(object, "effect", m_value);
}

void GeometryEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("geometry", "geometry", "The geometry of the object.", PT_GEOMETRY);
    factory.addValueDefinition("closedCurve", "closedCurve", "closedCurve of the object.", PT_BOOL);
}

GeometryEditor::GeometryEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationGeometry;
    using E = GeometryEditor;
    if (const PropertyDef* d = definition(factory, "geometry"))
        m_geometry = addValue(Property<QList<GeometryList>>::bound<E, &E::setGeometry>(d, {}, this));
    if (const PropertyDef* d = definition(factory, "closedCurve"))
        m_closedCurve = addValue(Property<bool>::bound<E, &E::setClosedCurve>(d, false, this));
}

void GeometryEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setGeometry(node->geometry());
    else
        copyProperty(object, "geometry", m_geometry);
    copyProperty(object, "closedCurve", m_closedCurve);
}

void PositionEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("position", "position", "The position of the object.", PT_POINT);
    factory.addValueDefinition("geometryData", "geometryData", "The geometryData of the object.", PT_GEOMETRY_DATA);
}

PositionEditor::PositionEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationPosition;
    using E = PositionEditor;
    if (const PropertyDef* d = definition(factory, "position"))
        m_position = addValue(Property<QPointF>::bound<E, &E::setPosition>(d, QPointF(0, 0), this));
    if (const PropertyDef* d = definition(factory, "geometryData"))
        m_geometryData = addValue(Property<GeometryData>::bound<E, &E::setGeometryData>(d, GeometryData(), this));
}

void PositionEditor::setSelectedImpl(bool)
{
    // However the selection changed (the timeline, the path, undo), the path's points follow.
    if (KeyframeManagerEditor* container = keyframeManager())
        container->selectionChange();
}

void PositionEditor::load(bool on)
{
    if (isLoaded())
        return;
    updatePath();
    BaseKeyframeEditor::load(on);
}

void PositionEditor::setKeyframe(BaseEditor* object)
{
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setPosition(node->position());
    else
        copyProperty(object, "position", m_position);
}

bool PositionEditor::setKeyframe(PropertyBase* property, const int& frame)
{
    BaseKeyframeEditor::setKeyframe(property, frame);
    if (KeyframeManagerEditor* container = keyframeManager())
        if (container->isLoaded())
            container->updatePath();
    return true;
}

bool PositionEditor::setPosition(PropertyBase*, const QPointF& value)
{
    if (m_geometryData) {
        GeometryData node = m_geometryData->current;
        const QPointF delta = value - node.point;
        node.point += delta;
        node.controlPoint1 += delta;
        node.controlPoint2 += delta;
        // The node now stands on the position, so its own setter has nothing to pass back.
        m_geometryData->setValue(node, false);
    }
    updatePath();
    return true;
}

bool PositionEditor::setGeometryData(PropertyBase*, const GeometryData& value)
{
    if (m_position && !fuzzyPointEqual(value.point, m_position->current))
        m_position->setValue(value.point, false);
    updatePath();
    return true;
}

void PositionEditor::updatePath()
{
    if (KeyframeManagerEditor* container = keyframeManager())
        container->updatePath();
}

void MaskEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("feather2", "Mask::Feather", "feather of the object.", PT_REAL);
    factory.addValueDefinition("invertMask2", "Mask::InvertMask", "invertMask of the object.", PT_BOOL);
}

MaskEditor::MaskEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = AnimationMask;
    if (const PropertyDef* d = definition(factory, "feather2"))
        m_feather = addValue(new Property<double>(d, 0.0));
    if (const PropertyDef* d = definition(factory, "invertMask2"))
        m_invertMask = addValue(new Property<bool>(d, false));
}

void MaskEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    setFeather(object->feather());
    setInvertMasked(object->isInvertMasked());
}

void ShapeParameterEditor::define(BaseKeyframeEditorFactory& factory)
{
    factory.addValueDefinition("rectanglePreset", "rectanglePreset", "rectanglePreset of the object.",
                               PT_RECTANGLE_PRESET);
    factory.addValueDefinition("ellipsePreset", "ellipsePreset", "ellipsePreset of the object.", PT_ELLIPSE_PRESET);
    factory.addValueDefinition("polygonPreset", "polygonPreset", "polygonPreset of the object.", PT_POLYGON_PRESET);
}

ShapeParameterEditor::ShapeParameterEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    using E = ShapeParameterEditor;
    if (const PropertyDef* d = definition(factory, "rectanglePreset"))
        m_rectangle = addValue(Property<RectanglePreset>::bound<E, &E::setRectanglePreset>(d, {}, this));
    if (const PropertyDef* d = definition(factory, "ellipsePreset"))
        m_ellipse = addValue(Property<EllipsePreset>::bound<E, &E::setEllipsePreset>(d, {}, this));
    if (const PropertyDef* d = definition(factory, "polygonPreset"))
        m_polygon = addValue(Property<PolygonPreset>::bound<E, &E::setPolygonPreset>(d, {}, this));
}

namespace {

AnimationTypes parameterChannel(BaseEditor* shape)
{
    switch (shape ? shape->editorType() : 0) {
    case 104:
        return AnimationRectangleParameter;
    case 105:
        return AnimationEllipseParameter;
    case 106:
        return AnimationPolygonParameter;
    default:
        return AnimationTypes();
    }
}

} // namespace

void ShapeParameterEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    // The parent is recorded by now: the channel bit comes from the shape the container animates.
    m_animationTypes = parameterChannel(animatedObject());
    BaseKeyframeEditor::createProperties(values);
}

void ShapeParameterEditor::setKeyframe(BaseEditor* object)
{
    switch (object ? object->editorType() : 0) {
    case 104:
        copyProperty(object, "rectanglePreset", m_rectangle);
        break;
    case 105:
        copyProperty(object, "ellipsePreset", m_ellipse);
        break;
    case 106:
        copyProperty(object, "polygonPreset", m_polygon);
        break;
    default:
        break;
    }
}

} // namespace KStudio
