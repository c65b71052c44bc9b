#pragma once
// A studio project played in a slot as an engine source: the document read from the project
// file (SceneFiles) and its current scene. Choosing a scene makes it current and saves the
// project. Drawing the scene into the slot's picture comes with the scene renderer: until then
// the slot's picture stays empty.
//
// Thread: the user-interface thread.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"

#include <memory>

namespace KStudio {
class SceneEditor;
class SceneManager;
} // namespace KStudio

class Kinet : public Media {
public:
    // editing: the scene is opened for the studio rather than played in a slot.
    Kinet(const MediaPreset& preset, bool editing);
    ~Kinet() override;

    // Reads the project file of the preset's path; false when it cannot be read.
    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return &m_preset; }
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }

    KStudio::SceneManager* sceneManager() const { return m_document.get(); }
    // The current scene, or null.
    KStudio::SceneEditor* scene() const;
    // Makes the scene of that name current and saves the project; false when there is none.
    bool setCurrentScene(const QString& name);
    // Saves the project to the file it was read from.
    bool saveScene();
    // Expires when the document goes (with this source or a new load): whoever keeps pointers
    // into the document checks it first.
    std::weak_ptr<const void> documentLife() const { return m_life; }

private:
    struct DocumentDeleter {
        void operator()(KStudio::SceneManager* document) const;
    };

    MediaPreset m_preset;
    bool m_editing;
    std::unique_ptr<KStudio::SceneManager, DocumentDeleter> m_document;
    std::shared_ptr<const void> m_life;
};
