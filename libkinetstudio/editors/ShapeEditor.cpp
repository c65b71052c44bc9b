/*
 * Keeps a vector shape's outline, its brush and pen, and the point and gradient tools that edit
 * them in step. The factory makes the path from saved geometry or from a QPainterPath, and the
 * bound setters then carry each property change to the path, brush or pen. Geometry travels both
 * ways through PathGeometry, and geometryWriteGuard stops a path that was just read from being
 * rebuilt. The tools refer to the path shape, so they are deleted before it is replaced and made
 * again afterwards. Gradients also go to the gradient tool, which shows their handles.
 */
#include "libkinetstudio/editors/ShapeEditor.h"

#include "libkinetstudio/editors/PathGeometry.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/ParameterShape.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/gradient/ColorStyle.h"
#include "libkinetstudio/tools/gradient/GradientTool.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>
#include <QtMath>
#include <algorithm>

namespace KStudio {

namespace {

FillStyle defaultFill()
{
    return FillStyle(FillStyle::Solid, QColor(85, 170, 255));
}

// Serves fill and stroke styles alike. Any type but Linear is treated as radial, so callers pass
// only the two gradient types. The radius is the distance from centre to edge: 0.5, 0.5 to 0.8,
// 0.9 gives 0.5, half the size of the painted object.
template <class Style>
QBrush gradientBrush(const Style& style)
{
    if (style.type == FillStyle::Linear) {
        QLinearGradient gradient(style.linearStart, style.linearEnd);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setStops(style.stops);
        return QBrush(gradient);
    }
    const QPointF d = style.radialEdge - style.radialCenter;
    QRadialGradient gradient(style.radialCenter, std::hypot(d.x(), d.y()));
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setStops(style.stops);
    return QBrush(gradient);
}

// The gradient tool's handles of the fill or stroke: those of the gradient, none for null.
void showGradient(GradientTool* tool, const ColorStyle* gradient, GradientStrategy::Target target)
{
    if (!tool)
        return;
    if (target == GradientStrategy::Fill)
        tool->setFillGradient(gradient);
    else
        tool->setStrokeGradient(gradient);
}

// The opacity is painted into a copy of the picture, since a texture brush has none of its own:
// alpha 128 gives about 0.5. The picture must not be null, which both callers check.
QBrush pictureBrush(const QPixmap& picture, int alpha)
{
    QPixmap texture(picture.size());
    // A new pixmap has undefined content; it must be clear before a half-transparent picture is
    // drawn on it.
    texture.fill(QColor(0, 0, 0, 0));
    QPainter painter(&texture);
    painter.setOpacity(alpha / 255.0);
    painter.drawPixmap(0, 0, picture);
    // Painting has to end before the pixmap is shared with the brush.
    painter.end();
    QBrush brush(texture);
    brush.setStyle(Qt::TexturePattern);
    return brush;
}

// Index 0 is flat and 1 is square; any other number gives round.
Qt::PenCapStyle capOf(int index)
{
    return index == 0 ? Qt::FlatCap : index == 1 ? Qt::SquareCap : Qt::RoundCap;
}

// Index 0 is miter and 1 is bevel; any other number gives round.
Qt::PenJoinStyle joinOf(int index)
{
    return index == 0 ? Qt::MiterJoin : index == 1 ? Qt::BevelJoin : Qt::RoundJoin;
}

} // namespace

// The ids must match those the ShapeEditor constructor looks up. Type 103 is also among those
// SceneEditor::isVirtualTexture examines for a virtual preset.
ShapeEditorFactory::ShapeEditorFactory(SceneManager* manager) : NodeEditorFactory(manager)
{
    m_typeName = QStringLiteral("Shape");
    m_editorType = 103;
    m_kind = true;
    m_iconFileName = QStringLiteral("node.svg");
    const struct {
        const char* id;
        const char* group;
        const char* description;
        PropertyType type;
    } table[] = {
        {"parametricShape", "parametricShape", "parametricShape of the object.", PT_BOOL},
        {"closedCurve", "Geometry::closedCurve", "closedCurve of the object.", PT_BOOL},
        {"fill", "Color::Fill", "fill of the object.", PT_FILL},
        {"stroke", "Color::Stroke", "stroke of the object.", PT_STROKE},
        {"fillMediaUrl", "fillMediaUrl", "fillMedia of the object.", PT_STRING},
        {"strokeMediaUrl", "strokeMediaUrl", "strokeMedia of the object.", PT_STRING},
        {"virtualPreset", "virtualPreset", "virtualPreset of the object.", PT_VIRTUAL_PRESET},
    };
    for (const auto& d : table)
        addPropertyDefinition(QString::fromLatin1(d.id), QString::fromLatin1(d.group),
                              QString::fromLatin1(d.description), d.type, true, true, true);
}

BaseEditorFactory* ShapeEditorFactory::duplicate()
{
    auto* copy = new ShapeEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

// The path is made before createProperties and the parent is set after it. Unlike the scene's
// factory, this one does not call load.
BaseEditor* ShapeEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* shape = new ShapeEditor(this);
    // The init key is removed in any case, but a new id is given only if the values also carry a
    // name.
    if (values.remove(QStringLiteral("init")) > 0 && values.contains(QStringLiteral("name"))) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        shape->setName(id);
        shape->setAliasName(QObject::tr("Shape"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, shape->aliasName(), QString()});
    }
    const auto geometry = values.constFind(QStringLiteral("geometry"));
    const auto painterPath = values.constFind(QStringLiteral("painterPath"));
    // Saved geometry wins over a painter path. Only the painter path sets the native rectangle
    // here, from its bounds.
    if (geometry != values.constEnd() && geometry->value.canConvert<QList<GeometryList>>()) {
        shape->createPathShape(qvariant_cast<QList<GeometryList>>(geometry->value));
    } else if (painterPath != values.constEnd() && painterPath->value.canConvert<QPainterPath>()) {
        const QPainterPath path = qvariant_cast<QPainterPath>(painterPath->value);
        // Without a closedCurve entry this is false and the path stays open.
        const bool closed = values.value(QStringLiteral("closedCurve")).value.toBool();
        shape->createPathShape(path, closed);
        shape->setNativeRect(path.boundingRect());
    }
    shape->createProperties(values);
    shape->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    // The qualified calls set Qt's own item flags to what the shape reports, past any override in
    // this class family.
    shape->QGraphicsItem::setSelected(shape->isSelected());
    shape->QGraphicsItem::setVisible(shape->isVisible());
    return shape;
}

