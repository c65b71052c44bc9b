/*
 * Builds a two-key map from the origin and target presets, picks the section around the frame,
 * loads it into m_tracks and writes the blended position, rotation and scale through the
 * SceneEditor setters; an editor that is not a scene is left alone.
 */
#include "libkinetstudio/animation/AnimationCamera.h"

#include "libkinetstudio/editors/SceneEditor.h"

namespace KStudio {

AnimationCamera::AnimationCamera() = default;

AnimationCamera::~AnimationCamera() = default;

void AnimationCamera::render(BaseEditor* object, const CameraPreset& target, const CameraPreset& origin, int frame)
{
    auto* scene = dynamic_cast<SceneEditor*>(object);
    if (!scene)
        return;
    QMap<int, CameraPreset> keys;
    keys.insert(0, origin);
    // With a camera duration of 0 this insert replaces the origin, so the target is the only key.
    // Later frames are clamped to the last key: with a duration of 50, frame 60 is read as 50.
    keys.insert(scene->cameraDuration(), target);
    interpolate(sectionData(scene, std::min(frame, keys.lastKey()), keys), scene);
}

AnimationCamera::SectionData AnimationCamera::sectionData(BaseEditor* object, int frame,
                                                          const QMap<int, CameraPreset>& keys)
{
    auto* scene = dynamic_cast<SceneEditor*>(object);
    return presetSection(frame, keys, scene ? scene->cameraEasing() : 0);
}

void AnimationCamera::initilaizeData(const CameraPreset& preset, BaseEditor*, double step)
{
    m_tracks.setKey(preset, step);
}

void AnimationCamera::resetData(const CameraPreset&, BaseEditor*)
{
    m_tracks.clear();
}

void AnimationCamera::interpolate(const SectionData& section, BaseEditor* object)
{
    auto* scene = dynamic_cast<SceneEditor*>(object);
    if (!scene)
        return;
    // Loading has to come before the three reads below, which take their values from the tracks. A
    // value that is not valid leaves that part of the camera as it was.
    m_tracks.load(section);
    const QVariant position = m_tracks.position(section.progress);
    if (position.isValid())
        scene->setCameraPosition(position.toPointF());
    const QVariant rotation = m_tracks.rotation(section.progress);
    if (rotation.isValid())
        scene->setCameraRotate(rotation.value<QVector3D>());
    const QVariant scale = m_tracks.scale(section.progress);
    if (scale.isValid())
        scene->setCameraScale(scale.toDouble());
}

} // namespace KStudio
