#pragma once
// A list entry that shows an object template as a live animation: the template's objects are
// built in a private off-screen scene of the item's own (no undo, no events, not the document
// the engine draws) and painted into the icon on a light checkerboard, once when loaded and
// then frame by frame while it plays, looping over frames 0 to 90.
//
// Thread: the user-interface thread; the play timer fires on it.

#include "libkinetstudio/clipboard/ObjectTemplateData.h"

#include <QListWidgetItem>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QTimer;

namespace KStudio {
class SceneManager;
}

class AnimationItem : public QObject, public QListWidgetItem {
    Q_OBJECT
public:
    // A playing item paints its next frame this often.
    static constexpr int TickMs = 30;

    explicit AnimationItem(QObject* parent = nullptr);
    ~AnimationItem() override;

    // Builds the template's objects in a new private scene (an earlier one goes), captions the
    // item with name and paints the first icon at size. An object whose parent is not among the
    // objects before it lands in the scene itself.
    bool load(const QString& name, const std::vector<KStudio::ObjectTemplateData>& objects, const QSize& size);
    // Starts the animation; nothing when it plays already.
    void play();
    // Stops it and, on the next turn of the event loop, shows the objects before their first frame.
    void stop();
    bool isPlaying() const { return m_timer != nullptr; }
    // The native rectangle of the template's first object; null until one is loaded.
    const QRectF& originRect() const { return m_originRect; }
    // The frame the next render shows.
    int currentFrame() const { return m_currentFrame; }
    int firstFrame() const { return m_firstFrame; }
    int lastFrame() const { return m_lastFrame; }
    // The private document; null before load.
    KStudio::SceneManager* sceneManager() const { return m_sceneManager.get(); }
    const QPixmap* pixmap() const { return m_pixmap.get(); }

private slots:
    // Renders the current frame into the icon and moves to the next one.
    void render();

private:
    void paintIcon();

    std::unique_ptr<KStudio::SceneManager> m_sceneManager;
    std::unique_ptr<QPixmap> m_pixmap;
    std::unique_ptr<QTimer> m_timer;
    int m_firstFrame = 0;
    int m_lastFrame = 90;
    int m_currentFrame = 0;
    QRectF m_originRect;
};
