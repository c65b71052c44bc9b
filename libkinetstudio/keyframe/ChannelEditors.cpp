/*
 * Defines what sets the channel keyframe kinds apart and builds their factories by name. One table
 * row per kind gives its type id, name, animation channel and value definitions; a channel factory
 * registers those definitions, and the keyframe's constructor then looks them up by id to make its
 * properties. Keying copies the object's current value into these properties, read from the node
 * itself or from the object's property of the same id. Position keyframes also keep a path node in
 * step with their position and have the container rebuild the movement path when either changes.
 */
#include "libkinetstudio/keyframe/ChannelEditors.h"

#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"
#include "libkinetstudio/values/FuzzyCompare.h"

#include <cmath>

namespace KStudio {

namespace {

// What each channel kind has of its own, in the order of the type ids.
const QVector<ChannelKind>& channelKinds()
{
    // A row's index is its type id minus EditorFirstChannel, so the ids must run without gaps and
    // in order. Within a row the order matters too: ValueChannelEditor stores the first value
    // listed. ShapeParameter has no channel bit here because it takes one from its shape in
    // createProperties.
    static const QVector<ChannelKind> kinds = {
        {302, "EffectKeyframe", AnimationEffectKeyframe, {{"effect", "effect", "effect of the object.", PT_EFFECT}}},
        {303, "Size", AnimationSize, {{"size", "Transforms::size", "Size of the object.", PT_RECT}}},
        {304, "Geometry", AnimationGeometry,
         {{"geometry", "geometry", "The geometry of the object.", PT_GEOMETRY},
          {"closedCurve", "closedCurve", "closedCurve of the object.", PT_BOOL}}},
        {305, "Position", AnimationPosition,
         {{"position", "position", "The position of the object.", PT_POINT},
          {"geometryData", "geometryData", "The geometryData of the object.", PT_GEOMETRY_DATA}}},
        {306, "Rotate", AnimationRotate, {{"rotate", "rotate", "The rotate of the object.", PT_VECTOR3}}},
        {307, "Scale", AnimationScale, {{"scale", "scale", "The scale of the object.", PT_VECTOR2}}},
        {308, "Shear", AnimationShear, {{"shear", "Transforms::Shear", "Shear of the object.", PT_VECTOR2}}},
        {309, "Anchor", AnimationAnchor, {{"anchor", "anchor", "The anchor of the object.", PT_POINT}}},
        {310, "Crop", AnimationCrop, {{"crop", "crop", "crop of the object.", PT_RECT}}},
        {311, "Fill", AnimationFill, {{"fill", "fill", "fill of the object.", PT_FILL}}},
        {312, "Stroke", AnimationStroke, {{"stroke", "stroke", "stroke of the object.", PT_STROKE}}},
        {313, "TextPreset", AnimationTextPreset, {{"text", "text", "text of the object.", PT_TEXT}}},
        {314, "Opacity", AnimationOpacity, {{"opacity", "Blending::Opacity", "opacity of the object.", PT_INT}}},
        {315, "Mask", AnimationMask,
         {{"feather2", "Mask::Feather", "feather of the object.", PT_REAL},
          {"invertMask2", "Mask::InvertMask", "invertMask of the object.", PT_BOOL}}},
        {316, "ShapeParameter", AnimationType(0),
         {{"rectanglePreset", "rectanglePreset", "rectanglePreset of the object.", PT_RECTANGLE_PRESET},
          {"ellipsePreset", "ellipsePreset", "ellipsePreset of the object.", PT_ELLIPSE_PRESET},
          {"polygonPreset", "polygonPreset", "polygonPreset of the object.", PT_POLYGON_PRESET}}},
        {317, "LayerEffect", AnimationLayerEffect,
         {{"effect", "effect", "effect of the object.", PT_LAYER_EFFECT}}},
    };
    return kinds;
}

// Gives the constructors of the different factory templates one plain function signature, so that
// createKeyframeFactory can keep them in an array.
template <class Editor>
BaseEditorFactory* makeChannelFactory(SceneManager* manager)
{
    return new ChannelEditorFactory<Editor>(manager);
}

} // namespace

const ChannelKind* channelKind(int type)
{
    // The range check comes first because the id is turned straight into a table index below.
    if (!isChannelType(type))
        return nullptr;
    return &channelKinds().at(type - EditorFirstChannel);
}

QString channelKindName(int type)
{
    const ChannelKind* kind = channelKind(type);
    return kind ? QString::fromLatin1(kind->name) : QString();
}

// Returns a newly allocated factory at each call. The container and the plain keyframe have no
// table row, so their names are tested before the table is searched.
BaseEditorFactory* createKeyframeFactory(SceneManager* manager, const QString& typeName)
{
    if (typeName == QLatin1String("KeyframeManager"))
        return new KeyframeManagerEditorFactory(manager);
    if (typeName == QLatin1String("BaseKeyframeEditor"))
        return new BaseKeyframeEditorFactory(manager);
    using Make = BaseEditorFactory* (*)(SceneManager*);
    // The factory of each kind by type id, from the first channel on.
    static const Make makers[] = {
        makeChannelFactory<EffectKeyframeEditor>, makeChannelFactory<SizeEditor>,
        makeChannelFactory<GeometryEditor>,       makeChannelFactory<PositionEditor>,
        makeChannelFactory<RotateEditor>,         makeChannelFactory<ScaleEditor>,
        makeChannelFactory<ShearEditor>,          makeChannelFactory<AnchorEditor>,
        makeChannelFactory<CropEditor>,           makeChannelFactory<FillEditor>,
        makeChannelFactory<StrokeEditor>,         makeChannelFactory<TextPresetEditor>,
        makeChannelFactory<OpacityEditor>,        makeChannelFactory<MaskEditor>,
        makeChannelFactory<ShapeParameterEditor>, makeChannelFactory<LayerEffectEditor>,
    };
    // The name leads to the row and the row's id to the maker: "Rotate" has id 306, which is index
    // 4 from 302, and makers[4] builds the RotateEditor factory. A kind added to the table needs
    // its maker at the same index.
    for (const ChannelKind& kind : channelKinds())
        if (typeName == QLatin1String(kind.name))
            return makers[kind.type - EditorFirstChannel](manager);
    return nullptr;
}

// The cast is done here because ChannelEditors.h merely forward-declares NodeEditor, and a
// dynamic_cast in the template there would need the complete class.
NodeEditor* channelNode(BaseEditor* object)
{
    return dynamic_cast<NodeEditor*>(object);
}

// The single-value kinds: the value's start and, where the kind reads it so, the node's own value.
EffectKeyframeEditor::EffectKeyframeEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, EffectModel())
{
}

