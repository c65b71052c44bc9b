#pragma once
// Listeners for the tests of a source's listener lists. A HeldListener holds the source's thread
// inside its call, once armed, until the test lets it go: a listener listed after it is then
// between the source's look at the list and its own call for as long as the test wants. A
// CountedListener counts its calls in a ledger of the test's, which outlives it, and those made
// once the test has marked its removal as returned.

#include "libcommon/interfaces/IDecodedCallback.h"
#include "libkinetengine/sources/SourceCallbacks.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace enginetest {

class HeldListener : public IDecodedCallback, public IPlayStatusCallback {
public:
    ~HeldListener() override { letGo(); }

    // The next call holds its thread.
    void arm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
    }
    // True once a call holds its thread (at most timeout).
    bool waitHeld(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_held; });
    }
    // The held call returns (at the latest 20 s after it began).
    void letGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }
    int calls() const { return m_calls.load(); }

    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override { call(); }
    void decodedAudioCallback(unsigned char*, int) override { call(); }
    void positionCallback(double, bool) override { call(); }
    void endPlayCallback() override { call(); }

private:
    void call()
    {
        ++m_calls;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_armed)
            return;
        m_armed = false;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_letGo; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_held = false;
    bool m_letGo = false;
    std::atomic<int> m_calls{0};
};

struct ListenerLedger {
    std::atomic<int> calls{0};
    std::atomic<int> late{0}; // calls made once removed was set
    std::atomic<bool> removed{false};
};

class CountedListener : public IDecodedCallback, public IPlayStatusCallback {
public:
    explicit CountedListener(ListenerLedger& ledger) : m_ledger(ledger) {}

    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override { note(); }
    void decodedAudioCallback(unsigned char*, int) override { note(); }
    void positionCallback(double, bool) override { note(); }
    void endPlayCallback() override { note(); }

private:
    void note()
    {
        ++m_ledger.calls;
        if (m_ledger.removed.load())
            ++m_ledger.late;
    }
    ListenerLedger& m_ledger;
};

} // namespace enginetest
