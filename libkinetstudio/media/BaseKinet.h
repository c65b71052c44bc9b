#pragma once
// The scene player: a studio document played as an engine source (kind 512). Each engine frame
// it renders the document's current scene into its own texture, steps the scene's frame while
// it plays, and reports the play position and the end of play; in the engine's audio callback
// it mixes the sound of the sources shown in the scene into its own buffer.
//
// Threads: construction, newScene, loadMedia, setTimeScale, setCurrentScene, saveScene, play,
// startEntered and the destructor on the user-interface thread (the owner calls newScene or loadMedia before it
// hands the player to the engine); decodeVideo and render on the engine's processing thread,
// under the canvas-change mutex with the processing context current; decodeAudio on the audio
// thread. The audio thread mixes from a snapshot of the scene's sound sources that the
// processing thread publishes each frame under the canvas-change mutex, and mixes only
// sources still listed by the engine; the audio buffer grows to the engine's block size while
// no block is in progress. The play-status listeners are a ListenerList, told on the processing
// thread: removing one on another thread waits for its call there.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace KStudio {
class BaseEditor;
class SceneEditor;
class SceneManager;
} // namespace KStudio

class BaseKinet : public Media, public MediaPreset {
public:
    // The audio buffer's smallest size, in bytes.
    static constexpr int kAudioBytes = 6400;
    // What every engine source's own audio buffer holds at least, in bytes.
    static constexpr int kSourceAudioBytes = 6400;

    BaseKinet(MediaPreset& preset, bool playOnly);
    ~BaseKinet() override;
    BaseKinet(const BaseKinet&) = delete;
    BaseKinet& operator=(const BaseKinet&) = delete;

    // An empty project of one scene; always true.
    bool newScene();
    // Opens the project file of the media path; false (nothing shared changed) when the
    // preset is not a scene, the file cannot be read or its document not loaded.
    bool loadMedia(bool manageTimeline) override;
    MediaPreset* mediaPreset() override { return this; }

    KStudio::SceneEditor* scene() const;
    KStudio::SceneManager* sceneManager() const { return m_sceneManager; }

    // Stretches the current scene's timing (duration, end frames, keyframes) by scale,
    // measured from the timing at load.
    void setTimeScale(double scale);
    double timeScale() const { return m_timeScale; }
    int baseDuration() const { return m_baseDuration; }
    double elapsed() const { return m_elapsed; }
    bool isLoaded() const { return m_loaded.load() != 0; }
    bool isPlayOnly() const { return m_playOnly; }

    // Renders the frame (render); true when it drew a new picture into the texture.
    bool decodeVideo(const TimeStamp* stamp) override;
    // Paints the current scene into the texture when its picture is due (redrawDue) and,
    // while playing, steps its frame by the frames that passed (setFramesPassed), so that it
    // keeps real time when the engine could not render every frame; a step past the end frame
    // ends play standing on it. True when it painted.
    bool render(double fps, bool);
    // Publishes the copy of its picture for the studio's window once the driver has finished
    // it (between two frames, canvas-change mutex held); the count published.
    int publishReads() override;
    void decodeAudio(int bytes) override;
    void play(bool reverse) override;
    void pause() override;
    void stop() override;
    // An object that entered the current scene while it plays (dropped, pasted, brought back by
    // Undo or Redo, made from a template, a duplicate, given a new file) has its media started
    // as play() starts those of the objects the scene held: it plays from the moment it is
    // there, as one added before the scene started would. Nothing while the scene stands or for
    // an object of another scene. Starting a source opens and waits for nothing (its file was
    // opened before it came); the caller holds no canvas lock.
    void startEntered(KStudio::BaseEditor* object);
    double duration() const override { return Media::duration(); }
    void addPlayStatusCallback(IPlayStatusCallback* callback) override;
    void removePlayStatusCallback(IPlayStatusCallback* callback) override;
    const QRect& boundingRect() const override { return m_bounds; }
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }

    // Makes the scene of that name current at its start frame; a player that edits saves
    // the document. False when no scene has that name, or when the save failed.
    bool setCurrentScene(const QString& name);
    // Saves the document to its file with the timing of scale 1; the save's result.
    bool saveScene();

    // Grows the audio buffer to hold blocks of bytes (user-interface thread; waits for an
    // audio block in progress). The buffer never shrinks.
    void setAudioBlockBytes(int bytes);
    int audioBufferBytes() const { return m_audioBytes.load(); }
    // Sources the last audio block mixed.
    int mixedSources() const { return m_mixedSources.load(); }

