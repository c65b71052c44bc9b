/*
 * Makes rectangles, ellipses and polygons or stars whose outline follows from a few preset values,
 * and keeps preset and outline in step in both directions. The factories pass a new object through
 * finishParametric, which creates the path shape and applies the saved values in an order that
 * matters. From then on setPreset writes the preset into the shape, and takePresetFromShape reads
 * it back after the shape itself was changed. During that reading geometryWriteGuard is up, so
 * storing the preset doesn't write to the shape it came from.
 */
#include "libkinetstudio/editors/ParametricShapeEditors.h"

#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/EllipseShape.h"
#include "libkinetstudio/shapes/RectangleShape.h"
#include "libkinetstudio/shapes/StarShape.h"

#include <QObject>
#include <cmath>

namespace KStudio {

namespace {

constexpr quint32 ShapeAccept = 0x3FFA3F40;

// Only the size of the rectangle is used; where the shape lies is settled by keepOrigin and the
// object's position.
template <class Shape>
std::unique_ptr<PathShape> makeShape(const QRectF& rect, const char* id)
{
    auto shape = std::make_unique<Shape>();
    shape->setShapeId(QString::fromLatin1(id));
    shape->setSize(rect.size());
    return shape;
}

// One shape class serves both looks: convex for a polygon, not convex for a star.
std::unique_ptr<PathShape> makeStar(const QRectF& rect, bool convex)
{
    auto shape = std::make_unique<StarShape>();
    shape->setShapeId(QStringLiteral("StarShape"));
    shape->setConvex(convex);
    shape->setSize(rect.size());
    return shape;
}

// The steps every kind of the family takes when it is made: a new name for a new object
// (its display name is the name the caller gave), then the shape for the saved size.
void nameNew(BaseEditor* object, QMap<QString, PropertyValue>& values)
{
    // The removal is tested first, so "init" leaves the map even when there is no name. An object
    // without "init" keeps its saved name.
    if (values.remove(QStringLiteral("init")) == 0 || !values.contains(QStringLiteral("name")))
        return;
    const QString alias = values.value(QStringLiteral("name")).value.toString();
    const QString id = BaseEditorFactory::createUniqueID();
    object->setName(id);
    object->setAliasName(QObject::tr(alias.toUtf8().constData()));
    // The same map goes to createProperties later, so the caller's name in it has to give way to
    // the new one.
    values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
}

// A missing or unconvertible "size" gives an empty rectangle at the origin.
QRectF rectOf(const QMap<QString, PropertyValue>& values)
{
    const QVariant v = values.value(QStringLiteral("size")).value;
    return v.canConvert<QRectF>() ? v.toRectF() : QRectF(0, 0, 0, 0);
}

// Gives the fallback both for a missing key and for a value of another type.
template <class T>
T valueOf(const QMap<QString, PropertyValue>& values, const char* id, const T& fallback)
{
    const QVariant v = values.value(QString::fromLatin1(id)).value;
    return v.canConvert<T>() ? v.value<T>() : fallback;
}

// A parametric shape is built around its centre, so its rectangle is centred on the object's
// position: a rectangle given away from that (a corner at its position, say) moves the position
// by its centre instead, so that the shape and its frame lie where the rectangle said.
QRectF keepOrigin(QMap<QString, PropertyValue>& values)
{
    // Size (0, 0, 200, 100) at position (30, 40) has its centre at (100, 50): the position becomes
    // (130, 90) and the size (-100, -50, 200, 100). A rectangle already centred is returned as it
    // is, so values that went through here once are not moved a second time.
    const QRectF rect = rectOf(values);
    const QPointF centre = rect.center();
    if (centre.isNull())
        return rect;
    const auto position = values.constFind(QStringLiteral("position"));
    // A missing position counts as the origin.
    const QPointF at = position != values.constEnd() && position->value.canConvert<QPointF>()
                           ? position->value.toPointF()
                           : QPointF();
    values.insert(QStringLiteral("position"), PropertyValue{PT_POINT, at + centre, QString()});
    const QRectF centred = rect.translated(-centre);
    values.insert(QStringLiteral("size"), PropertyValue{PT_RECT, centred, QString()});
    return centred;
}

void applyGeometry(ShapeEditor* shape, QMap<QString, PropertyValue>& values)
{
    // Saved geometry is applied after the preset, so a hand-edited outline is not replaced by the
    // one the preset gives.
    const auto geometry = values.constFind(QStringLiteral("geometry"));
    if (geometry != values.constEnd() && geometry->value.canConvert<QList<GeometryList>>())
        shape->createPathShape(qvariant_cast<QList<GeometryList>>(geometry->value));
}

} // namespace

// ---- factories

#define TQ_PARAMETRIC_FACTORY(Kind, typeName, type, id, group, code)                                          \
    Kind##EditorFactory::Kind##EditorFactory(SceneManager* manager) : ShapeEditorFactory(manager)               \
    {                                                                                                           \
        m_typeName = QStringLiteral(typeName);                                                                  \
        m_editorType = type;                                                                                    \
        addPropertyDefinition(QStringLiteral(id), QStringLiteral(group), QStringLiteral(id " of the object."), \
                              code, true, true, true);                                                          \
    }                                                                                                           \
    BaseEditorFactory* Kind##EditorFactory::duplicate()                                                         \
    {                                                                                                           \
        auto* copy = new Kind##EditorFactory(m_sceneManager);                                                   \
        copy->setRegistrationIndex(registrationIndex());                                                        \
        return copy;                                                                                            \
    }

// The id must be the one the editor's constructor looks up, or the preset stays unbound. It also
// has to be a string literal, because the macro joins it to the description text.
TQ_PARAMETRIC_FACTORY(RectangleShape, "RectangleShape", 104, "rectanglePreset", "Shape::Rectangle", PT_RECTANGLE_PRESET)
TQ_PARAMETRIC_FACTORY(EllipseShape, "EllipseShape", 105, "ellipsePreset", "Shape::Ellipse", PT_ELLIPSE_PRESET)

PolygonShapeEditorFactory::PolygonShapeEditorFactory(SceneManager* manager) : ShapeEditorFactory(manager)
{
    m_typeName = QStringLiteral("PolygonShape");
    m_editorType = 106;
    addPropertyDefinition(QStringLiteral("polygonPreset"), QStringLiteral("Shape::Polygon"),
                          QStringLiteral("polygonPreset of the object."), PT_POLYGON_PRESET, true, true, true);
    // The macro above defines a single property; this kind has this second one, which createObject
    // reads before the shape is made.
    addPropertyDefinition(QStringLiteral("starShape"), QStringLiteral("starShape"),
                          QStringLiteral("starShape of the object."), PT_BOOL, true, true, true);
}

BaseEditorFactory* PolygonShapeEditorFactory::duplicate()
{
    auto* copy = new PolygonShapeEditorFactory(m_sceneManager);
    // As in the macro, the copy takes over the registration index.
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

namespace {

// Runs the common steps of creation. sizeLast says when the saved size is applied: before the
// preset for rectangle and ellipse, as the rectangle's corners are computed from the native
// rectangle, and after it for the polygon, whose setPreset replaces the native rectangle with the
// bounds of its outline.
template <class Editor, class Preset>
BaseEditor* finishParametric(Editor* object, BaseEditor** parent,
                             QMap<QString, PropertyValue>& values, const char* presetId, bool sizeLast)
{
    nameNew(object, values);
    // Asked before keepOrigin, which can write "size" itself. Without a size no shape is made from
    // a rectangle here, and just the saved geometry can still provide one.
    const bool hasSize = values.contains(QStringLiteral("size"));
    const QRectF rect = hasSize ? keepOrigin(values) : QRectF();
    if (hasSize) {
        object->createPathShape(rect);
        if (!sizeLast) {
            object->setNativeRect(rect);
            // Taken out once applied, so that createProperties doesn't set the size a second time.
            values.remove(QStringLiteral("size"));
        }
    }
    // createPathShape has switched the parametric state on, so the saved state has to come after
    // it.
    if (values.contains(QStringLiteral("parametricShape")))
        object->setParametricShape(valueOf<bool>(values, "parametricShape", false));
    if (values.contains(QString::fromLatin1(presetId)))
        object->setPreset(valueOf<Preset>(values, presetId, Preset()));
    applyGeometry(object, values);
    // The polygon's preset has just derived a rectangle from the outline; the saved one now takes
    // its place.
    if (hasSize && sizeLast) {
        object->setNativeRect(rect);
        values.remove(QStringLiteral("size"));
    }
    object->createProperties(values);
    object->initParent(parent ? *parent : nullptr);
    // The canvas item has its own selected and visible flags, which are brought in line with the
    // properties just read.
    object->QGraphicsItem::setSelected(object->isSelected());
    object->QGraphicsItem::setVisible(object->isVisible());
    return object;
}

} // namespace

BaseEditor* RectangleShapeEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    // Counted before the object is built, whereas NodeEditorFactory counts after.
    ++m_objectCount;
    return finishParametric<RectangleShapeEditor, RectanglePreset>(new RectangleShapeEditor(this), parent,
                                                                    values, "rectanglePreset", false);
}

BaseEditor* EllipseShapeEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    ++m_objectCount;
    return finishParametric<EllipseShapeEditor, EllipsePreset>(new EllipseShapeEditor(this), parent, values,
                                                                "ellipsePreset", false);
}