// The properties are made here and not in createProperties, because the factory already writes
// geometry before it calls that.
ShapeEditor::ShapeEditor(BaseEditorFactory* factory) : NodeEditor(factory)
{
    m_objectType = ObjectShape;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x101FFE);
    using S = ShapeEditor;
    auto def = [this](const char* id) { return m_factory->getPropertyDefinition(QString::fromLatin1(id)); };
    auto add = [this](auto* p) {
        m_properties.addProperty(p);
        return p;
    };
    // A missing definition leaves the pointer null, as in the scene.
    if (auto* d = def("parametricShape"))
        m_parametricShape = add(Property<bool>::bound<S, &S::setParametricShape>(d, false, this));
    if (auto* d = def("closedCurve"))
        m_closedCurve = add(Property<bool>::bound<S, &S::setClosedCurve>(d, true, this));
    if (auto* d = def("fill"))
        m_fill = add(Property<FillStyle>::bound<S, &S::setFill>(d, defaultFill(), this));
    if (auto* d = def("stroke"))
        m_stroke = add(Property<StrokeStyle>::bound<S, &S::setStroke>(d, StrokeStyle(FillStyle::None), this));
    if (auto* d = def("fillMediaUrl"))
        m_fillMediaUrl = add(Property<QString>::bound<S, &S::setFillMediaUrl>(d, QString(), this));
    if (auto* d = def("strokeMediaUrl"))
        m_strokeMediaUrl = add(Property<QString>::bound<S, &S::setStrokeMediaUrl>(d, QString(), this));
    if (auto* d = def("virtualPreset"))
        m_virtualPreset = add(Property<VirtualPreset>::bound<S, &S::setVirtualPreset>(d, VirtualPreset(), this));
}

// For the related kinds of shape: builds a complete plain shape first, then replaces its object
// type, accepted children and animation channels.
ShapeEditor::ShapeEditor(BaseEditorFactory* factory, const KindTraits& traits) : ShapeEditor(factory)
{
    m_objectType = traits.objectType;
    m_childAcceptTypes = ObjectTypes(static_cast<int>(traits.acceptTypes));
    m_animationTypes = AnimationTypes(static_cast<int>(traits.animationTypes));
}