protected:
    // Steps a host may change; by default the studio's own player.
    // Reads the file into the scene manager; true when it loaded.
    virtual bool readDocument(const QString& path);
    // Writes the scene manager to the file it was read from.
    virtual bool writeDocument();
    // Whether this frame repaints the scene (processing thread). By default (the studio's own
    // player) when what it shows can differ from the picture drawn last (pictureStale), while an
    // effect it shows draws anew at every render (changesEachRender), while it shows an input
    // slot, while a transition preview moves it, and while renders are pending or asked for by
    // the source's update request.
    virtual bool redrawDue(KStudio::SceneEditor* scene);
    // The texture, the scene or its frame differs from the last picture's, or an object it shows
    // brought a new picture of its content since (a source's frame, a clock's text:
    // ScenePicture::contentPictures); the document's own edits left out.
    bool contentStale(KStudio::SceneEditor* scene) const;
    // contentStale, or the scene's canvas changed since it was drawn (GraphicsScene::changes).
    bool pictureStale(KStudio::SceneEditor* scene) const;
    // An effect the scene shows draws a new picture at every render (animated grain).
    bool changesEachRender(KStudio::SceneEditor* scene) const;
    // Starts the media of one object of the current scene as play() does: by default (the
    // studio's own player) a clip's file.
    virtual void startMedia(KStudio::BaseEditor* object);
    // The current frame after a stretch that gives the scene this end frame.
    virtual int frameAfterStretch(int) const { return 0; }
    // More sources whose sound the scene mixes, each once (processing thread, under the
    // canvas-change mutex).
    virtual void addSounds(KStudio::SceneEditor*, std::vector<Media*>&) {}

    bool playReverse() const { return m_playReverse.load(); }
    void setPlayReverse(bool reverse) { m_playReverse = reverse; }
    bool managesTimeline() const { return m_manageTimeline; }
    void setBaseDuration(int frames) { m_baseDuration = frames; }
    // The frames the next render steps by while playing (processing thread); at least 1.
    void setFramesPassed(int frames) { m_framesPassed = frames > 1 ? frames : 1; }
    // While playing, steps the current scene's frame as render does after drawing, without
    // drawing (processing thread): a player that draws each frame's own time steps first.
    void advance(double fps);
    // Forgets the recorded timings and the scale, so that the next setTimeScale records the
    // current scene afresh and applies whatever scale it gets.
    void forgetTimings();

private:
    // Objects and keyframes by their identity in the document (their unique name).
    struct KeyframeTiming {
        QString keyframe;
        int frame;
    };
    struct ObjectTiming {
        QString object;
        int duration;
        QList<KeyframeTiming> keyframes;
    };
    // What the audio thread mixes: each source once, and whether the scene gathers at all.
    struct SoundSet {
        bool gather = false;
        std::vector<Media*> sources;
    };

    // What the last picture showed: into which texture, which scene at which frame, the count
    // of its canvas's changes and the sum of its objects' content pictures when it was drawn.
    struct DrawnPicture {
        const void* texture = nullptr;
        const void* scene = nullptr;
        int frame = -1;
        unsigned changes = 0;
        unsigned content = 0;
    };
    DrawnPicture pictureOf(KStudio::SceneEditor* scene) const;

    void setProjectGeometry();
    void createAudioBuffer();
    void notifyOwners();
    // Processing thread, under the canvas-change mutex.
    void publishSounds(KStudio::SceneEditor* scene);
    void step(KStudio::SceneEditor* scene, double fps);

    KStudio::SceneManager* m_sceneManager = nullptr;
    ListenerList<IPlayStatusCallback> m_playStatus;
    std::atomic<bool> m_playReverse{false};
    std::atomic<int> m_loaded{0};
    QRect m_bounds;
    double m_timeScale = 0.0;
    int m_baseDuration = 0;
    QList<ObjectTiming> m_savedTimings;
    QHash<QString, int> m_loadedFrames; // frames at scale 1, by keyframe identity
    double m_elapsed = 0.0;
    int m_framesPassed = 1; // processing thread
    bool m_manageTimeline = false;
    bool m_playOnly;
    std::atomic<int> m_audioBytes{0};
    std::shared_ptr<const SoundSet> m_sounds;
    std::vector<Media*> m_gathering; // processing thread
    std::atomic<int> m_mixedSources{0};
    DrawnPicture m_drawn; // processing thread
};
