#pragma once
// One NDI receiver: connects to a source by its full name and address, receives its video,
// audio and metadata on a thread of its own and hands video and audio to an INdiCallback;
// forwards PTZ commands and the tally the owner sets. The tally starts off: only the owner
// knows whether the picture is on program or preview (setTally).
//
// Threads: the receive thread calls the callback; ptzCommand and setTally run on the caller's
// thread beside it. The destructor stops the callback first, then the thread (at most one
// capture time-out, 1 s), then releases the runtime receiver.

#include "libcommon/threads/IThreadCallback.h"

#include <QByteArray>

#include <atomic>

struct NDIlib_v4;
struct PtzCommand;
class INdiCallback;
class ThreadCallback;

class NdiInput : public IThreadCallback {
public:
    static constexpr unsigned kCaptureTimeoutMs = 1000;

    NdiInput(NDIlib_v4* lib, INdiCallback* callback);
    virtual ~NdiInput();
    NdiInput(const NdiInput&) = delete;
    NdiInput& operator=(const NdiInput&) = delete;

    // Connects to the source; false when the runtime makes no receiver (nothing runs then).
    bool initialize(const QByteArray& name, const QByteArray& url, bool lowBandwidth, bool audioOnly);
    void threadCallback() override;
    void ptzCommand(const PtzCommand& command);
    // Tells the source whether its picture is on program or on preview.
    void setTally(bool onProgram, bool onPreview);

    bool isPtzSupported() const { return m_ptzSupported.load(std::memory_order_acquire); }

private:
    ThreadCallback* m_thread = nullptr;
    void* m_receiver = nullptr;
    std::atomic<INdiCallback*> m_callback;
    NDIlib_v4* m_lib;
    std::atomic<bool> m_ptzSupported{false};
};
