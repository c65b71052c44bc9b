#include "app/switcher/AudioMixerWidget.h"

#include "app/inputs/MediaGroup.h"
#include "libcommon/audio/AudioMonitor.h"

AudioMixerWidget::AudioMixerWidget(int layoutType, int layoutIndex, QWidget* parent)
    : QWidget(parent), m_layoutType(layoutType), m_layoutIndex(layoutIndex)
{
}

AudioMixerWidget::~AudioMixerWidget() = default;

void AudioMixerWidget::setMediaGroup(const QString& title, MediaGroup* group)
{
    m_title = title;
    m_group = group;
    m_monitor = nullptr;
}

void AudioMixerWidget::setAudioMonitor(const QString& title, AudioMonitor* monitor)
{
    m_title = title;
    m_group = nullptr;
    m_monitor = monitor;
}

AudioMonitor* AudioMixerWidget::audioMonitor() const
{
    if (m_monitor)
        return m_monitor;
    if (m_group && m_group->media())
        return m_group->media()->audioMonitor();
    return nullptr;
}

void AudioMixerWidget::panningChanged(int value)
{
    if (AudioMonitor* monitor = audioMonitor())
        monitor->setPanning(float(value) * 0.01f);
}

void AudioMixerWidget::gainChanged(int value)
{
    if (AudioMonitor* monitor = audioMonitor())
        monitor->setGain(AudioMonitor::valueFromScale(float(value)));
}

void AudioMixerWidget::mixerOutputChange(bool on)
{
    if (AudioMonitor* monitor = audioMonitor())
        monitor->setEnableMixer(on);
}

void AudioMixerWidget::headphoneChange(bool on)
{
    if (AudioMonitor* monitor = audioMonitor())
        monitor->setEenableHeadphone(on);
}

void AudioMixerWidget::forcePgmChange(bool on)
{
    if (AudioMonitor* monitor = audioMonitor())
        monitor->setEnableForcePgm(on);
}
