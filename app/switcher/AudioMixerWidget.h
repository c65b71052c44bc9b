#pragma once
// One audio-mixer channel strip: the slot's name, a pan slider, a gain slider, a dB scale, two
// level meters and the mixer, headphone and force-program toggles. It acts on one audio
// monitor: its input slot's current source's, or one given directly (the preview and program
// strips). The controls only write the control values of the strip's slot; the command
// dispatcher brings each change back into the strip's slots, which apply it to the monitor.
// The meters follow an IEC deflection scale with fall-off and peak hold, refreshed by the main
// window's 33 ms tick.
//
// Thread: the user-interface thread. The monitor and slot are not owned; the meters, the scale
// and the form are.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

class AudioLevelMeterLabel;
class AudioLevelMeterWidget;
class AudioMonitor;
class MediaGroup;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Slider;

class Ui_AudioMixerWidget {
public:
    void setupUi(QWidget* strip);

    QGridLayout* gridLayout = nullptr;
    QLabel* name = nullptr;
    Slider* panSlider = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    Slider* gainSlider = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QWidget* levelMeter = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* mixerOutput = nullptr;
    QToolButton* headphone = nullptr;
    QToolButton* forcePgm = nullptr;
};

class AudioMixerWidget : public QWidget {
    Q_OBJECT
public:
    // Meter colour indexes of the class-wide tables.
    enum ColorIndex { Over = 0, ZeroDb = 1, Minus3Db = 2, Minus6Db = 3, Minus10Db = 4, Background = 5, Foreground = 6, ColorCount = 7 };

    AudioMixerWidget(int layoutType, int layoutIndex, QWidget* parent = nullptr);
    ~AudioMixerWidget() override;

    void setMediaGroup(const QString& title, MediaGroup* group);
    void setAudioMonitor(const QString& title, AudioMonitor* monitor);
    // Creates the two channel meters when the strip does not have them yet.
    void reset();

    // Direct monitor settings (-1..1 and linear gain), with the tooltips.
    void setPanning(float panning);
    void setGain(float gain);
    // Every meter refreshed; without a monitor every meter drops to zero.
    void refresh();
    void valueReset();
    void peakReset();

    AudioMonitor* audioMonitor() const;
    int iec_scale(float dB) const;
    int iec_level(int index) const;
    float scale() const { return m_scale; }
    // The dB scale beside the meters.
    AudioLevelMeterLabel* meterScale() const { return m_label; }
    AudioLevelMeterWidget* audioLevelMeter(int channel) const;
    unsigned short channels() const { return m_channels; }
    int peakHold() const { return m_peakHold; }
    const QPixmap& pixmap() const { return m_pixmap; }
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    QString title() const;
    float panning() const;
    float gain() const;
    Ui_AudioMixerWidget* form() const { return ui.get(); }

    static QColor color(int index);
    static void setColor(int index, const QColor& color);
    static QColor defaultColor(int index);

public slots:
    void panningChanged(int value);
    void gainChanged(int value);
    void mixerOutputChange(bool on);
    void headphoneChange(bool on);
    void forcePgmChange(bool on);
    void mixerChangeSync();
    void resetValue();
    void renderVolumeMeter();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePanning();
    void updateGain();
    void updateScale();
    void updatePixmap();
    void bindControls();

    std::unique_ptr<Ui_AudioMixerWidget> ui;
    MediaGroup* m_group = nullptr;
    AudioMonitor* m_monitor = nullptr;
    int m_layoutType;
    int m_layoutIndex;
    unsigned short m_channels = 0;
    AudioLevelMeterWidget* m_meters[2] = {nullptr, nullptr};
    AudioLevelMeterLabel* m_label = nullptr;
    QWidget* m_meterRow = nullptr;
    float m_scale = 0.0f;
    int m_levels[5] = {0, 0, 0, 0, 0};
    QPixmap m_pixmap;
    int m_peakHold = 32;
    bool m_following = false;
};

// One channel's level meter.
class AudioLevelMeterWidget : public QWidget {
public:
    AudioLevelMeterWidget(AudioMixerWidget* strip, unsigned short channel, QWidget* parent);
    ~AudioLevelMeterWidget() override;

    int value() const { return m_value; }
    int peak() const { return m_peak; }
    int peakColor() const { return m_peakColor; }
    float valueDecay() const { return m_valueDecay; }
    float peakDecay() const { return m_peakDecay; }
    void refresh();
    void setValue(int value) { m_value = value; }
    void setPeak(int peak) { m_peak = peak; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AudioMixerWidget* m_strip;
    unsigned short m_channel;
    int m_value = 0;
    float m_valueDecay = 0.99f;
    int m_peak = 0;
    int m_peakHoldCount = 0;
    float m_peakDecay = 0.999999f;
    int m_peakColor = 3;
};

// The dB scale beside the meters.
// The dB scale beside a strip's meters: 0, -3, -6, -10, -20 ... -50 at their heights, top down;
// a mark whose text would touch the one above it is left out.
class AudioLevelMeterLabel : public QFrame {
public:
    AudioLevelMeterLabel(AudioMixerWidget* strip, QWidget* parent);
    ~AudioLevelMeterLabel() override;

    // The marks of the last paint and where their texts went.
    const QList<QPair<QString, QRect>>& drawnMarks() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawLabel(QPainter& painter, int y, const QString& text);

    AudioMixerWidget* m_strip;
    QList<QPair<QString, QRect>> m_drawn;
};
