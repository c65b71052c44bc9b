#pragma once
// Helpers of the x264 helper tests: unique channel keys, a look at the system's shared-memory
// names, and a scripted stand-in for the helper process that runs on a thread.

#include "libencoder/codecs/x264/IHelperProcess.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SharedMem;

namespace x264test {

// A key prefix no other test process uses.
QString uniqueKey(const char* tag);
// Shared-memory objects and semaphores in /dev/shm whose names start with the prefix.
QStringList systemNames(const QString& prefix);

// A stand-in helper. start() reads "--key" from the arguments, attaches to the channel on a
// thread and runs the script with it; the script returns when it is done. With no script it
// stays running, doing nothing, until stop().
class FakeHelper : public IHelperProcess {
public:
    using Script = std::function<void(SharedMem& channel, const std::atomic<bool>& stop)>;
    explicit FakeHelper(Script script = nullptr, bool becomeReady = true);
    ~FakeHelper() override;

    bool start(const QString& program, const QStringList& arguments) override;
    bool isRunning() override { return m_running.load(); }
    void stop() override;
    long long processId() const override { return m_running ? 4242 : 0; }
    QString errorString() const override { return m_running ? QString() : QStringLiteral("exited with code 0"); }

    QStringList arguments() const { return m_arguments; }
    // Ends the stand-in as a crash would: the thread leaves and isRunning() turns false.
    void crash() { m_crash = true; }
    // Becomes ready as a helper of before the frame slots did: without a word of its version.
    void actAsOlderHelper() { m_acceptsChannel = false; }

private:
    Script m_script;
    bool m_ready;
    bool m_acceptsChannel = true;
    QStringList m_arguments;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::mutex m_stopMutex; // with m_stopped, wakes a stand-in with no script at stop()
    std::condition_variable m_stopped;
    std::atomic<bool> m_crash{false};
};

// The helper program built with the tree.
QString helperProgram();

} // namespace x264test
