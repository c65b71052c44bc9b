#pragma once
// The studio's scene list: the scenes of the open document by their names, the current one
// selected. addScene asks for a name ("Add Scene", proposing "Scene" and the next number),
// refuses past 20 scenes, and makes the new scene current at the canvas size.
//
// Thumbnails and previews of the scenes come with the scene list proper.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "app/studio/panels/ListViewInterfaces.h"

#include <QWidget>

#include "libcommon/gl/GLWrappers.h"
class QListWidget;

namespace KStudio {
class SceneEditor;
}

class SceneListView : public QWidget, public ISceneListView {
    Q_OBJECT
public:
    static constexpr int MaxScenes = 20;

    explicit SceneListView(QWidget* parent = nullptr);

    void initialize() override;
    void presentView(KStudio::BaseEditor*) override {}
    // The new current scene, or null when the dialog was cancelled or the list is full.
    KStudio::SceneEditor* addScene();
    QListWidget* list() const { return m_list; }

public slots:
    void thumbnail(GLFramebufferObject*) {}

private:
    QListWidget* m_list;
};
