#pragma once
// A studio scene played in a slot as an engine source. Scenes come with the scene source:
// until then a scene does not load, so a slot given one stays empty.
//
// Thread: the user-interface thread.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"

class Kinet : public Media {
public:
    // editing: the scene is opened for the studio rather than played in a slot.
    Kinet(const MediaPreset& preset, bool editing);
    ~Kinet() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return &m_preset; }
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }

private:
    MediaPreset m_preset;
    bool m_editing;
};
