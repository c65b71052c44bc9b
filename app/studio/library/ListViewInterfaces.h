#pragma once
// What the studio library and the canvas ask of the studio's scene list and camera list.

#include "libkinetstudio/gl/PictureExchange.h"

#include <QPixmap>

class GLFramebufferObject;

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
    // Plays the current scene's transition once on the canvas (the transition page asks).
    virtual void startCamera() {}

protected:
    ~ISceneListView() = default;
};

class IKinetListView {
public:
    // Rebuilds the list from the current scene of the newly opened document.
    virtual void initialize() = 0;
    // After every engine frame: steps a running camera move.
    virtual void updateSceneInteranl() {}
    // A thumbnail of picture (the copy of the scene picture the window holds; an empty one for a
    // null picture), drawn in the canvas's GL context, which is current; also the current
    // kinet's icon.
    virtual QPixmap thumbnailOf(const KStudio::PictureExchange::Taken&) { return QPixmap(); }

protected:
    ~IKinetListView() = default;
};
