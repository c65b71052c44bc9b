#pragma once
// The base of every engine source. It holds what all sources share: reference counting by
// owner tokens, frame listeners, the effect chain with its default filters, the audio monitor
// and its mixer flags, the picture geometry, the delay lines, the per-source recording and the
// per-source outputs. A concrete source overrides the virtual operations it needs.
//
// Threads: decodeVideo/applyEffect/texture on the processing thread under the engine's
// canvas-change mutex; decodeAudio, audioBuffer, volume, the audio flags and playState on the
// audio thread; the rest on the user-interface thread. Values read across threads (volume,
// play state, the enable flags, the reference count, the recording flag) are atomics. The
// owners and the frame listeners are ListenerLists, which the source's threads call: once
// removeRef or removeCallback has returned, that owner or listener is not called any more and
// may be freed (its call under way on the remover's own thread excepted, which may remove it).

#include "libcommon/interfaces/IDecodedCallback.h"
#include "libcommon/media/TimeStamp.h"
#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/MediaPreset.h"
#include "libcommon/threads/ListenerList.h"
#include "libeffect/model/EffectModel.h"
#include "libencoder/core/IEncoder.h"
#include "libkinetengine/delay/AudioDelay.h"
#include "libkinetengine/delay/VideoDelay.h"
#include "libkinetengine/playback/playlist/HlsParser.h"
#include "libkinetengine/sources/SourceCallbacks.h"

#include <QList>
#include <QMutex>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <vector>

class AudioMonitor;
class Encoder;
class GLTexture;
class OutputManager;
class VideoQueue;
class QFocusEvent;
class QKeyEvent;
class QThread;
class QMouseEvent;
class QResizeEvent;
class QWheelEvent;
struct PtzCommand;

class Media : public IEncodingStatus {
public:
    Media();
    ~Media() override;
    Media(const Media&) = delete;
    Media& operator=(const Media&) = delete;

    void ecodingStatus(IEncoder* encoder, EncoderResult result) override;

