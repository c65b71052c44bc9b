#include "libingest/output/DeviceOutputManager.h"

#include <QMutexLocker>
#include <QtDebug>

DeviceOutputManager::DeviceOutputManager() = default;

DeviceOutputManager::~DeviceOutputManager() = default;

bool DeviceOutputManager::initialize(ProjectPreset* preset, const QList<OutputInfo>& outputs)
{
    Q_UNUSED(preset)
    QMutexLocker lock(&m_listMutex);
    m_outputCount = 0;
    m_started = 0;
    for (const OutputInfo& info : outputs) {
        qWarning().noquote() << QString("DeviceOutputManager: no device for output type %1 \"%2\" (usage %3)")
                                    .arg(info.deviceType).arg(info.deviceName).arg(info.usage);
    }
    return outputs.isEmpty();
}

bool DeviceOutputManager::start()
{
    QMutexLocker lock(&m_listMutex);
    if (m_outputCount == 0) {
        qInfo("DeviceOutputManager: no output to start");
        return false;
    }
    m_started = 1;
    return true;
}

int DeviceOutputManager::isInitialize() const
{
    QMutexLocker lock(&m_listMutex);
    return m_started;
}

bool DeviceOutputManager::needData() const
{
    QMutexLocker lock(&m_listMutex);
    return m_outputCount > 0;
}

QSize DeviceOutputManager::requestMaxSize(int usage, int index, const QSize& size, int flag) const
{
    Q_UNUSED(usage)
    Q_UNUSED(index)
    Q_UNUSED(flag)
    return size;
}

int DeviceOutputManager::requestMaxFormat(int usage, int index, int format, int flag) const
{
    Q_UNUSED(usage)
    Q_UNUSED(index)
    Q_UNUSED(flag)
    return format;
}

void DeviceOutputManager::enqueueVideo(const QList<VideoOutputData>& frames, TimeStamp* stamp)
{
    Q_UNUSED(frames)
    Q_UNUSED(stamp)
    QMutexLocker lock(&m_listMutex);
    // No started output takes a picture.
}

void DeviceOutputManager::enqueueAudio(const QList<AudioOutputData>& list, int size)
{
    Q_UNUSED(list)
    Q_UNUSED(size)
    QMutexLocker lock(&m_listMutex);
}
