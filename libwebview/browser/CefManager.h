#pragma once
// The off-screen browser manager: owns the browser thread on which pages are loaded and
// rendered. initialize() starts that thread; the destructor stops and joins it.

#include <memory>

class QThread;

class CefManager {
public:
    CefManager();
    ~CefManager();
    CefManager(const CefManager&) = delete;
    CefManager& operator=(const CefManager&) = delete;

    // Starts the browser thread (once); true once it runs.
    bool initialize();
    // The browser thread, null before initialize().
    QThread* thread() const { return m_thread.get(); }

private:
    std::unique_ptr<QThread> m_thread;
};
