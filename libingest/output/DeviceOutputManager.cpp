/*
 * Builds the configured outputs, starts them and routes pictures and sound to them. initialize
 * makes a device by its type and lists it only once it has opened. start then sets m_started;
 * until that is set the feeding calls do nothing and the request queries return their input or an
 * empty map. Routing compares the usage and index of a frame or block with the device's own
 * outputInfo, so a device is fed only what its description names.
 */
#include "libingest/output/DeviceOutputManager.h"

#include "libingest/aja/AjaOutput.h"
#include "libingest/decklink/DecklinkOutput.h"
#include "libingest/output/BoardOutputDevices.h"
#include "libingest/output/IOutputDevice.h"
#include "libingest/playout/AudioPlayout.h"

#include <QMutexLocker>
#include <QtDebug>

#include <atomic>

namespace {

// Replaces the built-in choice in makeDevice for every manager in the process; null means
// systemDevice is used.
std::atomic<DeviceOutputManager::DeviceMaker> g_maker{nullptr};

// The values are those of OutputInfo::deviceType and cannot be renumbered on their own.
enum OutputType { MonitorWindow = 1, NdiSender = 2, DecklinkPlayout = 3, SystemAudio = 4, AjaPlayout = 6 };

IOutputDevice* systemDevice(int type)
{
    switch (type) {
    case NdiSender:
        return NdiOutputDevice::create();
    case DecklinkPlayout:
        return new DecklinkOutput;
    case SystemAudio:
        return new AudioPlayout;
    case AjaPlayout:
        return new AjaOutput;
    default:
        return nullptr;
    }
}

} // namespace

DeviceOutputManager::DeviceOutputManager() = default;

DeviceOutputManager::~DeviceOutputManager()
{
    m_started.store(0);
    // Deleting is what stops the devices. One taken out by removeOutput is no longer listed and is
    // not deleted here.
    for (IOutputDevice* device : m_devices)
        delete device;
    m_devices.clear();
}

void DeviceOutputManager::setDeviceMaker(DeviceMaker maker)
{
    g_maker.store(maker);
}

IOutputDevice* DeviceOutputManager::makeDevice(int type)
{
    if (DeviceMaker maker = g_maker.load())
        return maker(type);
    return systemDevice(type);
}

bool DeviceOutputManager::initialize(ProjectPreset* preset, const QList<OutputInfo>& outputs)
{
    for (const OutputInfo& entry : outputs) {
        IOutputDevice* device = nullptr;
        OutputInfo info = entry;
        switch (info.deviceType) {
        case MonitorWindow:
            if (!info.createDevice)
                return false;
            // The factory gets the local copy, so what it changes there reaches the device's
            // initialize while the caller's list stays as it was.
            device = info.createDevice(&info);
            if (!device)
                return false;
            break;
        case NdiSender:
        case DecklinkPlayout:
        case SystemAudio:
        case AjaPlayout:
            device = makeDevice(info.deviceType);
            if (!device) {
                qWarning().noquote() << QString("DeviceOutputManager: no device for output type %1 \"%2\"")
                                            .arg(info.deviceType)
                                            .arg(info.deviceName);
                return false;
            }
            m_needData.store(true);
            break;
        default:
            return false;
        }
        if (!device->initialize(preset, info)) {
            delete device;
            return false;
        }
        // The lock covers just the append and is released at the end of each turn, so no device is
        // opened while it is held.
        QMutexLocker lock(&m_listMutex);
        m_devices.append(device);
    }
    return true;
}

bool DeviceOutputManager::start()
{
    for (IOutputDevice* device : m_devices) {
        // Devices started before a failing one are not stopped here, and m_started is not set.
        if (!device->start())
            return false;
    }
    m_started.store(1);
    return true;
}

// Limits the size and format queries to senders and boards with exactly this usage and index.
// Windows and system audio have no say in the result.
bool DeviceOutputManager::takesPart(const IOutputDevice* device, int usage, int index) const
{
    const OutputInfo* info = device->outputInfo();
    return info && info->usage == usage && info->index == index && info->deviceType != MonitorWindow &&
           info->deviceType != SystemAudio;
}

QSize DeviceOutputManager::requestMaxSize(int usage, int index, const QSize& size, int flag) const
{
    QSize result = size;
    if (!m_started.load() || flag != 0)
        return result;
    for (const IOutputDevice* device : m_devices) {
        if (!takesPart(device, usage, index))
            continue;
        const OutputInfo* info = device->outputInfo();
        // Compares areas, in 64 bits so the product cannot overflow an int. For a request of
        // 1280x720 (921,600 pixels) a 1920x1080 output (2,073,600) wins; an equal area keeps the
        // size found earlier.
        if (qint64(info->width) * info->height > qint64(result.width()) * result.height())
            result = QSize(info->width, info->height);
    }
    return result;
}

int DeviceOutputManager::requestMaxFormat(int usage, int index, int format, int flag) const
{
    int result = format;
    if (!m_started.load() || flag != 0)
        return result;
    for (const IOutputDevice* device : m_devices) {
        // The highest format number wins: a request of 11 with outputs wanting 11 and 20 gives 20.
        if (takesPart(device, usage, index) && device->outputInfo()->format > result)
            result = device->outputInfo()->format;
    }
    return result;
}

QMap<int, int> DeviceOutputManager::requestSources(int flag) const
{
    QMap<int, int> sources;
    if (!m_started.load() || flag != 0)
        return sources;
    for (const IOutputDevice* device : m_devices) {
        const OutputInfo* info = device->outputInfo();
        if (info && info->deviceType != MonitorWindow && info->deviceType != SystemAudio)
            sources.insert(info->usage, info->index);
    }
    return sources;
}

void DeviceOutputManager::enqueueVideo(const QList<VideoOutputData>& frames, TimeStamp* stamp)
{
    // Held across the device calls, so removeOutput cannot change the list in the middle of a
    // pass. A device that blocks in here also holds up the audio feed.
    QMutexLocker lock(&m_listMutex);
    if (!m_started.load())
        return;
    for (IOutputDevice* device : m_devices) {
        const OutputInfo* info = device->outputInfo();
        if (!info || info->deviceType == MonitorWindow)
            continue;
        for (const VideoOutputData& frame : frames) {
            // The first matching frame is used, so a device gets at most one picture per call,
            // while several devices may share the same frame.
            if (frame.usage == info->usage && frame.index == info->index) {
                device->enqueueVideo(frame.data, frame.size.width(), frame.size.height(), frame.format, stamp);
                break;
            }
        }
    }
}

void DeviceOutputManager::enqueueAudio(const QList<AudioOutputData>& list, int size)
{
    QMutexLocker lock(&m_listMutex);
    if (!m_started.load())
        return;
    for (IOutputDevice* device : m_devices) {
        const OutputInfo* info = device->outputInfo();
        if (!info)
            continue;
        for (const AudioOutputData& block : list) {
            if (block.usage == info->usage && block.index == info->index) {
                // A matching block without data still ends the search, so that device gets no
                // sound from this call.
                if (block.data)
                    device->enqueueAudio(block.data, size);
                break;
            }
        }
    }
}

void DeviceOutputManager::removeOutput(IOutputDevice* device)
{
    QMutexLocker lock(&m_listMutex);
    // Once this returns no feeding pass can reach the device, because a pass holds the same mutex
    // from start to end.
    m_devices.removeAll(device);
}

QList<IOutputDevice*> DeviceOutputManager::devices() const
{
    QMutexLocker lock(&m_listMutex);
    return m_devices;
}
