#pragma once
// Secrets of the program (stream keys, passwords and the credentials of stream addresses) kept
// in the platform's secure credential store, by service and account, never in a project file
// or the settings. The store behind it is a backend: the system's secret service, or memory
// (for tests).
//
// Nothing here waits for the store. Every request (a read, a write, a removal) goes into one
// queue and the backend is given one at a time, writes and removals before reads; its answer
// comes back on the user-interface thread. A write or removal of an account whose earlier one
// has not been given to the backend yet takes its place. What this run knows of each account
// (a secret read, its absence, or the value the program last gave it) is kept, so a read is
// answered at once: SecretState::Unknown when the store has not answered for that account
// (yet, in time, or at all, or answered with an error), and then a read is asked for. An
// Unknown secret is never an empty one: callers keep what they had; when answers come in,
// answered() of notifier() tells them to read again.
//
// Each write and removal names what it belongs to as the operator knows it (its label: "the
// streaming entry “Main”"). One the store has not taken waits for it, however long the run
// lasts: refused, or unanswered until the session bus gave up on it, it is given again a few
// seconds later, and it counts for the run meanwhile (never in plain text anywhere). A store
// that has not answered a request within a few seconds, or that refused one, is stalled until
// it next answers: the notice is told so once, and told again, naming the labels, whenever the
// changes waiting for it differ; once it answers and has taken every change, what was told is
// withdrawn. Logged once a run; no text names a secret. At the application's end the changes
// are given a few seconds to reach the store (none once the operator chose to quit without
// them: giveUp()).
//
// Thread: the user-interface thread (a backend's done from any). One process-wide store.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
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
    // The changes waiting for the store (waitingChanges()) may differ: some taken, or more.
    void waitingChanged();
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
    // Queued for the store; the value counts as the account's from now on. label names what
    // the secret belongs to, as the operator knows it (see above).
    static void write(const QString& service, const QString& account, const QString& secret, const QString& label);
    // Nothing to do for an account the store has told holds nothing.
    static void remove(const QString& service, const QString& account, const QString& label);
    // Nothing queued and nothing waiting for the store's answer.
    static bool idle();
    // The labels of the writes and removals the store has not taken yet, each once, in the
    // order they were made.
    static QStringList waitingChanges();
    // The store has not answered in time, or refused, since it last answered.
    static bool stalled();
    // Gives the store at most timeoutMs to take the writes and removals waiting (reads are
    // dropped), answers taken on this thread with no event loop. False when one is lost (the
    // labels logged); a store that left one is not waited for again.
    static bool finish(int timeoutMs);
    // The program ends without the changes the store has not taken (the operator chose so):
    // they are dropped, and the end waits for nothing.
    static void giveUp();

    // What the operator is told when the store refuses or cannot be reached, with no change waiting.
    static QString unreachableText();
    // What the operator is told when the store has not answered in time, with no change waiting.
    static QString lateText();
    // What the operator is told while changes wait for a stalled store: their labels.
    static QString waitingText(const QStringList& labels);
    // "a", "a and b", "a, b and c".
    static QString listed(const QStringList& labels);
    // Who tells the operator, and takes back what it told (empty: nobody). A text due before
    // there was one is told to it.
    static void setNotice(std::function<void(const QString&)> tell, std::function<void(const QString&)> withdraw = nullptr);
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
        QString label;

        bool change() const { return kind != RequestKind::Read; }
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
    void refused();
    // The labels of the changes waiting, each once.
    QStringList waiting() const;
    // Tells the notice what the store's state calls for now, when it differs from what it
    // told last; withdraws it once the store answers again and has taken every change.
    void tellState();
    void retryLater();

    std::unique_ptr<Backend> m_backend;
    // Accounts' secrets as far as this run knows them, by service and account.
    QHash<QString, StoredSecret> m_known;
    QList<Request> m_queue;
    // The request the backend has and has not answered yet.
    bool m_sent = false;
    Request m_inFlight;
    quint64 m_serial = 0;
    bool m_taking = false;
    // The end gave up on a store that did not answer, or the operator on the changes left.
    bool m_ended = false;
    // The application's end waits for the changes: one refused is not given again.
    bool m_ending = false;
    // Changes refused while the end waited, or given up on: not kept.
    QStringList m_lostAtEnd;
    bool m_toldEnd = false;
    // A change was refused: nothing is given to the backend until the retry's time.
    bool m_paused = false;
    quint64 m_pause = 0;
    // Answers from other threads, until the user-interface thread takes them.
    QMutex m_inboxMutex;
    QWaitCondition m_inboxFilled;
    QList<Answer> m_inbox;
    bool m_warned = false;
    bool m_warnedLate = false;
    // Since the store last answered: it has not answered in time, it refused.
    bool m_late = false;
    bool m_refused = false;
    // What the notice was told last and has not taken back (or was due before there was one).
    QString m_told;
    bool m_untold = false;
    std::function<void(const QString&)> m_tell;
    std::function<void(const QString&)> m_withdraw;
};
