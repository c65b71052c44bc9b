#pragma once
// One layer of the switcher: a preview and a program source, taken to program by a cut or
// through a transition effect that plays over several frames or follows the T-bar, with the
// two sources' audio levels cross-faded during the take. Bus 0 is the background; buses 1..n
// are downstream keyers, whose preview holds the armed key and whose program holds it while
// it is on air.
//
// Threads: the take, seek and set operations run on the user-interface thread; processing()
// and the painting operations on the processing thread under the engine's canvas-change mutex
// (the bus's frame lock); the audio operations on the audio thread. The bus mutex guards the two
// sources, the effect as the audio side and the views see it, and the swap of a take; the state,
// flags and levels read across threads are atomics. The effect is changed and let go of only
// under the frame lock and then the bus mutex, so that once setTransition or releaseTransition
// has returned no frame, preparation, audio block or view reaches the effect it let go of, and
// its owner may delete it.

#include "libcommon/gl/GLWrappers.h"

#include <QMutex>
#include <QObject>
#include <QRect>

#include <atomic>

class ITransition;
class Media;
class MediaPreset;
class QPainter;

class GfxTransition : public QObject {
    Q_OBJECT
public:
    // Bus states.
    enum { TakeRunning = 0, Idle = 2 };

    // frameLock: the engine's canvas-change mutex, which the frame loop holds while it prepares,
    // draws and steps the effect; null for a bus driven without one.
    explicit GfxTransition(int index, QMutex* frameLock = nullptr);
    ~GfxTransition() override;

    // Refused (false) while the current effect plays; null removes the effect (cuts only). The
    // effect is made ready for a take at the next frame (prepareTransition), so that AUTO
    // starts it within a frame. Waits for the frame being drawn; once it returns true the effect
    // replaced is reached by nothing of the bus's.
    bool setTransition(ITransition* transition);
    // Takes effect off the bus whatever it does, so that its owner may delete it: a take it
    // plays ends at once as at its last frame (the incoming source on program, as the take
    // would have left it), a start asked for and a T-bar part way are dropped (the program as
    // it was). Waits for the frame being drawn and the audio block being mixed; once it returns
    // nothing of the bus's reaches effect. False, changing nothing, when the bus does not hold
    // it. User-interface thread.
    bool releaseTransition(ITransition* effect);
    // Processing thread, before any bus's effect draws this frame: an effect just set, whose
    // length or sources changed, or whose take has ended, is stretched to the take's length,
    // given its sources and drawn once (ITransition::render), while the bus does not take.
    // True when it drew.
    bool prepareTransition();
    bool isPreparePending() const { return m_preparePending.load(); }
    ITransition* transition() const { return m_transition.load(); }
    int busIndex() const { return m_busIndex; }
    bool isKeyer() const { return m_busIndex != 0; }

    Media* previewMedia();
    Media* programMedia();
    int state() const { return m_state.load(); }
    bool isSeekingActive() const { return m_seekingActive.load() != 0; }
    bool isStartPending() const { return m_startPending.load() != 0; }
    // Whether the bus takes: a start asked for (AUTO, before the frame that starts the effect),
    // a take under way, or the T-bar holding it off its end. Any thread, in one call: the frame
    // that starts a take sets the take running before it clears the start asked for, so the
    // start is read first and a reader never finds neither while the one turns into the other
    // (reading the state first, then the start, may find the state of before the take and the
    // start already cleared).
    bool isTaking() const { return m_startPending.load() != 0 || m_state.load() != Idle; }
    bool isPreviewVisible() const { return m_previewVisible.load(); }
    // Counts the takes' steps so far: each cut, each start of an effect's take (in the frame
    // that shows its first picture) and each end of one. Any thread; for whoever shows the
    // program and must tell a take's beginning from a bus that merely says a take runs (a
    // T-bar moved off its end puts the bus in TakeRunning before AUTO starts the effect).
    quint64 takeSteps() const { return m_takeSteps.load(); }

    void setPreview(Media* media, bool visible);
    void setProgram(Media* media);
    void updateVirtualTexture();
    void reset();
    // Takes media off this bus (preview, program and the effect's pictures) before it is
    // deleted; true when the bus held it. Any thread.
    bool detach(Media* media);

