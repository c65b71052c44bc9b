#pragma once
// Secrets of the program (stream keys, passwords and the credentials of stream addresses) kept
// in the platform's secure credential store, by service and account, never in a project file
// or the settings. The store behind it is a backend: the system's secret service, or memory
// (for tests). When the system store cannot be reached the secrets stay in memory for the run
// and a warning is logged once; they are never written in plain text. The first secret saved
// while the store cannot be reached is also told to the notice (the main window shows it).
//
// The system store is asked on a thread of its own (linux/SecretServiceThread.h): a call waits
// for its answer at most a few seconds and runs no event loop meanwhile, so nothing queued on
// the caller's thread (timers, sockets, deferred deletions) runs inside it. A store that has
// not answered a call in time counts as unreachable until it has, and refuses at once.
//
// Thread: the user-interface thread. One process-wide store.

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class CredentialStore {
public:
    class Backend {
    public:
        virtual ~Backend() = default;
        // False when the store cannot be reached (read: also when there is no such secret,
        // with found false). Each returns within the backend's time-out, with no event loop.
        virtual bool read(const QString& service, const QString& account, QString& secret, bool& found) = 0;
        virtual bool write(const QString& service, const QString& account, const QString& secret) = 0;
        virtual bool remove(const QString& service, const QString& account) = 0;
    };

    // The secret of the account, empty when there is none.
    static QString read(const QString& service, const QString& account);
    static void write(const QString& service, const QString& account, const QString& secret);
    static void remove(const QString& service, const QString& account);

    // What the operator is told, once a run, when a secret cannot be saved in the store.
    static QString unreachableText();
    // Who tells the operator (empty: nobody).
    static void setNotice(std::function<void(const QString&)> notice);

    // Replaces the backend (null: the system's store again); the run's memory copies go.
    static void setBackend(std::unique_ptr<Backend> backend);
    // A backend that keeps everything in memory.
    static std::unique_ptr<Backend> memoryBackend();
    // The system's secret service.
    static std::unique_ptr<Backend> systemBackend();

private:
    static CredentialStore& self();
    Backend* backend();
    void unreachable();
    void unreachableOnSave();

    std::unique_ptr<Backend> m_backend;
    // Secrets kept for the run while the backend cannot be reached.
    QHash<QString, QString> m_fallback;
    bool m_warned = false;
    bool m_told = false;
    std::function<void(const QString&)> m_notice;
};
