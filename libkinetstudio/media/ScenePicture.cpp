#include "libkinetstudio/media/ScenePicture.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"

#include "libeffect/core/LibEffect.h"

#include <QSet>

namespace KStudio {

namespace {

// Adds to shown each object below parent that its scene shows now: visible, under visible parents
// up to its scene, with the scene's current frame within its frame range. One walk down the tree
// carries the parents' visibility and the scene's frame (an object asked up its parents one by
// one costs the square of a deep nesting's depth, at every frame). A scene within holds its own
// frame, and its objects count by the parents below it alone.
void addShown(BaseEditor* parent, bool parentsVisible, int frame, QSet<BaseLayer*>& shown)
{
    for (BaseLayer* layer : parent->childList()) {
        auto* object = dynamic_cast<BaseEditor*>(layer);
        if (!object)
            continue;
        if (object->editorType() == EditorScene) {
            auto* inner = dynamic_cast<SceneEditor*>(object);
            const int own = inner ? inner->currentSceneFrame() : 0;
            if (own >= object->startFrame() && own <= object->endFrame())
                shown.insert(object);
            addShown(object, true, own, shown);
            continue;
        }
        const bool visible = parentsVisible && object->isVisible();
        if (visible && frame >= object->startFrame() && frame <= object->endFrame())
            shown.insert(object);
        addShown(object, visible, frame, shown);
    }
}

QSet<BaseLayer*> shownNow(SceneEditor* scene)
{
    QSet<BaseLayer*> shown;
    addShown(scene, true, scene->currentSceneFrame(), shown);
    return shown;
}

} // namespace

namespace ScenePicture {

unsigned contentPictures(SceneEditor* scene)
{
    unsigned sum = 0;
    if (!scene)
        return sum;
    const QSet<BaseLayer*> shown = shownNow(scene);
    for (BaseLayer* layer : scene->displayChildren()) {
        auto* object = dynamic_cast<BaseEditor*>(layer);
        if (object && object->editorType() != EditorEffect && shown.contains(object))
            sum += object->contentPictures();
    }
    return sum;
}

bool changesEachRender(SceneEditor* scene, const LibEffect* effects)
{
    if (!scene || !effects)
        return false;
    const QSet<BaseLayer*> shown = shownNow(scene);
    for (BaseLayer* layer : scene->displayChildren()) {
        auto* effect = dynamic_cast<EffectEditor*>(layer);
        if (!effect || !shown.contains(effect))
            continue;
        if (effects->changesEachRender(effect->effect()))
            return true;
    }
    return false;
}

} // namespace ScenePicture

} // namespace KStudio
