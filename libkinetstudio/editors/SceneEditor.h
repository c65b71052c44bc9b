#pragma once
// A scene of the document: its layers, its selection object and its graphics scene. The scene's
// own settings (frames, duration, thumbnail) come with the scene kind's full form.

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"

#include "libkinetstudio/values/ScenePresets.h"

#include <QGraphicsScene>
#include <QImage>

namespace KStudio {

class MultiSelEditor;

class SceneEditorFactory : public BaseEditorFactory {
public:
    explicit SceneEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class SceneEditor : public BaseEditor {
public:
    explicit SceneEditor(BaseEditorFactory* factory);
    ~SceneEditor() override;

    // The scene's selection object, made on first use once the document is loading or loaded;
    // null while the load state is none.
    MultiSelEditor* getSelection();
    int currentSceneFrame() const { return m_currentFrame; }
    int duration() const { return m_duration; }
    bool autoKeyframe() const { return m_autoKeyframe; }
    QGraphicsScene* graphicsScene() { return &m_graphicsScene; }

    // The scene's camera: its named views, where it stands now, how many frames a move to a
    // view takes and the view it last moved to.
    const QList<CameraPreset>& cameraPresets() const { return m_cameraPresets; }
    void setCameraPresets(const QList<CameraPreset>& presets) { m_cameraPresets = presets; }
    QPointF cameraPosition() const { return m_cameraPosition; }
    void setCameraPosition(const QPointF& position) { m_cameraPosition = position; }
    QVector3D cameraRotate() const { return m_cameraRotate; }
    void setCameraRotate(const QVector3D& rotate) { m_cameraRotate = rotate; }
    double cameraScale() const { return m_cameraScale; }
    void setCameraScale(double scale) { m_cameraScale = scale; }
    int cameraDuration() const { return m_cameraDuration; }
    void setCameraDuration(int frames) { m_cameraDuration = frames; }
    QString cameraUUID() const { return m_cameraUUID; }
    void setCameraUUID(const QString& uuid) { m_cameraUUID = uuid; }
    // The picture the scene is shown by in lists.
    QImage thumbnail() const { return m_thumbnail; }
    void setThumbnail(const QImage& image) { m_thumbnail = image; }

private:
    MultiSelEditor* m_selection = nullptr;
    int m_currentFrame = 0;
    int m_duration = 0;
    bool m_autoKeyframe = false;
    QGraphicsScene m_graphicsScene;
    QList<CameraPreset> m_cameraPresets;
    QPointF m_cameraPosition;
    QVector3D m_cameraRotate;
    double m_cameraScale = 1.0;
    int m_cameraDuration = 0;
    QString m_cameraUUID;
    QImage m_thumbnail;
};

} // namespace KStudio
