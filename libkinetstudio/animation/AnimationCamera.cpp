#include "libkinetstudio/animation/AnimationCamera.h"

#include "libcommon/animation/VariantAnimation.h"
#include "libkinetstudio/animation/Section.h"
#include "libkinetstudio/editors/SceneEditor.h"

namespace KStudio {

AnimationCamera::AnimationCamera()
    : m_position(new VariantAnimation), m_rotation(new VariantAnimation), m_scale(new VariantAnimation)
{
}

AnimationCamera::~AnimationCamera()
{
    delete m_position;
    delete m_rotation;
    delete m_scale;
}

void AnimationCamera::render(BaseEditor* object, const CameraPreset& target, const CameraPreset& origin, int frame)
{
    auto* scene = dynamic_cast<SceneEditor*>(object);
    if (!scene)
        return;
    QMap<int, CameraPreset> keys;
    keys.insert(0, origin);
    keys.insert(scene->cameraDuration(), target);
    interpolate(sectionData(scene, std::min(frame, keys.lastKey()), keys), scene);
}

AnimationCamera::SectionData AnimationCamera::sectionData(BaseEditor* object, int frame,
                                                          const QMap<int, CameraPreset>& keys)
{
    SectionData data;
    auto* scene = dynamic_cast<SceneEditor*>(object);
    const int easing = scene ? scene->cameraEasing() : 0;
    const KeySection<CameraPreset> s = findSection(frame, keys, [easing](const CameraPreset&) { return easing; },
                                                   &data.progress);
    if (s.empty)
        return data;
    data.index = s.index;
    data.startFrame = s.startFrame;
    data.endFrame = s.endFrame;
    data.startPreset = s.start;
    data.endPreset = s.end;
    return data;
}

void AnimationCamera::initilaizeData(const CameraPreset& preset, BaseEditor*, double step)
{
    m_position->setKeyValueAt(step, QVariant(preset.position));
    m_rotation->setKeyValueAt(step, QVariant(preset.rotate));
    m_scale->setKeyValueAt(step, QVariant(preset.scale));
}

void AnimationCamera::resetData(const CameraPreset&, BaseEditor*)
{
    m_position->clear();
    m_rotation->clear();
    m_scale->clear();
}

void AnimationCamera::interpolate(const SectionData& section, BaseEditor* object)
{
    auto* scene = dynamic_cast<SceneEditor*>(object);
    if (!scene)
        return;
    resetData(section.startPreset, object);
    initilaizeData(section.startPreset, object, 0.0);
    initilaizeData(section.endPreset, object, 1.0);
    const QVariant position = m_position->currentValue2(section.progress);
    if (position.isValid())
        scene->setCameraPosition(position.toPointF());
    const QVariant rotation = m_rotation->currentValue2(section.progress);
    if (rotation.isValid())
        scene->setCameraRotate(rotation.value<QVector3D>());
    const QVariant scale = m_scale->currentValue2(section.progress);
    if (scale.isValid())
        scene->setCameraScale(scale.toDouble());
}

} // namespace KStudio
