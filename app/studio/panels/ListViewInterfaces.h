#pragma once
// What the studio library and the canvas ask of the studio's scene list and camera list.

#include <QPixmap>

namespace KStudio {
class BaseEditor;
}
class GLFramebufferObject;

class ISceneListView {
public:
    // Lists the scenes of the current document and selects the current one.
    virtual void initialize() = 0;
    virtual void presentView(KStudio::BaseEditor* object) = 0;
    // After every engine frame: steps a playing preview of the current scene.
    virtual void updateSceneInteranl() {}
    // Plays the preview of the current scene again from its start.
    virtual void startCamera() {}

protected:
    ~ISceneListView() = default;
};

class IKinetListView {
public:
    // Rebuilds the list from the current scene of the newly opened document.
    virtual void initialize() = 0;
    virtual void updateSceneInteranl() {}
    // A thumbnail of a camera kinet from the frame in the framebuffer; null when there is none.
    virtual QPixmap createThumbnail(GLFramebufferObject*) { return QPixmap(); }

protected:
    ~IKinetListView() = default;
};
