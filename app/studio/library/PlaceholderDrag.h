#pragma once
// The placeholder that a library panel keeps in the current scene while one of its entries is
// dragged over the canvas or the timeline: made and removed inside undo collections that are
// closed without becoming undo steps, under the canvas-change mutex (the engine draws the scene
// on its own thread), and moved so that the middle of its rectangle follows the pointer,
// snapped to the grid, the scene's guides and the dynamic guides when the canvas snaps.
//
// The panels differ only in the rectangle they centre and snap with and in whether the camera's
// zoom and the scene's transform apply: a Rule says which.
//
// Thread: the user-interface thread.

#include "libkinetstudio/values/Guide.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

class QMutex;

namespace KStudio {
class BaseEditor;
class SceneEditor;
} // namespace KStudio

namespace PlaceholderDrag {

struct Rule {
    // The rectangle, in the placeholder's own coordinates, whose middle follows the pointer.
    QRectF rect;
    // The rectangle is scaled by the scene's camera zoom before it is centred and snapped.
    bool cameraScaled = false;
    // The position found is mapped back through the scene's own transform before it is set.
    bool fromScene = false;
};

// The engine's canvas-change mutex; null without an engine.
QMutex* canvasMutex();

// Runs make inside the undo collection caption, under the canvas-change mutex, and closes the
// collection without keeping it: what make creates is no undo step. Returns what make returns.
KStudio::BaseEditor* createUnrecorded(const QString& caption, const std::function<KStudio::BaseEditor*()>& make);
// Destroys placeholder (when not null) the same way, and sets it to null.
void destroyUnrecorded(const QString& caption, KStudio::BaseEditor*& placeholder);

// The guides the placeholder snaps to in this order: the grid when shown, the scene's guides
// when shown, the dynamic guides when on. Empty when the canvas does not snap.
QList<KStudio::Guide> snapGuides(KStudio::SceneEditor* scene);
// The position at which rect's middle lies at point, snapped by guidesCheck when the canvas
// snaps; the guides that caught it (the dynamic ones stretched over the canvas) go to the view.
QPointF snappedPosition(KStudio::SceneEditor* scene, const QPointF& point, const QRectF& rect);
// Moves placeholder (its "position" property, under the canvas-change mutex) by rule so that
// its middle follows point. False when it has no position.
bool move(KStudio::BaseEditor* placeholder, const QPointF& point, const Rule& rule);
// Takes the guides the drag showed off the canvas (only when dynamic guides are on, unless always).
void clearGuides(bool always = false);

} // namespace PlaceholderDrag
