#pragma once
// The body of a ThreadCallback worker: runs once on the worker thread, typically a loop of
// waitThread()/sleep(), work and a check of isExitThread().

class IThreadCallback {
public:
    virtual void threadCallback() = 0;

protected:
    // The owner keeps the client; nobody deletes through this type.
    ~IThreadCallback() = default;
};
