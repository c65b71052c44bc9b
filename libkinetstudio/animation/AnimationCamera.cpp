#include "libkinetstudio/animation/AnimationCamera.h"

#include "libkinetstudio/editors/SceneEditor.h"

#include <QtGlobal>

namespace KStudio {

void AnimationCamera::render(BaseEditor* object, const CameraPreset& target, const CameraPreset& start, int frame)
{
    auto* scene = dynamic_cast<SceneEditor*>(object);
    if (!scene)
        return;
    const int last = scene->cameraDuration();
    const double t = last <= 0 ? 1.0 : double(qBound(0, frame, last)) / last;
    scene->setCameraPosition(start.position + (target.position - start.position) * t);
    scene->setCameraRotate(start.rotate + (target.rotate - start.rotate) * float(t));
    scene->setCameraScale(start.scale + (target.scale - start.scale) * t);
}

} // namespace KStudio
