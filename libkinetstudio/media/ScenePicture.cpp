#include "libkinetstudio/media/ScenePicture.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/SourceLayer.h"

#include "libeffect/core/LibEffect.h"

namespace KStudio {

namespace {

// Visible, and so are its parents up to the scene.
bool visibleInScene(BaseEditor* object)
{
    for (BaseEditor* e = object; e && e->editorType() != EditorScene; e = e->parentEditor())
        if (!e->isVisible())
            return false;
    return true;
}

bool shownNow(BaseEditor* object)
{
    return visibleInScene(object) && SourceLayer::showsNow(object);
}

} // namespace

namespace ScenePicture {

unsigned contentPictures(SceneEditor* scene)
{
    unsigned sum = 0;
    if (!scene)
        return sum;
    for (BaseLayer* layer : scene->displayChildren()) {
        auto* object = dynamic_cast<BaseEditor*>(layer);
        if (object && object->editorType() != EditorEffect && shownNow(object))
            sum += object->contentPictures();
    }
    return sum;
}

bool changesEachRender(SceneEditor* scene, const LibEffect* effects)
{
    if (!scene || !effects)
        return false;
    for (BaseLayer* layer : scene->displayChildren()) {
        auto* effect = dynamic_cast<EffectEditor*>(layer);
        if (!effect || !shownNow(effect))
            continue;
        if (effects->changesEachRender(effect->effect()))
            return true;
    }
    return false;
}

} // namespace ScenePicture

} // namespace KStudio
