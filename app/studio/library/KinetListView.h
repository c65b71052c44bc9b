#pragma once
// The studio's camera-kinet panel: the camera views ("kinets") of the current scene, each a
// stored pose of the scene's camera with a name and a thumbnail of what it shows. "+" keeps the
// present view as a new kinet (at most 20), "-" removes the current one (the last one gone, the
// camera goes back to its rest), a drag reorders them, "Rename" renames one. Choosing a kinet
// moves the scene's camera to it over the scene's camera duration, one step per engine frame.
// Inside the live program the choice goes to the M/E panel instead, which keeps its own list of
// the same kinets in step through kinetChanged and kinetChange.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "app/studio/library/ListViewInterfaces.h"
#include "libkinetstudio/values/ScenePresets.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class Frame;
class GLFramebufferObject;
class ListWidget;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class KinetListView : public QWidget, public IKinetListView {
    Q_OBJECT
public:
    static constexpr int MaxKinets = 20;

    explicit KinetListView(QWidget* parent = nullptr);
    ~KinetListView() override;

    void initialize() override;
    void updateSceneInteranl() override;
    QPixmap thumbnailOf(const KStudio::PictureExchange::Taken& picture) override;

    // The current scene's kinet with that identifier; null for none.
    const KStudio::CameraPreset* findPreset(const QString& id);
    void startCamera();
    void stopCamera();
    bool isCameraAction() const { return m_cameraMoving; }

    QListWidget* list() const;
    QPushButton* addButton() const { return m_addBtn; }
    QPushButton* removeButton() const { return m_removeBtn; }

signals:
    // A view was picked inside the live program (reload false), or the views changed (row 0,
    // reload true).
    void kinetChanged(const QString& sceneName, int row, bool reload);

public slots:
    void addCamera();
    void removeCamera();
    void render();
    void currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void cameraItemMove(QListWidgetItem* src, QListWidgetItem* dst);
    void showContextMenu(const QPoint& pos);
    // Makes the row current, moving nothing, when the studio's scene has that name.
    void kinetChange(const QString& sceneName, int row);

private:
    QListWidgetItem* appendItem(const KStudio::CameraPreset& preset);
    void storePresets(const QList<KStudio::CameraPreset>& presets);

    ListWidget* m_listWidget = nullptr;
    Frame* m_frame = nullptr;
    QPushButton* m_addBtn = nullptr;
    QPushButton* m_removeBtn = nullptr;
    std::unique_ptr<GLFramebufferObject> m_thumbnailFbo;
    QSize m_iconSize{140, 78};
    double m_frameCounter = 0;
    bool m_cameraMoving = false;
    bool m_populated = true;
    KStudio::CameraPreset m_targetPreset;
    KStudio::CameraPreset m_startPreset;
    KStudio::CameraPreset m_found;
};
