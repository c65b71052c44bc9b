#pragma once
// The switcher panel: the four downstream-keyer strips above the background strip, in one tab.
// Every part is bound both ways to its control value; the command dispatcher asks the panel
// whether the part a command acts on is enabled and disables parts while timed transitions run.
//
// Thread: the user-interface thread.

#include <QCoreApplication>
#include <QList>
#include <QWidget>

class DskWidget;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class SwitcherMixerWidget;
class TabWidget;

class Ui_VideoMixerWidget {
    Q_DECLARE_TR_FUNCTIONS(VideoMixerWidget)
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    TabWidget* Switcher = nullptr;
    QWidget* Switcher1 = nullptr;
    QScrollArea* scrollArea = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* dskContainer = nullptr;
    QWidget* mixerContainer = nullptr;

    void setupUi(QWidget* panel);
    void retranslateUi(QWidget* panel);
};

class VideoMixerWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int KeyerStrips = 4;

    explicit VideoMixerWidget(QWidget* parent = nullptr);
    ~VideoMixerWidget() override;

    // Fills the keyers' media lists and binds every strip to its control values; once.
    void initModelBinding();
    // Transition items loadItems() will load (0 once loaded).
    int itemCount();
    void loadItems();
    void clearItems();

    // Commands 22-25: the switcher strip; 28, 32, 33: the background transition strip (layout
    // 13) or keyer strip index (layout 12, clamped); false for any other command.
    bool isEnabled(int commandType, int layoutType, int index) const;
    // Layout 13: the switcher strip; layout 12 bus 0: the background transition strip; layout
    // 12 bus n: keyer strip n-1 (clamped); other layouts: nothing.
    void setEnabled(int layoutType, int bus, bool enabled);
    void setEnabledAll(bool enabled);

    SwitcherMixerWidget* switcherMixerWidget() const { return m_switcherMixer; }
    const QList<DskWidget*>& dskWidgets() const { return m_dskWidgets; }

private:
    DskWidget* strip(int index) const;

    Ui_VideoMixerWidget* ui;
    QList<DskWidget*> m_dskWidgets;
    SwitcherMixerWidget* m_switcherMixer = nullptr;
    bool m_bound = false;
    bool m_loaded = false;
};
