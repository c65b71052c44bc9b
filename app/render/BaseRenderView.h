#pragma once
// The base of the switcher views: a GL widget that the engine calls as a video render and that
// carries the statistics overlay, switched on and off by showInfo().
//
// Thread: a user-interface object; the engine calls mixing() on its processing thread and
// mixingFinished() on its download thread; the views paint on a display thread of their own.

#include "app/render/RenderInfo.h"
#include "libkinetengine/engine/IVideoRender.h"

#include <QGLFormat>
#include <QGLWidget>

#include <atomic>

class ProjectPreset;

class BaseRenderView : public QGLWidget, public IVideoRender {
    Q_OBJECT
public:
    explicit BaseRenderView(QWidget* parent = nullptr);
    ~BaseRenderView() override;

    virtual bool initialize(const ProjectPreset& preset, QGLFormat& format) = 0;
    virtual void startRender() = 0;
    virtual void canvasChange(const ProjectPreset& preset) = 0;
    virtual void beginScene() = 0;
    virtual void endScene() = 0;
    void mixing() override = 0;
    void mixingFinished() override = 0;
    virtual void restoreGui() = 0;
    virtual void setTitle(int layoutType, int layoutIndex, const QString& title) = 0;

    RenderInfo& renderInfo() { return m_renderInfo; }
    bool isInfoShown() const { return m_infoShown.load(); }
    // The largest size its tiles drew a source's whole picture at (device pixels), given by its
    // renderer after each picture (TileDrawSizes; display thread), read on any thread; invalid
    // before the first. The views that draw their tiles through drawViewTexture give it as
    // their sourceDrawSize().
    void setSourceDrawSize(const QSize& size);
    QSize drawnSourceSize() const;

public slots:
    virtual void render() = 0;
    virtual void renderModeChange(int mode) = 0;
    virtual void showInfo() { m_infoShown = !m_infoShown.load(); }

private:
    RenderInfo m_renderInfo;
    std::atomic<bool> m_infoShown{false};
    std::atomic<quint64> m_sourceDrawSize{~quint64(0)}; // width in the high half; all ones: none
};
