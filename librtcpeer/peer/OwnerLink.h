#pragma once
// The link from a peer connection's GStreamer callbacks to the call that owns them. A callback
// crosses the link for as long as it runs in the owner (cross() gives the owner, or nothing
// once the link is cut); cut() waits for the crossings under way and returns once none is
// left, and from then on no callback reaches the owner. A crossing made inside another one on
// the same thread never waits for a cut: it finds the link cut, or crosses as any other.
//
// Threads: cross() on any thread, as often as media arrive; cut() on a thread that none of the
// owner's callbacks waits for (it waits for them). The link must outlive every callback that
// may cross it: it belongs to the session, which its release frees only once the pipeline's
// threads have ended.

#include <condition_variable>
#include <mutex>

template <typename Owner> class OwnerLink {
public:
    explicit OwnerLink(Owner* owner)
        : m_owner(owner)
    {
    }
    OwnerLink(const OwnerLink&) = delete;
    OwnerLink& operator=(const OwnerLink&) = delete;

    // One crossing of the link: the owner while it lasts, or null (the link was cut).
    class Crossing {
    public:
        Crossing(Crossing&& other) noexcept
            : m_link(other.m_link)
            , m_owner(other.m_owner)
        {
            other.m_link = nullptr;
            other.m_owner = nullptr;
        }
        Crossing(const Crossing&) = delete;
        Crossing& operator=(const Crossing&) = delete;
        Crossing& operator=(Crossing&&) = delete;
        ~Crossing()
        {
            if (m_link && m_owner)
                m_link->leave();
        }
        explicit operator bool() const { return m_owner != nullptr; }
        Owner* operator->() const { return m_owner; }

    private:
        friend class OwnerLink;
        Crossing(OwnerLink* link, Owner* owner)
            : m_link(link)
            , m_owner(owner)
        {
        }
        OwnerLink* m_link;
        Owner* m_owner;
    };

    Crossing cross()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_owner)
            return Crossing(this, nullptr);
        ++m_crossings;
        return Crossing(this, m_owner);
    }

    // Cuts the link and waits until no crossing is under way.
    void cut()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_owner = nullptr;
        m_idle.wait(lock, [this] { return m_crossings == 0; });
    }

    bool isCut() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_owner == nullptr;
    }

private:
    void leave()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_crossings == 0 && !m_owner)
            m_idle.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    Owner* m_owner;
    int m_crossings = 0;
};
