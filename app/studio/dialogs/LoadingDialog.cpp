/*
 * Replaces the studio's document with one read from a file while a small window shows a spinner.
 * loadScene(path) stores the path and starts a timer; the overload without arguments then swaps
 * the document under the engine's canvas lock, picks the scene to show and, once the lock is
 * released, brings the host's views up to date. The dialog accepts only after a successful load.
 */
#include "app/studio/dialogs/LoadingDialog.h"

#include "app/studio/library/ListViewInterfaces.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libwidgets/widgets/progress/ProgressIndicator.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QTimer>

LoadingDialog::LoadingDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoadingDialog"));
    m_form.setupUi(this, QCoreApplication::translate("LoadingDialog", "Loading"),
                   QCoreApplication::translate("LoadingDialog", "Loading ..."), QSize(315, 72), 182);
}

LoadingDialog::~LoadingDialog() = default;

void LoadingDialog::loadScene(const QString& path)
{
    m_scenePath = path;
    m_form.spinner->setColor(QColor(237, 110, 0, 255));
    m_form.spinner->startAnimation();
    // The delay gives the event loop time to show the dialog before the load occupies this thread;
    // QOverload picks the version without arguments.
    QTimer::singleShot(300, this, QOverload<>::of(&LoadingDialog::loadScene));
}

void LoadingDialog::loadScene()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    KStudio::SceneManager* document = library ? library->sceneManager() : nullptr;
    if (!document) {
        reject();
        return;
    }
    int loaded = 0;
    {
        // The engine may be rendering this document: it changes only under the canvas lock.
        KinetEngine* engine = KinetEngine::instance();
        // A QMutexLocker on a null mutex does nothing, so the load also works without an engine.
        QMutexLocker lock(engine ? engine->canvasChangeMutex() : nullptr);
        document->terminateScene();
        loaded = document->loadScene(m_scenePath);
        // The scene the file was saved on (else its first) is the one shown.
        if (loaded == 1) {
            KStudio::RootEditor* root = document->rootEditor();
            KStudio::SceneEditor* shown = nullptr;
            // The loop does not stop at a match, so of several scenes with the same name the last
            // one wins.
            for (KStudio::SceneEditor* scene : document->sceneList())
                if (scene && root && scene->name() == root->lastScene())
                    shown = scene;
            if (!shown && !document->sceneList().isEmpty())
                shown = document->sceneList().first();
            // Null when the loaded document has no scenes.
            document->setCurrentScene(shown);
        }
    }
    // By now the previous document has been terminated, so a failed load does not bring it back;
    // the host's current file stays unchanged.
    if (loaded != 1) {
        reject();
        return;
    }
    if (IGraphicsView* view = library->graphicsView())
        view->setSelectTool(ToolSelect);
    if (IViewManager* viewManager = library->viewManager())
        viewManager->changedGuides();
    if (ISystemManager* host = library->systemManager()) {
        host->setCurrentFile(m_scenePath);
        if (IKinetListView* kinets = host->kinetListView())
            kinets->initialize();
    }
    accept();
}
