#pragma once
// Sets the parameter values of one Effect object for one frame from its EffectKeyframe
// keyframes: numbers and colours blended between the two keyframes around the frame at the
// start keyframe's eased progress; switches, choices and texts keep the object's own values.
// The result reaches the object as one whole effect model.
//
// Made on the stack for one call of BaseEditor::render. No locks.

#include <QList>
#include <QMap>
#include <memory>
#include <vector>

class VariantAnimation;

namespace KStudio {

class BaseEditor;
class BaseKeyframeEditor;

class AnimationEffect {
public:
    struct SectionData {
        int startFrame = 0;
        int endFrame = 0;
        BaseKeyframeEditor* startKeyframe = nullptr;
        BaseKeyframeEditor* endKeyframe = nullptr;
        double progress = 0;
    };

    AnimationEffect();
    ~AnimationEffect();
    AnimationEffect(const AnimationEffect&) = delete;
    AnimationEffect& operator=(const AnimationEffect&) = delete;

    void render(BaseEditor* object, int frame);
    SectionData sectionData(int frame, const QMap<int, BaseKeyframeEditor*>& keyframes) const;
    void interpolate(const SectionData& section, BaseEditor* object);
    // One new, empty interpolator per parameter of the start keyframe's effect.
    void resetData(BaseKeyframeEditor* start, BaseEditor* object);
    void initilaizeData(BaseKeyframeEditor* keyframe, BaseEditor* object, double step);

private:
    std::vector<std::unique_ptr<VariantAnimation>> m_values;
};

} // namespace KStudio
