#pragma once
// The process's AJA board list, one instance (Singleton). Constructed, it scans the boards the
// AJA driver offers and lists them as video-device and audio-device records. This build has no
// AJA driver layer: both lists stay empty.

#include "libcommon/core/Singleton.h"
#include "libcommon/presets/MediaPreset.h"

#include <QList>

class AjaManager : public Singleton<AjaManager> {
public:
    AjaManager();
    virtual ~AjaManager();

    const QList<MediaModel::VideoDevice>& videoDevices() const { return m_videoDevices; }
    const QList<MediaModel::AudioDevice>& audioDevices() const { return m_audioDevices; }

private:
    QList<MediaModel::VideoDevice> m_videoDevices;
    QList<MediaModel::AudioDevice> m_audioDevices;
};
