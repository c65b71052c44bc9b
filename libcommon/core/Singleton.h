#pragma once
// Base of the system's managers and library facades: the object stores itself as the one
// instance when it is constructed and clears the pointer when it is destroyed. Creation and
// deletion stay with the object's named owner.

#include <atomic>

#if defined(__clang__) || defined(__GNUC__)
#define TQ_SINGLETON_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))
#else
#define TQ_SINGLETON_NO_VPTR_CHECK
#endif

template <typename T>
class Singleton {
public:
    static T* instance() { return s_instance.load(std::memory_order_acquire); }

protected:
    // The object is a T under construction (or destruction) here, so its dynamic type is not T
    // yet; the pointer adjustment of the cast is still exact, which the sanitizer's dynamic
    // type check cannot know.
    TQ_SINGLETON_NO_VPTR_CHECK Singleton() { s_instance.store(static_cast<T*>(this), std::memory_order_release); }
    TQ_SINGLETON_NO_VPTR_CHECK ~Singleton()
    {
        T* self = static_cast<T*>(this);
        s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline std::atomic<T*> s_instance{nullptr};
};
