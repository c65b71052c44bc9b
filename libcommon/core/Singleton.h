#pragma once
// Base of the system's managers and library facades: the object stores itself as the one
// instance when it is constructed and clears the pointer when it is destroyed. Creation and
// deletion stay with the object's named owner.

#include <atomic>

template <typename T>
class Singleton {
public:
    static T* instance() { return s_instance.load(std::memory_order_acquire); }

protected:
    Singleton() { s_instance.store(static_cast<T*>(this), std::memory_order_release); }
    ~Singleton()
    {
        T* self = static_cast<T*>(this);
        s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline std::atomic<T*> s_instance{nullptr};
};