ShapeEditor::~ShapeEditor()
{
    // The tools' selections and strategies refer to the path shape's points: they go first.
    deleteShapeTools();
}

void ShapeEditor::deleteShapeTools()
{
    // The pointers are cleared because makeShapeTools takes a null one as the sign that a tool has
    // to be made.
    delete pathTool;
    pathTool = nullptr;
    delete gradientTool;
    gradientTool = nullptr;
}

void ShapeEditor::setPathShape(std::unique_ptr<PathShape> shape)
{
    // The order is needed: the assignment below frees the old path, to which the tools still
    // refer. With a null shape no new tools are made.
    deleteShapeTools();
    m_pathShape = std::move(shape);
    makeShapeTools();
}

// Can be called at any time and repeatedly: without a path or an editing canvas it does nothing,
// and a tool that exists is kept.
void ShapeEditor::makeShapeTools()
{
    IViewManager* canvas = m_pathShape ? editingCanvas() : nullptr;
    if (!canvas || (pathTool && gradientTool))
        return;
    // Activating a tool shows its cursor on the canvas: a new object leaves the cursor as it was.
    LibKinetStudio* library = LibKinetStudio::instance();
    QWidget* view = library ? dynamic_cast<QWidget*>(library->graphicsView()) : nullptr;
    // Tells a cursor set on the view itself from an inherited one. The first is put back at the
    // end; for the second the tool's cursor is simply unset.
    const bool ownCursor = view && view->testAttribute(Qt::WA_SetCursor);
    const QCursor cursor = view ? view->cursor() : QCursor();
    if (!pathTool) {
        pathTool = new PathTool(canvas);
        pathTool->activate(ToolBase::NormalActivation, {m_pathShape.get()});
    }
    if (!gradientTool) {
        gradientTool = new GradientTool(canvas);
        gradientTool->activate(ToolBase::NormalActivation, {m_pathShape.get()});
        // An object already showing a gradient gets its handles at once.
        if (isLoaded()) {
            // Drawing the styles again passes their gradients to the new tool. For an object not
            // yet loaded, load does this after making the tools.
            updateFill(fill());
            updateStroke(stroke());
        }
    }
    if (view && ownCursor)
        view->setCursor(cursor);
    else if (view)
        view->unsetCursor();
}

// Returns a copy made under the mutex, so a reader on another thread cannot meet a preset that
// setVirtualPreset has half written. The plain member stands in when the factory defines no such
// property.
VirtualPreset ShapeEditor::virtualPreset() const
{
    QMutexLocker lock(&m_presetMutex);
    return m_virtualPreset ? m_virtualPreset->current : m_plainPreset;
}

void ShapeEditor::setVirtualPreset(const VirtualPreset& preset)
{
    QMutexLocker lock(&m_presetMutex);
    if (m_virtualPreset)
        m_virtualPreset->setValue(preset, false);
    else
        m_plainPreset = preset;
}

// A picture of the same file name in the Qt resources under :/project/ is preferred to the path
// itself: pics/logo.png is first looked for as :/project/logo.png. An empty or unreadable path
// gives a null pixmap.
QPixmap ShapeEditor::readPicture(const QString& path)
{
    QPixmap picture;
    const QString packaged = QStringLiteral(":/project/%1").arg(QFileInfo(path).fileName());
    if (!path.isEmpty())
        picture.load(QFileInfo(packaged).isFile() ? packaged : path);
    return picture;
}

