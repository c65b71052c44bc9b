#pragma once
// The way from a browser to its client. Every call towards the client is made through the
// gate while its lock is held, so once clear() has returned no call reaches the old client and
// the client may be destroyed. Shared by the manager (which clears it from any thread) and the
// browser's capture objects (which call through it on the user-interface thread).

#include "libwebview/browser/ICefCaptureCallback.h"

#include <QMutex>
#include <QMutexLocker>

#include <functional>

class CaptureGate {
public:
    explicit CaptureGate(ICefCaptureCallback* client) : m_client(client) {}

    // Runs call with the client while it is set; false (nothing run) once cleared.
    bool with(const std::function<void(ICefCaptureCallback*)>& call)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_client)
            return false;
        call(m_client);
        return true;
    }
    // Waits for a call in progress, then lets none through.
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_client = nullptr;
    }
    bool isSet()
    {
        QMutexLocker lock(&m_mutex);
        return m_client != nullptr;
    }

private:
    QMutex m_mutex;
    ICefCaptureCallback* m_client;
};