    // A take: at once when cut is true or no effect is set, else the effect starts at the
    // next frame.
    void startTransition(bool cut);
    void startTransitionProcessing();
    // Once per frame on the processing thread.
    void processing();
    // Processing thread, once per frame before the frame's mix is decided. now true: while the
    // T-bar holds the effect, it draws the lever's position at once (an effect draws only what
    // changed), so that the frame's record sees its picture, and processing() leaves it; now
    // false: processing() draws it in its turn, as it does without this call.
    void drawLeverPosition(bool now);
    // The lever's position was drawn by drawLeverPosition this frame; leverDrawn() counts the
    // lever's moves that picture stands for (leverMoves() when it was drawn).
    bool isLeverPositionDrawn() const { return m_leverPositionDrawn; }
    quint64 leverDrawn() const { return m_leverDrawn; }
    // Counts the T-bar's moves and its end: each seeking() and seekingClear(). Any thread.
    quint64 leverMoves() const { return m_leverMoves.load(); }
    // The end-of-take swap at once (no state change, no signal).
    void finishTransition(bool reversed);
    // T-bar: positions the effect by hand; finish ends the take (backwards at 0.0 seconds).
    void seeking(bool finish, double seconds, int percent);
    void seekingClear();
    void emitState(int state, bool flag, double value);

    void preview(QPainter* painter);
    void program(QPainter* painter);
    void render(QPainter* painter, Media* media);
    // The frame-buffer whose picture program() (preview()) would draw 1:1 into a canvas-sized
    // target at the given opacity, so that a blit gives the same picture: the source's picture
    // (or, while an effect runs, the effect's picture) fills its frame-buffer at the canvas size,
    // with no crop, mirror or turn, and opacity 1. Null when the picture must be drawn. Drawn over transparent black, a 1:1
    // picture gives its own pixels whatever its alpha, so the caller may blit only into a target
    // that would otherwise have been cleared (the background bus).
    GLFramebufferObject* programBlitSource(const QSize& canvas, double opacity);
    GLFramebufferObject* previewBlitSource(const QSize& canvas);
    // True when program() (preview()) draws its source's whole picture over the whole canvas
    // at opacity 1 (its own size or scaled to it, the same shape): no crop, mirror or turn and
    // no effect running, so that picture scaled to the canvas is what it draws.
    bool programFillsCanvas(const QSize& canvas);
    bool previewFillsCanvas(const QSize& canvas);
    // True when program() draws anything this frame (a keyer on air or taking). Any thread for a
    // keyer; the background bus's on the processing thread (or under its frame lock).
    bool drawsProgram();

    // The take's length in seconds (the effect's speed); the effect is stretched to it ahead
    // of the take, at the next frame.
    void setTimeScale(double scale);
    double timeScale() const { return m_timeScale.load(); }
    // The project frame rate the take's seconds are counted in.
    void setFrameRate(double rate) { m_frameRate.store(rate); }

    // Audio thread: mode an IAudioMixBus::MixMode; anything else mixes nothing.
    MediaPreset* previewMixingAudio(unsigned char* buffer, int size, int mode);
    MediaPreset* programMixingAudio(unsigned char* buffer, int size, int mode);

signals:
    void transitionState(int bus, int state, bool immediate, qreal seconds);

private:
    bool effectOnProgram() const;
    // The end of a take on the processing thread: the effect stopped, the sources swapped,
    // the effect back at its start.
    void endTake(ITransition* effect);
    static GLFramebufferObject* oneToOne(Media* media, const QSize& canvas);
    static bool fillsCanvas(Media* media, const QSize& canvas);
    void virtualTextureUpdate(); // sources under m_mutex or owned by the caller
    void swapLocked(bool backwards);
    void setCrossFade(Media* outgoing, Media* incoming, ITransition* effect);
    bool qualifies(Media* media, int mode) const;

    // Written on the user-interface thread under m_frameLock and m_mutex.
    std::atomic<ITransition*> m_transition{nullptr};
    const int m_busIndex;
    QMutex* const m_frameLock;
    Media* m_preview = nullptr;
    Media* m_program = nullptr;
    std::atomic<double> m_timeScale{1.0};
    std::atomic<int> m_state{Idle};
    std::atomic<quint64> m_takeSteps{0};
    std::atomic<int> m_seekingActive{0};
    std::atomic<bool> m_needsVirtualUpdate{true};
    std::atomic<bool> m_previewVisible{false};
    QMutex m_mutex;
    std::atomic<int> m_startPending{0};
    std::atomic<double> m_frameRate{25.0};
    std::atomic<bool> m_preparePending{false};
    std::atomic<quint64> m_leverMoves{0};
    // Processing thread.
    bool m_leverPositionDrawn = false;
    quint64 m_leverDrawn = 0;
};
