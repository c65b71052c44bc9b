/*
 * Flattens the scene's object tree into the row list that the timeline draws. build() starts
 * visit() on each child of the scene; visit() appends an object's row, then its channel rows, then
 * calls itself for the children, so list order is display order. draggedObjects() stands apart and
 * finds what a drag carries. Rows hold plain object pointers and own nothing, so a list has to be
 * rebuilt after objects change.
 */
#include "app/studio/timeline/TimeLineRows.h"

#include "app/studio/canvas/DragDropManager.h"
#include "libeffect/model/EffectModel.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"

namespace TimeLineRows {
namespace {
constexpr int kEffectEditor = 108;

bool isShown(KStudio::BaseLayer* object)
{
    return object->isDisplayType() || (object->isEffectType() && !object->isPreviewType());
}

bool isGenerator(KStudio::BaseLayer* object)
{
    if (object->editorType() != kEffectEditor)
        return false;
    auto* effect = dynamic_cast<KStudio::EffectEditor*>(object);
    return effect && effect->effect().categoryName() == QLatin1String("Generator");
}

void visit(KStudio::BaseLayer* object, int indent, bool showProperties, QList<Row>& rows)
{
    if (!isShown(object))
        return;
    rows.append(Row{ObjectRow, AllChannels, object, indent});
    // An object that is no BaseEditor cannot be asked for keyframes, so it gets no channel rows.
    auto* editor = dynamic_cast<KStudio::BaseEditor*>(object);
    if (showProperties && !object->isCollapsed() && editor)
        for (int channel : channelOrder())
            if (!editor->keyframes(channel, false).isEmpty())
                rows.append(Row{PropertyRow, channel, object, indent});
    if (object->isCollapsed())
        return;
    // Each level adds 15 pixels: a child of a top-level object gets indent 15, its own child 30.
    const QList<KStudio::BaseLayer*> children = object->children(KStudio::AnimationAll);
    for (KStudio::BaseLayer* child : children)
        if (!isGenerator(child))
            visit(child, indent + IndentStep, showProperties, rows);
}
} // namespace

const QList<int>& channelOrder()
{
    static const QList<int> order{303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 314, 315, 316, 313, 317, 302};
    return order;
}

QList<Row> build(KStudio::SceneEditor* scene, bool showProperties)
{
    QList<Row> rows;
    if (!scene)
        return rows;
    const QList<KStudio::BaseLayer*> children = scene->children(KStudio::AnimationAll);
    for (KStudio::BaseLayer* child : children)
        visit(child, 0, showProperties, rows);
    return rows;
}

QList<KStudio::BaseLayer*> draggedObjects(void* key, KStudio::SceneEditor* scene)
{
    QList<KStudio::BaseLayer*> objects;
    DragDropManager* manager = DragDropManager::instance();
    if (manager && key == manager) {
        for (KStudio::BaseEditor* placeholder : manager->dragObjects())
            objects.append(placeholder);
        return objects;
    }
    // Without a scene the still empty objects list is used, so the result is empty too.
    const QList<KStudio::BaseLayer*> children = scene ? scene->children(KStudio::AnimationAll) : objects;
    if (!children.isEmpty())
        objects.append(children.first());
    return objects;
}

} // namespace TimeLineRows
