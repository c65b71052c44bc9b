#pragma once
// The process's DeckLink board list, one instance (Singleton). Constructed, it lists the
// boards the DeckLink driver offers as video-device and audio-device records. This build has
// no DeckLink driver layer: both lists stay empty.

#include "libcommon/core/Singleton.h"
#include "libcommon/presets/MediaPreset.h"

#include <QList>

class DecklinkManager : public Singleton<DecklinkManager> {
public:
    DecklinkManager();
    virtual ~DecklinkManager();

    const QList<MediaModel::VideoDevice>& videoDevices() const { return m_videoDevices; }
    const QList<MediaModel::AudioDevice>& audioDevices() const { return m_audioDevices; }

private:
    QList<MediaModel::VideoDevice> m_videoDevices;
    QList<MediaModel::AudioDevice> m_audioDevices;
};
