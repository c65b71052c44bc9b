/*
 * Builds scenes and turns their stored properties into what the canvas shows: the fill and its
 * picture become the background brush, the camera values become the item's transform. The
 * factory's constructor registers the property definitions; createProperties looks them up by id
 * and binds most of them to the setter overloads that take a PropertyBase pointer. Those overloads
 * refresh the brush, the transform or the host's guides. The scene owns its GraphicsScene and its
 * selection object, and three queries over the display children tell whether it holds live, keyed
 * or virtual content.
 */
#include "libkinetstudio/editors/SceneEditor.h"

#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QDebug>
#include <QLinearGradient>
#include <QMatrix4x4>
#include <QObject>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>
#include <QtMath>

namespace KStudio {

namespace {

// The type None with black as its colour: the default of the fill property and the starting point
// of reset.
FillStyle noBackground()
{
    return FillStyle(FillStyle::None, QColor(0, 0, 0));
}

// Both ends belong to the range: 200 and 213 count, 199 and 214 do not.
bool isMediaSource(int type)
{
    return type >= 200 && type <= 213;
}

} // namespace

// The ids in the table must stay the same as the strings createProperties looks up: an id that is
// not found there leaves its property pointer null, and the getter then answers with its fallback.
SceneEditorFactory::SceneEditorFactory(SceneManager* manager) : BaseEditorFactory(manager)
{
    m_typeName = QStringLiteral("Scene");
    m_editorType = EditorScene;
    m_kind = true;
    m_iconFileName = QStringLiteral("node.svg");
    const struct {
        const char* id;
        const char* description;
        PropertyType type;
        bool flag2;
    } table[] = {
        {"duration", "The duration of the guides.", PT_INT, true},
        {"startSceneFrame", "The startSceneFrame of the guides.", PT_INT, true},
        {"endSceneFrame", "The endSceneFrame of the guides.", PT_INT, true},
        {"currentSceneFrame", "The currentSceneFrame of the guides.", PT_INT, true},
        {"fill", "fill of the background.", PT_FILL, true},
        {"fillMediaUrl", "fillMedia of the guides.", PT_STRING, true},
        {"guides", "guides of the scene.", PT_GUIDES, true},
        {"cameraPresets", "cameraPresets of the scene.", PT_CAMERA_PRESETS, true},
        {"cameraPosition", "cameraPosition of the scene.", PT_POINT, false},
        {"cameraRotate", "cameraRotate of the scene.", PT_VECTOR3, false},
        {"cameraScale", "cameraScale of the scene.", PT_REAL, false},
        {"cameraDuration", "The cameraDuration of the scene.", PT_INT, true},
        {"cameraEasing", "The cameraEasing of the scene.", PT_INT, true},
        {"transitionPosition", "The transitionPosition of the scene.", PT_INT, true},
        {"transitionDuration", "The transitionDuration of the scene.", PT_INT, true},
        {"transitionEasing", "The transitionEasing of the scene.", PT_INT, true},
        {"cameraUUID", "The cameraUUID of the scene.", PT_STRING, false},
        {"thumbnail", "The thumbnail of the scene.", PT_IMAGE, false},
        {"thumbnailClip", "The thumbnail clip of the scene.", PT_BYTE_ARRAY, false},
        {"virtualPreset", "virtualPreset of the object.", PT_VIRTUAL_PRESET, true},
    };
    // The id is passed twice because a scene property serves as its own group. Of the three flags
    // only flag2 differs between rows.
    for (const auto& d : table) {
        const QString id = QString::fromLatin1(d.id);
        addPropertyDefinition(id, id, QString::fromLatin1(d.description), d.type, true, d.flag2, true);
    }
}

BaseEditorFactory* SceneEditorFactory::duplicate()
{
    auto* copy = new SceneEditorFactory(m_sceneManager);
    copy->m_registrationIndex = m_registrationIndex;
    return copy;
}

// The order matters: the properties must exist before load, which reads the fill and its picture
// path and writes the camera.
BaseEditor* SceneEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* scene = new SceneEditor(this);
    // The init key marks an object that needs a fresh identity. It is taken out so that
    // createProperties does not meet it, and the new id replaces any name already in the map.
    if (values.contains(QStringLiteral("init"))) {
        values.remove(QStringLiteral("init"));
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        scene->setName(id);
        scene->setAliasName(QObject::tr("Scene"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, scene->aliasName(), QString()});
    }
    scene->createProperties(values);
    scene->initParent(parent ? *parent : nullptr);
    scene->load(true);
    ++m_objectCount;
    return scene;
}

