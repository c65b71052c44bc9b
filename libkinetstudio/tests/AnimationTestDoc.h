#pragma once
// A document with one scene for the animation tests: layers with a keyframe container, keyed
// channel by channel at frames (with the keyframe's value then set as the row needs it), and
// the layer shown at a frame as the scene player does.

#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"
#include "libkinetstudio/tests/SceneFileSupport.h"
#include "libkinetstudio/tests/StudioTestCanvas.h"

namespace StudioTest {

class AnimationDoc {
public:
    AnimationDoc() { d.newScene(); }

    // A layer of the kind under parent (the scene by default) with its keyframe container.
    template <class Editor = KStudio::NodeEditor>
    Editor* layer(const QString& kind, QMap<QString, KStudio::PropertyValue> map = {},
                  KStudio::BaseEditor* parent = nullptr)
    {
        map.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
        KStudio::BaseEditor* made =
            d.doc->createEditorObject(parent ? parent : d.scene, kind, map, false, true, true);
        if (!made)
            return nullptr;
        QMap<QString, KStudio::PropertyValue> init;
        init.insert("init", KStudio::PropertyValue{KStudio::PT_STRING, QString(), QString()});
        d.doc->createEditorObject(made, "KeyframeManager", init, false, true, true);
        return dynamic_cast<Editor*>(made);
    }

    // Keys the channel of object at frame from its current values, with an easing code.
    template <class Keyframe = KStudio::BaseKeyframeEditor>
    Keyframe* key(KStudio::BaseEditor* object, int type, int frame, int easing = 0)
    {
        d.scene->setCurrentSceneFrame(frame);
        object->addKeyframe(type, true);
        for (KStudio::BaseLayer* k : object->keyframes(type))
            if (auto* keyframe = dynamic_cast<KStudio::BaseKeyframeEditor*>(k); keyframe && keyframe->keyframe() == frame) {
                keyframe->setEasing(easing);
                return dynamic_cast<Keyframe*>(keyframe);
            }
        return nullptr;
    }

    static void show(KStudio::BaseEditor* object, int frame) { object->render(frame, 1, false, false); }

    LibKinetStudio library;
    Canvas canvas{1920, 1080};
    Doc d{library};
};

} // namespace StudioTest
