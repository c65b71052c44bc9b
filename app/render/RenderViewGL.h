#pragma once
// The main window's switcher view. It never paints on the user-interface thread: its display
// thread, woken by the engine after every finished frame (or every 100 ms), lets the current
// renderer compose the picture into the renderer's frame buffer at the pace ViewPace sets
// (moving pictures a few times a second fewer than the program's rate, a change on the buses at
// once with the program frames that show it) and copies that onto the widget. Two renderers: the tiled switcher (mode 0) and the program alone (mode 1). While the
// canvas changes or the engine is stopped the view shows black. On the software renderer,
// where the back buffer keeps the last picture and is copied to the window in parts, a renderer
// that can draws the tiles that changed straight onto the back buffer instead, and only those
// parts are copied out: the window gets each picture whole in one copy, as before.
//
// Thread: made and fed events on the user-interface thread; its GL context lives on the
// display thread. Owns its renderers and display thread; the thread is stopped first when the
// view goes.

#include "app/render/BaseRenderView.h"
#include "app/render/BaseRenderer.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/ThreadBodies.h"
#include "libcommon/timing/IPulseTimerCallBack.h"

#include <QList>
#include <QImage>
#include <QVector>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <memory>

class BaseRenderer;
class QTimer;
class WorkerThread;

class RenderViewGL : public BaseRenderView, public IDisplayThread, public IPulseTimerCallBack {
    Q_OBJECT
public:
    explicit RenderViewGL(QWidget* parent = nullptr);
    ~RenderViewGL() override;

    bool initialize(const ProjectPreset& preset, QGLFormat& format) override;
    void startRender() override;
    void canvasChange(const ProjectPreset& preset) override;
    void beginScene() override {}
    void endScene() override {}
    void mixing() override {}
    void mixingFinished() override;
    // Shown: the program and the preview (from their standing sources when the engine offers
    // them) and the sources; hidden: nothing, as the display thread composes nothing then.
    unsigned pictures() const override;
    QSize sourceDrawSize() const override { return drawnSourceSize(); }
    void restoreGui() override;
    void setTitle(int layoutType, int layoutIndex, const QString& title) override;
    bool containInputs(int layoutType, int layoutIndex);

    void displayThread() override;
    void timerCallback() override;

    int renderMode() const { return m_renderMode; }
    BaseRenderer* currentRenderer() const { return m_current; }
    const QList<BaseRenderer*>& renderers() const { return m_renderers; }
    // Pictures shown since the display loop started (composed ones and black ones).
    qint64 picturesShown() const { return m_pictures.load(); }
    qint64 composedPictures() const { return m_composed.load(); }
    // Window pixels the view has put on screen since the display loop started: the whole view
    // for a picture drawn anew, the parts drawn again where the window keeps the rest (the
    // software renderer), none for an unchanged picture there.
    qint64 pixelsPresented() const { return m_pixelsPresented.load(); }
    // Pictures composed at once for a change on the buses (a cut, a take, a key), before the pace
    // would have let them.
    qint64 busChangePictures() const { return m_busChangePictures.load(); }
    // A composed picture: the engine's mixed-frame count as the view began composing it (the
    // program frame it shows, or a later one), when it began and was shown (steady clock), and
    // the view's reasons: what ended the wait before it and when (a wake given before then ended
    // it), the newest mixed frame the view had seen as that wait began (it knew of it and still
    // waited, unless the wait was none) and the newest it had been told of (mixingFinished()) as
    // it began.
    struct Composed {
        enum class Start {
            Woken,    // a wake: a frame finished, or the window asked to be drawn
            Again,    // no wait: frames were mixed while the picture before was composed
            PaceWait, // the pace's wait for a moving picture ran out
            StillWait // the still picture's wait ran out
        };
        qint64 mixed = 0;
        std::chrono::steady_clock::time_point waitEndedAt;
        std::chrono::steady_clock::time_point beganAt;
        std::chrono::steady_clock::time_point shownAt;
        Start start = Start::Woken;
        qint64 known = -1;
        qint64 told = -1;
    };
    // The last kComposedKept composed pictures, oldest first. For checks and diagnostics.
    static constexpr int kComposedKept = 64;
    QVector<Composed> composedHistory() const;
    const ProjectPreset& projectPreset() const { return m_preset; }
    // The next composed picture as the view shows it (device pixels), read back on the display
    // thread; a null image when none is composed within timeoutMs. For checks and diagnostics.
    QImage grabPicture(int timeoutMs);

    // Ends the display thread (idempotent; the destructor calls it too). Whoever deletes what the
    // renderers read (the input slots) stops the display first.
    void stopDisplay();

public slots:
    void render() override;
    void renderModeChange(int mode) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void keepComposed(Composed picture);
    // Puts the composed picture (or black, for a null one) on the window: the whole of it, or
    // where the back buffer still holds the last picture (`copies` without `fresh`) only the
    // parts that changed.
    void presentPicture(QGLFramebufferObject* picture, const BaseRenderer::Change& change, const QSize& window,
                        bool copies, bool fresh);
    // Where the back buffer holds the last picture at the window's size and is copied out in
    // parts: the current renderer draws the tiles that changed straight onto it, and they alone
    // are copied to the window, with no frame buffer between and no pass to copy it. False where
    // the renderer draws only into its frame buffer, or there is no picture to compose. With
    // wholeCopy (a window that lost what it showed) the whole back buffer is copied out.
    bool presentOnWindow(const QSize& window, bool wholeCopy);
    // The back buffer as the composed frame buffers are read (window pixels, top row first).
    static QImage backBufferImage(const QSize& window);

    ProjectPreset m_preset;
    WorkerThread* m_thread = nullptr;
    std::atomic<int> m_canvasChanging{0};
    int m_renderMode = 0;
    QList<BaseRenderer*> m_renderers;
    BaseRenderer* m_current = nullptr;
    QMutex m_rendererMutex;
    // Takes the mixer strips' levels for the tiles on this (user-interface) thread.
    QTimer* m_meterTimer = nullptr;
    std::atomic<bool> m_visible{false};
    std::atomic<qint64> m_pictures{0};
    std::atomic<qint64> m_composed{0};
    std::atomic<qint64> m_busChangePictures{0};
    std::atomic<qint64> m_pixelsPresented{0};
    // The engine's mixed-frame count as it last told the view a frame was finished.
    std::atomic<qint64> m_toldMixed{-1};
    // The window asked to be drawn again (shown, uncovered): the next picture goes whole.
    std::atomic<bool> m_wholeAsked{true};
    // The window was hidden or its native window made anew: the next picture takes nothing
    // from the back buffer.
    std::atomic<bool> m_backLost{false};
    // Display thread: the window size the back buffer holds a whole picture of (copied out,
    // never swapped away); empty when it holds none.
    QSize m_backHolds;
    // Display thread: the renderer whose picture the back buffer holds as it drew it there
    // (renderOnWindow); null when a frame buffer's picture was put there.
    BaseRenderer* m_drawnOnWindowBy = nullptr;
    mutable QMutex m_historyMutex;
    QVector<Composed> m_history; // a ring of kComposedKept, m_historyNext the oldest once full
    int m_historyNext = 0;
    QMutex m_captureMutex;
    QWaitCondition m_captured;
    bool m_captureRequested = false;
    QImage m_capture;
};
