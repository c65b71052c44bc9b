#pragma once
// The studio's clipboard of copied objects and keyframes; its operations come with the copy and
// paste commands.
//
// One instance (Singleton), owned by the library facade. Thread: the user-interface thread.

#include "libcommon/core/Singleton.h"

namespace KStudio {

class ClipboardManager : public Singleton<ClipboardManager> {
public:
    ClipboardManager() = default;
    virtual ~ClipboardManager() = default;
};

} // namespace KStudio
