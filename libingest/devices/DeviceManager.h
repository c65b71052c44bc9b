#pragma once
// The catalogue of capture devices the user interface offers for input slots: DeckLink, AJA
// and camera inputs as ready-made media presets sorted by the name the user sees, the system's
// audio inputs and outputs, and the displays for screen capture. It forwards the DeckLink
// removal signal and announces video devices (udev) and audio devices (PulseAudio) coming and
// going; the lists themselves are filled once by initialize and stay as they are.
//
// Threads: every operation on the user-interface thread. Owns the presets, the DeckLink
// notification and the hot-plug watcher, and ends the DeckLink and AJA manager instances.

#include "libcommon/presets/MediaPreset.h"
#include "libingest/screen/DisplayInfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class DecklinkNotification;
class DeviceWatcher;

class DeviceManager : public QObject {
    Q_OBJECT
public:
    // One camera as the system lists it: the device identifier and its description.
    struct CameraEntry {
        QByteArray id;
        QString description;
    };
    using CameraLister = std::function<QList<CameraEntry>()>;

    DeviceManager();
    ~DeviceManager() override;

    void initialize(const ProjectPreset& preset, bool withDecklink, bool unused);

    const QList<MediaModel::AudioDevice>& audioInputDevices(int kind) const;
    const QList<MediaModel::AudioDevice>& audioInputDevices() const { return m_audioInputs; }
    const QList<MediaModel::AudioDevice>& audioRenderDevices() const { return m_renderDevices; }
    const QList<MediaModel::AudioDevice>& audioOutputDevices(int kind) const;
    MediaPreset* itemOfIndex(int index) const;
    MediaPreset* itemOfName(const QString& name) const;
    int count() const { return m_inputs.size(); }
    QList<DisplayInfo> displayInfos() const;

    // Names never offered as devices (a board's own driver entries).
    static bool excluded(const QString& name);
    // Replaces the system's camera list (null restores it); set before initialize.
    static void setCameraLister(CameraLister lister);
    static QList<CameraEntry> systemCameras();

signals:
    void deckLinkDeviceRemoved(QString name);
    void videoDevicesChanged();
    void audioDevicesChanged();

private:
    void addBoards(int kind, const QList<MediaModel::VideoDevice>& videos,
                   const QList<MediaModel::AudioDevice>& audios, const ProjectPreset& preset);

    QList<MediaPreset*> m_inputs;
    QList<MediaModel::AudioDevice> m_audioInputs;
    QList<MediaModel::AudioDevice> m_audioInputs1;
    QList<MediaModel::AudioDevice> m_renderDevices;
    QList<MediaModel::AudioDevice> m_audioInputs2;
    QList<MediaModel::AudioDevice> m_audioOutputs2;
    DecklinkNotification* m_notification = nullptr;
    DeviceWatcher* m_watcher = nullptr;
};
