// The keyframe and track operations every scene object offers the timeline. They open no undo
// collection of their own: frame changes go through tracked properties and keyframes are made
// and destroyed through the scene manager, so the caller's collection records them.

#include "libkinetstudio/document/BaseEditor.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/animation/AnimationEffect.h"
#include "libkinetstudio/animation/AnimationObject.h"
#include "libkinetstudio/model/RenderingGuard.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"
#include "libkinetstudio/values/FuzzyCompare.h"

#include <algorithm>
#include <cmath>

namespace KStudio {

namespace {

// Null when the object has no keyframe container. An object that gets itself back from
// keyframeManagerEditor counts as having none, so a container is not treated as its own track.
KeyframeManagerEditor* containerOf(BaseEditor* object)
{
    BaseEditor* found = object->keyframeManagerEditor();
    return found == object ? nullptr : dynamic_cast<KeyframeManagerEditor*>(found);
}

QList<BaseKeyframeEditor*> listOf(BaseEditor* object, int type)
{
    KeyframeManagerEditor* container = containerOf(object);
    return container ? container->channelKeyframes(type) : QList<BaseKeyframeEditor*>();
}

// Gives the first match in list order; with AnimationAll as type that may be a keyframe of any
// channel.
BaseKeyframeEditor* keyframeAt(BaseEditor* object, int frame, int type)
{
    for (BaseKeyframeEditor* keyframe : listOf(object, type))
        if (keyframe->keyframe() == frame)
            return keyframe;
    return nullptr;
}

} // namespace

QList<BaseLayer*> BaseEditor::keyframes(int type, bool)
{
    QList<BaseLayer*> list;
    for (BaseKeyframeEditor* keyframe : listOf(this, type))
        list.append(keyframe);
    return list;
}

int BaseEditor::firstKeyframe(int type)
{
    const QList<BaseKeyframeEditor*> list = listOf(this, type);
    // An empty channel also gives 0, so the result alone does not tell it from a keyframe on frame
    // 0; containsKeyframe does.
    return list.isEmpty() ? 0 : list.first()->keyframe();
}

int BaseEditor::lastKeyframe(int type)
{
    const QList<BaseKeyframeEditor*> list = listOf(this, type);
    // Negative frames are raised to 0 here, unlike in firstKeyframe.
    return list.isEmpty() ? 0 : std::max(0, list.last()->keyframe());
}

bool BaseEditor::containsKeyframe(int frame, int type)
{
    return keyframeAt(this, frame, type) != nullptr;
}

void BaseEditor::selectedKeyframe(int frame, int type)
{
    if (BaseKeyframeEditor* keyframe = keyframeAt(this, frame, type))
        keyframe->setSelected(true);
}

bool BaseEditor::isSelectedKeyframe(int frame, int type)
{
    BaseKeyframeEditor* keyframe = keyframeAt(this, frame, type);
    return keyframe && keyframe->isSelected();
}

void BaseEditor::deSelectAllKeyframes()
{
    for (BaseKeyframeEditor* keyframe : listOf(this, AnimationAll))
        keyframe->setSelected(false);
}

void BaseEditor::addKeyframe(int type, bool force)
{
    KeyframeManagerEditor* container = containerOf(this);
    if (!isLoaded() || !container)
        return;
    SceneEditor* scene = sceneEditor();
    if (!scene)
        return;
    // With auto keyframing off, an unforced call only adds to a channel that already has a
    // keyframe: a channel with one at frame 10 gets another at the current frame, an empty one
    // stays empty.
    if (!scene->autoKeyframe() && !force && listOf(this, type).isEmpty())
        return;
    container->setKeyframe(scene->currentSceneFrame(), this, type);
}

void BaseEditor::removeKeyframe(int type)
{
    KeyframeManagerEditor* container = containerOf(this);
    SceneEditor* scene = sceneEditor();
    if (!container || !scene)
        return;
    if (BaseKeyframeEditor* keyframe = keyframeAt(this, scene->currentSceneFrame(), type)) {
        keyframe->setSelected(false);
        container->removeKeyframe(keyframe);
    }
}

void BaseEditor::removeKeyframe(BaseEditor* keyframe)
{
    if (KeyframeManagerEditor* container = containerOf(this))
        container->removeKeyframe(keyframe);
}

void BaseEditor::delSelectedKeyframes()
{
    KeyframeManagerEditor* container = containerOf(this);
    if (!container)
        return;
    // Each keyframe is deselected before it is removed, so the selection setter runs while the
    // object still exists.
    for (BaseKeyframeEditor* keyframe : container->channelKeyframes(AnimationAll))
        if (keyframe->isSelected()) {
            keyframe->setSelected(false);
            container->removeKeyframe(keyframe);
        }
}

// Shifts the selected keyframes by delta and removes the unselected ones they land on. Selected
// keyframes never replace one another, as all move by the same distance.
void BaseEditor::moveKeyframes(int delta)
{
    KeyframeManagerEditor* container = containerOf(this);
    if (!container)
        return;
    // Gathered first and removed after the loop, so no keyframe is destroyed while the moves are
    // still being worked out.
    QList<BaseKeyframeEditor*> replaced;
    for (BaseKeyframeEditor* moved : container->channelKeyframes(AnimationAll)) {
        if (!moved->isSelected())
            continue;
        // With delta 10, a selected keyframe at 10 goes to 20 and replaces an unselected one of
        // the same editor type there; one of another type at 20 stays.
        const int target = moved->keyframe() + delta;
        for (BaseKeyframeEditor* other : container->channelKeyframes(AnimationAll))
            if (!other->isSelected() && other->editorType() == moved->editorType() && other->keyframe() == target &&
                !replaced.contains(other))
                replaced.append(other);
        moved->setKeyframe(target);
    }
    for (BaseKeyframeEditor* keyframe : replaced)
        container->removeKeyframe(keyframe);
}

void BaseEditor::copyKeyframes(int delta)
{
    KeyframeManagerEditor* container = containerOf(this);
    SceneManager* manager = sceneManager();
    if (!container || !manager)
        return;
    // Whatever stands where a copy lands goes first; a selected keyframe is itself copied, so
    // it is passed over here.
    QList<BaseKeyframeEditor*> noted;
    for (BaseKeyframeEditor* source : container->channelKeyframes(AnimationAll)) {
        if (!source->isSelected())
            continue;
        for (BaseLayer* child : container->childList()) {
            auto* other = dynamic_cast<BaseKeyframeEditor*>(child);
            if (other && !other->isSelected() && other->editorType() == source->editorType() &&
                other->keyframe() == source->keyframe() + delta && !noted.contains(other)) {
                noted.append(other);
                break;
            }
        }
    }
    // Kept out of the loop above, which walks the container's child list and could lose its place
    // if a child were destroyed. It also has to come before copying, so that the new keyframes are
    // not taken for old ones in the way.
    for (BaseKeyframeEditor* keyframe : noted)
        manager->destroyEditorObject(keyframe, true);

    QList<BaseKeyframeEditor*> copied;
    for (BaseKeyframeEditor* source : container->channelKeyframes(AnimationAll)) {
        if (!source->isSelected())
            continue;
        QMap<QString, PropertyValue> map;
        source->getPropertyMap(map);
        // Makes the factory give the copy a fresh name instead of the source's.
        map.insert(QStringLiteral("init"), PropertyValue{PT_STRING, QString(), QString()});
        // Overrides the frame taken from the source: a keyframe at 20 copied with delta 15 is
        // created at 35.
        map.insert(QStringLiteral("keyframe"), PropertyValue{PT_INT, source->keyframe() + delta, QString()});
        auto* copy = dynamic_cast<BaseKeyframeEditor*>(
            manager->createEditorObject(container, source->typeName(), map, true, false, true));
        if (!copy)
            continue;
        copy->load(true);
        if (auto* position = dynamic_cast<PositionEditor*>(copy)) {
            // A copy never sits on another Position keyframe's point of the movement path.
            QPointF candidate = qvariant_cast<QPointF>(map.value(QStringLiteral("position")).value);
            // This list includes the source, whose point the copy starts from, so even a single
            // copy is moved off it. The casts below rely on the channel holding nothing but
            // PositionEditor objects.
            QList<BaseKeyframeEditor*> others = container->channelKeyframes(PositionEditor::KindType);
            auto weight = [](BaseKeyframeEditor* k) {
                const QPointF p = static_cast<PositionEditor*>(k)->position();
                return std::abs(p.x()) + std::abs(p.y());
            };
            // Nearest to the origin first, so that one pass can follow a chain of nudges: with
            // points at (0.5, 0.5) and (0.5001, 0.5001), a candidate at (0.5, 0.5) moves to
            // 0.5001, meets the second point and ends at (0.5002, 0.5002).
            std::stable_sort(others.begin(), others.end(),
                             [&](BaseKeyframeEditor* a, BaseKeyframeEditor* b) { return weight(a) < weight(b); });
            for (BaseKeyframeEditor* other : others)
                if (other != copy && fuzzyPointEqual(static_cast<PositionEditor*>(other)->position(), candidate))
                    candidate += QPointF(0.0001, 0.0001);
            position->setPosition(candidate);
        }
        copied.append(source);
    }
    // Deselected only once all copies are made, because the selection decides what is copied. A
    // source whose copy could not be created stays selected.
    for (BaseKeyframeEditor* source : copied)
        source->setSelected(false);
}

void BaseEditor::moveTrack(int delta, bool withKeyframes)
{
    setStartFrame(startFrame() + delta);
    setEndFrame(endFrame() + delta);
    if (withKeyframes)
        for (BaseKeyframeEditor* keyframe : listOf(this, AnimationAll))
            keyframe->setKeyframe(keyframe->keyframe() + delta);
    // Walks a copy of the list, so a change to m_children during the calls does not disturb it.
    // The keyframe manager is skipped because its keyframes belong to this object's track and were
    // dealt with above.
    for (BaseLayer* child : QList<BaseLayer*>(m_children))
        if (auto* e = dynamic_cast<BaseEditor*>(child))
            if (e->editorType() != EditorKeyframeManager)
                e->moveTrack(delta, withKeyframes);
}

// Moves one edge per call: a nonzero startDelta wins and endDelta is then ignored. An edge stops
// at the other one, so on a track from 10 to 50 a startDelta of 60 gives a start of 50, not 70.
void BaseEditor::resizeTrack(int startDelta, int endDelta)
{
    if (startDelta != 0)
        setStartFrame(std::min(startFrame() + startDelta, endFrame()));
    else if (endDelta != 0)
        setEndFrame(std::max(endFrame() + endDelta, startFrame()));
}

// Position keyframes are left to the container's reversePath, which needs no scene; the other
// channels are mirrored within the scene's duration and stay as they are outside a scene.
void BaseEditor::reverseTrack()
{
    SceneEditor* scene = sceneEditor();
    if (KeyframeManagerEditor* container = containerOf(this))
        container->reversePath();
    if (!scene)
        return;
    const int duration = scene->duration();
    for (BaseKeyframeEditor* keyframe : listOf(this, AnimationAll))
        if (!(keyframe->animationTypes() & AnimationPosition))
            keyframe->setKeyframe(duration - keyframe->keyframe());
}

// Scales from frame 0, not from the track's start, which stays put; children are not stretched.
// Frames are rounded to the nearest whole one: with factor 1.5 an end of 100 becomes 150 and a
// keyframe at 15 goes to 23.
void BaseEditor::stretchTrack(double factor)
{
    setEndFrame(qRound(endFrame() * factor));
    for (BaseKeyframeEditor* keyframe : listOf(this, AnimationAll))
        keyframe->setKeyframe(qRound(keyframe->keyframe() * factor));
}

void BaseEditor::render(int frame, int type, bool, bool)
{
    // The frame's values are no edit: nothing of it is recorded or, from the processing thread,
    // heard by the panels.
    const RenderingGuard rendering;
    // An effect is rendered for the frame alone; type narrows the channels only for other objects.
    if (editorType() == EditorEffect)
        AnimationEffect().render(this, frame);
    else
        AnimationObject().render(this, frame, type);
}

} // namespace KStudio
