#pragma once
// What the studio library and the canvas ask of the studio's scene list and camera list.

namespace KStudio {
class BaseEditor;
}

class ISceneListView {
public:
    // Lists the scenes of the current document and selects the current one.
    virtual void initialize() = 0;
    virtual void presentView(KStudio::BaseEditor* object) = 0;
    // After every engine frame: steps a playing preview of the current scene.
    virtual void updateSceneInteranl() {}

protected:
    ~ISceneListView() = default;
};

class IKinetListView {
public:
    // Rebuilds the list from the current scene of the newly opened document.
    virtual void initialize() = 0;
    virtual void updateSceneInteranl() {}

protected:
    ~IKinetListView() = default;
};
