#pragma once
// A studio scene used as the transition effect of a mix bus. Objects with the alias "A" show the
// bus's outgoing source (virtual texture 0), those with the alias "B" the incoming one (virtual
// texture 1); a scene with an object aliased "STINGER" is a stinger: that object plays a clip
// set from outside, whose length is the transition's. The scene plays from start() until its end,
// one frame per frame period (the take's first frame one on from the start, each drawn after it
// is stepped to, its clips' pictures those of the take's time), or follows the T-bar (seeking),
// and draws into the engine's one transition texture, which the bus paints in place of its
// program. After a take its clips are paused and rewound with their first picture decoded and
// shown, so every take opens on it; the T-bar pauses them on their picture of the lever's time.
//
// Threads: created, loaded, given its stinger clip and destroyed on the user-interface thread;
// the bus drives it on the processing thread under the canvas-change mutex, and from the T-bar
// and its source changes on the user-interface thread, where setVirtualTexture, seeking,
// resetFrame and setStingerPath take the canvas-change mutex so that they never change a scene
// being drawn (the stinger's clip is never changed while a take plays). A stinger's clip is
// opened outside that mutex (by openStingerClip on a reader thread, by setStingerPath before it
// takes the mutex) and the clip it replaces is closed after it (SourceSwap): only the swap waits
// for the frame;
// startFrame, endFrame and currentFrame take it too, so that from any thread they tell the frame
// the effect stands on (its start frame from the moment a take has ended), never one drawn out
// of sight.

#include "app/inputs/Kinet.h"
#include "app/inputs/MediaOpener.h"
#include "libkinetengine/mix/ITransition.h"

#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace KStudio {
class BaseEditor;
}

class KinetTransition : public Kinet, public ITransition {
public:
    // preset: the scene's media preset (kind 512); its media info's url is the scene file.
    explicit KinetTransition(MediaPreset& preset);
    ~KinetTransition() override;

    // Loads the scene file (without stretching it) and takes its duration as the base.
    bool loadMedia(bool rescale) override;
    QString scenePath() const;

    // True when the scene file at path holds an object with the alias "STINGER".
    static bool isStingerScene(const QString& path);
    // The frame rate all scene transitions play at, fixed by the first one drawn; 0 before.
    static double transitionFrameRate();

    // The mix bus's interface.
    void decodeVideo() override;
    int getVirtualID(int) override { return 0; }
    void setVirtualTexture(int index, Media* source) override;
    double timeScale() override { return Kinet::timeScale(); }
    void setTimeScale(double speed) override;
    int startFrame() override;
    int endFrame() override;
    int currentFrame() override;
    void start(bool reverse) override;
    void stop() override;
    int playState() const override { return Kinet::playState(); }
    Media* media() override { return this; }
    bool reverse() override { return m_direction.load(); }
    void seeking(double seconds, int percent) override;
    void render() override;
    double duration() override { return Kinet::duration(); }
    void resetFrame() override;
    bool isStinger() override;
    // The clip's file is opened on this thread, before the swap.
    bool setStingerPath(const QString& path) override;
    double stingerDuration() override;
    QString stingerPath() const { return m_stingerPath; }

    // The stinger's clip set to path as setStingerPath sets it, its file opened on a reader
    // thread first (a clip on a share keeps neither the frame nor the window waiting): Taken or
    // Refused at once when there is nothing to open (no clip, the clip it holds, no "STINGER"
    // clip object, a take playing it), else Opening, and done(taken) follows on this thread once
    // the clip is the stinger's (also one whose file did not open: the stinger then shows none,
    // as setStingerPath leaves it) or refused (a take plays it by then). A later call, or
    // setStingerPath, lets go of an open under way, whose done is then never called.
    enum class ClipChange { Taken, Refused, Opening };
    ClipChange openStingerClip(const QString& path, std::function<void(bool taken)> done);
    bool isOpeningClip() const { return m_clipOpener.isOpening(); }
    // Lets go of the open under way (the stinger keeps the clip it has).
    void stopOpeningClip() { m_clipOpener.letGo(); }

    // The engine's transition texture.
    GLTexture* texture() override;

protected:
    // A take and the first picture before one are drawn at every call, whatever changed. At a
    // position the T-bar holds (a bus armed at rest, or the lever stopped part way), asked at
    // every frame, the scene is drawn only when that picture changed: the lever moved, the
    // scene's timing, its sources or what they show changed, an object brought a new picture
    // (a clip's frame after the lever moved it), an effect draws anew at every render, or
    // another effect drew into the transition texture since.
    bool redrawDue(KStudio::SceneEditor* scene) override;

private:
    // What a picture at a held position shows besides the scene's own content (contentStale):
    // the calls that moved, re-timed or re-sourced it, the transition texture's pictures (the
    // texture is the engine's one for every effect) and the pictures of the input slots its
    // shapes draw.
    struct HeldPicture {
        struct Input {
            const void* texture = nullptr;
            const void* framebuffer = nullptr;
            unsigned pictures = 0;
            bool enabled = false;
            QRect crop;
            bool operator==(const Input& other) const;
        };
        quint64 changes = 0;
        const void* texture = nullptr;
        unsigned texturePictures = 0;
        std::vector<Input> inputs;
        bool operator==(const HeldPicture& other) const;
    };
    HeldPicture heldPicture(KStudio::SceneEditor* scene);
    // Draws the scene (Kinet::render); a new picture is counted on this source and its texture.
    bool drawScene();

    // The first object (depth first) with the alias, or null.
    KStudio::BaseEditor* firstAlias(const QString& alias) const;
    // The stinger's clip set to path under the canvas-change mutex, unless a take plays it: its
    // source opened ahead (or the one given, opened on a reader for it) and the one let go of
    // closed after the lock (SourceSwap). True when taken.
    bool swapStingerClip(const QString& path, Media* opened);

    // Pauses every clip of the file, rewinds it and has its first picture decoded and shown,
    // unless none played or moved since the last rewind; clearPictures (only on the frame loop's
    // thread) empties the pictures they show until then.
    void rewindClips(bool clearPictures);
    // The current scene's clips paused on their picture of that scene frame.
    void showClipsAt(int sceneFrame);

    std::atomic<bool> m_direction{false};
    // A take played the clips or the T-bar moved them since they were last rewound.
    std::atomic<bool> m_clipsMoved{false};
    // start() was called and no frame of the take has been drawn yet.
    std::atomic<bool> m_takeBegins{false};
    // Calls that change what a held position shows (sources, position, timing, clips).
    std::atomic<quint64> m_changes{0};
    // Processing thread: whether this call draws whatever changed (a take, the picture before
    // one), and the held picture now and at its last drawing (valid when m_heldDrawn).
    bool m_drawEachCall = true;
    bool m_heldDrawn = false;
    HeldPicture m_heldNow;
    HeldPicture m_heldLast;
    QString m_stingerPath;
    // Opens the stinger's clips; its end lets go of an open under way before the scene goes.
    MediaOpener m_clipOpener;
};
