#pragma once
// The real-time engine: three OpenGL contexts of one share group (the shared one for the
// user-interface thread, the processing one for the frame loop, the download one for the
// read-back side), the effect library, the texture manager, the pulse timer, the mix buses,
// the source registry and the neighbour managers. Each pulse renders one frame on the
// processing thread: sources update their textures, the buses are composed into the program,
// clean-program and preview mix frame-buffers, grab requests are served, views copy what they
// need, and the download thread is woken.
//
// One instance at a time (instance()). Construction, initialize, startRender, setInitialize and
// destruction run on the user-interface thread.

#include "libcommon/presets/ProjectPreset.h"
#include "libencoder/core/OutputFault.h"
#include "libingest/output/OutputInfo.h"
#include "libcommon/media/FrameBytes.h"
#include "libcommon/media/TimeStamp.h"
#include "libkinetengine/engine/FramePace.h"
#include "libkinetengine/engine/MixRecord.h"
#include "libkinetengine/engine/MixedFrame.h"
#include "libcommon/timing/IPulseTimerCallBack.h"
#include "libkinetengine/engine/EngineRules.h"
#include "libkinetengine/engine/Snapshot.h"
#include "libkinetengine/engine/StillLayers.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/engine/ThreadBodies.h"
#include "libkinetengine/gpu/OperationMode.h"

#include <QGLFormat>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QThread;
class AudioMixer;
class AudioMonitor;
class AudioRenderSDL;
class BusAudio;
class EngineAudioTargets;
class CefManager;
class CodecPreset;
class DeviceOutputManager;
class DownloadManager;
class LibEncoder;
class EngineContext;
class GfxTransition;
class IAudioRender;
class IVideoRender;
class ITransition;
class InitializeCallback;
class LibEffect;
class Media;
class MediaPreset;
class MediaRegistry;
class MonotonicClock;
class NdiManager;
class OutputDelay;
class PulseTimer;
class QGLContext;
class QGLWidget;
class QOpenGLContext;
class QPainter;
class RenderAnalysis;
class TextureManager;
class WebrtcManager;
class WorkerThread;
class GLFramebufferObject;

// How a recording or stream stops. Either way it ends at the call: on the engine's own pulse the
// frames drawn before it go in, those still on their way from the read-back too, and none drawn
// after it.
// Wait returns once the files are whole; InBackground returns at once and the outputs finish
// on a thread of their own (outputsFinished() follows), as the operator's stop does, so the
// window never waits for an encoder draining its queue.
enum class OutputStop { Wait, InBackground };

class KinetEngine : public QObject, public IPulseTimerCallBack, public IProcessingThread, public IDownloadThread {
    Q_OBJECT
public:
    explicit KinetEngine(QObject* parent = nullptr);
    ~KinetEngine() override;

    static KinetEngine* instance() { return m_instance.load(); }
    static QString moduleVersion();

    // Makes the contexts (sharing with widget's), reads the GPU facts into preset and the
    // engine's copy, and makes the effect library, textures, pulse timer and buses. slots are
    // the input-slot counts per texture kind of the live layout. False (logged critical) on
    // the first step that fails; whatever was made is freed by the destructor.
    bool initialize(ProjectPreset& preset, const QGLFormat& format, QGLWidget& widget,
                    const OperationMode& slotCounts = OperationMode());

    // Starts the processing and download threads (once) and the pulse half a second later,
    // unless the pulse is driven by hand (setManualPulse).
    void startRender();
    // A host that drives the frame clock itself (timerCallback()) turns the timed start off;
    // each of its frames then counts one period, unless it gives a pulse clock to count them by.
    void setManualPulse(bool manual) { m_manualPulse = manual; }
    // Clock of the pulse timer and of the frame loop's count of the periods that passed; set
    // before the pulse starts.
    void setPulseClock(const MonotonicClock* clock);
    // Starts the audio output's callbacks; -1 without an audio output.
    int startAudio();
    // The audio output's callback: userData is the engine; runs the audio mixer for one block.
    // blockMicros: the moment the block stands for (0: now).
    static void audioMixerCallback(void* userData, unsigned char* stream, int size, qint64 blockMicros = 0);

    // The pulse tick: wakes the processing thread; lost while a frame is still rendering.
    void timerCallback() override;
    void processingThread() override;
    void downloadThread() override;

    // Resets the fade, stores the running state and returns once no frame is in progress. The
    // frame clock starts afresh: the first frame drawn after it counts one period, however long
    // the engine stood (a project load).
    void setInitialize(int state);
    int isInitialize() const { return m_initialized.load(); }
    int isCanvasChinging() const { return m_canvasChanging.load(); }
    // The pulse timer's count of pulses so far; it goes on while a frame stands.
    qint64 pulses() const { return m_pulses.load(); }
    // Waits until the pulse count has reached count, at most timeoutMs; whether it has.
    bool waitForPulses(qint64 count, int timeoutMs) const;
    void outputVideoQueueSizeChange(int size);

