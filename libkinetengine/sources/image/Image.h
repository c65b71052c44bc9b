#pragma once
// The engine source of a still or animated picture file (media kind 128). The file is read on
// Qt's global thread pool, the picture queued once into a BGRA uploader and drawn into
// temporary frame-buffer 0 on the engine's next frame. An animated file gets a thread of its
// own that steps through the frames with their delays and queues each one; the engine draws one
// queued frame a frame for as long as any wait, the last one queued included. While it plays the
// source acts as a clip of fixed length: its clock advances with the engine's frames, its
// listeners hear the position once per second and the end of play at the display duration.
//
// Threads: the pool thread of the load, the animation thread, the processing thread
// (decodeVideo, the play state) and the user-interface thread (listeners). The picture size,
// the update requests and the clock are guarded by one mutex; the uploader has its own lock.
// The play-status listeners are a ListenerList, told without the state lock. Destruction waits
// for a load still running.

#include "libcommon/presets/MediaPreset.h"
#include "libcommon/threads/IThreadCallback.h"
#include "libkinetengine/gpu/WaitingPicture.h"
#include "libkinetengine/sources/Media.h"

#include <QImage>
#include <QImageReader>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class ThreadCallback;
class UploadTexture;

class Image : public Media, public MediaPreset, public IThreadCallback {
public:
    // One frame of an animated file. The picture is kept as an image: pixmaps may not be made
    // off the user-interface thread.
    struct AnimationFrame {
        QImage pixmap;
        int delay = -1; // ms before the next frame; -1 in the value a missing index yields
    };
    // How the animation thread pauses (milliseconds); tests record the pauses instead.
    using Sleeper = std::function<void(int ms)>;

    explicit Image(MediaPreset& preset);
    ~Image() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    bool decodeVideo(const TimeStamp* stamp) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    void setSeekTime(double seconds) override;
    void addPlayStatusCallback(IPlayStatusCallback* callback) override;
    void removePlayStatusCallback(IPlayStatusCallback* callback) override;
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }

    void threadCallback() override;
    // Takes the new picture of the animation (image) at rect's size.
    void update(const QRect& rect);
    // Reads the file on the pool thread; false (logged) when the picture cannot be decoded.
    bool load();
    static void loadItems(Image* image);

    bool isLoaded() const { return loaded.load(std::memory_order_acquire); }
    // Waits for the pool task started by loadMedia (returns at once without one).
    void waitForLoad();
    // Replaces the animation thread's pause; set before loadMedia.
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    // Called on the animation thread with each frame index it shows (tests).
    void setFrameShownHook(std::function<void(int index)> hook) { m_frameShown = std::move(hook); }
    int frameCount() const;
    double seekTime() const;

private:
    void pauseFor(ThreadCallback* thread, int ms);
    void enqueueImage();
    void readRemainingFrames();

    int frameSecond = 0;
    double seekTimeValue = 0.0;
    ListenerList<IPlayStatusCallback> m_playStatus;
    QImage image;
    QImageReader reader;
    int frameIndex = 0;
    QMap<int, AnimationFrame> frames;
    ThreadCallback* animationThread = nullptr;
    std::atomic<bool> loaded{false};
    UploadTexture* uploader = nullptr;
    // An animation's frame that the uploader's queue, full of frames the engine has not drawn
    // yet, refused: the frame a quick run of frames stops on (shown for its own long delay) is
    // queued once there is room.
    WaitingPicture waiting;

    bool m_animated = false;
    QSize m_textureRequest; // the size the texture was made for (a GPU limit may have made it smaller)
    bool m_loadRunning = false; // guarded by m_loadMutex
    QMutex m_loadMutex;
    QWaitCondition m_loadDone;
    mutable QMutex m_stateMutex; // size, update requests, clock, frames
    Sleeper m_sleeper;
    std::function<void(int)> m_frameShown;
};
