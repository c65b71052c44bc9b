// New objects drawn on the canvas: the shapes and texts of the creation tools, the pen tool's
// object, the shapes a text becomes (one per visible character, grouped when more than one) and
// the shape a drawn path becomes. Each new display object gets its keyframe container, and each
// command is one undo step "Create Object" (a text's conversion goes into its caller's step).
#include "app/studio/canvas/CanvasEditing.h"
#include "app/studio/canvas/GraphicsView.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/CreatePathEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/TextShape.h"

#include <QMutexLocker>

using namespace canvasedit;
using KStudio::PropertyValue;

namespace {

using PropertyMap = QMap<QString, PropertyValue>;

// The map has one value per key, so a second put() with the same key replaces the first. QMap also
// sorts by key: the order of the put() calls does not survive in the map.
void put(PropertyMap& map, const char* key, KStudio::PropertyType type, const QVariant& value)
{
    map.insert(QString::fromLatin1(key), PropertyValue{type, value, QString()});
}

// Since the map is sorted, "init" follows "aliasName" however they were put in. That is why an
// alias is set once more after creation where it must last.
void putInit(PropertyMap& map)
{
    put(map, "init", KStudio::PT_STRING, QString());
}

// Takes the studio window's current fill, or a fixed one when there is no window, so creating an
// object does not depend on the window.
KStudio::FillStyle defaultFill()
{
    ISystemManager* window = host();
    return window ? window->defaultFill() : KStudio::FillStyle(1);
}

// The stroke's counterpart, with its own fixed style for the case without a window.
KStudio::StrokeStyle defaultStroke()
{
    ISystemManager* window = host();
    return window ? window->defaultStroke() : KStudio::StrokeStyle(0);
}

// The keyframe container of a new object: no undo record of its own, it goes with its parent.
void addKeyframeContainer(KStudio::SceneManager* manager, KStudio::BaseEditor* object)
{
    PropertyMap map;
    putInit(map);
    // The first flag is false here and true for the objects themselves; the other two are the
    // same.
    manager->createEditorObject(object, QStringLiteral("KeyframeManager"), map, false, true, true);
}

// The selected layers are collected in a list first, so that deselecting them cannot disturb the
// walk over the selection.
void deselectAll(KStudio::SceneEditor* scene)
{
    QList<KStudio::BaseLayer*> selected;
    scene->selectedChildren(selected);
    for (KStudio::BaseLayer* layer : selected)
        layer->setSelected(false);
}

// Frames count from 0, so a scene of 250 frames ends at frame 249. New objects get this as their
// end frame and so last to the end of the scene.
int lastFrame(KStudio::SceneEditor* scene)
{
    return scene->duration() - 1;
}

// The new object as the scene's selection: its "selected" value was set before it joined the
// scene, where it could not reach the selection.
void selectNew(KStudio::BaseEditor* object)
{
    KStudio::SceneEditor* scene = object->sceneEditor();
    // The scene's own selection and Qt's selected flag are kept apart, and both have to be set;
    // without a selection object just the flag is.
    if (KStudio::MultiSelEditor* selection = scene ? scene->getSelection() : nullptr)
        selection->add(object);
    // QGraphicsItem::setSelected() is not virtual, so the cast picks Qt's own function even if an
    // editor class declares one of the same name.
    static_cast<QGraphicsItem*>(object)->setSelected(true);
}

// A rectangle with the scale of the scene's item taken out (its horizontal and vertical factors).
QRectF unscaled(KStudio::SceneEditor* scene, const QRectF& rect)
{
    // Divides by the scene's factors, so the object appears at the drawn size once the scene
    // scales it: at a scale of 0.5, a 200 by 100 rectangle becomes 400 by 200. A factor of 0 is
    // replaced by 1 to avoid dividing by zero. Shift and rotation are not taken out.
    const QTransform transform = scene->sceneTransform();
    const double sx = transform.m11() != 0 ? transform.m11() : 1.0;
    const double sy = transform.m22() != 0 ? transform.m22() : 1.0;
    return QTransform::fromScale(1.0 / sx, 1.0 / sy).mapRect(rect);
}

// One row per creation tool. The ellipse flag decides the outline that is drawn, the star flag
// sets a property on the new object.
struct ToolShape {
    int tool;
    const char* kind;
    const char* name; // null: none given
    bool ellipse;
    bool star;
};

// Polygon and Star make the same kind and start from the same rectangular outline; the name and
// the "starShape" property set them apart. A tool without a row here makes createShape() return
// null.
const ToolShape kToolShapes[] = {
    {ToolText, "Text", nullptr, false, false},
    {ToolRectangle, "RectangleShape", "Rectangle", false, false},
    {ToolEllipse, "EllipseShape", "Ellipse", true, false},
    {ToolPolygon, "PolygonShape", "Polygon", false, false},
    {ToolStar, "PolygonShape", "Star", false, true},
};

} // namespace

