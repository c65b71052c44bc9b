#pragma once
// The section steps of a move between two placements (a camera preset, a transition preset),
// shared by the camera and transition interpolators: the section of a frame between the keys,
// eased by one easing code for every key, and the position, rotation and scale tracks keyed at
// the section's two ends and read at its progress.
//
// Thread: the one working on the scene.

#include "libkinetstudio/animation/Section.h"

#include "libcommon/animation/VariantAnimation.h"

#include <QMap>
#include <QVariant>

#include <memory>

namespace KStudio {

template <class Preset>
struct PresetSection {
    int index = 0;
    int startFrame = 0;
    int endFrame = 0;
    Preset startPreset;
    Preset endPreset;
    double progress = 0;
};

// The frame's section in keys (frame to preset), every key eased by easing; a default section
// where there are no keys.
template <class Preset>
PresetSection<Preset> presetSection(int frame, const QMap<int, Preset>& keys, int easing)
{
    PresetSection<Preset> data;
    const KeySection<Preset> s = findSection(frame, keys, [easing](const Preset&) { return easing; }, &data.progress);
    if (s.empty)
        return data;
    data.index = s.index;
    data.startFrame = s.startFrame;
    data.endFrame = s.endFrame;
    data.startPreset = s.start;
    data.endPreset = s.end;
    return data;
}

// The three tracks of a move; a track whose keys give no value at a progress reads invalid.
class PresetTracks {
public:
    // Keys a preset's position, rotation and scale at step (0 the section's start, 1 its end).
    template <class Preset>
    void setKey(const Preset& preset, double step)
    {
        m_position->setKeyValueAt(step, QVariant(preset.position));
        m_rotation->setKeyValueAt(step, QVariant(preset.rotate));
        m_scale->setKeyValueAt(step, QVariant(preset.scale));
    }
    void clear()
    {
        m_position->clear();
        m_rotation->clear();
        m_scale->clear();
    }
    // Clears the tracks and keys the section's two presets.
    template <class Preset>
    void load(const PresetSection<Preset>& section)
    {
        clear();
        setKey(section.startPreset, 0.0);
        setKey(section.endPreset, 1.0);
    }
    QVariant position(double progress) { return m_position->currentValue2(progress); }
    QVariant rotation(double progress) { return m_rotation->currentValue2(progress); }
    QVariant scale(double progress) { return m_scale->currentValue2(progress); }

private:
    std::unique_ptr<VariantAnimation> m_position = std::make_unique<VariantAnimation>();
    std::unique_ptr<VariantAnimation> m_rotation = std::make_unique<VariantAnimation>();
    std::unique_ptr<VariantAnimation> m_scale = std::make_unique<VariantAnimation>();
};

} // namespace KStudio
