#pragma once
// The end of a call's peer connections. A session belongs to its release from the moment it is
// made (adopt): the call keeps it, and lends it to the threads that use it, through shared
// handles whose last one going frees nothing, it only tells the release. start() cuts the
// session from its call at once (waiting only for a callback under way in the call), so the
// call may free what it holds as soon as start() returns; a thread of the release's own then
// lets webrtcbin run what it was handed (at most GstPipelineParts::kOperationsWaitMs), stops
// the pipeline, waits for the lent handles to come back and frees the session. So the last of
// a session always goes on that thread, never on the engine's audio thread or a media thread,
// and what the release uses (the session, its GStreamer objects, the release itself) is its
// own until it ends.
//
// Bounds: a call's signalling waits for its last release (kReleaseWaitMs, long enough for the
// operations' wait and the state changes after it) before it makes the next peer connection;
// the program's exit waits for every release still running (waitForAll) and then leaves the
// rest: a release left reaches nothing of the program's (its callbacks are cut), leaves out its
// closing message and ends by itself, or never, inside GStreamer.
//
// Threads: any. Ownership: the session handles and the releases are shared; a release's thread
// holds its session and its release until it ends.

#include "librtcpeer/peer/GstPipelineParts.h"

#include <condition_variable>
#include <memory>
#include <mutex>

struct PeerSession;

class PeerRelease {
public:
    // How long a release may take as a rule: its wait for webrtcbin's operations and a second
    // for the state changes after it.
    static constexpr int kReleaseWaitMs = GstPipelineParts::kOperationsWaitMs + 1000;
    // How long a release waits for its session's lent handles to come back (they are held for
    // a call's length, never across a wait); past it the session is left unfreed.
    static constexpr int kLentWaitMs = 5000;

    // The release takes the session; the handle returned is the first one lent out.
    static std::shared_ptr<PeerSession> adopt(PeerSession* session);
    // Cuts the session of the handle from its call and starts its release, which the handle
    // must have come from adopt; null for a null handle. The handle is given back.
    static std::shared_ptr<PeerRelease> start(std::shared_ptr<PeerSession> session);
    // Waits up to waitMs for every release still running; the ones that have not ended by then
    // are left. True when all had ended.
    static bool waitForAll(int waitMs);
    // Releases started and not ended yet.
    static int running();

    // Waits up to waitMs for the end of this release; true when it has ended.
    bool wait(int waitMs);
    bool ended() const;
    // Milliseconds the release took, once it has ended.
    long long tookMs() const;

    PeerRelease() = default;
    PeerRelease(const PeerRelease&) = delete;
    PeerRelease& operator=(const PeerRelease&) = delete;

private:
    struct GiveBack;
    void run(PeerSession* session);
    void giveBack();
    bool waitGivenBack(int waitMs);
    void leave();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_givenBack = false; // no lent handle is left
    bool m_ended = false;
    bool m_left = false; // the program's exit stopped waiting for it
    long long m_tookMs = -1;
};
