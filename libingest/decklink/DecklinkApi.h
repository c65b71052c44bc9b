#pragma once
// The DeckLink driver runtime of this process: "libDeckLinkAPI.so", loaded once on the first
// request with dlopen, from the folder set with setLibraryFolder() (or the TQ_DECKLINK_DIR
// environment variable), else by its plain name through the system's library search path,
// where a driver installation puts it. Without the library both factories answer null: no
// DeckLink board is listed, opened or watched.
//
// Threads: any; loading is serialised. The library stays loaded for the process's life.

#include "runtimes/decklink/DeckLinkApi.h"

#include <QString>

class DecklinkApi {
public:
    static constexpr const char* kLibraryName = "libDeckLinkAPI.so";

    // Where to look; an empty folder means the system's search path. A folder that differs
    // from the one loaded from makes the next request load again.
    static void setLibraryFolder(const QString& folder);
    static decklink::IDeckLinkIterator* createIterator();
    static decklink::IDeckLinkDiscovery* createDiscovery();
    // An exported symbol of the loaded runtime, or null.
    static void* symbol(const char* name);
    static bool isLoaded();
    // The text of a runtime string (freed here); empty for null.
    static QString takeText(const char* text);
};

namespace decklink {
// Releases a reference on scope exit.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    Ref& operator=(Ref&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_p = o.m_p;
            o.m_p = nullptr;
        }
        return *this;
    }
    void reset(T* p = nullptr)
    {
        if (m_p)
            m_p->Release();
        m_p = p;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T** out()
    {
        reset();
        return &m_p;
    }
    T* take()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T* m_p = nullptr;
};

template <typename T>
Ref<T> query(IUnknown* from, REFIID iid)
{
    void* out = nullptr;
    if (!from || from->QueryInterface(iid, &out) != S_OK)
        return Ref<T>();
    return Ref<T>(static_cast<T*>(static_cast<IUnknown*>(out)));
}
} // namespace decklink