BaseEditor* PolygonShapeEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    ++m_objectCount;
    auto* object = new PolygonShapeEditor(this);
    // The choice of star or polygon comes before the shape is made.
    if (values.contains(QStringLiteral("starShape")))
        object->setStarShape(valueOf<bool>(values, "starShape", false));
    return finishParametric<PolygonShapeEditor, PolygonPreset>(object, parent, values, "polygonPreset", true);
}

// ---- the shared part

ParametricShapeEditor::ParametricShapeEditor(BaseEditorFactory* factory, ObjectType type, quint32 animationTypes,
                                             quint32 presetChannel)
    : ShapeEditor(factory), m_presetChannel(presetChannel)
{
    // These replace what the base constructors put in the same members, so they have to be set in
    // the body and not earlier.
    m_objectType = type;
    m_childAcceptTypes = ObjectTypes(int(ShapeAccept));
    m_animationTypes = AnimationTypes(int(animationTypes));
}

// Calling it on a loaded object does nothing, and neither does unLoad on one that isn't loaded, so
// the base steps are not run twice.
void ParametricShapeEditor::load(bool on)
{
    if (isLoaded())
        return;
    ShapeEditor::load(on);
}

void ParametricShapeEditor::unLoad()
{
    if (isLoaded())
        ShapeEditor::unLoad();
}

