#pragma once
// The switcher panel's enabled states, which the switcher and keyer commands check and set: the
// switcher strip, the keyer area and one strip per downstream keyer. The strips' buttons come
// with the switcher panel.
//
// Thread: the user-interface thread.

#include <QWidget>

#include <array>

class SwitcherMixerWidget;

class VideoMixerWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int KeyerStrips = 4;

    explicit VideoMixerWidget(QWidget* parent = nullptr);

    // What the main window calls; the panel's buttons and items come with the switcher panel.
    void initModelBinding() {}
    int itemCount() const { return 0; }
    void loadItems() {}
    void clearItems() {}

    // Commands 22-25: the switcher strip; 28, 32, 33: the keyer area (layout 13) or keyer strip
    // index (layout 12, clamped); false for any other command.
    bool isEnabled(int commandType, int layoutType, int index) const;
    // Layout 13: the switcher strip; layout 12 index 0: the keyer area; layout 12 index k+1:
    // keyer strip k (clamped); other layouts: nothing.
    void setEnabled(int layoutType, int index, bool enabled);
    void setEnabledAll(bool enabled);

    // The background strip with its BKGD and TAKE buttons.
    SwitcherMixerWidget* switcherMixerWidget() const { return m_switcherMixer; }

private:
    SwitcherMixerWidget* m_switcherMixer;
    bool m_switcherStrip = true;
    bool m_keyerArea = true;
    std::array<bool, KeyerStrips> m_keyerStrips{{true, true, true, true}};
};