    virtual bool loadMedia(bool load) = 0;
    virtual MediaPreset* mediaPreset() = 0;
    virtual void loadFinished() {}
    virtual bool decodeVideo(const TimeStamp* stamp);
    // Processing thread, canvas-change mutex held, between two frames: publishes the reads of
    // its picture for a window that the driver has finished since (KinetEngine::
    // publishReadWhenDone); the count published. None by default.
    virtual int publishReads() { return 0; }
    virtual bool decodeVideo(int index, double time, VideoQueue* queue, int& count, bool flag);
    virtual void decodeAudio(int size);
    virtual void play(bool fromStart);
    virtual void pause();
    virtual void stop();
    virtual void setSeekTime(double seconds);
    virtual void setSeekFrame(int frame, bool accurate, bool flag);
    virtual void setMarkIn(double seconds);
    virtual void setMarkOut(double seconds);
    virtual int volume() const { return m_volume.load(std::memory_order_relaxed); }
    virtual void setVolume(int volume) { m_volume.store(volume, std::memory_order_relaxed); }
    virtual bool enableVideoDelay() { return false; }
    virtual bool enableAudioDelay() { return false; }
    virtual void setVideoDelay(int ms) { m_videoDelay.setDelay(double(ms)); }
    virtual void setAudioDelay(int ms) { m_audioDelay.setDelay(double(ms)); }
    virtual double duration() const { return m_duration.load(std::memory_order_relaxed); }
    virtual void setDuration(double seconds) { m_duration.store(seconds, std::memory_order_relaxed); }
    virtual int playState() const { return m_playState.load(std::memory_order_relaxed); }
    virtual bool enableVideo() const { return m_enableVideo.load(std::memory_order_relaxed); }
    virtual bool enableAudio() const { return m_enableAudio.load(std::memory_order_relaxed); }
    virtual GLTexture* texture() { return m_texture; }
    virtual unsigned char* audioBuffer() { return m_audioBuffer; }
    virtual void addCallback(IDecodedCallback* callback);
    // Returns once no other thread calls the listener (see ListenerList).
    virtual void removeCallback(IDecodedCallback* callback);
    virtual void addPlayStatusCallback(IPlayStatusCallback*) {}
    virtual void removePlayStatusCallback(IPlayStatusCallback*) {}
    virtual void formatChange(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) {}
    virtual void externalAudioChange(const MediaModel::AudioDevice&) {}
    virtual const QRect& boundingRect() const { return m_boundingRect; }
    virtual void setBoundingRect(int x, int y, int w, int h);
    // Margins: left(), top(), right(), bottom() of the rectangle hold the four margins.
    virtual const QRect& crop() const { return m_crop; }
    virtual void setCrop(const QRect& margins);
    virtual const QRect& renderCropRect() const { return m_renderCropRect; }
    virtual void setFlip(bool flip) { m_flip = flip; }
    virtual bool flip() { return m_flip; }
    virtual void setRotate(int rotate) { m_rotate = rotate; }
    virtual int rotate() { return m_rotate; }
    virtual QPixmap snapshot(const QSize& size) const;
    virtual void mousePressEvent(QMouseEvent*) {}
    virtual void mouseReleaseEvent(QMouseEvent*) {}
    virtual void mouseDoubleClickEvent(QMouseEvent*) {}
    virtual void mouseMoveEvent(QMouseEvent*) {}
    virtual void wheelEvent(QWheelEvent*) {}
    virtual void keyPressEvent(QKeyEvent*) {}
    virtual void resizeEvent(QResizeEvent*) {}
    // The source's user stopped working it (its window closed): a page blurs and closes its
    // open popups.
    virtual void focusOutEvent(QFocusEvent*) {}
    virtual QList<EffectModel>& effectModels() { return m_effectModels; }
    virtual bool enableChromakey() const;
    // Runs the enabled effects over the picture at the bottom of temporary frame-buffer 0
    // (ping-pong with temporary frame-buffer 1); the result ends in temporary frame-buffer 0.
    virtual void applyEffect();
    virtual const QString& typeName();
    // Owners registered with addRef and not yet given back.
    virtual int refCount() const { return m_refCount.load(std::memory_order_acquire); }
    virtual void addRef(InitializeCallback* owner);
    // Gives owner's reference back; returns once no other thread calls the owner.
    virtual void removeRef(InitializeCallback* owner);
    // Whether owner holds a reference (addRef with it and not yet given back).
    bool hasOwner(InitializeCallback* owner) const;
    virtual void presetChange() {}
    virtual void createThread() {}
    virtual QList<void*> users();
    virtual void addUser(void* user);
    virtual void removeUser(void* user);
    virtual bool enableAudioMixing() const;
    virtual bool enableAudioHeadphone() const;
    virtual bool enableForceOutput() const;
    // Made on first demand once the source has a user; null before.
    virtual AudioMonitor* audioMonitor() const;
    virtual int layoutType();
    virtual int layoutIndex();
    virtual QList<HlsTitleInfo>& playList() { return m_playList; }
    virtual QList<HlsStreamInfo>& hlsStreams() { return m_hlsStreams; }
    virtual void setHlsChange(int, int) {}
    virtual bool isSupportPtz() const { return false; }
    virtual void ptzCommand(const PtzCommand&) {}
    virtual int width() = 0;
    virtual int height() = 0;
    virtual double fps() = 0;
    virtual bool isSupportRecording() { return false; }
    virtual bool isRecording() { return m_recording.load(std::memory_order_acquire); }
    virtual bool startRecording(CodecPreset* preset);
    virtual void stopRecording();
    virtual void enqueueVideo(unsigned char* data, int width, int height, int format);
    virtual void enqueueAudio(unsigned char* data, int size);
    virtual bool isOutput(int kinds);
    virtual bool startOutput(int kind, CodecPreset* preset);
    virtual void stopOutput(int kind);
    virtual void enqueueVideoData(unsigned char* data, int size, int width, int height, int format);
    virtual void enqueueAudioData(unsigned char* data, int size);
    // On repeat, a source that loops by itself plays on from its mark-in at its mark-out (or
    // end) without ending its play; others ignore it (their owners play them again at the end).
    // (Declared after the operations above, which keep their places in the table.)
    virtual void setRepeat(bool) {}