// Swaps two animation channels, so that either the preset or the free geometry can be animated but
// not both. Other channels are untouched, and setting the same state again leaves the mask as it
// was.
bool ParametricShapeEditor::setParametricShape(PropertyBase* property, const bool& on)
{
    int types = int(animationTypes());
    if (on)
        types = (types | int(m_presetChannel)) & ~int(AnimationGeometry);
    else
        types = (types & ~int(m_presetChannel)) | int(AnimationGeometry);
    setAnimationTypes(AnimationTypes(types));
    return ShapeEditor::setParametricShape(property, on);
}

// Fits the frame to the native rectangle less the crop. With Alt held the base rectangle is left
// as it is; without a library or system manager Alt counts as not held. Call it after the native
// rectangle is set, since croppedRect reads that.
void ParametricShapeEditor::followNativeRect()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    ISystemManager* system = library ? library->systemManager() : nullptr;
    if (system && system->isAltModifier())
        return;
    setBaseRect(croppedRect(crop()));
}

// ---- rectangle

RectangleShapeEditor::RectangleShapeEditor(BaseEditorFactory* factory)
    : ParametricShapeEditor(factory, ObjectRectangle, 0x105FFA, AnimationRectangleParameter)
{
    using S = RectangleShapeEditor;
    // Binds the preset to the two-argument setPreset. Without a definition in the factory no
    // property is made.
    if (const PropertyDef* d = m_factory->getPropertyDefinition(QStringLiteral("rectanglePreset")))
        m_properties.addProperty(
            m_preset = Property<RectanglePreset>::bound<S, &S::setPreset>(d, RectanglePreset(), this));
}

// The corners are not set here: they depend on the native rectangle, which finishParametric sets
// after this call.
void RectangleShapeEditor::createPathShape(const QRectF& rect)
{
    setPathShape(makeShape<RectangleShape>(rect, "RectangleShape"));
    ShapeEditor::setParametricShape(true);
}

// Writes the corner radii, converted from the preset's percentages to the shape's. For 200 x 100
// the ratio is 0.5, so radii of 20 become x 20 and y 40: 20 % of 100 and 40 % of 50 are both 20
// units, a round corner.
bool RectangleShapeEditor::setPreset(PropertyBase*, const RectanglePreset& p)
{
    auto* shape = dynamic_cast<RectangleShape*>(pathShape());
    if (shape && !geometryWriteGuard) {
        const QRectF n = nativeRect();
        const double w = n.width();
        const double h = n.height();
        // Circular corners of r % of half the longer side, never beyond half the shorter one. A
        // side of no length has no room for a corner.
        const double ratio = (w > 0 && h > 0) ? (h > w ? w / h : h / w) : 0;
        // The cap is rounded to a whole percent: at 200 x 100 it is 50, so a preset of 80 counts
        // as 50. With no ratio the cap is 0, and so are the corners.
        const double cap = std::floor(100 * ratio + 0.5);
        const double ax = std::min(p.cornerRadiusX, cap);
        const double ay = std::min(p.cornerRadiusY, cap);
        double x = ax;
        double y = ay;
        // The shorter side needs the larger percentage for the same length. The test also keeps
        // the division away from a ratio of 0.
        if (ratio > 0) {
            if (h > w)
                x = ax / ratio;
            else
                y = ay / ratio;
        }
        // The corners go clockwise from the top right, which is not the order of a usual top-left
        // start.
        shape->setEnableConner(p.topRight, p.bottomRight, p.bottomLeft, p.topLeft);
        // The limit of 99 catches what rounding the cap lets through: a ratio of 2/3 gives a cap
        // of 67, and 67 divided by the ratio is 100.5.
        shape->setCornerRadiusX(std::min(x, 99.0));
        shape->setCornerRadiusY(std::min(y, 99.0));
        // The size is unchanged; the call rebuilds the outline from the new radii.
        shape->updatePath(shape->size());
    }
    setNeedUpdateCache(true);
    return true;
}