// Makes an object and its keyframe container inside one undo collection. Without an undo manager
// the object is still made, just with no step. Callers must handle null, and they renumber the
// stacking and select the object themselves once the step is closed.
KStudio::BaseEditor* canvasedit::createInStep(KStudio::SceneManager* manager, KStudio::BaseEditor* parent,
                                              const QString& kind, QMap<QString, KStudio::PropertyValue>& map,
                                              const QString& caption)
{
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (undo)
        undo->beginCollection(caption);
    KStudio::BaseEditor* object = manager->createEditorObject(parent, kind, map, true, true, true);
    if (!object) {
        // Nothing made: no keyframe container (it would land in the scene) and no step.
        if (undo)
            undo->endCollection(false, true);
        return nullptr;
    }
    addKeyframeContainer(manager, object);
    // Each way out must close the collection opened above, or later commands would be gathered
    // into it. The flags are the reverse of those for a failed creation, so this step is kept.
    if (undo)
        undo->endCollection(true, false);
    return object;
}

// Turns the dragged rectangle into an object of the current tool. It returns null, before touching
// the selection, when there is no scene or the tool has no row in the table.
KStudio::BaseEditor* GraphicsView::createShape()
{
    KStudio::SceneManager* manager = openDocument();
    KStudio::SceneEditor* scene = manager ? manager->currentScene() : nullptr;
    if (!scene)
        return nullptr;
    const ToolShape* made = nullptr;
    for (const ToolShape& entry : kToolShapes)
        if (entry.tool == m_toolType)
            made = &entry;
    if (!made)
        return nullptr;
    KStudio::CanvasLocker lock;
    // Dragging up or to the left gives a negative width or height; normalized() swaps the edges,
    // so the size below is never negative.
    const QRectF dragged = m_creationRect.normalized();
    const QPointF centre = dragged.center();
    const double w = dragged.width(), h = dragged.height();
    // The outline is centred on the origin, because the place goes into "position". Each number is
    // rounded on its own: a width of 101.4 gives a left edge at -51 and a width of 101.
    const QRectF local = unscaled(scene, QRectF(qRound(-w / 2), qRound(-h / 2), qRound(w), qRound(h)));
    QPainterPath path;
    // A text keeps an empty path, having no outline of its own to draw, and is also the one tool
    // whose object is marked not editable below.
    if (made->tool != ToolText) {
        if (made->ellipse)
            path.addEllipse(local);
        else
            path.addRect(local);
    }
    PropertyMap map;
    if (made->name)
        put(map, "name", KStudio::PT_STRING, QString::fromLatin1(made->name));
    if (made->star)
        put(map, "starShape", KStudio::PT_BOOL, true);
    deselectAll(scene);
    putInit(map);
    put(map, "displayType", KStudio::PT_BOOL, true);
    put(map, "editable", KStudio::PT_BOOL, made->tool != ToolText);
    // The drag is in scene coordinates, while the object becomes a child of the scene's editor, so
    // the centre is mapped into that editor's coordinates. The size had its scale taken out above
    // for the same reason.
    put(map, "position", KStudio::PT_POINT, scene->mapFromScene(centre));
    put(map, "size", KStudio::PT_RECT, local);
    put(map, "painterPath", KStudio::PT_PAINTER_PATH, QVariant::fromValue(path));
    put(map, "fill", KStudio::PT_FILL, QVariant::fromValue(defaultFill()));
    put(map, "stroke", KStudio::PT_STROKE, QVariant::fromValue(defaultStroke()));
    put(map, "startFrame", KStudio::PT_INT, 0);
    put(map, "endFrame", KStudio::PT_INT, lastFrame(scene));
    put(map, "selected", KStudio::PT_BOOL, true);

    KStudio::BaseEditor* object =
        createInStep(manager, scene, QString::fromLatin1(made->kind), map, QStringLiteral("Create Object"));
    if (!object)
        return nullptr;
    if (KStudio::SceneEditor* owner = object->sceneEditor())
        owner->zIndexing();
    selectNew(object);
    return object;
}

KStudio::BaseEditor* GraphicsView::createPathEditor()
{
    return createPathEditor(true);
}