SceneEditor::SceneEditor(BaseEditorFactory* factory) : BaseEditor(factory)
{
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    m_objectType = ObjectScene;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F48);
    // The scene item lives inside the GraphicsScene it owns, so the destructor has to part the two
    // before deleting the canvas.
    m_graphicsScene = new GraphicsScene(factory->sceneManager(), nullptr);
    m_graphicsScene->addItem(this);
}

SceneEditor::~SceneEditor()
{
    if (m_graphicsScene) {
        // A QGraphicsScene deletes the items it still holds. This item is already being destroyed,
        // so it has to leave first.
        m_graphicsScene->removeItem(this);
        // Whatever is still listed here was not removed by its owner; it is logged, then deleted
        // along with the canvas.
        const QList<QGraphicsItem*> left = m_graphicsScene->items(Qt::DescendingOrder);
        if (!left.isEmpty())
            qDebug() << "Leak Scene items :" << left;
        delete m_graphicsScene;
        m_graphicsScene = nullptr;
    }
    // The selection object is not among the children: it goes with its scene.
    if (m_selection) {
        m_selection->destroy(true);
        m_selection = nullptr;
    }
}

void SceneEditor::createProperties(QMap<QString, PropertyValue>& values)
{
    // canvasSize is no property of the scene: it is taken from the map and given to the canvas as
    // its frame size.
    auto it = values.find(QStringLiteral("canvasSize"));
    if (it != values.end()) {
        const QVariant v = it->value;
        QSize size(-1, -1);
        if (v.canConvert<QSizeF>()) {
            const QSizeF f = v.toSizeF();
            // The frame size is in whole pixels: 1919.6 x 1080 becomes 1920 x 1080.
            size = QSize(qRound(f.width()), qRound(f.height()));
        } else if (v.canConvert<QSize>()) {
            size = v.toSize();
        }
        // Erased before the map goes to the base class. The value was copied above, so the
        // iterator is not needed any more.
        values.erase(it);
        if (size.width() != 0 || size.height() != 0)
            m_graphicsScene->setFrameSize(size);
    }
    using S = SceneEditor;
    // Null when the factory has no definition of that id; the property is then not made at all.
    auto def = [this](const char* id) { return m_factory->getPropertyDefinition(QString::fromLatin1(id)); };
    // Registers the property in the common list and hands back its typed pointer for the member.
    auto add = [this](auto* p) {
        m_properties.addProperty(p);
        return p;
    };
    // The frame defaults belong together: frames 0 to 149, both included, make the duration of
    // 150. The header's getters repeat these numbers as fallbacks, so change both.
    if (auto* d = def("duration"))
        m_duration = add(Property<int>::bound<S, &S::setDuration>(d, 150, this));
    if (auto* d = def("startSceneFrame"))
        m_startSceneFrame = add(Property<int>::bound<S, &S::setStartSceneFrame>(d, 0, this));
    if (auto* d = def("endSceneFrame"))
        m_endSceneFrame = add(Property<int>::bound<S, &S::setEndSceneFrame>(d, 149, this));
    // Made without a bound setter, like virtualPreset at the end: writing it calls nothing on the
    // scene.
    if (auto* d = def("currentSceneFrame"))
        m_currentSceneFrame = add(new Property<int>(d, 0));
    if (auto* d = def("fill"))
        m_fill = add(Property<FillStyle>::bound<S, &S::setFill>(d, noBackground(), this));
    if (auto* d = def("fillMediaUrl"))
        m_fillMediaUrl = add(Property<QString>::bound<S, &S::setFillMediaUrl>(d, QString(), this));
    if (auto* d = def("guides"))
        m_guides = add(Property<QList<Guide>>::bound<S, &S::setGuides>(d, QList<Guide>(), this));
    if (auto* d = def("cameraPresets"))
        m_cameraPresets =
            add(Property<QList<CameraPreset>>::bound<S, &S::setCameraPresets>(d, QList<CameraPreset>(), this));
    if (auto* d = def("cameraPosition"))
        m_cameraPosition = add(Property<QPointF>::bound<S, &S::setCameraPosition>(d, QPointF(0, 0), this));
    if (auto* d = def("cameraRotate"))
        m_cameraRotate = add(Property<QVector3D>::bound<S, &S::setCameraRotate>(d, QVector3D(0, 0, 0), this));
    if (auto* d = def("cameraScale"))
        m_cameraScale = add(Property<double>::bound<S, &S::setCameraScale>(d, 1.0, this));
    if (auto* d = def("cameraDuration"))
        m_cameraDuration = add(Property<int>::bound<S, &S::setCameraDuration>(d, 60, this));
    if (auto* d = def("cameraEasing"))
        m_cameraEasing = add(Property<int>::bound<S, &S::setCameraEasing>(d, 0, this));
    if (auto* d = def("transitionPosition"))
        m_transitionPosition = add(Property<int>::bound<S, &S::setTransitionPosition>(d, 0, this));
    if (auto* d = def("transitionDuration"))
        m_transitionDuration = add(Property<int>::bound<S, &S::setTransitionDuration>(d, 60, this));
    if (auto* d = def("transitionEasing"))
        m_transitionEasing = add(Property<int>::bound<S, &S::setTransitionEasing>(d, 0, this));
    if (auto* d = def("cameraUUID"))
        m_cameraUUID = add(Property<QString>::bound<S, &S::setCameraUUID>(d, QString(), this));
    if (auto* d = def("thumbnail"))
        m_thumbnail = add(Property<QImage>::bound<S, &S::setThumbnail>(d, QImage(), this));
    if (auto* d = def("thumbnailClip"))
        m_thumbnailClip = add(Property<QByteArray>::bound<S, &S::setThumbnailClip>(d, QByteArray(), this));
    if (auto* d = def("virtualPreset"))
        m_virtualPreset = add(new Property<VirtualPreset>(d, VirtualPreset()));
    // Comes last, when the scene's own properties are in the list and canvasSize is out of the
    // map.
    BaseEditor::createProperties(values);
}

