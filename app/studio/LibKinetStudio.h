#pragma once
// The studio library's entry: keeps the host interface through which the studio asks the live
// program for input-slot sources and the effects switch. Exists once the embedded studio has
// been initialised.
//
// One instance (Singleton), owned by the studio window. Thread: the user-interface thread.

#include "libcommon/core/Singleton.h"

class ITornquil;

class LibKinetStudio : public Singleton<LibKinetStudio> {
public:
    LibKinetStudio();
    ~LibKinetStudio();

    void setTornquil(ITornquil* host) { m_host = host; }
    ITornquil* tornquil() const { return m_host; }

private:
    ITornquil* m_host = nullptr;
};
