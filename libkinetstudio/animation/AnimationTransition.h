#pragma once
// Moves one layer between its two transition placements for one frame: the origin at frame 0,
// the target at the transition duration of the layer's scene, eased by that scene's
// transition easing. Writes the layer's position, rotation and scale.
//
// The caller advances its own frame counter and calls render once per step. Thread: the one
// working on the scene.

#include "libkinetstudio/animation/PresetMove.h"
#include "libkinetstudio/values/ScenePresets.h"

#include <QMap>

namespace KStudio {

class BaseEditor;

class AnimationTransition {
public:
    using SectionData = PresetSection<TransitionPreset>;

    AnimationTransition();
    ~AnimationTransition();
    AnimationTransition(const AnimationTransition&) = delete;
    AnimationTransition& operator=(const AnimationTransition&) = delete;

    // object: a layer of the Group family inside a scene; nothing happens otherwise.
    void render(BaseEditor* object, const TransitionPreset& target, const TransitionPreset& origin, int frame);
    SectionData sectionData(BaseEditor* object, int frame, const QMap<int, TransitionPreset>& keys);
    void interpolate(const SectionData& section, BaseEditor* object);
    void initilaizeData(const TransitionPreset& preset, BaseEditor* object, double step);
    void resetData(const TransitionPreset& preset, BaseEditor* object);

private:
    PresetTracks m_tracks;
};

} // namespace KStudio