void SceneEditor::load(bool on)
{
    // A second call does nothing, so the camera is not put back again on a scene that is already
    // loaded.
    if (isLoaded())
        return;
    // The picture has to come before updateFill, which leaves the brush alone for a texture fill
    // without a picture.
    if (!fillMediaUrl().isEmpty())
        m_picture.load(fillMediaUrl());
    updateFill(fill());
    setCameraUUID(QString());
    // A loaded scene starts with the camera at scale 1 and position 0, 0, whatever the properties
    // held before.
    setCameraScale(1.0);
    setCameraPosition(QPointF(0, 0));
    BaseEditor::load(on);
}

void SceneEditor::unLoad()
{
    if (isLoaded())
        BaseEditor::unLoad();
}

void SceneEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // A fill of type None gives a brush equal to a default one, so nothing is painted.
    if (m_brush == QBrush())
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_brush);
    // The item's bounding rectangle is empty, so the area to cover is taken from the painter's
    // window.
    const QRect window = painter->window();
    painter->drawRects(&window, 1);
}

// Puts the fill back to its defaults but keeps its type, so a gradient stays a gradient. Other
// channels are ignored.
void SceneEditor::reset(AnimationType channels)
{
    if (!(channels & AnimationFill))
        return;
    FillStyle style = noBackground();
    style.type = fill().type;
    // In units of the painted area: the gradient runs left to right at half height and ends half a
    // width beyond the right edge, which therefore shows the colour at 1 / 1.5, two thirds of the
    // way.
    style.linearStart = QPointF(0, 0.5);
    style.linearEnd = QPointF(1.5, 0.5);
    style.radialCenter = QPointF(0.5, 0.5);
    style.radialEdge = QPointF(1.5, 1.5);
    setFill(style);
}

