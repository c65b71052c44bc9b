#pragma once
// The process's link to the NDI runtime. The runtime's function table stays null until the
// runtime is loaded; this build ships no runtime loader, so initialize() reports false and
// every NDI sender made with the null table refuses to start.

#include "libcommon/core/Singleton.h"

struct NDIlib_v4; // the runtime's function table, opaque here

class NdiManager : public Singleton<NdiManager> {
public:
    NdiManager();
    virtual ~NdiManager();

    // Loads the runtime; false when none is available.
    bool initialize();
    // The loaded function table, or null.
    NDIlib_v4* library() const { return m_library; }

private:
    NDIlib_v4* m_library = nullptr;
};
