#pragma once
// The small state codes that the document's events carry.

#include <QtGlobal>

namespace KStudio {

// The document's load state.
enum LoadState : qint32 {
    LoadStateNone = 0, // a fresh or terminated document, or a failed load
    LoadStateLoading = 1, // objects are being created from a file
    LoadStateLoaded = 2, // complete: creation and deletion are recorded for undo from now on
};

// What happened to an object ("object_state").
enum ObjectState : qint32 {
    ObjectCreated = 0,
    ObjectCloned = 1,
    ObjectDestroying = 2,
    ObjectZIndexChanging = 3,
    KeyframeLoaded = 4,
    KeyframeUnloaded = 5,
    KeyframeFrameChanging = 6,
};

// A scene's state ("scene_state"); nothing sends it yet.
enum SceneState : qint32 {
    SceneStateNone = 0,
};

} // namespace KStudio
