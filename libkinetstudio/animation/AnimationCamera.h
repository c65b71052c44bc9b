#pragma once
// Moves a scene's camera between two views for one frame of a move: the start view at frame 0,
// the target at the scene's camera duration, in between a straight blend (the move's easing
// comes with the keyframe curves).
//
// Made on the stack for one call. Thread: the one working on the scene.

#include "libkinetstudio/values/ScenePresets.h"

namespace KStudio {

class BaseEditor;

class AnimationCamera {
public:
    // Sets the camera position, rotation and scale of scene (a Scene object) for frame, clamped
    // to 0 .. the scene's camera duration. Other objects are left alone.
    void render(BaseEditor* scene, const CameraPreset& target, const CameraPreset& start, int frame);
};

} // namespace KStudio
