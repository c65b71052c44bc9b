#pragma once
// The M/E browser's panel for the scene its slot plays: the scene's camera views ("Kinet"),
// one of which the operator picks to move the camera there over the scene's camera duration,
// one step for each frame the engine finishes; and a row per layer the operator may change
// live (text, shape and media, countdown and stopwatch, dictated scrolling text). A text or
// shape change saves the slot's project and redraws the scene. The chosen view is the slot's
// "[M/E] SELECT KINET" value, and the studio's camera list and the panel follow each other.
//
// Thread: the user-interface thread; the engine calls mixingFinished() on its download thread,
// which only queues the next step. The scene and its layers outlive the panel's rows: the
// browser clears or rebuilds the panel before a scene goes.

#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetstudio/values/ScenePresets.h"

#include <QSize>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class ListWidget;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidgetItem;
class QScrollArea;

namespace KStudio {
class SceneEditor;
}

struct Ui_MePropertyWidget {
    QHBoxLayout* horizontalLayout;
    QWidget* cameraGroup;
    QGridLayout* cameraGrid;
    ListWidget* cameraList;
    QLabel* label;
    QWidget* propertyGroup;
    QGridLayout* propertyGrid;
    QScrollArea* container;
    QWidget* itemScrollWidget;
    QLabel* label_2;

    void setupUi(QWidget* root);
    void retranslateUi(QWidget* root);
};

class MePropertyWidget : public QWidget, public IVideoRender {
    Q_OBJECT
public:
    explicit MePropertyWidget(QWidget* parent = nullptr);
    ~MePropertyWidget() override;

    void initModelBinding(int layoutType, int layoutIndex);
    // Rebuilds both columns for the scene; null changes nothing. With life, the panel and its
    // rows stop using the scene once life has expired (its document went).
    void setupListView(KStudio::SceneEditor* scene, std::weak_ptr<const void> life = {});
    void clearItems();
    KStudio::SceneEditor* scene() const { return m_scene; }
    Ui_MePropertyWidget* form() const { return ui; }
    // The first camera view with that uuid, or none.
    std::optional<KStudio::CameraPreset> findPreset(const QString& uuid) const;
    bool isMoving() const { return m_moving; }
    // The rows of the property column, in order.
    QList<QWidget*> rows() const;

    void mixing() override {}
    void mixingFinished() override;
    unsigned pictures() const override { return 0; }

signals:
    void kinetChanged(const QString& sceneName, int row);

public slots:
    void stopCamera();
    void cameraItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void showContextMenu(const QPoint& pos);
    void render();
    void editingFinish();
    void layerChange(int index);
    void currentCameraChange(int value);
    void kinetChange(const QString& sceneName, int row, bool reload);

private:
    void keepCameraAsStart();
    // The scene, or null once its document went.
    KStudio::SceneEditor* liveScene() const;
    // Deletes the rows (and the content widget holding them).
    void deleteRows();

    Ui_MePropertyWidget* ui;
    const QSize iconSize{64, 36};
    std::atomic<KStudio::SceneEditor*> m_scene{nullptr};
    double m_frame = 0;
    bool m_listReady = false;
    std::atomic<bool> m_moving{false};
    KStudio::CameraPreset m_target;
    KStudio::CameraPreset m_start;
    int m_layoutType = -1;
    int m_layoutIndex = -1;
    std::weak_ptr<const void> m_life;
    bool m_watchLife = false;
};
