#pragma once
// One input slot (a camera, clip, still, M/E or audio slot): a stable engine source that the
// engine's input list, the buses, the studio library and the panels keep for the whole run,
// over the engine source that currently plays in it. It forwards the source operations to that
// source, is the owner token under which the source is made and released, listens to its play
// status (position on the browser slider, what happens at the end of a clip), keeps the slot's
// title, its PTZ settings and a kept preset, and stores its camera, PTZ and effect settings in
// the project document.
//
// Threads: the user-interface thread, except the owner and play-status callbacks, which the
// engine and the sources call from their own threads; each of those is carried to the
// user-interface thread by a queued call guarded by the slot's lifetime, in the order the
// source reported them. The current source is swapped under the engine's canvas-change mutex
// and read by the forwarding operations without a lock.
//
// A clip's end is told by several threads, at once and again (the audio thread, the decoding
// thread, the demuxer's repeats while the file stays at its end): the first end-of-play call
// after a play takes the end, leaves the source's list from inside its call (which waits for
// no other call) and queues the one reaction; the others find the end taken. A play re-arms
// it once no end-of-play call of the play before is under way (its removal from the source's
// list, made outside any call, waits for them). The pause, the stop and the release wait for
// them too, so the slot's teardown waits for every call into it.

#include "libcamctl/link/PtzControl.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/SourceCallbacks.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <atomic>

class QSlider;
class RangeSlider;

class MediaGroup : public QObject, public Media, public InitializeCallback, public IPlayStatusCallback {
    Q_OBJECT
public:
    // A non-null media is only stored as the current source, without any registration.
    MediaGroup(int layoutType, int layoutIndex, Media* media);
    ~MediaGroup() override;