    // Sources (through the registry).
    Media* createMedia(InitializeCallback* owner, MediaPreset& preset, bool reuse = true);
    void deleteMedia(InitializeCallback* owner, Media* media);
    void addMedia(Media* media);
    QList<Media*> mediaList() const;
    void addVideoRender(IVideoRender* render);
    void removeVideoRender(IVideoRender* render);
    void addAudioRender(IAudioRender* render);
    void removeAudioRender(IAudioRender* render);
    void removeAllRender();
    MediaRegistry* registry() const { return m_registry.get(); }

    // Buses; an index outside the list does nothing.
    QList<GfxTransition*> transitions() const;
    GfxTransition* transition(int bus) const;
    void setPreview(int bus, Media* media, bool visible);
    void setProgram(int bus, Media* media);
    bool containsPreview(int bus, Media* media) const;
    bool containsProgram(int bus, Media* media) const;
    bool containsPreview(Media* media) const;
    bool containsProgram(Media* media) const;
    void startProgram(int bus, bool cut);
    void seekingTransition(bool finish, int bus, double seconds, int percent);
    void seekingTransitionClear(int bus);
    // Takes every bus's effect off it, ending a take that plays (GfxTransition::releaseTransition),
    // before the effects are deleted (a project closing or loading).
    void clearTransition();
    // Takes effect off whichever bus holds it, as clearTransition does; false when none did.
    bool releaseTransition(ITransition* effect);
    // A fade to black or back over seconds. One that starts counts its time from this call: the
    // first frame drawn after it steps by the periods since the call, never by those that had
    // passed before it (a frame that began before the call shows the opacity it had).
    void fadeToBlack(bool toBlack, double seconds);
    double programOpacity() const { return m_programOpacity.load(); }
    bool isFading() const;
    int fadeFrames() const;

    // Grab requests, served by the next mixed frame.
    void snapshots(const QList<Snapshot>& requests);

    // Canvas change: the request copies preset and marks the change pending (wait: returns once
    // no frame is in progress); the frame loop applies it at the end of its next pass. A rebuild
    // that fails keeps the old canvas, its managers and settings, logs critical, emits
    // canvasChangeFailed() and frames go on.
    bool canvasChange(const ProjectPreset& preset, bool wait);
    bool canvasChange();
    int canvasChangeFailures() const { return m_canvasChangeFailures.load(); }

    // What runs outside the engine.
    bool isRecording() const;
    bool isStreaming() const;
    bool isExternal() const;
    bool isWebrtcStream() const;
    // The guest-call manager (made by initialize, owned by the engine).
    WebrtcManager* webrtcManager() const { return m_webrtcManager; }
    bool isOutputDelay() const;
    LibEncoder* libEncoder() const { return m_recordingEncoder; }
    LibEncoder* streamingEncoder() const { return m_streamingEncoder; }
    DeviceOutputManager* deviceOutputs() const { return m_deviceOutputs; }
    // The read-back managers: entry 0 NV12 for the encoders and peer bridge, entry 1 UYVY for
    // the device outputs and the output delay.
    QList<DownloadManager*> downloadManagers() const { return m_downloadManagers; }

