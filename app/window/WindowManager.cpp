#include "app/window/WindowManager.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/switcher/SwitcherSlider.h"
#include "app/switcher/VideoMixerWidget.h"
#include "libkinetengine/engine/KinetEngine.h"

WindowManager::WindowManager(QWidget* parent)
    : QMainWindow(parent), m_videoMixer(new VideoMixerWidget(this)), m_slider(new SwitcherSlider(m_videoMixer))
{
}

WindowManager::~WindowManager() = default;

void WindowManager::buildAudioMixer()
{
    qDeleteAll(m_audioMixers);
    m_audioMixers.clear();
    const int kinds[][2] = {{LayoutType::Cam, SlotCount::Cam},
                            {LayoutType::Clip, SlotCount::Clip},
                            {LayoutType::Audio, SlotCount::Audio},
                            {LayoutType::Me, SlotCount::Me}};
    MediaManager* media = MediaManager::instance();
    for (const auto& kind : kinds) {
        for (int i = 0; i < kind[1]; ++i) {
            auto* strip = new AudioMixerWidget(kind[0], i, this);
            strip->setMediaGroup(ModelManager::DisplayLayoutNameTr(kind[0], i, true, true),
                                 media ? media->itemOfType(kind[0], i) : nullptr);
            m_audioMixers.append(strip);
        }
    }
    KinetEngine* engine = KinetEngine::instance();
    auto* preview = new AudioMixerWidget(LayoutType::Preview, 0, this);
    preview->setAudioMonitor(ModelManager::DisplayLayoutNameTr(LayoutType::Preview, 0, true, false),
                             engine ? engine->previewMonitor() : nullptr);
    m_audioMixers.append(preview);
    auto* program = new AudioMixerWidget(LayoutType::Program, 0, this);
    program->setAudioMonitor(ModelManager::DisplayLayoutNameTr(LayoutType::Program, 0, true, false),
                             engine ? engine->programMonitor() : nullptr);
    m_audioMixers.append(program);
}

AudioMixerWidget* WindowManager::audioMixerWidget(int layoutType, int index) const
{
    for (AudioMixerWidget* strip : m_audioMixers)
        if (strip->layoutType() == layoutType && strip->layoutIndex() == index)
            return strip;
    return nullptr;
}

int WindowManager::mediaListCount(int, int) const
{
    return 0;
}

void WindowManager::mediaListSelect(int, int, int) {}

void WindowManager::mediaTabSelect(int, int) {}
