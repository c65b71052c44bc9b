/*
 * Moves a layer along a transition by building a two-key map, finding the frame's section in it
 * and writing the blended placement through the node's setters. render drives the rest:
 * sectionData supplies the two presets and the eased progress, then interpolate loads them into
 * the shared tracks and reads these back at that progress.
 */
#include "libkinetstudio/animation/AnimationTransition.h"

#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"

namespace KStudio {

AnimationTransition::AnimationTransition() = default;

AnimationTransition::~AnimationTransition() = default;

void AnimationTransition::render(BaseEditor* object, const TransitionPreset& target, const TransitionPreset& origin,
                                 int frame)
{
    SceneEditor* scene = object && dynamic_cast<NodeEditor*>(object) ? object->sceneEditor() : nullptr;
    if (!scene)
        return;
    QMap<int, TransitionPreset> keys;
    keys.insert(0, origin);
    // With a duration of 0 this insert replaces the origin under the same key, so the layer lands
    // on the target at once.
    keys.insert(scene->transitionDuration(), target);
    // With duration 20, frame 25 is read as 20, which keeps the origin-to-target section at linear
    // progress 1.
    interpolate(sectionData(object, std::min(frame, keys.lastKey()), keys), object);
}

AnimationTransition::SectionData AnimationTransition::sectionData(BaseEditor* object, int frame,
                                                                  const QMap<int, TransitionPreset>& keys)
{
    SceneEditor* scene = object ? object->sceneEditor() : nullptr;
    return presetSection(frame, keys, scene ? scene->transitionEasing() : 0);
}

void AnimationTransition::initilaizeData(const TransitionPreset& preset, BaseEditor*, double step)
{
    m_tracks.setKey(preset, step);
}

void AnimationTransition::resetData(const TransitionPreset&, BaseEditor*)
{
    m_tracks.clear();
}

void AnimationTransition::interpolate(const SectionData& section, BaseEditor* object)
{
    auto* node = dynamic_cast<NodeEditor*>(object);
    if (!node)
        return;
    m_tracks.load(section);
    // An invalid reading leaves the layer's current value untouched; rotation and scale follow the
    // same rule.
    const QVariant position = m_tracks.position(section.progress);
    if (position.isValid())
        node->setPosition(position.toPointF());
    const QVariant rotation = m_tracks.rotation(section.progress);
    if (rotation.isValid())
        node->setRotate(rotation.value<QVector3D>());
    const QVariant scale = m_tracks.scale(section.progress);
    if (scale.isValid())
        node->setScale(scale.value<QVector2D>());
}

} // namespace KStudio