// Sets the brush and the gradient handles together. Solid, texture and empty fills take the
// handles away, so none remain from an earlier gradient.
void ShapeEditor::updateFill(const FillStyle& style)
{
    switch (style.type) {
    case FillStyle::None:
        setBrush(QBrush(Qt::NoBrush));
        showGradient(gradientTool, nullptr, GradientStrategy::Fill);
        break;
    case FillStyle::Solid: {
        QColor colour = style.color;
        colour.setAlpha(style.alpha);
        setBrush(QBrush(colour, Qt::SolidPattern));
        showGradient(gradientTool, nullptr, GradientStrategy::Fill);
        break;
    }
    case FillStyle::Linear:
    case FillStyle::Radial:
        setBrush(gradientBrush(style));
        // A fill written back from the gradient handles keeps the handles as they are.
        if (!settingGradient) {
            const ColorStyle gradient = ColorStyle::of(style);
            showGradient(gradientTool, &gradient, GradientStrategy::Fill);
        }
        break;
    case FillStyle::Texture: {
        // Without a picture the brush and the handles stay as they were; setFillMediaUrl comes
        // back here when one has loaded.
        if (m_fillPicture.isNull())
            return;
        QBrush brush = pictureBrush(m_fillPicture, style.textureAlpha);
        const double s = style.textureScale / 100.0;
        QTransform t;
        // The offset is added first and scaled with the picture: at scale 50 and offset 10, pixel
        // 100 lands on (100 + 10) * 0.5 = 55.
        t.scale(s, s);
        t.translate(style.textureOffset.x(), style.textureOffset.y());
        brush.setTransform(t);
        setBrush(brush);
        showGradient(gradientTool, nullptr, GradientStrategy::Fill);
        break;
    }
    default:
        break;
    }
}

void ShapeEditor::updateStroke(const StrokeStyle& style)
{
    auto penOn = [&](const QBrush& brush) {
        // The stored line style starts at 0 for a solid line, while Qt has 0 for no pen and 1 for
        // solid, hence the added one: 1 becomes 2, a dashed line.
        return QPen(brush, style.width, Qt::PenStyle(style.lineStyle + 1), capOf(style.capStyle),
                    joinOf(style.joinStyle));
    };
    switch (style.type) {
    case FillStyle::None:
        setPen(QPen(Qt::NoPen));
        showGradient(gradientTool, nullptr, GradientStrategy::Stroke);
        break;
    case FillStyle::Solid: {
        QColor colour = style.color;
        colour.setAlpha(style.alpha);
        // Qt draws a pen of width 0 as a line one pixel wide, so a solid stroke without width gets
        // no pen at all.
        setPen(style.width <= 0 ? QPen(Qt::NoPen) : penOn(QBrush(colour, Qt::SolidPattern)));
        showGradient(gradientTool, nullptr, GradientStrategy::Stroke);
        break;
    }
    case FillStyle::Linear:
    case FillStyle::Radial:
        setPen(penOn(gradientBrush(style)));
        if (!settingGradient) {
            const ColorStyle gradient = ColorStyle::of(style);
            showGradient(gradientTool, &gradient, GradientStrategy::Stroke);
        }
        break;
    case FillStyle::Texture: {
        if (m_strokePicture.isNull())
            return;
        QBrush brush = pictureBrush(m_strokePicture, style.textureAlpha);
        const double s = style.textureScale / 100.0;
        QTransform t;
        // Here the offset is not scaled, unlike in updateFill: at scale 50 and offset 10, pixel
        // 100 lands on 100 * 0.5 + 10 = 60.
        t.translate(style.textureOffset.x(), style.textureOffset.y());
        t.scale(s, s);
        brush.setTransform(t);
        setPen(penOn(brush));
        showGradient(gradientTool, nullptr, GradientStrategy::Stroke);
        break;
    }
    default:
        break;
    }
}

// Makes the first path only: a shape that already has one keeps it unchanged.
void ShapeEditor::createPathShape(const QPainterPath& path, bool closed)
{
    if (m_pathShape)
        return;
    m_pathShape = std::make_unique<PathShape>();
    m_pathShape->setShapeId(QStringLiteral("KoPathShape"));
    if (closed) {
        // A closed outline is taken over with its direction reversed and its ends are then joined
        // by closeMerge.
        m_pathShape->setShapeFromPainterPath(path.toReversed());
        m_pathShape->closeMerge();
    } else {
        m_pathShape->setShapeFromPainterPath(path);
    }
    for (PathSubpath* subpath : m_pathShape->subpaths())
        for (PathPoint* p : *subpath)
            p->setProperties(p->properties() | PathPoint::Smooth);
    // Stores the outline in the geometry property. The tools come after it, so none of them holds
    // points while the path is being rebuilt.
    setGeometry(PathGeometry::fromShape(*m_pathShape));
    makeShapeTools();
}

