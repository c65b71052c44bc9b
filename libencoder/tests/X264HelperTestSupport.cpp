/*
 * Gives tests a helper that lives on a thread of the test process, plus channel keys and a view of
 * what they leave in /dev/shm. start() takes the key from the arguments and launches the thread,
 * which attaches, checks the layout, unlocks the channel to say it is ready and runs the script.
 * stop() raises a flag shared with that thread, wakes it and joins it.
 */
#include "X264HelperTestSupport.h"

#include "libencoder/codecs/x264/HelperLayout.h"
#include "libencoder/codecs/x264/SharedMem.h"

#include <QCoreApplication>
#include <QDir>

#include <unistd.h>

namespace x264test {

QString uniqueKey(const char* tag)
{
    // Process id and counter keep keys apart: process 812 calling first with tag "a" gets
    // tqx264_812_0_a_.
    static std::atomic<int> counter{0};
    return QStringLiteral("tqx264_%1_%2_%3_").arg(getpid()).arg(counter++).arg(QString::fromLatin1(tag));
}

QStringList systemNames(const QString& prefix)
{
    QStringList found;
    const QStringList entries = QDir("/dev/shm").entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& e : entries) {
        if (e.startsWith(prefix) || e.startsWith("sem." + prefix))
            found << e;
    }
    return found;
}

FakeHelper::FakeHelper(Script script, bool becomeReady) : m_script(std::move(script)), m_ready(becomeReady) {}

FakeHelper::~FakeHelper()
{
    stop();
}

bool FakeHelper::start(const QString&, const QStringList& arguments)
{
    m_arguments = arguments;
    const int at = arguments.indexOf("--key");
    if (at < 0 || at + 1 >= arguments.size())
        return false;
    const QString key = arguments.at(at + 1);
    m_stop = false;
    // Set before the thread exists, so a script that ends at once cannot have its false
    // overwritten here.
    m_running = true;
    m_thread = std::thread([this, key] {
        SharedMem channel;
        if (channel.initialize(key, false, 0)) {
            channel.setWaitTimeout(0);
            channel.setLivenessCheck([this] { return !m_stop.load() && !m_crash.load(); });
            // as the helper does: the layout checked and the version said before it is ready
            x264channel::Layout layout;
            std::string error;
            if (m_acceptsChannel)
                x264channel::acceptChannel(channel, 0, layout, error);
            if (m_ready)
                channel.unlock();
            if (m_script) {
                m_script(channel, m_stop);
            } else {
                std::unique_lock<std::mutex> lock(m_stopMutex);
                m_stopped.wait(lock, [this] { return m_stop.load(); });
            }
        }
        m_running = false;
    });
    return true;
}

void FakeHelper::stop()
{
    {
        // The flag changes under the mutex, so the waiting thread cannot miss the notify between
        // its check and its sleep.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
}

QString helperProgram()
{
    return QCoreApplication::applicationDirPath() + "/x264encoder";
}

} // namespace x264test