    // The type name of a source kind; empty for kinds without one.
    static QString typeNameOfKind(int kind);

    VideoDelay& videoDelay() { return m_videoDelay; }
    AudioDelay& audioDelay() { return m_audioDelay; }
    OutputManager* outputManager() const { return m_outputManager; }
    // Interlacing of the source's frames: -1 not yet known, 0 progressive, 1 upper field first,
    // 2 lower field first.
    int fieldOrder() const { return m_fieldOrder.load(std::memory_order_relaxed); }
    // How many new pictures the frame loop has taken into the source's texture so far (read on
    // any thread): whoever shows the texture draws again only when the count moved.
    unsigned pictures() const { return m_pictures.load(std::memory_order_acquire); }
    // A new picture is in the texture (the frame loop, on the processing thread).
    void notePicture() { m_pictures.fetch_add(1, std::memory_order_acq_rel); }

protected:
    // Calls call(listener) for each frame listener still listed when its turn comes (the
    // source's own threads, for each picture or sound block).
    template <class Call> void forEachDecoded(Call&& call) { m_decoded.forEach(std::forward<Call>(call)); }
    // The frame listeners now, in order (a look at them; the calls go through forEachDecoded).
    QList<IDecodedCallback*> decodedListeners() const { return m_decoded.listeners(); }
    // Calls call(owner) for each owner still registered when its turn comes. removeRef on
    // another thread waits for a call in progress, so an owner that gave its reference back
    // (and may be freed right after) is never called again.
    void forEachOwner(const std::function<void(InitializeCallback*)>& call);
    // The source's texture at width x height, made with the processing context current: one of
    // another size is replaced by a new one, whose making every owner hears (textureCreated).
    // False, with no texture left, when the GPU cannot make it.
    bool fitTexture(int width, int height);

    QString m_typeName;
    std::atomic<int> m_refCount{0};
    QList<EffectModel> m_effectModels;
    mutable std::atomic<AudioMonitor*> m_audioMonitor{nullptr};
    QList<void*> m_users;
    std::atomic<int> m_volume{128};
    std::atomic<int> m_playState{0};
    std::atomic<double> m_duration{0.0};
    VideoDelay m_videoDelay;
    AudioDelay m_audioDelay;
    GLTexture* m_texture = nullptr;
    unsigned char* m_audioBuffer = nullptr; // malloc'ed by the subclass, freed here
    QRect m_boundingRect;
    QRect m_crop{0, 0, 0, 0};
    QRect m_renderCropRect;
    std::atomic<bool> m_enableVideo{false};
    std::atomic<bool> m_enableAudio{false};
    bool m_flip = false;
    int m_rotate = 0;
    std::atomic<int> m_fieldOrder{-1};
    std::atomic<unsigned> m_pictures{0};
    QList<HlsTitleInfo> m_playList;
    QList<HlsStreamInfo> m_hlsStreams;
    std::vector<unsigned char> recordQueue; // the frame in flight to the recording encoder
    IEncoder* recordEncoder = nullptr;
    std::atomic<bool> m_recording{false};
    QMutex recordMutex;
    OutputManager* m_outputManager = nullptr;

private:
    ListenerList<IDecodedCallback> m_decoded;
    ListenerList<InitializeCallback> m_owners;
    // Guards the users and the making of the audio monitor.
    mutable QMutex m_listMutex;
};