void ShapeEditor::createPathShape(const QList<GeometryList>& geometry)
{
    if (!m_pathShape) {
        m_pathShape = std::make_unique<PathShape>();
        m_pathShape->setShapeId(QStringLiteral("KoPathShape"));
    }
    // The tools come first here, so that setGeometry finds the point selection and can pick the
    // points marked as selected. An existing path shape is reused.
    makeShapeTools();
    setGeometry(geometry);
}

QRectF ShapeEditor::pathShapeBounds() const
{
    return m_pathShape ? m_pathShape->outline().boundingRect() : QRectF();
}

QPainterPath ShapeEditor::path()
{
    return m_pathShape ? m_pathShape->outline() : QPainterPath();
}

bool ShapeEditor::setGeometry(PropertyBase* property, const QList<GeometryList>& geometry)
{
    // A parametric shape gets its outline from its parameters, so point geometry is ignored for
    // it. An empty list is ignored too, and neither reaches the base class.
    if (parametricShape() || geometry.isEmpty())
        return true;
    // The guard is set when the geometry was just read from this very path. The rebuild is then
    // skipped, and the base class still receives the value.
    if (m_pathShape && !geometryWriteGuard) {
        // The rebuilt path has new points: what the point tool holds of the old ones goes, and
        // the points the geometry marks as selected are picked again.
        PathToolSelection* points = pathToolSelection();
        if (points && (points->size() > 0 || pathTool->activeHandle() || pathTool->activeSegment() ||
                       pathTool->currentStrategy()))
            pathTool->unSelection();
        PathGeometry::toShape(*m_pathShape, geometry);
        if (points) {
            // Only the first subpath's marks are picked up again; the list is known not to be
            // empty from the check at the top.
            const GeometryList& first = geometry.first();
            for (int i = 0; i < first.size(); ++i)
                if (first[i].selected)
                    if (PathPoint* p = m_pathShape->pointByIndex(PathPointIndex(0, i)))
                        points->add(p, false);
        }
    }
    return NodeEditor::setGeometry(property, geometry);
}

bool ShapeEditor::setNativeRect(PropertyBase* property, const QRectF& rect)
{
    // Turns a new size into a change of the outline. From a base width of 200, a width of 300
    // gives the factor 1.5, and a point at x = 40 moves to 60.
    if (m_scaleGeometry && m_pathShape) {
        double fx = 1, fy = 1;
        const QRectF base = baseRect();
        // A negative width or height leaves both factors at 1, so the outline is not touched.
        if (rect.width() >= 0 && rect.height() >= 0) {
            // A base of no width or height scales from nothing: the path keeps its size.
            fx = base.width() > 0 ? rect.width() / base.width() : 1;
            fy = base.height() > 0 ? rect.height() / base.height() : 1;
            // A factor of 0 would flatten the points onto one line, and no later factor could
            // spread them again.
            fx = fx > 0 ? fx : 0.00001;
            fy = fy > 0 ? fy : 0.00001;
        }
        if (fx != 1 || fy != 1) {
            if (parametricShape()) {
                // The parameters rebuild this outline, since setGeometry ignores parametric
                // shapes; the base rectangle is therefore taken from the result.
                m_pathShape->setSize(rect.size());
                updateParameticPreset();
                setBaseRect(m_pathShape->outline().boundingRect());
            } else {
                // Works on a copy with the control points scaled along, which keeps the curves in
                // proportion. Writing it back rebuilds the path.
                QList<GeometryList> scaled = geometry();
                auto scale = [&](QPointF& p) { p = QPointF(p.x() * fx, p.y() * fy); };
                for (GeometryList& nodes : scaled)
                    for (GeometryData& node : nodes) {
                        scale(node.point);
                        scale(node.controlPoint1);
                        scale(node.controlPoint2);
                    }
                setGeometry(scaled);
            }
        }
    }
    return NodeEditor::setNativeRect(property, rect);
}

