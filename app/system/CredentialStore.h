#pragma once
// Secrets of the program (stream keys, passwords and the credentials of stream addresses) kept
// in the platform's secure credential store, by service and account, never in a project file
// or the settings. The store behind it is a backend: the system's secret service, or memory
// (for tests).
//
// Nothing here waits for the store. Every request (a read, a write, a removal) goes into one
// queue and the backend is given one at a time, in order; its answer comes back on the
// user-interface thread. A write or removal of an account whose earlier one has not been given
// to the backend yet takes its place. What this run knows of each account (a secret read, its
// absence, or the value the program last gave it) is kept, so a read is answered at once:
// SecretState::Unknown when the store has not answered for that account (yet, in time, or at
// all, or answered with an error), and then a read is asked for. An Unknown secret is never an
// empty one: callers keep what they had and change nothing of it in the store; when answers
// come in, answered() of notifier() tells them to read again.
//
// A request the store has not answered within a few seconds, or one it refuses, is told to the
// notice once a run (the main window shows it in its status bar), and logged once; no text
// names a secret. A secret the store refused to keep stays in memory for the run, never in
// plain text anywhere. At the application's end the queue is given a few seconds to reach the
// store.
//
// Thread: the user-interface thread (a backend's done from any). One process-wide store.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <memory>

enum class SecretState {
    Read,    // the store holds this secret
    Absent,  // the store holds no secret for the account
    Unknown, // the store has not said (not answered, not in time, or with an error)
};

struct StoredSecret {
    SecretState state = SecretState::Unknown;
    QString value; // the secret when Read, else empty

    bool known() const { return state != SecretState::Unknown; }
};

// Tells the store's users on the user-interface thread that answers came in.
class CredentialNotifier : public QObject {
    Q_OBJECT
signals:
    // Secrets that were Unknown may be known now: read them again.
    void answered();
};

class CredentialStore {
public:
    class Backend {
    public:
        using ReadDone = std::function<void(const StoredSecret&)>;
        using ChangeDone = std::function<void(bool done)>;
        virtual ~Backend() = default;
        // Each returns at once and calls its done once with the store's answer, on any thread
        // (on the caller's own, inside the call, when the backend needs no other), or never
        // when the store never answers. Unknown or false: the store refused or failed.
        virtual void read(const QString& service, const QString& account, ReadDone done) = 0;
        virtual void write(const QString& service, const QString& account, const QString& secret, ChangeDone done) = 0;
        virtual void remove(const QString& service, const QString& account, ChangeDone done) = 0;
    };

    // What the store holds for the account, as far as this run knows, at once (see above).
    static StoredSecret lookUp(const QString& service, const QString& account);
    // The secret of the account; empty when there is none or it is not known (yet).
    static QString read(const QString& service, const QString& account);
    // Queued for the store; the value counts as the account's from now on.
    static void write(const QString& service, const QString& account, const QString& secret);
    static void remove(const QString& service, const QString& account);
    // Nothing queued and nothing waiting for the store's answer.
    static bool idle();
    // Gives the store at most timeoutMs to take the writes and removals queued (reads are
    // dropped), answers taken on this thread with no event loop. False when one is left; a
    // store that left one is not waited for again.
    static bool finish(int timeoutMs);

    // What the operator is told, once a run, when the store refuses a secret or cannot be reached.
    static QString unreachableText();
    // What the operator is told, once a run, when the store has not answered in time.
    static QString lateText();
    // Who tells the operator (empty: nobody). A text due before there was one is told to it.
    static void setNotice(std::function<void(const QString&)> notice);
    static CredentialNotifier* notifier();

    // Replaces the backend (null: the system's store again); what the run knew goes, answers
    // still to come from the old backend reach nothing.
    static void setBackend(std::unique_ptr<Backend> backend);
    // A backend that keeps everything in memory.
    static std::unique_ptr<Backend> memoryBackend();
    // The system's secret service.
    static std::unique_ptr<Backend> systemBackend();

private:
    enum class RequestKind { Read, Write, Remove };
    struct Request {
        RequestKind kind = RequestKind::Read;
        QString service;
        QString account;
        QString secret;
    };
    // An answer, from any thread, to the request given to the backend under that serial.
    struct Answer {
        quint64 serial = 0;
        StoredSecret read;
        bool done = false;
    };

    static CredentialStore& self();
    Backend* backend();
    void enqueue(Request request);
    // Gives the backend the next request when none is waiting for its answer.
    void sendNext();
    // From any thread: the answer goes to the user-interface thread (at once when on it).
    void answer(const Answer& answer);
    void takeAnswers();
    void apply(const Answer& answer);
    void late();
    void tell(bool& told, const QString& text);
    void refused();

    std::unique_ptr<Backend> m_backend;
    // Accounts' secrets as far as this run knows them, by service and account.
    QHash<QString, StoredSecret> m_known;
    // Secrets the store refused to keep, for the run.
    QHash<QString, QString> m_kept;
    QList<Request> m_queue;
    // The request the backend has and has not answered yet.
    bool m_sent = false;
    Request m_inFlight;
    quint64 m_serial = 0;
    bool m_taking = false;
    // The end gave up on a store that did not answer.
    bool m_ended = false;
    // Answers from other threads, until the user-interface thread takes them.
    QMutex m_inboxMutex;
    QWaitCondition m_inboxFilled;
    QList<Answer> m_inbox;
    bool m_warned = false;
    bool m_toldUnreachable = false;
    bool m_toldLate = false;
    QString m_untold;
    std::function<void(const QString&)> m_notice;
};
