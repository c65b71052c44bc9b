#pragma once
// A scene of the document: its layers, its selection object and its graphics scene. The scene's
// own settings (frames, duration, thumbnail) come with the scene kind's full form.

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/values/Guide.h"

#include <QGraphicsScene>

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
    // The scene's guide lines and its camera's scale (until the scene's own properties hold them).
    virtual QList<Guide> guides() const { return m_guides; }
    virtual void setGuides(const QList<Guide>& guides) { m_guides = guides; }
    virtual const qreal& cameraScale() const { return m_cameraScale; }
    virtual void setCameraScale(const double& scale) { m_cameraScale = scale; }

private:
    MultiSelEditor* m_selection = nullptr;
    int m_currentFrame = 0;
    int m_duration = 0;
    bool m_autoKeyframe = false;
    QGraphicsScene m_graphicsScene;
    QList<Guide> m_guides;
    qreal m_cameraScale = 1.0;
};

} // namespace KStudio
