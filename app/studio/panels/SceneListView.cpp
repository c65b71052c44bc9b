/*
 * Fills a list widget with the scenes of the current document and lets the user add one. The
 * document is asked for anew on each call, so no pointer to it is kept here; addScene() ends in
 * initialize(), which rebuilds the whole list.
 */
#include "app/studio/panels/SceneListView.h"

#include "app/studio/InputDialog.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {
KStudio::SceneManager* document()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->sceneManager() : nullptr;
}
} // namespace

SceneListView::SceneListView(QWidget* parent) : QWidget(parent), m_list(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

void SceneListView::initialize()
{
    // Cleared before the document is looked up, so that the list ends up empty when there is none.
    m_list->clear();
    KStudio::SceneManager* doc = document();
    if (!doc)
        return;
    for (KStudio::SceneEditor* scene : doc->sceneList()) {
        auto* item = new QListWidgetItem(scene->aliasName(), m_list);
        item->setData(Qt::UserRole, scene->name());
        if (scene == doc->currentScene())
            m_list->setCurrentItem(item);
    }
}

KStudio::SceneEditor* SceneListView::addScene()
{
    KStudio::SceneManager* doc = document();
    if (!doc)
        return nullptr;
    const int count = doc->sceneList().size();
    if (count >= MaxScenes) {
        QMessageBox::warning(this, tr("Warning"), tr("The maximum number of scenes is %1.").arg(MaxScenes));
        return nullptr;
    }
    InputDialog dialog(this);
    dialog.setWindowTitle(tr("Add Scene"));
    // The suggested name counts on from the present scenes: with 2 of them it ends in 3.
    dialog.setName(tr("Scene") + QString::number(count + 1));
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    KStudio::SceneEditor* scene = doc->createScene(false, true, QSizeF(KStudio::GraphicsScene::canvasSize()));
    if (!scene)
        return nullptr;
    // Alias and current scene are set before initialize(), which reads both to label and select
    // the new item.
    scene->setAliasName(dialog.name());
    doc->setCurrentScene(scene);
    initialize();
    return scene;
}
