#include "libkinetstudio/animation/AnimationTransition.h"

#include "libcommon/animation/VariantAnimation.h"
#include "libkinetstudio/animation/Section.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"

namespace KStudio {

AnimationTransition::AnimationTransition()
    : m_position(new VariantAnimation), m_rotation(new VariantAnimation), m_scale(new VariantAnimation)
{
}

AnimationTransition::~AnimationTransition()
{
    delete m_position;
    delete m_rotation;
    delete m_scale;
}

void AnimationTransition::render(BaseEditor* object, const TransitionPreset& target, const TransitionPreset& origin,
                                 int frame)
{
    SceneEditor* scene = object && dynamic_cast<NodeEditor*>(object) ? object->sceneEditor() : nullptr;
    if (!scene)
        return;
    QMap<int, TransitionPreset> keys;
    keys.insert(0, origin);
    keys.insert(scene->transitionDuration(), target);
    interpolate(sectionData(object, std::min(frame, keys.lastKey()), keys), object);
}

AnimationTransition::SectionData AnimationTransition::sectionData(BaseEditor* object, int frame,
                                                                  const QMap<int, TransitionPreset>& keys)
{
    SectionData data;
    SceneEditor* scene = object ? object->sceneEditor() : nullptr;
    const int easing = scene ? scene->transitionEasing() : 0;
    const KeySection<TransitionPreset> s =
        findSection(frame, keys, [easing](const TransitionPreset&) { return easing; }, &data.progress);
    if (s.empty)
        return data;
    data.index = s.index;
    data.startFrame = s.startFrame;
    data.endFrame = s.endFrame;
    data.startPreset = s.start;
    data.endPreset = s.end;
    return data;
}

void AnimationTransition::initilaizeData(const TransitionPreset& preset, BaseEditor*, double step)
{
    m_position->setKeyValueAt(step, QVariant(preset.position));
    m_rotation->setKeyValueAt(step, QVariant(preset.rotate));
    m_scale->setKeyValueAt(step, QVariant(preset.scale));
}

void AnimationTransition::resetData(const TransitionPreset&, BaseEditor*)
{
    m_position->clear();
    m_rotation->clear();
    m_scale->clear();
}

void AnimationTransition::interpolate(const SectionData& section, BaseEditor* object)
{
    auto* node = dynamic_cast<NodeEditor*>(object);
    if (!node)
        return;
    resetData(section.startPreset, object);
    initilaizeData(section.startPreset, object, 0.0);
    initilaizeData(section.endPreset, object, 1.0);
    const QVariant position = m_position->currentValue2(section.progress);
    if (position.isValid())
        node->setPosition(position.toPointF());
    const QVariant rotation = m_rotation->currentValue2(section.progress);
    if (rotation.isValid())
        node->setRotate(rotation.value<QVector3D>());
    const QVariant scale = m_scale->currentValue2(section.progress);
    if (scale.isValid())
        node->setScale(scale.value<QVector2D>());
}

} // namespace KStudio