// Tells whether the shape's radii differ from the stored preset, and with apply also stores them.
// With apply false nothing is changed, so it can serve as a mere question.
bool RectangleShapeEditor::takePresetFromShape(bool apply)
{
    auto* shape = dynamic_cast<RectangleShape*>(pathShape());
    if (!shape)
        return false;
    // The inverse of setPreset: the shape's radius along the longer side is the preset's
    // percentage of half that side scaled by the proportions.
    const QRectF n = nativeRect();
    const double w = n.width();
    const double h = n.height();
    const double ratio = (w > 0 && h > 0) ? (h > w ? w / h : h / w) : 0;
    // Starting from the stored preset keeps the choice of which corners are rounded, which isn't
    // read back.
    RectanglePreset next = preset();
    next.cornerRadiusX = shape->cornerRadiusX();
    next.cornerRadiusY = shape->cornerRadiusY();
    // At 200 x 100 the shape's x 20 and y 40 become 20 and 20 again. With a side of no length the
    // radii are taken unscaled.
    if (ratio > 0) {
        if (h > w)
            next.cornerRadiusX *= ratio;
        else
            next.cornerRadiusY *= ratio;
    }
    const RectanglePreset now = preset();
    // qFuzzyCompare is relative and fails next to zero, so 1 is added to both sides: 0 and 1e-14
    // then count as equal.
    if (qFuzzyCompare(1 + next.cornerRadiusX, 1 + now.cornerRadiusX)
        && qFuzzyCompare(1 + next.cornerRadiusY, 1 + now.cornerRadiusY))
        return false;
    if (!apply)
        return true;
    // Storing the preset leads to the two-argument setPreset, which leaves the shape alone while
    // the guard is up. Otherwise the radii just read would be converted and written back.
    geometryWriteGuard = true;
    setPreset(next);
    geometryWriteGuard = false;
    return true;
}

// Applies the stored preset again without storing it. The same preset gives other shape radii once
// the proportions change: 20 is x 20 and y 40 at 200 x 100, but 20 and 20 at 100 x 100.
void RectangleShapeEditor::updateParameticPreset()
{
    setPreset(nullptr, preset());
}

void RectangleShapeEditor::reset(AnimationType channel)
{
    // The base reset follows in either case, since the mask can name channels that it handles.
    if (channel & AnimationRectangleParameter)
        setPreset(RectanglePreset());
    ShapeEditor::reset(channel);
}

// ---- ellipse

EllipseShapeEditor::EllipseShapeEditor(BaseEditorFactory* factory)
    : ParametricShapeEditor(factory, ObjectEllipse, 0x109FFA, AnimationEllipseParameter)
{
    using S = EllipseShapeEditor;
    if (const PropertyDef* d = m_factory->getPropertyDefinition(QStringLiteral("ellipsePreset")))
        m_properties.addProperty(m_preset = Property<EllipsePreset>::bound<S, &S::setPreset>(d, EllipsePreset(), this));
}

void EllipseShapeEditor::createPathShape(const QRectF& rect)
{
    setPathShape(makeShape<EllipseShape>(rect, "EllipseShape"));
    ShapeEditor::setParametricShape(true);
    // An ellipse's preset doesn't depend on the native rectangle, so unlike the rectangle's it can
    // go onto the new shape at once.
    setPreset(nullptr, preset());
}

bool EllipseShapeEditor::setPreset(PropertyBase*, const EllipsePreset& p)
{
    auto* shape = dynamic_cast<EllipseShape*>(pathShape());
    // Without an ellipse shape, or while the preset is being read from it, the shape is not
    // written and just the cache is marked.
    if (shape && !geometryWriteGuard) {
        shape->setType(EllipseShape::EllipseType(p.type));
        shape->setStartAngle(double(p.startAngle));
        shape->setEndAngle(double(p.endAngle));
        shape->updatePath(shape->size());
    }
    setNeedUpdateCache(true);
    return true;
}

