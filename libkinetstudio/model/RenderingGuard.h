#pragma once
// Marks the calling thread as rendering a document frame for its lifetime: values the frame
// applies (keyframes) are no user changes, so the undo history records none of them and, off
// the user-interface thread, no property-set listener hears of them. Nests; per thread.

namespace KStudio {

class RenderingGuard {
public:
    RenderingGuard() : m_was(s_active) { s_active = true; }
    ~RenderingGuard() { s_active = m_was; }
    RenderingGuard(const RenderingGuard&) = delete;
    RenderingGuard& operator=(const RenderingGuard&) = delete;

    static bool active() { return s_active; }
    static void setActive(bool on) { s_active = on; }

private:
    bool m_was;
    static inline thread_local bool s_active = false;
};

} // namespace KStudio
