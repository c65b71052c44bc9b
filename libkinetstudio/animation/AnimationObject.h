#pragma once
// Sets the animated properties of one scene object for one frame from its keyframes: per
// channel the two keyframes that enclose the frame, every field of the channel blended between
// them at the start keyframe's eased progress, written through the object's own setters (an
// unchanged value notifies nobody). The object's position follows its movement path.
//
// Made on the stack for one call of BaseEditor::render and kept for nothing after it. No
// locks: the caller owns the object for the call.

#include <QMap>
#include <memory>
#include <vector>

class VariantAnimation;

namespace KStudio {

class BaseEditor;
class BaseKeyframeEditor;

class AnimationObject {
public:
    struct SectionData {
        int index = 0;
        int startFrame = 0;
        int endFrame = 0;
        BaseKeyframeEditor* startKeyframe = nullptr;
        BaseKeyframeEditor* endKeyframe = nullptr;
        double progress = 0;
        double linearProgress = 0;
    };

    AnimationObject();
    ~AnimationObject();
    AnimationObject(const AnimationObject&) = delete;
    AnimationObject& operator=(const AnimationObject&) = delete;

    // type 1: every channel in the fixed order (Size to LayerEffect); else that channel alone.
    void render(BaseEditor* object, int frame, int type);
    void internalRender(BaseEditor* object, int frame, int type);
    SectionData sectionData(int frame, const QMap<int, BaseKeyframeEditor*>& keyframes) const;
    void interpolate(const SectionData& section, BaseEditor* object, int type);
    // Empties the channel's interpolators and shapes them after the start keyframe's value.
    void resetData(BaseKeyframeEditor* start, BaseEditor* object, int type);
    // Keys the channel's interpolators with the keyframe's values at step 0.0 or 1.0.
    void initilaizeData(BaseKeyframeEditor* keyframe, BaseEditor* object, double step, int type);

    static bool validQReal(double value);

    // The channels of a full render, in order.
    static const int* channelOrder(int* count);

private:
    struct Channel;
    Channel& channel(int type);
    void renderChannel(BaseEditor* object, int frame, int type, const QMap<int, BaseKeyframeEditor*>& keyframes);

    std::vector<std::unique_ptr<Channel>> m_channels;
    int m_keyframeCount = 0; // of the channel being rendered

};

} // namespace KStudio