bool EllipseShapeEditor::takePresetFromShape(bool apply)
{
    auto* shape = dynamic_cast<EllipseShape*>(pathShape());
    if (!shape)
        return false;
    EllipsePreset next = preset();
    next.type = int(shape->type());
    // The preset holds whole angles, so the shape's are rounded before the comparison: with 45
    // stored, 45.3 is no change, while 45.6 becomes 46.
    next.startAngle = qRound(shape->startAngle());
    next.endAngle = qRound(shape->endAngle());
    if (next == preset())
        return false;
    if (!apply)
        return true;
    // The guard keeps the rounded angles from being written back over the shape's finer ones.
    geometryWriteGuard = true;
    setPreset(next);
    geometryWriteGuard = false;
    return true;
}

void EllipseShapeEditor::reset(AnimationType channel)
{
    if (channel & AnimationEllipseParameter)
        setPreset(EllipsePreset());
    ShapeEditor::reset(channel);
}

// ---- polygon

PolygonShapeEditor::PolygonShapeEditor(BaseEditorFactory* factory)
    : ParametricShapeEditor(factory, ObjectPolygon, 0x111FFA, AnimationPolygonParameter)
{
    using S = PolygonShapeEditor;
    if (const PropertyDef* d = m_factory->getPropertyDefinition(QStringLiteral("polygonPreset")))
        m_properties.addProperty(m_preset = Property<PolygonPreset>::bound<S, &S::setPreset>(d, PolygonPreset(), this));
    // The default of false makes a convex polygon; createPathShape reads the value when it builds
    // the shape.
    if (const PropertyDef* d = m_factory->getPropertyDefinition(QStringLiteral("starShape")))
        m_properties.addProperty(m_starShape = Property<bool>::bound<S, &S::setStarShape>(d, false, this));
}

void PolygonShapeEditor::createPathShape(const QRectF& rect)
{
    // starShape is read at this moment, which is why the factory sets it before calling
    // finishParametric.
    setPathShape(makeStar(rect, !starShape()));
    ShapeEditor::setParametricShape(true);
}

bool PolygonShapeEditor::takePresetFromShape(bool apply)
{
    auto* shape = dynamic_cast<StarShape*>(pathShape());
    if (!shape)
        return false;
    PolygonPreset next = preset();
    next.cornerCount = int(shape->cornerCount());
    next.rotation = shape->rotation();
    next.baseRadius = shape->baseRadius();
    next.tipRadius = shape->tipRadius();
    next.baseRoundness = shape->baseRoundness();
    next.tipRoundness = shape->tipRoundness();
    // This comparison is exact, without the tolerance used for the rectangle's radii.
    if (next == preset())
        return false;
    if (!apply)
        return true;
    // The guard covers the shape's parameters only: the polygon's setPreset still fits the native
    // rectangle to the outline.
    geometryWriteGuard = true;
    setPreset(next);
    geometryWriteGuard = false;
    return true;
}

// Unlike the other two kinds, a polygon's rectangle follows from its outline, because corner
// count, radii and rotation change its bounds. So each call with a shape ends by taking the
// rectangle from the outline; without one nothing happens.
bool PolygonShapeEditor::setPreset(PropertyBase*, const PolygonPreset& p)
{
    auto* shape = dynamic_cast<StarShape*>(pathShape());
    if (!shape)
        return true;
    if (!geometryWriteGuard) {
        // A negative count is raised to 0 first, as -1 converted to unsigned would become a huge
        // number of corners.
        shape->setCornerCount(unsigned(std::max(0, p.cornerCount)));
        shape->setRotation(p.rotation);
        shape->setBaseRadius(p.baseRadius);
        shape->setTipRadius(p.tipRadius);
        shape->setBaseRoundness(p.baseRoundness);
        shape->setTipRoundness(p.tipRoundness);
        shape->updatePath(shape->size());
    }
    // The qualified name goes past overrides in derived classes, so the size is taken from the
    // shape rather than handed on to it. The outline has to be up to date by now, hence updatePath
    // above.
    NodeEditor::setNativeRect(shape->outline().boundingRect());
    followNativeRect();
    setNeedUpdateCache(true);
    return true;
}

void PolygonShapeEditor::reset(AnimationType channel)
{
    // Resetting the preset also refits the rectangle, through setPreset.
    if (channel & AnimationPolygonParameter)
        setPreset(PolygonPreset());
    ShapeEditor::reset(channel);
}

} // namespace KStudio
