#pragma once
// The way from a browser to its client: a listener list of one (ListenerList), so once clear()
// has returned no call reaches the old client and the client may be destroyed; a call under way
// on the thread that clears is its own and is not waited for. Shared by the manager (which clears
// it from any thread) and the browser's capture objects (which call through it on the
// user-interface thread).

#include "libcommon/threads/ListenerList.h"
#include "libwebview/browser/ICefCaptureCallback.h"

#include <functional>

class CaptureGate {
public:
    explicit CaptureGate(ICefCaptureCallback* client) { m_client.add(client); }

    // Runs call with the client while it is set; false (nothing run) once cleared.
    bool with(const std::function<void(ICefCaptureCallback*)>& call)
    {
        bool called = false;
        m_client.forEach([&](ICefCaptureCallback* client) {
            called = true;
            call(client);
        });
        return called;
    }
    // Waits for a call in progress on another thread, then lets none through.
    void clear() { m_client.clear(); }
    bool isSet() const { return !m_client.isEmpty(); }

private:
    ListenerList<ICefCaptureCallback> m_client;
};
