#pragma once
// The studio's scene panel: the scenes of the open document as a grid of thumbnails with their
// names, in the document's order. "+" adds a scene (named by the operator, at most 20), "++"
// duplicates the current one, "-" removes it after a question (never the last one), a drag
// reorders them (the order is stored in the document), "Rename" renames one. Clicking a scene
// makes it the current one: canvas, timeline, camera list and property panel follow, and undo
// starts afresh. The current scene's icon and stored thumbnail follow the canvas at a steady
// pace of their own (IconRefreshMs): each refresh turns the reduced copy the canvas left into
// the icon and asks the canvas for a copy of the picture it shows (made at once, or by the draw
// that shows the newest). Neither a draw nor an icon ever schedules the other, so a canvas drawn
// every engine frame costs the list a few icons a second (none while the picture stays the
// same). On request it plays the current transition
// scene's transition once on the canvas.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "app/studio/library/ListViewInterfaces.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class Frame;
class GLFramebufferObject;
class QGLWidget;
class ListWidget;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace KStudio {
class SceneEditor;
class SceneManager;
}

class SceneListView : public QWidget, public ISceneListView {
    Q_OBJECT
public:
    static constexpr int MaxScenes = 20;
    // How often the icon may follow the canvas.
    static constexpr int IconRefreshMs = 250;

    explicit SceneListView(QWidget* parent = nullptr);
    ~SceneListView() override;

    void initialize() override;
    void presentView(KStudio::BaseEditor*) override {}
    void updateSceneInteranl() override;
    void startCamera() override;

    QListWidget* list() const;
    QPushButton* addButton() const { return m_addSceneBtn; }
    QPushButton* duplicateButton() const { return m_duplicateSceneBtn; }
    QPushButton* removeButton() const { return m_removeSceneBtn; }
    bool isPreviewActive() const { return m_previewActive; }
    // Whether a copy of the canvas waits to become the current scene's icon at the next refresh.
    bool iconCopyWaiting() const { return m_copyWaiting; }

public slots:
    // The new current scene; null when the dialog was cancelled or the list is full.
    KStudio::SceneEditor* addScene();
    KStudio::SceneEditor* duplicateScene();
    void removeScene();
    void currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void sceneItemMove(QListWidgetItem* src, QListWidgetItem* dst);
    void showContextMenu(const QPoint& pos);
    // During a canvas draw that a refresh asked for: the canvas, reduced to the icon size on
    // the graphics card. It schedules nothing; the next refresh picks the copy up.
    void thumbnail(GLFramebufferObject* fbo);
    // The current scene's icon and stored thumbnail from the last reduced canvas, read back
    // with the canvas's context current and no lock held; nothing when the document changed
    // since generation, and the icon is left as it is when the picture did not change.
    void createIcon(quint64 generation);
    // Counts the documents shown (each initialize()).
    quint64 documentGeneration() const { return m_documentGeneration; }
    void render();
    void stopCamera();

private:
    QListWidgetItem* appendItem(KStudio::SceneEditor* scene, int radius);
    QString askName(const QString& title);
    // Makes scene the document's current scene, under the canvas-change mutex.
    void makeCurrent(KStudio::SceneEditor* scene);

    ListWidget* m_listWidget = nullptr;
    Frame* m_frame = nullptr;
    QPushButton* m_duplicateSceneBtn = nullptr;
    QPushButton* m_addSceneBtn = nullptr;
    QPushButton* m_removeSceneBtn = nullptr;
    std::unique_ptr<GLFramebufferObject> m_thumbnailFbo;
    QSize m_iconSize{140, 78};
    double m_frameCounter = 0;
    bool m_previewActive = false;
    // A reduced copy newer than the icon waits in m_thumbnailFbo.
    bool m_copyWaiting = false;
    QTimer m_iconRefresh;
    // The picture the current entry's icon was last made from.
    QImage m_iconImage;
    // The canvas the reduced copy was made in, and what it showed.
    QPointer<QGLWidget> m_iconCanvas;
    KStudio::SceneManager* m_iconDocument = nullptr;
    QString m_iconScene;
    quint64 m_documentGeneration = 0;
};
