#pragma once
// The process's link to the NDI runtime, one instance (instance() while it exists). The
// runtime's function table stays null until the runtime is loaded; this build ships no runtime
// loader, so initialize() reports false and every NDI sender made with the null table refuses
// to start.

#include <atomic>

struct NDIlib_v4; // the runtime's function table, opaque here

class NdiManager {
public:
    NdiManager();
    virtual ~NdiManager();
    NdiManager(const NdiManager&) = delete;
    NdiManager& operator=(const NdiManager&) = delete;

    static NdiManager* instance() { return s_instance.load(std::memory_order_acquire); }

    // Loads the runtime; false when none is available.
    bool initialize();
    // The loaded function table, or null.
    NDIlib_v4* library() const { return m_library; }

private:
    static inline std::atomic<NdiManager*> s_instance{nullptr};
    NDIlib_v4* m_library = nullptr;
};
