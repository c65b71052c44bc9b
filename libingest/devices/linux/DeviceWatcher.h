#pragma once
// Hot-plug notices for the device catalogue: video4linux devices added or removed (udev) and
// PulseAudio sources and sinks added or removed (PulseAudio's event subscription). Either
// side that cannot be reached (no udev, no sound server) stays silent.
//
// Threads: made and deleted on the user-interface thread; udev is read there through a socket
// notifier, PulseAudio events arrive on PulseAudio's own thread and are re-signalled on the
// watcher's thread. The destructor stops both before returning.

#include <QObject>

struct pa_context;
struct pa_threaded_mainloop;
struct udev;
struct udev_monitor;
class QSocketNotifier;

class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    explicit DeviceWatcher(QObject* parent = nullptr);
    ~DeviceWatcher() override;

    bool watchesVideo() const { return m_monitor != nullptr; }
    bool watchesAudio() const { return m_context != nullptr; }

signals:
    void videoDevicesChanged();
    void audioDevicesChanged();

private:
    void readUdev();
    void startPulse();
    void stopPulse();

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};
