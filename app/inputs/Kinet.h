#pragma once
// A studio project played in a slot as an engine source (kind 512), or, in transition mode, the
// scene of a mix bus's transition: the studio's scene player with the program's rules. Scenes
// count 30 frames a second and play stretched to the project's rate (rescale on load); a scene
// is repainted only when something in it can have changed; play, pause and stop reach the media
// of every scene of the project, and an object that enters the playing scene plays at once; shapes that show a slot mix that slot's sound, once however
// many show it; the project file is read and written through SceneFiles.
//
// Threads: as the scene player. Construction, loading, scene switching, saving and the play
// controls on the user-interface thread; decodeVideo and render on the processing thread under
// the canvas-change mutex; decodeAudio on the audio thread. A scene switch holds the
// canvas-change mutex while the current scene changes.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetstudio/media/BaseKinet.h"

#include <QDateTime>

#include <atomic>
#include <memory>


namespace KStudio {
class SceneEditor;
class SceneManager;
} // namespace KStudio

class Kinet : public BaseKinet {
public:
    // transition: the scene serves a mix bus and is never edited or saved by it.
    Kinet(MediaPreset& preset, bool transition);
    ~Kinet() override;

    // Loads the project file of the preset's path; with rescale the scene is stretched to the
    // project's frame rate. A file that cannot be opened is told to the operator
    // (SceneLoadFailures).
    bool loadMedia(bool rescale) override;
    void play(bool reverse) override;
    void pause() override;
    void stop() override;
    // Moves the current scene to the frame at that time, within its frames.
    void setSeekTime(double seconds) override;
    // Seconds: the scene's stretched duration when it is animated, else the source's duration.
    double duration() const override;

    bool isTransition() const { return m_transition; }
    // Makes the scene of that name current: every scene's media are paused and rewound first;
    // the scene left gets its own timing back, the new one is stretched from its own timing;
    // the project is saved and the new scene's media play. False when no scene has that name.
    bool setCurrentScene(const QString& name);
    // Expires when the document goes (with this source): whoever keeps pointers into the
    // document checks it first.
    std::weak_ptr<const void> documentLife() const { return m_life; }

    // The frame rate scenes play at: the open project's, else the engine's, else this source's.
    double projectFrameRate() const;

    // Whether the project file's modification time or size differs from what this program
    // last read or wrote; noteFileState() records the file as it is now (after a save that
    // went around this source, such as the studio window's).
    bool fileChangedOnDisk();
    void noteFileState();

protected:
    bool readDocument(const QString& path) override;
    bool writeDocument() override;
    bool redrawDue(KStudio::SceneEditor* scene) override;
    int frameAfterStretch(int endFrame) const override;
    // Every kind's source plays (a clip, a picture's clock, a nested scene).
    void startMedia(KStudio::BaseEditor* object) override;
    void addSounds(KStudio::SceneEditor* scene, std::vector<Media*>& sources) override;

    // The transition position 0 to 100 that a stretch keeps (the T-bar's).
    std::atomic<int> m_positionPercent{0};

private:
    // Calls pause() (and for rewind also seeks to 0 and asks for one decoded frame) on the
    // media of every scene's display objects.
    void pauseAllMedia(bool rewind);
    void playSceneMedia(KStudio::SceneEditor* scene);

    const bool m_transition;
    std::shared_ptr<const void> m_life;
    QDateTime m_fileModified;
    qint64 m_fileSize = -1;
};
