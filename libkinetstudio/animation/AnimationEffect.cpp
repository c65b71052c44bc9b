/*
 * Blends an effect's parameters between two keyframes, matching them purely by their index in the
 * value list. render gathers the keyframes by frame, sectionData finds the pair around the frame
 * with its eased progress, and interpolate keys that pair into m_values at 0 and 1. The blends are
 * then written over a copy of the object's own model, which goes back in one setEffect call.
 */
#include "libkinetstudio/animation/AnimationEffect.h"

#include "libcommon/animation/VariantAnimation.h"
#include "libkinetstudio/animation/Section.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"

namespace KStudio {

namespace {

constexpr int EffectChannel = 302;

} // namespace

AnimationEffect::AnimationEffect() = default;
AnimationEffect::~AnimationEffect() = default;

void AnimationEffect::render(BaseEditor* object, int frame)
{
    if (!object)
        return;
    QMap<int, BaseKeyframeEditor*> map;
    // The map sorts the keyframes by frame, and of two on the same frame the one listed later
    // stays.
    for (BaseLayer* layer : object->keyframes(EffectChannel, false))
        if (auto* k = dynamic_cast<BaseKeyframeEditor*>(layer))
            map.insert(k->keyframe(), k);
    if (map.isEmpty())
        return;
    interpolate(sectionData(std::min(frame, map.lastKey()), map), object);
}

AnimationEffect::SectionData AnimationEffect::sectionData(int frame,
                                                          const QMap<int, BaseKeyframeEditor*>& keyframes) const
{
    SectionData data;
    auto easing = [](BaseKeyframeEditor* k) { return k ? k->easing() : 0; };
    const KeySection<BaseKeyframeEditor*> s = findSection(frame, keyframes, easing, &data.progress);
    data.startFrame = s.startFrame;
    data.endFrame = s.endFrame;
    data.startKeyframe = s.start;
    data.endKeyframe = s.end;
    return data;
}

void AnimationEffect::resetData(BaseKeyframeEditor* start, BaseEditor*)
{
    // Clearing comes before the type check, so a start keyframe of another kind leaves no
    // interpolators and no keys from an earlier section.
    m_values.clear();
    auto* k = dynamic_cast<EffectKeyframeEditor*>(start);
    if (!k)
        return;
    const int count = k->effect().values().size();
    for (int i = 0; i < count; ++i)
        m_values.push_back(std::make_unique<VariantAnimation>());
}

void AnimationEffect::initilaizeData(BaseKeyframeEditor* keyframe, BaseEditor*, double step)
{
    auto* k = dynamic_cast<EffectKeyframeEditor*>(keyframe);
    if (!k)
        return;
    const QList<EffectValue> values = k->effect().values();
    // A parameter that is neither a colour nor a number still takes up its index, with an
    // interpolator that gets no key, so later parameters stay aligned. Values beyond the start
    // keyframe's count are ignored.
    for (int i = 0; i < values.size() && size_t(i) < m_values.size(); ++i) {
        if (values[i].type == EffectValue::Colour)
            m_values[size_t(i)]->setKeyValueAt(step, QVariant(values[i].color));
        else if (values[i].type == EffectValue::Number)
            m_values[size_t(i)]->setKeyValueAt(step, QVariant(double(values[i].value)));
    }
}

void AnimationEffect::interpolate(const SectionData& section, BaseEditor* object)
{
    auto* effect = dynamic_cast<EffectEditor*>(object);
    if (!effect || !section.startKeyframe || !section.endKeyframe)
        return;
    resetData(section.startKeyframe, object);
    initilaizeData(section.startKeyframe, object, 0.0);
    initilaizeData(section.endKeyframe, object, 1.0);
    EffectModel model = effect->effect();
    const QList<EffectValue>& own = model.values();
    QList<EffectValue> result;
    for (size_t i = 0; i < m_values.size() && int(i) < own.size(); ++i) {
        // The object's own value decides the type to read. Kinds other than number and colour pass
        // through unchanged, while a number whose blend cannot be converted becomes 0.0 and such a
        // colour becomes an invalid QColor.
        EffectValue value = own[int(i)];
        if (value.type == EffectValue::Number) {
            const QVariant v = m_values[i]->currentValue2(section.progress);
            value.value = v.userType() == QMetaType::Double ? v.toDouble() : (v.canConvert<double>() ? v.toDouble() : 0.0);
        } else if (value.type == EffectValue::Colour) {
            const QVariant v = m_values[i]->currentValue2(section.progress);
            value.color = v.userType() == QMetaType::QColor ? v.value<QColor>()
                                                            : (v.canConvert<QColor>() ? v.value<QColor>() : QColor());
        }
        result.append(value);
    }
    model.setValues(result);
    effect->setEffect(model);
}

} // namespace KStudio