// Replaces a text with path shapes that look the same. Each character is measured in the text's
// transform, created beside the earlier ones and, when there are several, put in a new group with
// the text's name; the text is removed at the end. It opens no undo collection itself.
void GraphicsView::createTextToShape(KStudio::BaseLayer* layer)
{
    KStudio::SceneManager* manager = openDocument();
    KStudio::SceneEditor* scene = manager ? manager->currentScene() : nullptr;
    auto* text = dynamic_cast<KStudio::TextEditor*>(layer);
    KStudio::TextShape* textShape = text ? text->textShape() : nullptr;
    if (!scene || !textShape)
        return;
    KStudio::CanvasLocker lock;
    const QPointF textPos = text->position();
    const double left = textShape->boundingRect().left();
    // In Qt's order the left factor applies first: the outline goes to scene coordinates, then the
    // text's position is taken off. Scale and rotation thus end up in the path, and the position
    // is added back for each character.
    const QTransform toText = text->sceneTransform() * QTransform::fromTranslate(-textPos.x(), -textPos.y());
    const QString textName = text->name();
    const QString textAlias = text->aliasName();
    const QList<KStudio::CharOutline> outlines = textShape->outlines();

    QList<KStudio::BaseEditor*> created;
    KStudio::BaseEditor* parent = scene;
    for (const KStudio::CharOutline& glyph : outlines) {
        QPainterPath path = toText.map(glyph.outline);
        // The path is centred on the origin and its centre moves into the position. With the text
        // at x 300, a left edge of 4 and a character centred at 20, the shape goes to 300 - 4 + 20
        // = 316.
        const QPointF centre = path.boundingRect().center();
        path.translate(-centre);
        // The text paints its characters moved left by the left edge of its bounds: each shape
        // goes where its character was painted.
        const QPointF position(textPos.x() - left + centre.x(), textPos.y() + centre.y());

        // Inside the group the selection belongs to; for later characters the selection is the
        // previous character's shape, so all of them go where the first went.
        parent = scene;
        // The first selected object that is a group, or lies in one, decides the parent; without
        // one the shape goes straight into the scene.
        for (QGraphicsItem* item : m_scene ? m_scene->selectedItems() : QList<QGraphicsItem*>()) {
            KStudio::BaseEditor* object = objectOf(item);
            if (!object)
                continue;
            if (object->editorType() == KindGroup) {
                parent = object;
                break;
            }
            KStudio::BaseEditor* above = object->parentEditor();
            if (above && above->editorType() == KindGroup) {
                parent = above;
                break;
            }
        }
        // Must come after the search above, which reads the selection, and before the new shape is
        // selected.
        deselectAll(scene);

        PropertyMap map;
        put(map, "name", KStudio::PT_STRING, textName);
        // The character itself, so the shapes can be told apart although they share the text's
        // name.
        put(map, "aliasName", KStudio::PT_STRING, glyph.format.text);
        putInit(map);
        put(map, "displayType", KStudio::PT_BOOL, true);
        put(map, "editable", KStudio::PT_BOOL, true);
        put(map, "position", KStudio::PT_POINT, position);
        put(map, "closedCurve", KStudio::PT_BOOL, true);
        put(map, "painterPath", KStudio::PT_PAINTER_PATH, QVariant::fromValue(path));
        // Fill and stroke come from the character's own format, so a text in several colours keeps
        // them.
        put(map, "fill", KStudio::PT_FILL, QVariant::fromValue(glyph.format.fill));
        put(map, "stroke", KStudio::PT_STROKE, QVariant::fromValue(glyph.format.stroke));
        put(map, "endFrame", KStudio::PT_INT, lastFrame(scene));
        put(map, "selected", KStudio::PT_BOOL, true);
        KStudio::BaseEditor* shape = manager->createEditorObject(parent, QStringLiteral("Shape"), map, true, true, true);
        // A character that could not be made is skipped, and the rest are still converted; the
        // created list holds no null.
        if (!shape)
            continue;
        // The creation marker gives a new object the kind's alias: the character's comes after.
        shape->setAliasName(glyph.format.text);
        addKeyframeContainer(manager, shape);
        selectNew(shape);
        created.append(shape);
    }

    // A single character stays as it is. A group is made from two shapes up, in the same parent as
    // the characters.
    if (created.size() > 1) {
        PropertyMap map;
        putInit(map);
        put(map, "name", KStudio::PT_STRING, textName);
        put(map, "aliasName", KStudio::PT_STRING, textAlias);
        put(map, "startFrame", KStudio::PT_INT, 0);
        put(map, "endFrame", KStudio::PT_INT, lastFrame(scene));
        put(map, "displayType", KStudio::PT_BOOL, true);
        KStudio::BaseEditor* group = manager->createEditorObject(parent, QStringLiteral("Group"), map, true, true, true);
        if (auto* node = dynamic_cast<KStudio::NodeEditor*>(group)) {
            group->setAliasName(textAlias);
            addKeyframeContainer(manager, group);
            // The bounds are gathered in the parent's coordinates, where the group will stand. A
            // null QRectF united with a rectangle gives that rectangle, so the origin is not drawn
            // in: shapes over x 100 to 200 and 220 to 300 give 100 to 300, and a group at x 200.
            QRectF united;
            for (KStudio::BaseEditor* shape : created)
                united |= shape->itemTransform(parent).mapRect(shape->baseRect());
            node->setPosition(united.center());
            for (KStudio::BaseEditor* shape : created) {
                // The shapes leave the selection before joining the group, so that just the group
                // is selected afterwards.
                shape->setSelected(false);
                shape->setParent(group);
            }
            // Worked out after all the shapes have joined, since the group's rectangle depends on
            // its children.
            node->setNativeRect(node->calculateRect());
            selectNew(group);
        }
    }
    // The stacking values are renumbered once for all the characters (each renumbering walks
    // the whole scene): the numbers are those a renumbering after every character would leave.
    if (!created.isEmpty())
        if (KStudio::SceneEditor* owner = created.last()->sceneEditor())
            owner->zIndexing();
    // The text must last until here: it may be the selected object through which the first
    // character finds its group.
    manager->destroyEditorObject(text, true);
}