// Writes the same values that createProperties uses as defaults. The presets and the camera's UUID
// are left as they are.
void SceneEditor::cameraReset()
{
    if (m_cameraPosition)
        m_cameraPosition->setValue(QPointF(0, 0), false);
    if (m_cameraRotate)
        m_cameraRotate->setValue(QVector3D(0, 0, 0), false);
    if (m_cameraScale)
        m_cameraScale->setValue(1.0, false);
    if (m_cameraDuration)
        m_cameraDuration->setValue(60, false);
    if (m_cameraEasing)
        m_cameraEasing->setValue(0, false);
}

// Works from its argument and not from the stored fill, so the bound setter can pass the incoming
// value. Only the brush changes here.
void SceneEditor::updateFill(const FillStyle& style)
{
    switch (style.type) {
    case FillStyle::None:
        setBrush(QBrush(Qt::NoBrush));
        break;
    case FillStyle::Solid: {
        QColor color = style.color;
        // The opacity is kept beside the colour and replaces the colour's own alpha.
        color.setAlpha(style.alpha);
        setBrush(QBrush(color, Qt::SolidPattern));
        break;
    }
    case FillStyle::Linear: {
        QLinearGradient gradient(style.linearStart, style.linearEnd);
        // Points from 0 to 1 span the painted area, so the gradient follows its size.
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setStops(style.stops);
        setBrush(QBrush(gradient));
        break;
    }
    case FillStyle::Radial: {
        // The radius is the distance between the two points: centre 0.5, 0.5 and edge 1.5, 1.5
        // give about 1.41.
        const QLineF radius(style.radialCenter, style.radialEdge);
        QRadialGradient gradient(style.radialCenter, radius.length());
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setStops(style.stops);
        setBrush(QBrush(gradient));
        break;
    }
    case FillStyle::Texture: {
        // The old brush stays until a picture is there; setFillMediaUrl calls this method again
        // once one has loaded.
        if (m_picture.isNull())
            break;
        QBrush brush(m_picture);
        brush.setStyle(Qt::TexturePattern);
        QTransform transform;
        // A texture point is scaled first and shifted after, so the offset itself is not scaled:
        // at scale 200 and offset 10, pixel 100 lands on 210.
        transform.translate(style.textureOffset.x(), style.textureOffset.y());
        transform.scale(style.textureScale / 100, style.textureScale / 100);
        brush.setTransform(transform);
        setBrush(brush);
        break;
    }
    default:
        break;
    }
}

bool SceneEditor::updateTransform()
{
    SceneManager* manager = sceneManager();
    if (!manager || !manager->isEditMode())
        return false;
    const QSize canvas = GraphicsScene::canvasSize();
    const int cx = canvas.width() / 2;
    const int cy = canvas.height() / 2;
    const double s = cameraScale();
    // Scales about the origin, then moves the origin to the canvas centre.
    const QTransform a = QTransform::fromScale(s, s) * QTransform().translate(cx, cy);
    const QVector3D r = cameraRotate();
    // The camera keeps its angles in radians, while QMatrix4x4 takes degrees.
    auto degrees = [](float radians) { return float(double(radians) * 180.0 / M_PI); };
    QMatrix4x4 m;
    // The two translations make the canvas centre the pivot. The last factor acts first, so a
    // point turns about z, then y, then x.
    m.translate(float(cx), float(cy));
    m.rotate(degrees(r.x()), QVector3D(1, 0, 0));
    m.rotate(degrees(r.y()), QVector3D(0, 1, 0));
    m.rotate(degrees(r.z()), QVector3D(0, 0, 1));
    m.translate(float(-cx), float(-cy));
    // Flattens the turned plane to 2D with a perspective whose viewing distance is the canvas
    // width.
    QTransform b = a * m.toTransform(float(canvas.width()));
    const QPointF p = cameraPosition();
    // QTransform::translate acts before what is already in the matrix: a point is moved by the
    // position and taken from the centre, then scaled, then turned. On a 1920 x 1080 canvas at
    // scale 2, position 100, 0 moves the middle point from 960 to 1160.
    b.translate(-cx, -cy);
    b.translate(p.x(), p.y());
    setTransform(b);
    return true;
}