bool ShapeEditor::setClosedCurve(PropertyBase*, const bool& closed)
{
    // With no path or no subpath there is nothing to change, and the value is still accepted.
    if (!m_pathShape || m_pathShape->subpathCount() == 0)
        return true;
    if (closed) {
        m_pathShape->close();
        // The joined ends, the last point and point 0 of the first subpath, become smooth. With
        // four points the last index is 3.
        const int last = m_pathShape->subpathPointCount(0) - 1;
        if (PathPoint* p = m_pathShape->pointByIndex(PathPointIndex(0, last)))
            p->setProperty(PathPoint::Smooth);
        if (PathPoint* p = m_pathShape->pointByIndex(PathPointIndex(0, 0)))
            p->setProperty(PathPoint::Smooth);
    } else {
        m_pathShape->openSubpath(PathPointIndex(0, 0));
    }
    // The path already has its new form. Without the guard, writing its geometry would rebuild it
    // and drop the point tool's selection.
    geometryWriteGuard = true;
    setGeometry(PathGeometry::fromShape(*m_pathShape));
    geometryWriteGuard = false;
    // Adding or removing the closing segment can change the bounds of the outline, on which later
    // scaling is based.
    setBaseRect(m_pathShape->outline().boundingRect());
    return true;
}

bool ShapeEditor::setParametricShape(PropertyBase*, const bool& value)
{
    // Only a ParameterShape knows this mode; a plain path is left as it is.
    if (auto* parameter = dynamic_cast<ParameterShape*>(m_pathShape.get()))
        parameter->setParametricShape(value);
    // Points cannot stay selected in parametric mode, where setGeometry takes no point changes.
    if (value)
        if (PathToolSelection* points = pathToolSelection())
            points->clear();
    return true;
}

bool ShapeEditor::setFill(PropertyBase*, const FillStyle& style)
{
    updateFill(style);
    return true;
}

bool ShapeEditor::setStroke(PropertyBase*, const StrokeStyle& style)
{
    updateStroke(style);
    setNeedUpdateCache(true);
    return true;
}

bool ShapeEditor::setFillMediaUrl(PropertyBase*, const QString& path)
{
    // The new picture replaces the old one even if it cannot be read. The brush then stays as it
    // was, and the path is accepted.
    m_fillPicture = readPicture(path);
    if (!m_fillPicture.isNull())
        updateFill(fill());
    return true;
}

bool ShapeEditor::setStrokeMediaUrl(PropertyBase*, const QString& path)
{
    m_strokePicture = readPicture(path);
    if (!m_strokePicture.isNull())
        updateStroke(stroke());
    return true;
}

void ShapeEditor::updateTransform()
{
    // The base class goes first, because the scene transform is read below.
    NodeEditor::updateTransform();
    if (!m_pathShape)
        return;
    const QTransform t = sceneTransform();
    // The largest matrix entry serves as the zoom, limited to 10000: an entry of 2 gives scale 2,
    // and 20000 gives 1 / 0.0001 = 10000. A plain turn by 45 degrees gives about 0.71.
    const double m = std::max({std::abs(t.m11()), std::abs(t.m12()), std::abs(t.m21()), std::abs(t.m22())});
    const float s = float(1.0 / std::max(0.0001, 1.0 / m));
    m_pathShape->setScale(QVector2D(s, s));
}

// Handles one channel group per call, with fill before stroke before mask, and the base class runs
// in any case. Fill and stroke keep their type and lose the rest of their settings.
void ShapeEditor::reset(AnimationType channel)
{
    if (channel & AnimationFill) {
        FillStyle style = defaultFill();
        style.type = fill().type;
        setFill(style);
    } else if (channel & AnimationStroke) {
        StrokeStyle style;
        style.type = stroke().type;
        setStroke(style);
    } else if (channel & AnimationMask) {
        setFeather(0.0);
        setMasked(false);
        setInvertMasked(false);
    }
    NodeEditor::reset(channel);
}

void ShapeEditor::load(bool on)
{
    if (isLoaded())
        return;
    // The pictures come first, since texture styles need them, then the tools, since gradient
    // styles show their handles there. Only then are brush and pen made.
    if (!fillMediaUrl().isEmpty())
        m_fillPicture = readPicture(fillMediaUrl());
    if (!strokeMediaUrl().isEmpty())
        m_strokePicture = readPicture(strokeMediaUrl());
    // A document opened before the host's canvas came gets its tools now.
    makeShapeTools();
    updateFill(fill());
    updateStroke(stroke());
    NodeEditor::load(on);
}

// Releases nothing of its own: the path, the tools and the pictures stay with the object.
void ShapeEditor::unLoad()
{
    if (isLoaded())
        NodeEditor::unLoad();
}

} // namespace KStudio
