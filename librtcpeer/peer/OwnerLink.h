#pragma once
// The link from a peer connection's GStreamer callbacks to the call that owns them: a listener
// list of one (ListenerList). A callback crosses the link for as long as it runs in the owner
// (cross() gives the owner, or nothing once the link is cut); cut() waits for the crossings
// under way on other threads and returns once none is left, and from then on no callback
// reaches the owner. A crossing made inside another one on the same thread never waits for a
// cut: it finds the link cut, or crosses as any other; a cut made inside a crossing returns at
// once and waits for no crossing, not even those on other threads, so the session's release
// cuts outside any crossing, where the cut waits for them.
//
// Threads: cross() on any thread, as often as media arrive; cut() on a thread that none of the
// owner's callbacks waits for (it waits for them). The link must outlive every callback that
// may cross it: it belongs to the session, which its release frees only once the pipeline's
// threads have ended.

#include "libcommon/threads/ListenerList.h"

template <typename Owner> class OwnerLink {
public:
    explicit OwnerLink(Owner* owner)
        : m_owner(owner)
    {
        m_link.add(owner);
    }
    OwnerLink(const OwnerLink&) = delete;
    OwnerLink& operator=(const OwnerLink&) = delete;

    // One crossing of the link: the owner while it lasts, or null (the link was cut).
    using Crossing = typename ListenerList<Owner>::Call;

    Crossing cross() { return Crossing(m_link, m_owner); }

    // Cuts the link and waits until no crossing is under way on another thread.
    void cut() { m_link.remove(m_owner); }

    bool isCut() const { return m_link.isEmpty(); }

private:
    Owner* const m_owner;
    ListenerList<Owner> m_link;
};