// Replaces the inherited version without calling it, so what the base would take out of the map
// stays in, apart from these three keys.
void EffectKeyframeEditor::getPropertyMapImpl(QMap<QString, PropertyValue>& map)
{
    for (const char* id : {"locked", "visible", "zindex"})
        map.remove(QString::fromLatin1(id));
}

// The lambda captures nothing and so converts to the plain function pointer NodeValue. When a node
// is keyed, its rectangle is read through this pointer; for other objects the "size" property is
// copied.
SizeEditor::SizeEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, QRectF(0, 0, 0, 0), [](NodeEditor* node) { return node->nativeRect(); })
{
}

RotateEditor::RotateEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, QVector3D(0, 0, 0), [](NodeEditor* node) { return node->rotate(); })
{
}

ScaleEditor::ScaleEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, QVector2D(0, 0), [](NodeEditor* node) { return node->scale(); })
{
}

ShearEditor::ShearEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, QVector2D(0, 0), [](NodeEditor* node) { return node->shear(); })
{
}

AnchorEditor::AnchorEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, QPointF(0, 0), [](NodeEditor* node) { return node->anchor(); })
{
}

CropEditor::CropEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, QRectF(0, 0, 0, 0), [](NodeEditor* node) { return node->crop(); })
{
}

// No node reader is passed, so keying copies the "fill" property even when the object is a node.
// The same holds for the effect, stroke and text kinds.
FillEditor::FillEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, FillStyle(FillStyle::Solid, QColor(85, 170, 255, 255)))
{
}

StrokeEditor::StrokeEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, StrokeStyle(FillStyle::None))
{
}

TextPresetEditor::TextPresetEditor(BaseEditorFactory* factory) : ValueChannelEditor(factory, KindType, Text())
{
}

// A new keyframe holds 0 until setKeyframe copies the object's opacity or the value map supplies
// one.
OpacityEditor::OpacityEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, 0, [](NodeEditor* node) { return node->opacity(); })
{
}

LayerEffectEditor::LayerEffectEditor(BaseEditorFactory* factory)
    : ValueChannelEditor(factory, KindType, LayerEffect(), [](NodeEditor* node) { return node->layerEffect(); })
{
}

