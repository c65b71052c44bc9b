#pragma once
// The base of the monitor windows the device outputs open (outputs of device type 1): a
// projector shows one picture full screen, the multiview tiles several. Each is a window put on
// the screen its output names ("name (WxH)"), an output device of the engine's output manager
// and a video render of the engine, painted on a display thread of its own that the engine
// wakes after every frame.
//
// The window draws with a GL context of its own on its screen, shared with the engine's
// contexts. A screen that is an X screen of its own cannot share contexts with the engine's
// screen: there the picture is composed by a second context on the engine's screen, read back
// and drawn into the window (one copy per picture).
//
// Closing the window (Escape while full screen, its menu, the window system) takes it out of
// the running outputs; closing the last one stops the outputs and switches "PLAYOUT" off.
//
// Thread: made, started, stopped, fed events and deleted on the user-interface thread; the
// engine calls mixing() on its processing thread and mixingFinished() on its download thread;
// compose() runs on the display thread. Subclasses call shutDown() first in their destructors.

#include "app/render/BaseRenderView.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libingest/output/IOutputDevice.h"
#include "libkinetengine/engine/ThreadBodies.h"

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class WorkerThread;

class MonitorOutput : public BaseRenderView, public IOutputDevice, public IDisplayThread {
    Q_OBJECT
public:
    explicit MonitorOutput(QWidget* parent);
    ~MonitorOutput() override;

    // The text that names a screen in an output: its name and " (WxH)".
    static QString screenText(const QScreen* screen);
    // The first screen whose text is deviceName, or null.
    static QScreen* matchScreen(const QString& deviceName);

    // The view operations the engine may call; a monitor window is set up through its output.
    bool initialize(const ProjectPreset&, QGLFormat&) override { return false; }
    void startRender() override {}
    void canvasChange(const ProjectPreset&) override {}
    void beginScene() override {}
    void endScene() override {}
    void mixing() override {}
    void mixingFinished() override;
    void restoreGui() override {}
    void setTitle(int, int, const QString&) override {}

    // Starts the display thread, shows the window full screen and joins the engine's renders.
    bool start() override;
    // Leaves the engine's renders.
    bool stop() override;
    void enqueueVideo(unsigned char*, int, int, int) override {}
    void enqueueVideo(unsigned char*, int, int, int, TimeStamp*) override {}
    void enqueueAudio(unsigned char*, int) override {}
    const AVSync* sync() const override { return &m_sync; }
    const OutputInfo* outputInfo() const override { return &m_info; }

    void displayThread() override;

    // The screen the window was put on (null when its output named none that exists).
    QScreen* targetScreen() const { return m_screen; }
    // False when the window's screen cannot share the engine's contexts (composed beside it).
    bool sharesEngineContext() const { return m_sharing; }
    qint64 picturesShown() const { return m_pictures.load(); }

public slots:
    // One picture (display thread).
    void render() override;
    void renderModeChange(int) override {}

protected:
    struct Picture {
        unsigned texture = 0;
        QSize size;
        QRect target;          // device pixels of the window
        bool topDown = false;  // row 0 of the texture is the picture's top line
        QMutex* held = nullptr; // locked by compose(), unlocked once the texture was drawn
    };

    // Puts the window on screen and makes its GL contexts and display thread; screen may be
    // null (the window stays where it is).
    void setUpOn(QScreen* screen);
    // Composes the picture for a window of pixels, a context of the engine's share group
    // current (display thread); false leaves the window black.
    virtual bool compose(const QSize& pixels, double ratio, Picture* picture) = 0;
    // Whether a 100 ms wait without a frame still paints.
    virtual bool paintsWithoutFrame() const { return true; }
    // Frees what compose() made, its context current (display thread, at the end).
    virtual void releasePictures() {}
    // Leaves the engine, stops and deletes the display thread, leaves full screen; idempotent.
    void shutDown();
    // Puts a pop-up menu on the window's screen (with one X screen per monitor it would open on
    // the first one otherwise).
    void onOwnScreen(QWidget* menu) const;
    // Takes the window out of the running outputs; the last one stops them and switches
    // "PLAYOUT" off.
    void leaveOutputs();

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent* event) override;

    ProjectPreset m_preset;
    OutputInfo m_info;
    AVSync m_sync{};
    WorkerThread* m_thread = nullptr;
    double m_ratio = 1.0;

private:
    void present(const Picture& picture, const QSize& pixels);
    void releaseGL();

    QPointer<QScreen> m_screen;
    QOpenGLContext* m_gl = nullptr;
    QOpenGLContext* m_composeGl = nullptr;
    QOffscreenSurface* m_composeSurface = nullptr;
    bool m_sharing = true;
    unsigned m_stageFbo = 0;
    unsigned m_stageTexture = 0;
    unsigned m_uploadTexture = 0;
    QSize m_stageSize;
    QSize m_uploadSize;
    QByteArray m_copy;
    QMutex m_pictureMutex;
    std::atomic<bool> m_frameReady{false};
    std::atomic<bool> m_registered{false};
    std::atomic<qint64> m_pictures{0};
};