    // Owner callbacks (from the engine's threads).
    void initializeCallback() override;
    void textureCreated(Media* media) override;
    void formatChanged(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override;
    void connectionChanged(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override;
    int layoutType() override { return m_layoutType; }
    int layoutIndex() override { return m_layoutIndex; }

    // Forwarded to the current source; an empty slot answers with the defaults.
    bool loadMedia(bool load) override;
    void loadFinished() override;
    void play(bool reverse) override;
    void pause() override;
    void stop() override;
    void setSeekTime(double seconds) override;
    void setSeekFrame(int frame, bool accurate, bool clear) override;
    void setMarkIn(double seconds) override;
    void setMarkOut(double seconds) override;
    int volume() const override;
    void setVolume(int volume) override;
    bool enableVideoDelay() override;
    bool enableAudioDelay() override;
    void setVideoDelay(int ms) override;
    void setAudioDelay(int ms) override;
    double duration() const override;
    void setDuration(double seconds) override;
    int playState() const override;
    bool enableAudio() const override;
    bool enableVideo() const override;
    GLTexture* texture() override;
    unsigned char* audioBuffer() override;
    // The current source, or null.
    Media* media() const { return m_media.load(std::memory_order_acquire); }
    // The current source's own settings record, or null.
    MediaPreset* mediaPreset() override;
    void addPlayStatusCallback(IPlayStatusCallback* callback) override;
    void removePlayStatusCallback(IPlayStatusCallback* callback) override;
    void formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override;
    void externalAudioChange(const MediaModel::AudioDevice& audio) override;
    const QRect& boundingRect() const override;
    void setBoundingRect(int x, int y, int w, int h) override;
    const QRect& crop() const override;
    void setCrop(const QRect& margins) override;
    const QRect& renderCropRect() const override;
    bool flip() override;
    void setFlip(bool flip) override;
    int rotate() override;
    void setRotate(int rotate) override;
    QPixmap snapshot(const QSize& size) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void presetChange() override;
    QList<EffectModel>& effectModels() override;
    bool enableChromakey() const override;
    bool enableAudioMixing() const override;
    bool enableAudioHeadphone() const override;
    bool enableForceOutput() const override;
    AudioMonitor* audioMonitor() const override;
    // A slot has no picture of its own: the views ask its source.
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }
    bool isSupportPtz() const override;
    void ptzCommand(const PtzCommand& command) override;
    void ecodingStatus(IEncoder*, EncoderResult) override {}
    bool isSupportRecording() override;
    bool isRecording() override;
    bool startRecording(CodecPreset* preset) override;
    void stopRecording() override;

    // Play-status callbacks (from the source's playback threads).
    void positionCallback(double seconds, bool atEnd) override;
    void endPlayCallback() override;
    // Run at the start of each end-of-play call, on the thread that makes it; null (nothing)
    // but in tests, which hold the call there to widen the gap between the threads that tell
    // one end.
    using EndPlayHook = void (*)();
    static void setEndPlayHook(EndPlayHook hook);
    // How many ends of play the slot has acted on (user-interface thread).
    int playEnds() const { return m_playEnds; }

    // Puts a new source into the slot, or empties it with null. User-interface thread.
    void setMedia(Media* media);
    // A new clip or still source made for the slot that it takes once its texture exists
    // (createMedia); an earlier one still waiting is given back. Emptying the slot gives back
    // the waiting one too.
    void setPendingMedia(Media* media);
    Media* pendingMedia() const { return m_pending; }

    // The slot's control values: "[MEDIA] PLAY" (false when missing); AUTOPLAY, AUTOPAUSE,
    // PLAYLIST and REPEAT (true when missing); AUTOTRANSITION (false when missing).
    bool isPlay() const;
    bool isAutoPlay() const;
    bool isAutoPause() const;
    bool isMultiPlay() const;
    bool isLoopPlay() const;
    bool isAutoTransition() const;
    bool isEndPlaying() const { return m_endPlaying.load(); }
    void setEndPlaying(bool ended) { m_endPlaying.store(ended); }
    // Plays (non-zero) or pauses (zero) the slot; a pause of a clip may cue it to its mark-in.
    void setPlay(int play);
    // Tells the current source whether it loops by itself: REPEAT on for a single clip
    // (PLAYLIST off, or a list of one item). A clip that loops so never ends its play; one
    // that does not ends it, and the end-of-play rules decide what comes next. Told at each
    // play, at a change of REPEAT or PLAYLIST and with each position report (a list that grew
    // or shrank while the clip played).
    void updateRepeat();

    // The slot's PTZ link settings; write stores them in the project's "PTZ" object.
    const PtzSettings& ptzSetting() const { return m_ptz; }
    void setPtzSetting(const PtzSettings& settings, bool write);
    void ptzWrite();

    // The slot's entry of the project's "CAMERA" object for the preset's kind; null removes
    // it (and the slot's effect settings).
    void saveCameraSetting(MediaPreset* preset);
    // The current source's effects, crop, marks, flip, rotation, deinterlacing and delays in
    // the project's "MEDIA_EFFECT" object, under the slot and the source's path.
    void saveEffectSetting();

    // The title shown on the slot's tile.
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // The last position reported through positionChanged (frames; -1 before the first).
    int lastPosition() const { return m_position; }

    // Settings the slot keeps while no source is loaded (a guest call that is not connected).
    MediaPreset keptPreset;

public slots:
    void createMedia(Media* media);
    void loadEffectSetting();

signals:
    void positionChanged(int frame);
    void emitCreateMedia(Media* media);

private:
    // The reactions to the play-status callbacks, on the user-interface thread.
    void positionReport(Media* source, double seconds, bool atEnd);
    void endPlayReport(Media* source);
    bool loopsItself() const;
    bool flagValue(int commandType, bool fallback) const;
    int intValue(int commandType, int fallback) const;
    void command(int commandType, int layoutType, int layoutIndex, int valueType, const QString& value) const;
    RangeSlider* positionSlider() const;
    void setSliderRange(Media* source);
    void syncAudio(Media* source);
    void updateTitle();
    void releaseSource(Media* source, bool pauseFirst);

    int m_layoutType;
    int m_layoutIndex;
    std::atomic<Media*> m_media;
    std::atomic<bool> m_endPlaying{false};
    // Whether the next end-of-play call is acted on: set by a play or a new source, taken by
    // the first call that tells the end.
    std::atomic<bool> m_endArmed{true};
    int m_playEnds = 0;
    PtzSettings m_ptz;
    int m_position = -1;
    QString m_title;
    Media* m_pending = nullptr;
};
