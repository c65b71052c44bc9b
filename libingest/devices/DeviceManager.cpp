/*
 * Builds the lists of live inputs and sound devices the program offers and answers look-ups on
 * them. initialize() fills them from DeckLink and AJA boards, system cameras and Qt's audio
 * devices, then sorts the inputs; the look-ups read what it left, so it has to run first. Board
 * removals and device changes reported by the two watchers are passed on as signals. The object
 * owns the input presets and deletes them, the watchers and the two board managers at its end.
 */
#include "libingest/devices/DeviceManager.h"

#include "libcommon/constants/SharedConstants.h"
#include "libingest/aja/AjaManager.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libingest/decklink/DecklinkNotification.h"
#include "libingest/devices/linux/DeviceWatcher.h"
#include "libingest/screen/linux/ScreenCaptureX11.h"

#include <QAudioDeviceInfo>
#include <QCamera>
#include <QtAlgorithms>

#include <algorithm>

namespace {

const QString kExcluded[] = {QStringLiteral("AJA NTV2"), QStringLiteral("AJA Device")};
constexpr int kCoreAudioDriver = 3; // index of "COREAUDIO" in the stored driver names

DeviceManager::CameraLister& cameraLister()
{
    static DeviceManager::CameraLister lister;
    return lister;
}

// The look-ups return references, so an unknown kind needs a list that outlives the call.
const QList<MediaModel::AudioDevice>& emptyList()
{
    static const QList<MediaModel::AudioDevice> empty;
    return empty;
}

bool caseCompare(const MediaPreset* a, const MediaPreset* b)
{
    // Upper case sorts before lower case, so "Zoom" comes before "alpha".
    return QString::compare(a->mediaInfo()->id, b->mediaInfo()->id, Qt::CaseSensitive) < 0;
}

MediaModel::AudioDevice systemAudioDevice(const QString& name)
{
    MediaModel::AudioDevice device;
    device.id = name;
    device.name = name;
    device.connection = 0;
    device.format = 0;
    device.api = kCoreAudioDriver;
    device.input = true;
    return device;
}

// The devices offered: with a PulseAudio server, its devices only (Qt also lists the ALSA
// plugin's names, which are routes into the same server or plugins that do not work);
// without one, whatever Qt lists.
QList<QAudioDeviceInfo> offeredDevices(QAudio::Mode mode)
{
    const QList<QAudioDeviceInfo> all = QAudioDeviceInfo::availableDevices(mode);
    QList<QAudioDeviceInfo> pulse; // Qt's PulseAudio plugin is its default realm, the ALSA one "alsa"
    for (const QAudioDeviceInfo& device : all) {
        if (device.realm() != QLatin1String("alsa"))
            pulse.append(device);
    }
    return pulse.isEmpty() ? all : pulse;
}

} // namespace

DeviceManager::DeviceManager()
{
    // The notification has no parent, so the destructor deletes it. Its signal is emitted on a
    // runtime thread, and Qt's automatic connection then queues it to this object's thread.
    m_notification = new DecklinkNotification;
    connect(m_notification, &DecklinkNotification::deckLinkDeviceRemoved, this,
            &DeviceManager::deckLinkDeviceRemoved);
    m_watcher = new DeviceWatcher(this);
    connect(m_watcher, &DeviceWatcher::videoDevicesChanged, this, &DeviceManager::videoDevicesChanged);
    connect(m_watcher, &DeviceWatcher::audioDevicesChanged, this, &DeviceManager::audioDevicesChanged);
}

DeviceManager::~DeviceManager()
{
    qDeleteAll(m_inputs);
    m_inputs.clear();
    delete m_notification;
    delete m_watcher;
    // Either instance may be null, for example when initialize() ran without DeckLink; deleting
    // null does nothing.
    delete DecklinkManager::instance();
    delete AjaManager::instance();
}

bool DeviceManager::excluded(const QString& name)
{
    // Whole names are compared, case included, so "AJA Device 2" is not excluded.
    return std::find(std::begin(kExcluded), std::end(kExcluded), name) != std::end(kExcluded);
}

void DeviceManager::setCameraLister(CameraLister lister)
{
    cameraLister() = std::move(lister);
}

QList<DeviceManager::CameraEntry> DeviceManager::systemCameras()
{
    // A lister that has been set replaces Qt's camera list entirely. It must be set before
    // initialize(), which reads the cameras once.
    if (cameraLister())
        return cameraLister()();
    QList<CameraEntry> cameras;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    for (const QByteArray& id : QCamera::availableDevices())
        cameras.append({id, QCamera::deviceDescription(id)});
#pragma GCC diagnostic pop
    return cameras;
}

