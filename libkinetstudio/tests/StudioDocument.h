#pragma once
// The studio library pointing at a host and a view manager, with a loaded 1920 x 1080 document
// in edit mode of one current scene: the set-up the tool tests and the studio benchmarks share.

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QSizeF>

#include <memory>

namespace StudioTest {

// Makes the library, points it at host and canvas and opens the document; the scene is its
// current one.
inline KStudio::SceneManager* openDocument(std::unique_ptr<LibKinetStudio>& library, ISystemManager* host,
                                           IViewManager* canvas)
{
    library = std::make_unique<LibKinetStudio>();
    library->setSystemManager(host);
    library->setViewManager(canvas);
    KStudio::SceneManager* doc = KStudio::SceneManager::createSceneManager(true);
    library->setSceneManager(doc);
    KStudio::SceneEditor* scene = doc->createScene(false, true, QSizeF(1920, 1080));
    doc->setCurrentScene(scene);
    doc->afterLoadScene();
    return doc;
}

// Takes the document from the library, destroys it, then the library.
inline void closeDocument(std::unique_ptr<LibKinetStudio>& library, KStudio::SceneManager* doc)
{
    library->setSceneManager(nullptr);
    KStudio::SceneManager::destorySceneManager(doc);
    library.reset();
}

} // namespace StudioTest