    ProjectPreset* projectPreset() { return &m_projectPreset; }
    QOpenGLContext* offscreenContext() const;
    QOpenGLContext* sharedContext() const;
    QOpenGLContext* downloadContext() const;
    TextureManager* textureManager() const { return m_textureManager; }
    RenderAnalysis* renderAnalysis() const { return m_renderAnalysis; }
    // The canvas lock: the processing thread holds it for each whole frame, and every other thread
    // takes it to change what a frame draws (sources, buses, scenes, the canvas). The frame waits
    // for as long as another thread holds it, so only the change itself runs under it, never
    // anything slow: a file, decoder or network open, a source's close (which waits for its
    // threads), a file written, a thumbnail or picture drawn with its set-up and read-back, a
    // wait for another thread. What the change needs is made ready before the lock is taken and
    // what it lets go is closed after: prepare outside, swap under the lock (SourceSwap for the
    // sources, the studio's CanvasLock::afterRelease for what a change sets off).
    QMutex* canvasChangeMutex() { return &m_canvasChangeMutex; }
    QMutex* downloadMutex() { return &m_downloadMutex; }
    // Processing thread, inside a frame: a fenced read of a picture for a window (a scene's
    // copy for the studio's canvas) is not finished yet. Once the frame is
    // done the thread waits for the driver to finish it, outside every lock, and as soon as it
    // has (before the next frame, which would look at it anyway) has every source publish its
    // finished reads under the canvas lock (Media::publishReads) and, when one did, tells the
    // video renders (IVideoRender::picturesPublished): the window need not wait for a frame.
    void publishReadWhenDone();
    // Processing thread, inside a frame (canvas-change mutex held): a source published a
    // picture read for a window during the frame; the video renders hear it now
    // (IVideoRender::picturesPublished), not at the frame's end.
    void tellPicturesPublished();
    // Called on the download thread before each pass that collects read-back frames, before it
    // takes the download mutex (tests hold a pass there: the download thread comes late while
    // nothing else waits for it); empty clears it, once a call under way has returned.
    void setDownloadPassHook(std::function<void()> hook);
    LibEffect* libEffect() const { return m_libEffect; }
    AudioMonitor* previewMonitor() const { return m_previewMonitor; }
    AudioMixer* audioMixer() const { return m_audioMixer; }
    AudioRenderSDL* audioOutput() const { return m_audioOutput; }
    QStringList audioDevices() const;
    AudioMonitor* programMonitor() const { return m_programMonitor; }
    const QGLFormat& glFormat() const { return m_glFormat; }
    QGLWidget* sharedWidget() const { return m_sharedWidget; }
    PulseTimer* pulseTimer() const { return m_pulseTimer; }
    OutputDelay* outputDelay() const { return m_outputDelay; }
    unsigned int pulsePeriod() const { return m_pulsePeriod; }
    int samples() const { return m_samples; }
    int effectLevel() const { return m_effectLevel; }
    const TimeStamp& frameStamp() const { return m_frameStamp; }
    qint64 framesRendered() const { return m_framesRendered.load(); }
    // Whether what the engine makes ahead of an output's first start (the program's read-back
    // at the project's size, prepareProgramAhead) is made, or found nothing to make: a start
    // from then on takes the first frame drawn after it (any thread).
    bool outputsPreparedAhead();
    // The longest a frame waited for canvasChangeMutex(), which another thread held, since the
    // last call (microseconds); the call starts the next count. A frame waits on whatever holds
    // the canvas: a change of it, a view's paint of a scene it draws.
    qint64 takeLongestCanvasWait() { return m_longestCanvasWait.exchange(0); }
    // Frames whose mix ran. While nothing the mix draws from changes (the sources on the buses
    // and their pictures, the take, the fade, what the readers need: MixRecord), the mix
    // frame-buffers keep the picture of the frame that mixed it and this count stands still
    // (views need not show the picture again); frames go on being counted by framesRendered
    // and dispatched, and the outputs read the held picture every frame.
    qint64 framesMixed() const { return m_framesMixed.load(); }
    // The last frame whose mix ran, with the buses' state it was begun and done on (its count
    // is framesMixed() as it was mixed; 0 before the first). Any thread: the views judge a
    // change on the buses by the frame they show, not by the buses as they see them.
    MixedFrame lastMixedFrame() const;
    // Times the preview mix frame-buffer was drawn again: a blank preview is drawn once, so a
    // view of the preview need not show it again while this stands still.
    qint64 previewMixes() const { return m_previewMixes.load(); }
    // Frames whose read-backs and outputs the download thread has handed out.
    qint64 framesDispatched() const { return m_framesDispatched.load(); }
    // Frames whose encoder pictures were the program source's decoded picture itself (the
    // direct road: one source filling the canvas 1:1 with nothing drawn over it, on the
    // software renderer), read back from no frame-buffer.
    qint64 framesDirect() const { return m_framesDirect.load(); }
    // The direct road is on unless switched off (to compare the two roads); any thread, from
    // the next frame.
    void setDirectRoad(bool enabled) { m_directRoad.store(enabled); }
    bool directRoad() const { return m_directRoad.load(); }
    // The source standing for the program (the preview) on the last frame, or null. On the
    // software renderer, while that mix would be one source filling the canvas with nothing
    // over it (the program: on the direct road) and every reader of it is a view saying
    // IVideoRender::MixFromSource, the mix is not drawn and those views draw this source's
    // texture, its whole picture scaled to their tile: the picture the mix would give. Read and
    // drawn under canvasChangeMutex(); the source's deletion clears them.
    // Views saying MixFromSource draw programSource() in the place of the switched-off output
    // delay as well, whose live picture is the program's.
    Media* programSource() const { return m_programSource.load(); }
    Media* previewSource() const { return m_previewSource.load(); }
    // The keyers' still pictures over programSource() on the last frame, the lowest first (as
    // the mix draws the keyers), into layers (at most max); how many. While the program is a
    // lone source with graphics layers keyed over it on the direct road, each layer a picture
    // of the canvas's size drawn 1:1 (no crop, mirror, turn or effect), the views draw them
    // over the source's picture, each as premultiplied colour: the picture the mix would give.
    // covers, when given, takes the part of the canvas each layer's picture covers (canvas
    // pixels from the top left; nothing shows outside it), or an empty rectangle where that is
    // not known (the whole picture is drawn then). None while programSource() is null. Read and
    // drawn under canvasChangeMutex().
    int programLayers(Media** layers, int max, QRect* covers = nullptr) const;
    static constexpr int kLayersMax = 8;
    // The mix frame-buffer that holds the last mixed program (what read-back slot 0 reads): 0,
    // or 1 (the clean program) while no keyer is on air and no view reads frame-buffer 0.
    int programFramebuffer() const { return m_programFramebuffer.load(); }
    // The program's picture on the CPU for views saying IVideoRender::ProgramBytes, from their
    // mixing() inside the frame: the lone program source's picture sampled to the size they
    // asked (its size, and its stamp: a stamp of TextureManager's, new for each picture), where
    // the program mixed last (and the clean program) was that source alone; null where it was
    // not, or where the source gave none (the view reads the mix). Processing thread.
    FrameBytes programBytes(QSize* size, quint64* stamp) const;
    bool isFrameMixed() const { return m_frameMixed.load() != 0; }
    bool hasProcessingThread() const { return m_processingThread != nullptr; }
    bool hasDownloadThread() const { return m_downloadThread != nullptr; }

