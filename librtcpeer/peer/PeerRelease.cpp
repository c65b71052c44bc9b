#include "librtcpeer/peer/PeerRelease.h"

#include "librtcpeer/peer/PeerSession.h"

#include <QElapsedTimer>
#include <QtDebug>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The releases still running, for the program's exit. Never destroyed: a release left running
// at exit still takes itself off when it ends.
struct RunningReleases {
    std::mutex mutex;
    std::vector<std::shared_ptr<PeerRelease>> releases;
};

RunningReleases& runningReleases()
{
    static RunningReleases* releases = new RunningReleases;
    return *releases;
}

} // namespace

// The deleter of a session's handles: the last one going tells the release, which frees the
// session on its own thread.
struct PeerRelease::GiveBack {
    std::shared_ptr<PeerRelease> release;
    void operator()(PeerSession*) const { release->giveBack(); }
};

std::shared_ptr<PeerSession> PeerRelease::adopt(PeerSession* session)
{
    return std::shared_ptr<PeerSession>(session, GiveBack{std::make_shared<PeerRelease>()});
}

std::shared_ptr<PeerRelease> PeerRelease::start(std::shared_ptr<PeerSession> session)
{
    if (!session)
        return nullptr;
    const GiveBack* back = std::get_deleter<GiveBack>(session);
    if (!back) {
        qWarning("Conductor: a peer connection without a release cannot be released");
        return nullptr;
    }
    std::shared_ptr<PeerRelease> release = back->release;
    PeerSession* raw = session.get();
    {
        std::lock_guard<std::mutex> lock(release->m_mutex);
        if (release->m_started)
            return release;
        release->m_started = true;
    }
    // The callbacks under way in the call end here; none reaches it afterwards.
    raw->owner.cut();
    session.reset();
    {
        RunningReleases& running = runningReleases();
        std::lock_guard<std::mutex> lock(running.mutex);
        running.releases.push_back(release);
    }
    std::thread([release, raw] { release->run(raw); }).detach();
    return release;
}

void PeerRelease::run(PeerSession* session)
{
    QElapsedTimer clock;
    clock.start();
    session->disconnectSignals();
    // Joins the pipeline's streaming threads and webrtcbin's own: no callback of the session
    // runs afterwards.
    GstPipelineParts::stopPipeline(session->pipeline, session->webrtc);
    const bool givenBack = waitGivenBack(kLentWaitMs);
    if (givenBack)
        delete session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tookMs = clock.elapsed();
        if (!m_left && givenBack)
            qDebug() << "Conductor: the peer connection closed in" << m_tookMs << "ms";
        else if (!m_left)
            qWarning() << "Conductor: a closed peer connection was still in use after" << kLentWaitMs
                       << "ms; it is left unfreed";
        m_ended = true;
    }
    m_changed.notify_all();
    leave();
}

void PeerRelease::giveBack()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_givenBack = true;
    }
    m_changed.notify_all();
}

bool PeerRelease::waitGivenBack(int waitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_givenBack; });
}

void PeerRelease::leave()
{
    RunningReleases& running = runningReleases();
    std::lock_guard<std::mutex> lock(running.mutex);
    auto& releases = running.releases;
    releases.erase(std::remove_if(releases.begin(), releases.end(),
                                  [this](const std::shared_ptr<PeerRelease>& r) { return r.get() == this; }),
                   releases.end());
}

bool PeerRelease::wait(int waitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_ended; });
}

bool PeerRelease::ended() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

long long PeerRelease::tookMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tookMs;
}

bool PeerRelease::waitForAll(int waitMs)
{
    std::vector<std::shared_ptr<PeerRelease>> releases;
    {
        RunningReleases& running = runningReleases();
        std::lock_guard<std::mutex> lock(running.mutex);
        releases = running.releases;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int left = 0;
    for (const std::shared_ptr<PeerRelease>& release : releases) {
        std::unique_lock<std::mutex> lock(release->m_mutex);
        if (!release->m_changed.wait_until(lock, deadline, [&release] { return release->m_ended; })) {
            release->m_left = true;
            ++left;
        }
    }
    if (left > 0)
        qWarning() << "Conductor:" << left << "peer connection release(s) did not end within" << waitMs
                   << "ms; they are left to end by themselves";
    return left == 0;
}

int PeerRelease::running()
{
    RunningReleases& running = runningReleases();
    std::lock_guard<std::mutex> lock(running.mutex);
    return int(running.releases.size());
}
