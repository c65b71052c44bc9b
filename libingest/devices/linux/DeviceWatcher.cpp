/*
 * Turns udev and PulseAudio events into Qt signals. The constructor hangs a socket notifier on the
 * udev monitor's descriptor, and readUdev takes one event per activation. startPulse runs a
 * PulseAudio loop on its own thread, blocks until the connection is ready or has failed, then
 * subscribes. A side whose set-up fails has its pointer null, which watchesVideo and watchesAudio
 * report.
 */
#include "libingest/devices/linux/DeviceWatcher.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QtDebug>

#include <libudev.h>
#include <pulse/pulseaudio.h>

namespace {

// Runs on PulseAudio's thread, so the signal is queued to the watcher's thread. The type packs two
// fields: 0x21 splits into facility 1 (source) and kind 0x20 (remove) and is announced; 0x11, a
// changed source, is not.
void subscribed(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self)
{
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if ((facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE) &&
        (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE)) {
        QMetaObject::invokeMethod(static_cast<DeviceWatcher*>(self), "audioDevicesChanged", Qt::QueuedConnection);
    }
}

void stateChanged(pa_context* context, void* self)
{
    auto* loop = static_cast<pa_threaded_mainloop*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Wakes startPulse, which waits for one of these three states; the steps in between need
        // no wake-up.
        pa_threaded_mainloop_signal(loop, 0);
        break;
    default:
        break;
    }
}

} // namespace

DeviceWatcher::DeviceWatcher(QObject* parent) : QObject(parent)
{
    m_udev = udev_new();
    if (m_udev) {
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "video4linux", nullptr) >= 0 &&
            udev_monitor_enable_receiving(m_monitor) >= 0) {
            m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &DeviceWatcher::readUdev);
        } else if (m_monitor) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
    }
    startPulse();
}

DeviceWatcher::~DeviceWatcher()
{
    stopPulse();
    // Goes before the monitor, whose release closes the descriptor the notifier watches.
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void DeviceWatcher::readUdev()
{
    udev_device* device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return;
    // Copied before the unref, since the string belongs to the device.
    const QByteArray action = udev_device_get_action(device);
    udev_device_unref(device);
    if (action == "add" || action == "remove")
        emit videoDevicesChanged();
}

void DeviceWatcher::startPulse()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "device watcher");
    if (!m_context) {
        stopPulse();
        return;
    }
    // Set before connecting, so that no state change passes without a signal.
    pa_context_set_state_callback(m_context, stateChanged, m_loop);
    // No autospawn: a missing sound server means no audio notices, never a new server.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(m_loop) < 0) {
        stopPulse();
        return;
    }
    // The loop's thread now uses the context too, so it is touched under the lock; the wait gives
    // the lock up while it sleeps, which lets stateChanged run.
    pa_threaded_mainloop_lock(m_loop);
    pa_context_state_t state;
    while ((state = pa_context_get_state(m_context)) != PA_CONTEXT_READY && state != PA_CONTEXT_FAILED &&
           state != PA_CONTEXT_TERMINATED)
        pa_threaded_mainloop_wait(m_loop);
    bool ok = state == PA_CONTEXT_READY;
    if (ok) {
        pa_context_set_subscribe_callback(m_context, subscribed, this);
        pa_operation* op = pa_context_subscribe(
            m_context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE), nullptr,
            nullptr);
        if (op)
            pa_operation_unref(op);
        else
            ok = false;
    }
    // Released before stopPulse, because stopping joins the loop's thread, which may need the
    // lock.
    pa_threaded_mainloop_unlock(m_loop);
    if (!ok)
        stopPulse();
}

// Also clears up a start that failed halfway. The thread ends first, so no callback runs during
// the release; the callbacks go before the disconnect, which would call stateChanged again; the
// loop is freed last because the context uses its API.
void DeviceWatcher::stopPulse()
{
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    m_context = nullptr;
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}