void DeviceManager::addBoards(int kind, const QList<MediaModel::VideoDevice>& videos,
                              const QList<MediaModel::AudioDevice>& audios, const ProjectPreset& preset)
{
    for (const MediaModel::VideoDevice& video : videos) {
        // Built from the project preset, so a board without an audio record of its name keeps the
        // audio device this construction gave it. m_inputs owns the item.
        auto* item = new MediaPreset(preset);
        item->mediaInfo()->kind = kind;
        item->mediaInfo()->live = true;
        *item->videoDevice() = video;
        item->videoDevice()->connection = 0;
        item->videoDevice()->format = 0;
        item->mediaInfo()->id = video.name;
        for (const MediaModel::AudioDevice& audio : audios) {
            if (audio.name == video.name) {
                *item->audioDevice() = audio;
                item->audioDevice()->connection = 0;
                item->audioDevice()->format = 0;
                break;
            }
        }
        m_inputs.append(item);
    }
}

// Meant to run once per object: the lists are appended to without being cleared, so a second call
// would enter the devices again. The unnamed flag is ignored.
void DeviceManager::initialize(const ProjectPreset& preset, bool withDecklink, bool)
{
    if (withDecklink) {
        if (!DecklinkManager::instance())
            new DecklinkManager; // stored as the instance, ended by the destructor
        addBoards(EnumType::MediaDeckLink, DecklinkManager::instance()->videoDevices(),
                  DecklinkManager::instance()->audioDevices(), preset);
    }
    if (!AjaManager::instance())
        new AjaManager;
    addBoards(EnumType::MediaAja, AjaManager::instance()->videoDevices(), AjaManager::instance()->audioDevices(),
              preset);

    for (const CameraEntry& camera : systemCameras()) {
        if (excluded(camera.description))
            continue;
        auto* item = new MediaPreset(preset);
        item->mediaInfo()->kind = EnumType::MediaCapture;
        item->mediaInfo()->live = true;
        // A camera's description becomes its id and the system's identifier goes into the video
        // device's name, so itemOfName() finds cameras by description.
        item->mediaInfo()->id = camera.description;
        // Example: "/dev/video0" followed by zero bytes has its first zero at 11, so the first 11
        // bytes are kept. An id without a zero is used whole, and a null one gives a null name.
        const int end = camera.id.indexOf('\0');
        item->videoDevice()->name =
            camera.id.isNull() ? QString() : QString::fromUtf8(end >= 0 ? camera.id.left(end) : camera.id);
        m_inputs.append(item);
    }

    for (const QAudioDeviceInfo& device : offeredDevices(QAudio::AudioInput)) {
        if (!excluded(device.deviceName()))
            m_audioInputs.append(systemAudioDevice(device.deviceName()));
    }
    for (const QAudioDeviceInfo& device : offeredDevices(QAudio::AudioOutput)) {
        if (!excluded(device.deviceName()))
            m_renderDevices.append(systemAudioDevice(device.deviceName()));
    }
    // Sorting comes last because boards and cameras are all appended to m_inputs above;
    // itemOfIndex() counts in this sorted order.
    std::sort(m_inputs.begin(), m_inputs.end(), caseCompare);
}

const QList<MediaModel::AudioDevice>& DeviceManager::audioInputDevices(int kind) const
{
    switch (kind) {
    case 0:
        return m_audioInputs;
    case 1:
        return m_audioInputs1;
    case 2:
        return m_audioInputs2;
    default:
        return emptyList();
    }
}

const QList<MediaModel::AudioDevice>& DeviceManager::audioOutputDevices(int kind) const
{
    return kind == 2 ? m_audioOutputs2 : emptyList();
}

MediaPreset* DeviceManager::itemOfIndex(int index) const
{
    return index >= 0 && index < m_inputs.size() ? m_inputs.at(index) : nullptr;
}

MediaPreset* DeviceManager::itemOfName(const QString& name) const
{
    // The first match in sorted order is returned, so of several inputs with the same id only that
    // one can be reached by name.
    for (MediaPreset* item : m_inputs) {
        if (item->mediaInfo()->id == name)
            return item;
    }
    return nullptr;
}

QList<DisplayInfo> DeviceManager::displayInfos() const
{
    return ScreenCaptureMac::displayInfos();
}
