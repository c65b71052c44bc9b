#pragma once
// A scene of the document: the root of one canvas. It keeps the scene's frame range and current
// frame, its background (a fill and a picture), its guides, its camera (presets and the current
// placement, shown by transforming the canvas in edit mode), its transition settings, its
// thumbnails and its selection object. It draws nothing but its background.

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/Guide.h"
#include "libkinetstudio/values/ScenePresets.h"

#include <QBrush>
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QVector3D>
#include <atomic>

namespace KStudio {

class GraphicsScene;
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

    void createProperties(QMap<QString, PropertyValue>& values) override;
    void load(bool on) override;
    void unLoad() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    virtual void reset(AnimationType channels);
    virtual QBrush brush() const { return m_brush; }
    virtual void setBrush(const QBrush& brush) { m_brush = brush; }
    virtual bool autoKeyframe() const { return m_autoKeyframe; }
    virtual void setAutoKeyframe(bool on) { m_autoKeyframe = on; }
    virtual double globalTime() const { return m_globalTime; }
    virtual void setGlobalTime(double time) { m_globalTime = time; }
    QRectF boundingRect() const override { return QRectF(0, 0, 0, 0); }
    // The scene's icon and its clip are taken from its picture and are no part of it.
    bool changesPicture(const PropertyBase* property) const override
    {
        return property != m_thumbnail && property != m_thumbnailClip;
    }

    virtual int duration() const { return value(m_duration, 150); }
    virtual void setDuration(int v) { store(m_duration, v); }
    virtual int startSceneFrame() const { return value(m_startSceneFrame, 0); }
    virtual void setStartSceneFrame(int v) { store(m_startSceneFrame, v); }
    virtual int endSceneFrame() const { return value(m_endSceneFrame, 149); }
    virtual void setEndSceneFrame(int v) { store(m_endSceneFrame, v); }
    virtual int currentSceneFrame() const { return value(m_currentSceneFrame, 0); }
    virtual void setCurrentSceneFrame(int v) { store(m_currentSceneFrame, v); }
    virtual FillStyle fill() const { return value(m_fill, FillStyle(FillStyle::None, Qt::black)); }
    virtual void setFill(const FillStyle& v) { store(m_fill, v); }
    virtual QString fillMediaUrl() const { return value(m_fillMediaUrl, QString()); }
    virtual void setFillMediaUrl(const QString& v) { store(m_fillMediaUrl, v); }
    virtual QList<Guide> guides() const { return value(m_guides, QList<Guide>()); }
    virtual void setGuides(const QList<Guide>& v) { store(m_guides, v); }
    virtual QList<CameraPreset> cameraPresets() const { return value(m_cameraPresets, QList<CameraPreset>()); }
    virtual void setCameraPresets(const QList<CameraPreset>& v) { store(m_cameraPresets, v); }
    virtual QPointF cameraPosition() const { return value(m_cameraPosition, QPointF()); }
    virtual void setCameraPosition(const QPointF& v) { store(m_cameraPosition, v); }
    virtual QVector3D cameraRotate() const { return value(m_cameraRotate, QVector3D()); }
    virtual void setCameraRotate(const QVector3D& v) { store(m_cameraRotate, v); }
    virtual double cameraScale() const { return value(m_cameraScale, 1.0); }
    virtual void setCameraScale(const double& v) { store(m_cameraScale, v); }
    virtual int cameraDuration() const { return value(m_cameraDuration, 60); }
    virtual void setCameraDuration(int v) { store(m_cameraDuration, v); }
    virtual int cameraEasing() const { return value(m_cameraEasing, 0); }
    virtual void setCameraEasing(int v) { store(m_cameraEasing, v); }
    virtual QString cameraUUID() const { return value(m_cameraUUID, QString()); }
    virtual void setCameraUUID(const QString& v) { store(m_cameraUUID, v); }
    // The camera back at its rest placement (the host's camera list has no preset left).
    virtual void cameraReset();
    virtual int transitionPosition() const { return value(m_transitionPosition, 0); }
    virtual void setTransitionPosition(int v) { store(m_transitionPosition, v); }
    virtual int transitionDuration() const { return value(m_transitionDuration, 60); }
    virtual void setTransitionDuration(int v) { store(m_transitionDuration, v); }
    virtual int transitionEasing() const { return value(m_transitionEasing, 0); }
    virtual void setTransitionEasing(int v) { store(m_transitionEasing, v); }
    virtual QImage thumbnail() const { return value(m_thumbnail, QImage()); }
    virtual void setThumbnail(const QImage& v) { store(m_thumbnail, v); }
    virtual QByteArray thumbnailClip() const { return value(m_thumbnailClip, QByteArray()); }
    virtual void setThumbnailClip(const QByteArray& v) { store(m_thumbnailClip, v); }
    virtual VirtualPreset virtualPreset() const { return value(m_virtualPreset, VirtualPreset()); }
    virtual void setVirtualPreset(const VirtualPreset& v) { store(m_virtualPreset, v); }
    // The background brush of a fill (a picture fill needs the background picture).
    virtual void updateFill(const FillStyle& style);
    // The camera placement as the canvas item's transform; false, changing nothing, outside
    // edit mode.
    virtual bool updateTransform();