    // Where pictures are converted: chosen at initialize() from the GL renderer (CPU for a
    // software rasteriser); takes effect from the next frame. Any thread.
    void setConversionPath(ConversionPath path);
    ConversionPath conversionPath() const;

    // Written by the program: true renders bus 0 only.
    std::atomic<bool> studioMode{false};

public slots:
    void startPulse();
    bool startOutput(const QList<OutputInfo>& outputInfos);
    bool stopOutput();
    void addRecordingProfile(CodecPreset* codecPreset);
    bool startRecording();
    bool stopRecording(OutputStop how = OutputStop::Wait);
    void addStreamingProfile(CodecPreset* codecPreset);
    bool startStreaming();
    bool stopStreaming(OutputStop how = OutputStop::Wait);

public:
    // A recording or stream stopped in the background still finishes its files.
    bool isFinishingOutputs() const { return !m_finishing.empty(); }

signals:
    // The last recording or stream stopped in the background has finished its files.
    void outputsFinished();
    void recordingResult(int result);
    void streamingResult(int result);
    // One entry of the recording (resp. streaming) failed to start or stopped; the others run on.
    void recordingFault(const OutputFault& fault);
    void streamingFault(const OutputFault& fault);
    // One entry of the recording that ran to the stop has closed its file (on the thread that
    // finishes it): what the file holds, as a fault of kind None.
    void recordingClosed(const OutputFault& closed);
    // One entry (its place among the profiles added, from 0) of the recording (resp. streaming)
    // runs: with the start, or later for a stream that was still connecting.
    void recordingEntryStarted(int entry);
    void streamingEntryStarted(int entry);
    void transitionState(int bus, int state, bool immediate, qreal seconds);
    void grabChanged(Snapshot snapshot, QImage image);
    void canvasChangeFailed();

private:
    void renderFrame();
    // The sources' new pictures of this frame into their textures.
    void updateInputs();
    // A new picture in media's texture, counted on the source and on the texture.
    static void notePicture(Media* media);
    // The positions of the effects the T-bar holds, drawn ahead of the frame's record when that
    // gives the same pictures (GfxTransition::drawLeverPosition).
    void drawLeverPositions(bool studio);
    // The buses' effects just set, or given new sources or lengths, draw their first picture
    // (GfxTransition::prepareTransition) before any bus's effect draws this frame's.
    void prepareTransitions(const QList<GfxTransition*>& buses);
    // True when this frame's mix would give what the last mix left in the mix frame-buffers:
    // nothing the mix draws from changed (MixRecord). Takes this frame's record.
    bool stillFrame(bool studio);
    // The switched-off output delay's picture: the last program picture (see OutputDelay).
    void updateDelayLive();
    // The fade's step for this frame: the program opacity for the mix and the sound; black
    // tells whether the picture is covered with black (a fade to black) rather than made
    // transparent (the start's fade-in).
    double stepFade(bool* black = nullptr);
    void renderMixBuses();
    void renderStudioBus();
    void serveSnapshots(GLFramebufferObject* const* sources, int count);
    void markMixed();
    // What this frame's consumers read besides the program (views, snapshots, read-backs).
    struct FrameNeeds {
        bool preview = true;     // mix frame-buffer 2
        bool program = true;     // mix frame-buffer 0 even while no keyer is on air
        bool delaySource = true; // the output delay's own picture while the delay is off
        bool delayMix = true;    // the same for a bus or a reader that cannot take programSource()
        bool programMix = true;  // mix frame-buffer 0 or 1 for a reader that cannot take programSource()
        bool previewMix = true;  // mix frame-buffer 2 for a reader that cannot take previewSource()
        bool everyFrame = true;  // a view shows each frame's picture (IVideoRender::EveryFrame)
        // The largest size at which the views that draw sources' textures draw them
        // (IVideoRender::sourceDrawSize); invalid where one of them gives no bound.
        QSize sourceDrawSize;
        // The largest size at which views take the program on the CPU this frame
        // (IVideoRender::ProgramBytes); invalid: none asks.
        QSize programBytesSize;
    };
    FrameNeeds frameNeeds();
    // The direct road, chosen before the sources decode: the program source whose decoded
    // picture goes to the encoders as it is this frame, or null; its texture is still drawn
    // (WithTexture) while a view, the preview or a reader of a program mix shows it. Every other
    // source's texture is told to take nothing.
    Media* chooseDirect();
    bool directCandidate(Media* media, bool& textureWanted, bool& viewsOnly, std::vector<Media*>& layers);
    // Whether media is the background bus's program at rest, a source's own picture (no scene,
    // ticker or sound file; no effect) filling the canvas, with no fade: all the mix would draw
    // of it is that picture (keyers over it aside).
    bool aloneOnProgram(Media* media);
    // The size of the monitors' picture the direct road's source takes in place of its texture
    // this frame (GLTexture::setMonitorSize), for views alone drawing it well below its size;
    // empty when the texture is to take the whole picture (another reader may draw it: a
    // projector, the slot's settings preview, a scene, the output delay's copy).
    QSize monitorSize(Media* media, bool viewsOnly) const;
    // The program's picture on the CPU: before the sources decode, the program source told to
    // sample its picture for views that take it so (GLTexture::setBytesSize), while it is the
    // lone program, filling the canvas with nothing over it; every other source told to take
    // none. After the mix, the frame's program bytes where the program drawn was that source
    // alone.
    void chooseProgramBytes();
    Media* programBytesCandidate();
    void keepProgramBytes();
    // The keyer's program as a still layer the direct road lays over the program on the CPU: its
    // source's picture at the canvas size drawn 1:1 at rest, not live, with no effect, not
    // moving; null otherwise.
    Media* stillLayer(GfxTransition* keyer, const QSize& canvas);
    void setProgramLayers(const std::vector<Media*>& layers);
    // The source standing for the preview mix this frame (see previewSource()), or null; taken
    // once at the start of each frame into m_previewStanding.
    Media* previewStandIn(const QSize& canvas);
    // Whether some consumer reads the program back this frame, every such read being the
    // encoders' NV12 at the canvas size (what a decoded picture can stand for).
    // clean, when given, is set when the clean program is read back as well.
    bool programReadbacksDirect(bool* clean = nullptr);
    // The frame's hand-over to the read-back side, through the two read-back managers (nothing
    // without both). requestReadbacks, at the end of a frame on the processing thread: the mix
    // pictures the output delay, the device outputs, the encoders and the guest calls want are
    // queued for read-back at the sizes and formats they ask. dispatchFrames, on the download
    // thread: the read-back frames of the oldest frame waiting go to those consumers (those
    // nobody takes any more go), then every view hears mixingFinished and framesDispatched
    // counts on. It returns whether the read-backs of a later frame wait too: a download
    // thread that came late hands out every frame drawn meanwhile, one pass each, in turn.
    void requestReadbacks();
    bool dispatchFrames();
    void runDownloadPassHook();
    // The oldest frame whose read-backs wait to be handed out, all of its requests made
    // (download thread, under the download mutex), or -1 where none waits or the read-backs do
    // not tell their frames.
    qint64 oldestReadbackFrame();
    // The oldest frame any of whose read-backs waits, its requests all made or not; -1: none.
    qint64 oldestWaitingFrame();
    // After a pass (download thread, under the download mutex): the frames up to which every
    // read-back asked for has been handed out, asked the last frame that had asked for all of
    // them as the pass began; those waiting for it are woken.
    void noteHandedOut(qint64 asked);
    // Waits (holding no lock of the engine's) until the read-backs of frame and those before it
    // have been handed out, for at most ms; false when they were not (or the download thread
    // ended first).
    bool waitForHandedOut(qint64 frame, int ms);
    // One read-back a frame asks for: of the reader's slot, at size and format, from the mix
    // frame-buffer of framebuffer's size, read at target's size.
    struct ReadbackRequest {
        int reader = 0;
        int slot = 0;
        QSize framebuffer;
        QSize size;
        int format = 0;
        QSize target;
    };
    // The read-backs requestReadbacks would ask for with the facade starting taking frames as
    // well, each reader's slot at the last request of it, the one read (under the frame lock):
    // as its profiles tell (before its outputs are made) or as its outputs ask.
    std::vector<ReadbackRequest> readbackPlan(LibEncoder* starting, bool byProfiles);
    // What an output's first frames would do only because the output is new to the engine is
    // done before it takes them (see OutputPreparation.cpp), so the first frames of the first
    // recording of a run cost what a later one's do. At the start (user-interface thread, on
    // the engine's own pulse), prepareAhead has the preparation thread make ready what the
    // output's profiles tell while its outputs open, and the output calls prepareOutput on its
    // worker once they are open (LibEncoder's BeforeTaking), which waits for that and makes
    // ready what its outputs ask beyond it. Each returns once done, once stopped() or after
    // kPreparationMs with no frame meanwhile (the first frames then make the read-backs as they
    // ask for them). prepareBeforeTaking, before the start, sets the output's hooks and holds
    // its taking (the gate returned; null where nothing is held); the processing thread lets
    // the start go at the first frame whose read-backs are made (letHeldStartsGo, in the frame,
    // before it asks for them), having them made after a frame that finds them missing once the
    // download thread has made the pack buffers they read into (stockSpare).
    std::shared_ptr<std::atomic<bool>> prepareBeforeTaking(LibEncoder* encoder);
    void prepareAhead(LibEncoder* encoder, const std::shared_ptr<std::atomic<bool>>& gate);
    // A plan left to the preparation thread, with the start it holds until it is made ready.
    void leaveAhead(std::vector<ReadbackRequest> plan, const std::shared_ptr<std::atomic<bool>>& gate);
    // Processing thread, in a frame on the engine's own pulse, once for the read-back managers
    // of each canvas: where nothing reads the program back yet, the read-back a recording or a
    // stream of the program at the project's size asks for is left to the preparation thread,
    // with its pack buffers, ring and pictures' pool, as an output's start leaves what its
    // profiles tell. So the first start of a run finds made what a later one finds left by the
    // one before, and takes the first frame drawn after the click.
    void prepareProgramAhead();
    // That read-back, or none where something reads the program back already (under the frame
    // lock).
    std::vector<ReadbackRequest> programPlanAhead();
    void letHeldStartsGo();
    void prepareOutput(LibEncoder* encoder, const std::function<bool()>& stopped);
    // Waits for what prepareBeforeTaking left to the preparation thread: false when stopped()
    // meanwhile.
    bool awaitPreparationsAhead(const std::function<bool()>& stopped);
    // The read-backs of plan not yet made, made by the processing thread between two frames and
    // outside the frame lock, with the pack buffers they read into made first by the download
    // thread, the pages they write made ready, and the memory of the pictures they hand stocked
    // (a preparing thread, never a frame's).
    void makeReady(const std::vector<ReadbackRequest>& plan, const std::function<bool()>& stopped);
    // Download thread, between its passes: makes one spare pack buffer that a read-back of a
    // plan makeReady left it lacks, on the download context with no lock held (a pack buffer
    // costs tens of milliseconds on a loaded software rasteriser, which the processing thread
    // would otherwise spend at an output's first start), and hands it to the read-back under
    // the download mutex. The first spare of each read-back of a plan comes before the rest,
    // and makeReady is told once they are made. False when none was left to make.
    bool stockSpare();
    // The pictures' pool stocked for what plan's read-backs hand to the encoders.
    static void stockPictures(const std::vector<ReadbackRequest>& plan);
    // The preparation thread's body: the plans prepareBeforeTaking left it.
    void preparationLoop();
    void endPreparations();
    // Processing thread, after a frame and outside its lock: the read-backs asked for by
    // makeReady are made, and it is told.
    void servePreparations();
    // After a frame that left a read for a window unfinished (publishReadWhenDone): waits
    // outside every lock for the driver to finish it or for the next pulse, whichever comes
    // first (no wait when a pulse came since framePulses), and publishes it once finished. True
    // when a pulse came while it waited.
    bool publishFinishedRead(qint64 framePulses);
    QList<IVideoRender*> videoRenders() const;
    void doneCurrentProcessing();
    // The steps of initialize, in its order. Each that can fail says why in the log and returns
    // false; those after the contexts run with the processing context current, until the buses
    // are made.
    bool checkCanvas(const ProjectPreset& preset);
    // The shared, processing and download contexts in the widget's share group; leaves the
    // processing one current.
    bool createContexts(const QGLFormat& format, QGLWidget& widget);
    // Vendor, renderer, texture limit and samples into the caller's preset and the engine's copy
    // of it; chooses the conversion path.
    void readGpuFacts(ProjectPreset& preset);
    // The effect library, the texture manager with its mix buffers, and the read-back managers.
    bool initializeGraphics(int gpuVendor, const OperationMode& slotCounts);
    void clearMixBuffers();
    void startPulseTimer();
    // The mix buses: bus 0 and one per keyer.
    void createBuses();
    // The audio mixer on the buses, the browser manager and the sound output.
    bool initializeAudio();
    // The NDI manager, the output delay and the guest-call manager.
    void createOutputs();
    void startFrameStamp();
    // Two new read-back managers (NV12, UYVY) for the engine preset's canvas; empty on failure.
    QList<DownloadManager*> makeDownloadManagers();
    // Takes an encoder or the device outputs out of use (under the frame, download and audio
    // locks) and deletes it; used by the stops and the destructor.
    void releaseEncoder(LibEncoder*& encoder, bool recording);
    // Takes an encoder out of use as above, without deleting it. With drawnThrough given, the
    // stopped encoder goes on being handed the frames drawn before the stop that are still on
    // their way from the read-back (the ending encoders), and drawnThrough takes the last frame
    // drawn by then.
    LibEncoder* detachEncoder(LibEncoder*& encoder, bool recording, qint64* drawnThrough = nullptr);
    // Stops an encoder as OutputStop says.
    void stopEncoder(LibEncoder*& encoder, bool recording, OutputStop how);
    // The end of a stopped encoder, on the thread that finishes it: the frames drawn up to
    // drawnThrough (-1: none) waited for from the read-back, at most kEndingReadbackMs, then the
    // taking ended, the files finished, and the encoder taken off the ending encoders.
    void finishStopped(LibEncoder* encoder, qint64 drawnThrough);
    // Waits for the encoders stopped in the background and deletes them.
    void waitForFinishingOutputs();
    void releaseDeviceOutputs();

