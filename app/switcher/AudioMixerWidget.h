#pragma once
// One audio-mixer channel strip: bound to an input slot (whose source's audio monitor it
// drives) or directly to a monitor (the preview and program strips). The strip's setters
// apply pan, gain and the routing flags to the monitor; without a monitor they do nothing.
// Its faders, meters and buttons come with the audio-mixer panel.
//
// Thread: the user-interface thread. The monitor and slot are not owned.

#include <QString>
#include <QWidget>

class AudioMonitor;
class MediaGroup;

class AudioMixerWidget : public QWidget {
    Q_OBJECT
public:
    AudioMixerWidget(int layoutType, int layoutIndex, QWidget* parent = nullptr);
    ~AudioMixerWidget() override;

    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    void setMediaGroup(const QString& title, MediaGroup* group);
    void setAudioMonitor(const QString& title, AudioMonitor* monitor);
    QString title() const { return m_title; }
    // The monitor the strip acts on now: its own, else its slot's source's, else null.
    AudioMonitor* audioMonitor() const;
    void valueReset() {}
    void renderVolumeMeter() {}

public slots:
    // Pan = value x 0.01.
    void panningChanged(int value);
    // Gain from the meter-scale value (0..10000 is unity and below).
    void gainChanged(int value);
    void mixerOutputChange(bool on);
    void headphoneChange(bool on);
    void forcePgmChange(bool on);

private:
    int m_layoutType;
    int m_layoutIndex;
    QString m_title;
    MediaGroup* m_group = nullptr;
    AudioMonitor* m_monitor = nullptr;
};