    virtual bool setDuration(PropertyBase*, const int&) { return true; }
    virtual bool setStartSceneFrame(PropertyBase*, const int&) { return true; }
    virtual bool setEndSceneFrame(PropertyBase*, const int&) { return true; }
    virtual bool setFill(PropertyBase*, const FillStyle& value);
    virtual bool setFillMediaUrl(PropertyBase*, const QString& value);
    virtual bool setGuides(PropertyBase*, const QList<Guide>& value);
    virtual bool setCameraPresets(PropertyBase*, const QList<CameraPreset>&) { return true; }
    virtual bool setCameraPosition(PropertyBase*, const QPointF&);
    virtual bool setCameraRotate(PropertyBase*, const QVector3D&);
    virtual bool setCameraScale(PropertyBase*, const double&);
    virtual bool setCameraDuration(PropertyBase*, const int&) { return true; }
    virtual bool setCameraEasing(PropertyBase*, const int&) { return true; }
    virtual bool setCameraUUID(PropertyBase*, const QString&) { return true; }
    virtual bool setTransitionPosition(PropertyBase*, const int&) { return true; }
    virtual bool setTransitionDuration(PropertyBase*, const int&) { return true; }
    virtual bool setTransitionEasing(PropertyBase*, const int&) { return true; }
    virtual bool setThumbnail(PropertyBase*, const QImage&) { return true; }
    virtual bool setThumbnailClip(PropertyBase*, const QByteArray&) { return true; }

    GraphicsScene* graphicsScene() const { return m_graphicsScene; }
    // Whether a display object of the scene is a live source, is keyed, or shows a live input:
    // the players then render the scene at every frame.
    bool isLive();
    bool isAnimation();
    bool isVirtualTexture();
    bool isEnableEffect() const { return m_enableEffect; }
    void setEnableEffect(bool on) { m_enableEffect = on; }
    // The scene's selection object, made on first use once the document is loading or loaded;
    // null while the load state is none.
    MultiSelEditor* getSelection();

    // Frames the players still render (they count it down); the host's transition preview is
    // playing; the scene is open in the host's editor.
    int pendingRenders = 0;
    bool transitionPreview = false;
    bool editorOpen = false;
    // Inside the live program, shapes with a virtual preset show the live input's picture; off,
    // they paint their own fill (the host's thumbnail of the scene is made so). Written under
    // the engine's canvas-change mutex, read by the thread that draws the scene.
    std::atomic<bool> drawVirtualTextures{true};

private:
    template <class T>
    static T value(const Property<T>* p, const T& fallback)
    {
        return p ? p->current : fallback;
    }
    template <class T>
    static void store(Property<T>* p, const T& v)
    {
        if (p)
            p->setValue(v, false);
    }

    GraphicsScene* m_graphicsScene = nullptr;
    QBrush m_brush;
    QPixmap m_picture;
    bool m_autoKeyframe = false;
    double m_globalTime = 0;
    bool m_enableEffect = true;
    MultiSelEditor* m_selection = nullptr;

    Property<int>* m_duration = nullptr;
    Property<int>* m_startSceneFrame = nullptr;
    Property<int>* m_endSceneFrame = nullptr;
    Property<int>* m_currentSceneFrame = nullptr;
    Property<FillStyle>* m_fill = nullptr;
    Property<QString>* m_fillMediaUrl = nullptr;
    Property<QList<Guide>>* m_guides = nullptr;
    Property<QList<CameraPreset>>* m_cameraPresets = nullptr;
    Property<QPointF>* m_cameraPosition = nullptr;
    Property<QVector3D>* m_cameraRotate = nullptr;
    Property<double>* m_cameraScale = nullptr;
    Property<int>* m_cameraDuration = nullptr;
    Property<int>* m_cameraEasing = nullptr;
    Property<int>* m_transitionPosition = nullptr;
    Property<int>* m_transitionDuration = nullptr;
    Property<int>* m_transitionEasing = nullptr;
    Property<QString>* m_cameraUUID = nullptr;
    Property<QImage>* m_thumbnail = nullptr;
    Property<QByteArray>* m_thumbnailClip = nullptr;
    Property<VirtualPreset>* m_virtualPreset = nullptr;
};

} // namespace KStudio