// Turns a finished path into a shape object in scene terms: it reads all it needs from the path,
// takes back the point-by-point undo steps and then creates the object as one step.
void GraphicsView::addShape(KStudio::PathShape* shape)
{
    KStudio::SceneManager* manager = openDocument();
    KStudio::SceneEditor* scene = manager ? manager->currentScene() : nullptr;
    if (!scene || !shape)
        return;
    KStudio::CanvasLocker lock;
    QPainterPath path = shape->outline();
    QPointF position = shape->position();
    PropertyMap map;
    // A curve's points are in scene coordinates, so its centre becomes the position and the path
    // is moved to the origin. Other tools' shapes already come with a position and a path relative
    // to it.
    if (m_toolType == ToolCurve) {
        put(map, "name", KStudio::PT_STRING, QStringLiteral("Bezier"));
        const QPointF centre = path.boundingRect().center();
        position = centre;
        path.translate(-centre);
    }
    position = scene->mapFromScene(position);
    const QTransform transform = scene->sceneTransform();
    // The scene's transform without its shift. The path is relative to the position, which went
    // through the full mapping above, so applying the shift here too would count it twice.
    const QTransform linear = transform * QTransform::fromTranslate(-transform.dx(), -transform.dy());
    // Takes out the scene's scale and rotation: at a scale of 2 the point (10, 0) becomes (5, 0),
    // and the scene draws it at 10 again.
    path = linear.inverted().map(path);
    deselectAll(scene);

    putInit(map);
    put(map, "displayType", KStudio::PT_BOOL, true);
    put(map, "editable", KStudio::PT_BOOL, true);
    put(map, "position", KStudio::PT_POINT, position);
    // The first subpath decides for the whole shape. The count is tested first, so an empty path
    // counts as open and subpath 0 is not asked for.
    put(map, "closedCurve", KStudio::PT_BOOL, shape->subpathCount() > 0 && shape->isClosedSubpath(0));
    put(map, "painterPath", KStudio::PT_PAINTER_PATH, QVariant::fromValue(path));
    put(map, "fill", KStudio::PT_FILL, QVariant::fromValue(defaultFill()));
    put(map, "stroke", KStudio::PT_STROKE, QVariant::fromValue(defaultStroke()));
    put(map, "endFrame", KStudio::PT_INT, lastFrame(scene));
    put(map, "selected", KStudio::PT_BOOL, true);
    // In a scene that is itself a media object, the drawn shape is created as a mask.
    if (scene->editorType() == KindMedia)
        put(map, "masked", KStudio::PT_BOOL, true);

    // Has to run before the new step is recorded, since it looks just at the newest entry. It also
    // has to follow the reading of the path, because undoing the points may change the shape.
    removeBezierUndo();
    KStudio::BaseEditor* object =
        createInStep(manager, scene, QStringLiteral("Shape"), map, QStringLiteral("Create Object"));
    if (object) {
        if (KStudio::SceneEditor* owner = object->sceneEditor())
            owner->zIndexing();
        selectNew(object);
    }
}

void GraphicsView::removeBezierUndo()
{
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (!undo)
        return;
    // Undoes from the newest step back until another caption appears, so earlier work stays. The
    // captions are compared as plain text and must match those the pen tool's steps are recorded
    // with.
    for (QString caption = undo->getUndoString();
         caption == QLatin1String("Add Point") || caption == QLatin1String("Move Point");
         caption = undo->getUndoString()) {
        const int before = undo->position();
        undo->undo();
        // An undo that leaves the position where it was would show the same caption again, and the
        // loop would not end.
        if (undo->position() == before)
            break;
    }
}