// The kinds with several values or steps of their own.
GeometryEditor::GeometryEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    // The row is used without a null test: KindType is one of the table's own ids. The other
    // constructors rely on this as well.
    m_animationTypes = channelKind(KindType)->animation;
    using E = GeometryEditor;
    // Without a definition in the factory the member stays null; the getter then returns its
    // default, and copyProperty skips the value.
    if (const PropertyDef* d = definition(factory, "geometry"))
        m_geometry = addValue(Property<QList<GeometryList>>::bound<E, &E::setGeometry>(d, {}, this));
    if (const PropertyDef* d = definition(factory, "closedCurve"))
        m_closedCurve = addValue(Property<bool>::bound<E, &E::setClosedCurve>(d, false, this));
}

void GeometryEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    // A node's geometry comes from its accessor, another object's from its property. The closed
    // flag is copied as a property in both cases, and is left unchanged if the object has no such
    // property.
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setGeometry(node->geometry());
    else
        copyProperty(object, "geometry", m_geometry);
    copyProperty(object, "closedCurve", m_closedCurve);
}

PositionEditor::PositionEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = channelKind(KindType)->animation;
    using E = PositionEditor;
    // Both properties are bound to setters of this class, which is how a change to one reaches the
    // other: setPosition moves the path node, and setGeometryData moves the position.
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
    // A repeated call ends here, so an already loaded keyframe doesn't make the container rebuild
    // its path again.
    if (isLoaded())
        return;
    updatePath();
    BaseKeyframeEditor::load(on);
}

void PositionEditor::setKeyframe(BaseEditor* object)
{
    // A null object needs no test of its own: the cast yields null and copyProperty returns when
    // it has no object.
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        setPosition(node->position());
    else
        copyProperty(object, "position", m_position);
}

// A new frame can change this keyframe's place among the Position keyframes, which the container
// sorts by frame, so the path is rebuilt. This waits until the container is loaded; its load ends
// with a rebuild of its own.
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
        // The control points move by the same amount as the point, which keeps the curve's shape
        // around the node. With the point at (10, 10), a control point at (20, 10) and a new
        // position of (15, 12), delta is (5, 2) and the control point goes to (25, 12).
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
    // The comparison ends the exchange between the two setters once point and position agree. It
    // also means that dragging just a control point changes the curve but leaves the position
    // alone.
    if (m_position && !fuzzyPointEqual(value.point, m_position->current))
        m_position->setValue(value.point, false);
    updatePath();
    return true;
}

void PositionEditor::updatePath()
{
    // A keyframe not yet linked to a container has no path to update, so values set that early
    // pass through quietly.
    if (KeyframeManagerEditor* container = keyframeManager())
        container->updatePath();
}

MaskEditor::MaskEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    m_animationTypes = channelKind(KindType)->animation;
    // These are plain properties with no bound setter, since a mask value has no second value to
    // keep in step.
    if (const PropertyDef* d = definition(factory, "feather2"))
        m_feather = addValue(new Property<double>(d, 0.0));
    if (const PropertyDef* d = definition(factory, "invertMask2"))
        m_invertMask = addValue(new Property<bool>(d, false));
}

void MaskEditor::setKeyframe(BaseEditor* object)
{
    if (!object)
        return;
    // Both values are read through BaseEditor's own accessors, so no cast to a node is needed and
    // any kind of object can be keyed.
    setFeather(object->feather());
    setInvertMasked(object->isInvertMasked());
}

ShapeParameterEditor::ShapeParameterEditor(BaseEditorFactory* factory) : BaseKeyframeEditor(factory)
{
    using E = ShapeParameterEditor;
    // All three presets are created whatever the shape is, because the animated object isn't known
    // at construction. The channel bit is left unset here for the same reason.
    if (const PropertyDef* d = definition(factory, "rectanglePreset"))
        m_rectangle = addValue(Property<RectanglePreset>::bound<E, &E::setRectanglePreset>(d, {}, this));
    if (const PropertyDef* d = definition(factory, "ellipsePreset"))
        m_ellipse = addValue(Property<EllipsePreset>::bound<E, &E::setEllipsePreset>(d, {}, this));
    if (const PropertyDef* d = definition(factory, "polygonPreset"))
        m_polygon = addValue(Property<PolygonPreset>::bound<E, &E::setPolygonPreset>(d, {}, this));
}

namespace {

// Maps the shape's type id to its channel: 104 rectangle, 105 ellipse, 106 polygon. A missing
// shape counts as type 0 and, like any other id, gives no channel. The ids must match those in
// ShapeParameterEditor::setKeyframe.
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
    // Copies the one preset that belongs to the shape and leaves the other two as they were.
    // Keying an ellipse (105), for example, touches m_ellipse alone. A null object or another type
    // changes nothing.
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