    static std::atomic<KinetEngine*> m_instance;

    PulseTimer* m_pulseTimer = nullptr;
    WorkerThread* m_processingThread = nullptr;
    WorkerThread* m_downloadThread = nullptr;
    EngineContext* m_processingContext = nullptr;
    EngineContext* m_downloadContext = nullptr;
    EngineContext* m_sharedContext = nullptr;
    QMutex m_canvasChangeMutex{QMutex::Recursive};
    mutable QMutex m_transitionsMutex{QMutex::Recursive};
    QMutex m_downloadMutex{QMutex::Recursive};
    // Set by the frame loop for every mixed frame and taken by the download thread, so a frame
    // finished while the thread was still busy with the previous one is dispatched right after
    // it rather than waiting for the next frame's wake.
    std::atomic<bool> m_downloadPending{false};
    // The last frame whose read-backs are all asked for (processing thread, read by the
    // download thread): a frame's read-backs are handed out together once it has made them all.
    std::atomic<qint64> m_readbacksAsked{-1};
    // The fence put after a read for a window that was not finished in its frame, until it has
    // passed (publishReadWhenDone); the processing thread's alone, made and deleted in its
    // context.
    void* m_windowReadFence = nullptr;
    TextureManager* m_textureManager = nullptr;
    ProjectPreset m_projectPreset;
    QList<GfxTransition*> m_transitions;
    std::unique_ptr<MediaRegistry> m_registry;
    LibEffect* m_libEffect = nullptr;
    QGLFormat m_glFormat;
    QGLWidget* m_sharedWidget = nullptr;
    RenderAnalysis* m_renderAnalysis = nullptr;
    AudioMonitor* m_previewMonitor = nullptr;
    AudioMonitor* m_programMonitor = nullptr;
    AudioRenderSDL* m_audioOutput = nullptr;
    AudioMixer* m_audioMixer = nullptr;
    EngineAudioTargets* m_audioTargets = nullptr;
    QList<BusAudio*> m_busAudio;

