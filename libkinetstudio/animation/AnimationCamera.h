#pragma once
// Moves a scene's camera from one view to another for one frame of a move: the origin at frame
// 0, the target at the scene's camera duration, eased by the scene's camera easing (a curve
// that overshoots carries the camera past the target before it settles).
//
// The caller advances its own frame counter and calls render once per step. Thread: the one
// working on the scene.

#include "libkinetstudio/animation/PresetMove.h"
#include "libkinetstudio/values/ScenePresets.h"

#include <QMap>

namespace KStudio {

class BaseEditor;

class AnimationCamera {
public:
    using SectionData = PresetSection<CameraPreset>;

    AnimationCamera();
    ~AnimationCamera();
    AnimationCamera(const AnimationCamera&) = delete;
    AnimationCamera& operator=(const AnimationCamera&) = delete;

    // Writes the camera of scene (a Scene object) for frame.
    void render(BaseEditor* scene, const CameraPreset& target, const CameraPreset& origin, int frame);
    SectionData sectionData(BaseEditor* scene, int frame, const QMap<int, CameraPreset>& keys);
    void interpolate(const SectionData& section, BaseEditor* scene);
    void initilaizeData(const CameraPreset& preset, BaseEditor* scene, double step);
    void resetData(const CameraPreset& preset, BaseEditor* scene);

private:
    PresetTracks m_tracks;
};

} // namespace KStudio
