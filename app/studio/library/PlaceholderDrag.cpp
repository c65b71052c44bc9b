/*
 * Places a temporary object in the scene during a drag, moves it with the pointer and removes it
 * again. Creation and removal each open an undo collection and discard it while holding the
 * canvas-change mutex. A move runs from the rule's rectangle through centring and snapping to the
 * "position" property, and leaves the guides that were hit with the view until clearGuides or a
 * later snap replaces them. No state is kept here: the library, engine and undo manager are looked
 * up on each call, and null ones are tolerated.
 */
#include "app/studio/library/PlaceholderDrag.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/model/PropertyBase.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QMutexLocker>

namespace PlaceholderDrag {

namespace {

IViewManager* canvas()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->viewManager() : nullptr;
}

KStudio::SceneManager* document()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->sceneManager() : nullptr;
}

// Closes the collection without keeping it and frees what the undo history hands back.
void dropCollection(KStudio::UndoManager* undo)
{
    if (undo)
        delete undo->endCollection(false, false);
}

} // namespace

QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

KStudio::BaseEditor* createUnrecorded(const QString& caption, const std::function<KStudio::BaseEditor*()>& make)
{
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    // Without an engine the mutex is null, and QMutexLocker then does nothing. The lock lasts
    // until return, so it also covers closing the collection.
    QMutexLocker lock(canvasMutex());
    if (undo)
        undo->beginCollection(caption);
    KStudio::BaseEditor* made = make();
    dropCollection(undo);
    return made;
}

void destroyUnrecorded(const QString& caption, KStudio::BaseEditor*& placeholder)
{
    KStudio::BaseEditor* going = placeholder;
    // Cleared ahead of the checks and the destruction, so the caller's pointer is null on every
    // path out.
    placeholder = nullptr;
    KStudio::SceneManager* doc = document();
    if (!going || !doc)
        return;
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    QMutexLocker lock(canvasMutex());
    if (undo)
        undo->beginCollection(caption);
    doc->destroyEditorObject(going, true);
    dropCollection(undo);
}

QList<KStudio::Guide> snapGuides(KStudio::SceneEditor* scene)
{
    QList<KStudio::Guide> guides;
    IViewManager* view = canvas();
    KStudio::SceneManager* doc = document();
    // A missing root editor drops only the grid and the dynamic guides, a missing scene only its
    // own guides.
    if (!view || !doc || !view->isSnap())
        return guides;
    KStudio::RootEditor* root = doc->rootEditor();
    if (view->isGrid() && root)
        guides += root->defaultGrid();
    if (view->isShowGuides() && scene)
        guides += scene->guides();
    if (view->isDynamicGuides() && root)
        guides += root->defaultGuides();
    return guides;
}

QPointF snappedPosition(KStudio::SceneEditor* scene, const QPointF& point, const QRectF& rect)
{
    // With a rect at (10, 20) sized 100 x 50 the middle is (60, 45), so a pointer at (300, 200)
    // gives position (240, 155).
    const QPointF position = point - (rect.topLeft() + QPointF(rect.width() / 2, rect.height() / 2));
    IViewManager* view = canvas();
    if (!view || !view->isSnap())
        return position;
    const QList<KStudio::Guide> guides = snapGuides(scene);
    QList<KStudio::Guide> hits;
    const QPointF snapped = KStudio::DrawUtils::guidesCheck(guides, position, rect, view->gridSize(), &hits);
    KStudio::SceneManager* doc = document();
    KStudio::RootEditor* root = doc ? doc->rootEditor() : nullptr;
    const QRectF wholeCanvas(QPointF(0, 0), QSizeF(KStudio::GraphicsScene::canvasSize()));
    for (KStudio::Guide& hit : hits)
        if (root && root->defaultGuides().contains(hit))
            hit.indicatorRect = wholeCanvas;
    view->setContainGuides(hits);
    return snapped;
}

bool move(KStudio::BaseEditor* placeholder, const QPointF& point, const Rule& rule)
{
    if (!placeholder || !placeholder->hasProperty(QStringLiteral("position")))
        return false;
    KStudio::SceneManager* doc = document();
    KStudio::SceneEditor* scene = doc ? doc->currentScene() : nullptr;
    QRectF rect = rule.rect;
    if (rule.cameraScaled && scene) {
        const double zoom = scene->cameraScale();
        // Corner and size scale together, so the middle scales about the placeholder's origin: at
        // zoom 2 a middle of (60, 45) becomes (120, 90).
        rect = QRectF(rect.topLeft() * zoom, rect.size() * zoom);
    }
    QPointF position = snappedPosition(scene, point, rect);
    // Mapped only after snapping, because the guides are compared with the position before the
    // scene's transform is undone.
    if (rule.fromScene && scene)
        position = scene->sceneTransform().inverted().map(position);
    // Taken only for the write; snapping has finished by then.
    QMutexLocker lock(canvasMutex());
    placeholder->getProperty(QStringLiteral("position"))->setVariantValue(position);
    return true;
}

void clearGuides(bool always)
{
    IViewManager* view = canvas();
    if (view && (always || view->isDynamicGuides()))
        view->setContainGuides({});
}

} // namespace PlaceholderDrag