    // Fade state: written by the user-interface thread (fadeToBlack, setInitialize) and the
    // frame loop under m_fadeMutex; the opacity is read by the audio side without a lock.
    mutable QMutex m_fadeMutex;
    EngineRules::Fade m_fade;
    // When the fade that starts (a fade to black or back, or the start's fade-in) was asked for,
    // on the frame clock (microseconds); -1 once a frame drawn after the request has taken it.
    // Under m_fadeMutex.
    qint64 m_fadeAskedMicros = -1;
    std::atomic<double> m_programOpacity{1.0};

    std::atomic<int> m_initialized{0};
    std::atomic<int> m_frameMixed{0};
    std::atomic<int> m_canvasChanging{0};
    std::atomic<qint64> m_framesRendered{0};
    std::atomic<qint64> m_longestCanvasWait{0};
    std::atomic<qint64> m_framesDispatched{0};
    std::atomic<qint64> m_framesMixed{0};
    // Processing thread: the buses' signature as the frame being drawn began.
    quint64 m_frameBuses = 0;
    // The last mixed frame, its count and buses' state together: written by the processing
    // thread, read by the views; a leaf lock.
    mutable QMutex m_mixedFrameMutex;
    MixedFrame m_mixedFrame{0, 0, 0};
    std::atomic<qint64> m_previewMixes{0};
    // Processing thread: the mix frame-buffers hold the mix of m_lastMix; cleared by a canvas
    // change, setInitialize and a source leaving the buses.
    bool m_stillMixed = false;
    MixRecord m_lastMix;
    // Processing thread, for the frame being mixed: its program (its preview) comes out as the
    // last mixed frame's, which the mix frame-buffers hold.
    bool m_programAsLast = false;
    bool m_previewAsLast = false;
    // Processing thread: this frame's record, and whether it has one (see MixRecord).
    MixRecord m_frameRecord;
    bool m_frameRecorded = false;
    // Processing thread: this frame's program fade, stepped once a frame.
    double m_frameOpacity = 1.0;
    bool m_frameBlack = false;
    // Processing thread: the switched-off output delay holds the program from before the last
    // mix (it copies the program ahead of the mix).
    bool m_delayLiveBehind = false;
    // Processing thread: the preview mix frame-buffers hold the blank preview already.
    bool m_previewBlank = false;
    std::atomic<int> m_programFramebuffer{0};
    FrameNeeds m_frameNeeds; // processing thread
    // Processing thread: the source of this frame's direct road, and whether its picture was
    // taken (the encoders get it in place of the read-back) and its texture left out.
    Media* m_directMedia = nullptr;
    // The keyers' still layers laid over the direct road's picture this frame, the lowest first.
    std::vector<Media*> m_directLayers;
    StillLayers m_stillLayers;
    Media* m_previewStanding = nullptr;
    bool m_directFrame = false;
    bool m_directOnly = false;
    // Processing thread: the source told to sample its picture for the views that take the
    // program on the CPU this frame, and the program's bytes of the last frame mixed.
    Media* m_bytesMedia = nullptr;
    FrameBytes m_programBytes;
    QSize m_programBytesSize;
    quint64 m_programBytesStamp = 0;
    // Processing thread: the direct road stood for this frame's program, which was not drawn:
    // the program's frame-buffers (0 and 1) hold the picture of the last frame that drew it.
    bool m_programUndrawn = false;
    std::atomic<qint64> m_framesDirect{0};
    std::atomic<bool> m_directRoad{true};
    std::atomic<Media*> m_programSource{nullptr};
    std::atomic<Media*> m_programLayers[kLayersMax] = {};
    QRect m_programLayerCovers[kLayersMax]; // under the canvas-change mutex
    std::atomic<Media*> m_previewSource{nullptr};
    QList<Snapshot> m_snapshotRequests;
    CefManager* m_cefManager = nullptr;
    NdiManager* m_ndiManager = nullptr;
    TimeStamp m_frameStamp;
    // Run before each download pass takes the download mutex, under a leaf mutex of its own,
    // so that a test's hold of the pass holds nothing another thread waits for.
    std::mutex m_downloadPassHookMutex;
    std::function<void()> m_downloadPassHook; // under m_downloadPassHookMutex
    FramePace m_framePace; // processing thread
    // Drawing resumes after a pause (setInitialize, the pulse started or restarted): the next
    // frame's count of periods starts afresh. Set by any thread, taken by the frame loop.
    std::atomic<bool> m_framePaceRestart{false};
    std::atomic<qint64> m_pulses{0}; // the last pulse's count (timerCallback)
    // Told at each pulse, for those waiting for a count (waitForPulses).
    mutable std::mutex m_pulseMutex;
    mutable std::condition_variable m_pulseWake;
    OutputDelay* m_outputDelay = nullptr;
    WebrtcManager* m_webrtcManager = nullptr;