bool SceneEditor::setFill(PropertyBase*, const FillStyle& value)
{
    updateFill(value);
    return true;
}

bool SceneEditor::setFillMediaUrl(PropertyBase*, const QString& value)
{
    // A file that cannot be read leaves the picture null and the brush as it was; the path is
    // accepted all the same.
    if (m_picture.load(value))
        updateFill(fill());
    return true;
}

bool SceneEditor::setGuides(PropertyBase*, const QList<Guide>&)
{
    if (LibKinetStudio* library = LibKinetStudio::instance())
        if (IViewManager* view = library->viewManager())
            view->changedGuides();
    return true;
}

bool SceneEditor::setCameraPosition(PropertyBase*, const QPointF&)
{
    // The argument is not used: the transform is made from all the stored camera values together.
    // Outside edit mode the value is accepted and the canvas stays put.
    updateTransform();
    return true;
}

bool SceneEditor::setCameraRotate(PropertyBase*, const QVector3D&)
{
    updateTransform();
    return true;
}

bool SceneEditor::setCameraScale(PropertyBase*, const double&)
{
    updateTransform();
    return true;
}

bool SceneEditor::isLive()
{
    for (BaseLayer* child : displayChildren())
        if (isMediaSource(child->editorType()))
            return true;
    return false;
}

bool SceneEditor::isAnimation()
{
    for (BaseLayer* child : displayChildren()) {
        auto* object = dynamic_cast<BaseEditor*>(child);
        if (!object || object->isKeyframeType())
            continue;
        // An object counts as keyed only through a separate keyframe manager that has children; an
        // empty manager means no keyframes.
        if (BaseEditor* keyframes = object->keyframeManagerEditor())
            if (keyframes != object && !keyframes->childList().isEmpty())
                return true;
    }
    return false;
}

bool SceneEditor::isVirtualTexture()
{
    for (BaseLayer* child : displayChildren()) {
        const int type = child->editorType();
        if (type != 100 && (type < 103 || type > 106))
            continue;
        auto* object = dynamic_cast<BaseEditor*>(child);
        // Looked up by name because the accepted types are different classes. An object without
        // the property is passed over.
        PropertyBase* preset = object ? object->getProperty(QStringLiteral("virtualPreset")) : nullptr;
        if (!preset)
            continue;
        const VirtualPreset v = preset->variantValue().value<VirtualPreset>();
        // Both numbers have to be set: a negative one in either means that no live input is
        // chosen.
        if (v.layoutType >= 0 && v.layoutIndex >= 0)
            return true;
    }
    return false;
}

MultiSelEditor* SceneEditor::getSelection()
{
    SceneManager* manager = sceneManager();
    // An existing selection is returned whatever the load state is.
    if (m_selection || !manager || manager->loadState() == LoadStateNone)
        return m_selection;
    QMap<QString, PropertyValue> none;
    // If the object cannot be made or is of another type, the pointer stays null and the next call
    // tries again.
    m_selection = dynamic_cast<MultiSelEditor*>(
        manager->createEditorObject(this, QStringLiteral("Multi Selection"), none, false, false, true));
    return m_selection;
}

} // namespace KStudio
