#pragma once
// The interpolators that set an object's animated properties for one frame from its keyframes.
// Both come with the animation and painting of the studio; until then a frame changes nothing.

namespace KStudio {

class BaseEditor;

class AnimationObject {
public:
    void render(BaseEditor*, int /*frame*/, int /*type*/) {}
};

class AnimationEffect {
public:
    void render(BaseEditor*, int /*frame*/) {}
};

} // namespace KStudio
