#pragma once
// The main window's face for the control commands: the switcher panel with its T-bar, the
// audio-mixer strips of the slots and the media browsers of the slots. The window's form, menus,
// tabs and media browsers come with the application shell; until then no slot has a media
// browser, so the media-list operations find nothing to act on.
//
// One instance (Singleton), made before the command dispatcher and deleted before it. Thread:
// the user-interface thread. Owns its panels as QObject children.

#include "libcommon/core/Singleton.h"

#include <QList>
#include <QMainWindow>

class AudioMixerWidget;
class SwitcherSlider;
class VideoMixerWidget;

class WindowManager : public QMainWindow, public Singleton<WindowManager> {
    Q_OBJECT
public:
    explicit WindowManager(QWidget* parent = nullptr);
    ~WindowManager() override;

    VideoMixerWidget* videoMixerWidget() const { return m_videoMixer; }
    // The T-bar of the switcher panel.
    SwitcherSlider* switcherSlider() const { return m_slider; }
    // One strip per CAM, CLIP, AUDIO and M/E slot bound to its input slot, then the preview
    // and program strips bound to the engine's preview and program monitors.
    void buildAudioMixer();
    // The audio-mixer strip of the slot, or null.
    AudioMixerWidget* audioMixerWidget(int layoutType, int index) const;
    // Entries of the slot's media browser list; 0 when the slot has none.
    int mediaListCount(int layoutType, int layoutIndex) const;
    // Moves the current row of the slot's media browser.
    void mediaListSelect(int layoutType, int index, int row);
    // Selects the media-browser tab of the slot.
    void mediaTabSelect(int layoutType, int index);

private:
    VideoMixerWidget* m_videoMixer;
    SwitcherSlider* m_slider;
    QList<AudioMixerWidget*> m_audioMixers;
};