    unsigned int m_pulsePeriod = 0;
    int m_samples = 0;
    int m_effectLevel = 0;
    bool m_manualPulse = false;
    const MonotonicClock* m_pulseClock = nullptr;

    QList<DownloadManager*> m_downloadManagers;
    DeviceOutputManager* m_deviceOutputs = nullptr;
    LibEncoder* m_recordingEncoder = nullptr;
    LibEncoder* m_streamingEncoder = nullptr;
    // Encoders stopped in the background, each with the thread that finishes it.
    struct FinishingOutput {
        LibEncoder* encoder;
        QThread* thread;
    };
    std::vector<FinishingOutput> m_finishing;
    // Encoders whose stop came, still handed the frames drawn before it that were on their way
    // from the read-back (under the download mutex), each until its finishing thread ends it.
    std::vector<LibEncoder*> m_endingEncoders;
    // The longest a stop's end waits for the read-backs of the frames drawn before it: a
    // read-back that does not come by then is a period the file makes up from its last picture.
    static constexpr int kEndingReadbackMs = 1000;
    // The frames whose read-backs have all been handed out, up to this one (download thread),
    // told through a condition of a leaf mutex; and whether the download thread has ended.
    std::atomic<qint64> m_handedOutThrough{-1};
    std::mutex m_handedOutMutex;
    std::condition_variable m_handedOut;
    std::atomic<bool> m_downloadEnded{false};
    // The outputs' preparations: the read-backs asked for, made after a frame, and the plans the
    // preparation thread makes ready. Its mutex is a leaf: nothing else is taken under it.
    static constexpr int kPreparationMs = 1000;
    // The longest a preparation waits for the download thread's spare pack buffers before the
    // processing thread makes the first itself, as a frame that finds none spare does: a
    // download thread held up by its receivers does not hold up a start for long.
    static constexpr int kStockMs = 300;
    struct Preparations {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<ReadbackRequest> pending; // asked for, not yet made
        // the starts held until the read-backs pending are made (LibEncoder::holdTaking)
        std::vector<std::shared_ptr<std::atomic<bool>>> gates;
        // the starts held until the processing thread finds their read-backs made
        std::vector<std::pair<LibEncoder*, std::shared_ptr<std::atomic<bool>>>> held;
        unsigned long long asked = 0;         // read-backs asked for
        unsigned long long done = 0;          // of those, the ones made
        // the memory the read-backs made write their frames into, whose pages are made ready
        std::vector<std::pair<void*, size_t>> fresh;
        // plans left to the preparation thread, each with the start it holds until it is done
        std::vector<std::pair<std::vector<ReadbackRequest>, std::shared_ptr<std::atomic<bool>>>> ahead;
        unsigned long long aheadLeft = 0;                // plans left to it
        unsigned long long aheadDone = 0;                // of those, the ones made ready
        // The spare pack buffers asked of the download thread for plans' read-backs, how many
        // are left to make for each, and the plans that asked (the first spare of every
        // read-back of the ones served is made, or found not needed).
        struct Stock {
            ReadbackRequest request;
            int left = 0;
            bool first = true; // the read-back's first spare is still to make
            unsigned long long ticket = 0;
        };
        std::vector<Stock> stock;
        unsigned long long stockAsked = 0;
        unsigned long long stockServed = 0;
        bool ending = false;
        std::thread thread; // started by the first plan left to it, ended with the engine
    };
    Preparations m_preparations;
    // The program's read-back was left to the preparation thread for these read-back managers
    // (set by the processing thread, cleared with a canvas change that remakes them).
    std::atomic<bool> m_programAheadAsked{false};
    // The settings before a pending canvas change, put back when its rebuild fails.
    ProjectPreset m_canvasPrevious;
    OperationMode m_slotCounts; // input-slot counts of initialize, used again by every rebuild
    std::atomic<int> m_canvasChangeFailures{0};
};
