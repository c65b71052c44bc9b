/*
 * Queues reads, writes and removals of secrets and gives them to a backend one at a time; only
 * finish() waits for answers. A request passes through enqueue() and sendNext() to the backend,
 * and its answer comes back through answer() to apply(), which updates the state and sends the
 * next request. Answers from other threads pass through a locked inbox first. Callers read the map
 * of known secrets, which takes a write or removal the moment it is asked for, before the store
 * has it. Apart from the inbox, the shared state has no lock and belongs to the notifier's thread.
 */
#include "app/system/CredentialStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// How long a request may go unanswered before the operator is told the store does not answer.
constexpr int kLateMs = 5000;
// How long the application's end gives the store to take what is queued.
constexpr int kEndMs = 3000;
// How long a change the store refused waits before it is given again.
constexpr int kRetryMs = 5000;

// The line break keeps pairs apart that would read the same when simply joined: "ab" with "c" and
// "a" with "bc" get different keys, as long as the names themselves hold no line break.
QString keyOf(const QString& service, const QString& account)
{
    return service + QLatin1Char('\n') + account;
}

// Calls done inside the call, so a request has gone through answer() and apply() before the
// backend's method returns. sendNext() and lookUp() have to cope with that.
class MemoryBackend : public CredentialStore::Backend {
public:
    void read(const QString& service, const QString& account, ReadDone done) override
    {
        const auto it = secrets.constFind(keyOf(service, account));
        if (it == secrets.constEnd())
            done({SecretState::Absent, QString()});
        else
            done({SecretState::Read, it.value()});
    }
    void write(const QString& service, const QString& account, const QString& secret, ChangeDone done) override
    {
        secrets.insert(keyOf(service, account), secret);
        done(true);
    }
    void remove(const QString& service, const QString& account, ChangeDone done) override
    {
        secrets.remove(keyOf(service, account));
        done(true);
    }

private:
    QHash<QString, QString> secrets;
};

// Drops finish()'s result so that it fits both the aboutToQuit connection and qAddPostRoutine().
// It can therefore run twice: m_ended keeps the second run from waiting again for a store that
// left changes, m_toldEnd from logging the loss again.
void finishAtTheEnd() { CredentialStore::finish(kEndMs); }

} // namespace

CredentialStore& CredentialStore::self()
{
    static CredentialStore store;
    return store;
}

CredentialNotifier* CredentialStore::notifier()
{
    // Made on the user-interface thread at the first use and kept to the process's end: answers
    // queued to it may still be on their way as the application goes.
    static CredentialNotifier* made = [] {
        auto* notifier = new CredentialNotifier;
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, notifier, &finishAtTheEnd);
        return notifier;
    }();
    return made;
}

CredentialStore::Backend* CredentialStore::backend()
{
    // Made at the first request, not at start; after setBackend() with null this brings the
    // system's store back at the next request.
    if (!m_backend)
        m_backend = systemBackend();
    return m_backend.get();
}

QString CredentialStore::unreachableText()
{
    return QCoreApplication::translate("CredentialStore",
                                       "The credential store cannot be reached: stream keys and passwords are kept for "
                                       "this run only and must be entered again at the next start.");
}

QString CredentialStore::lateText()
{
    return QCoreApplication::translate("CredentialStore",
                                       "The credential store did not answer in time: stream keys and passwords are "
                                       "filled in once it answers, and what is entered meanwhile is stored then.");
}

QString CredentialStore::waitingText(const QStringList& labels)
{
    return QCoreApplication::translate("CredentialStore",
                                       "Not stored yet: the changes to the secrets of %1 count for this run and reach "
                                       "the credential store once it answers.")
        .arg(listed(labels));
}

QString CredentialStore::listed(const QStringList& labels)
{
    // An empty list gives an empty text and a single label stands alone. For "a", "b" and "c", the
    // first two are joined to "a, b" and the result is "a, b and c". Both parts go into one arg()
    // call, so a "%2" inside a label is not taken for a place to fill.
    if (labels.size() < 2)
        return labels.value(0);
    return QCoreApplication::translate("CredentialStore", "%1 and %2")
        .arg(QStringList(labels.mid(0, labels.size() - 1)).join(QStringLiteral(", ")), labels.last());
}

void CredentialStore::setNotice(std::function<void(const QString&)> tell, std::function<void(const QString&)> withdraw)
{
    CredentialStore& store = self();
    store.m_tell = std::move(tell);
    store.m_withdraw = std::move(withdraw);
    if (store.m_tell && store.m_untold) {
        store.m_untold = false;
        store.m_tell(store.m_told);
    }
}

QStringList CredentialStore::waiting() const
{
    QStringList labels;
    const auto add = [&labels](const Request& request) {
        if (request.change() && !labels.contains(request.label))
            labels << request.label;
    };
    // The request in flight is no longer in m_queue, so it is added by hand, and first because it
    // was given before the rest.
    if (m_sent)
        add(m_inFlight);
    for (const Request& request : m_queue)
        add(request);
    return labels;
}

// Called after each change of the queue or the store's state. Example: a write labelled "A" gets
// no answer for 5 seconds, so late() leads to a text naming "A"; when the store then takes it,
// nothing waits any more and that text is withdrawn. If other changes still wait at that moment,
// the text stands until they are taken.
void CredentialStore::tellState()
{
    const QStringList labels = waiting();
    QString text;
    if (m_late || m_refused) {
        if (!labels.isEmpty())
            text = waitingText(labels);
        else if (m_told.isEmpty())
            text = m_refused ? unreachableText() : lateText();
        else
            return; // what was told stands until the store answers
    } else if (labels.isEmpty()) {
        // The store answers and has taken every change: what was told is over.
        if (!m_told.isEmpty()) {
            // Copied and cleared before the callback runs, so a call back into the store from
            // there finds the text already taken back. A text that never reached a notice
            // (m_untold) is dropped without a withdrawal.
            const QString told = m_told;
            m_told.clear();
            if (m_untold)
                m_untold = false;
            else if (m_withdraw)
                m_withdraw(told);
        }
        return;
    } else {
        return; // the store answers: the changes are on their way
    }
    // A change refused again at each retry yields the same text, and the operator is not told
    // again.
    if (text == m_told)
        return;
    m_told = text;
    if (m_tell)
        m_tell(text);
    else
        m_untold = true;
}

void CredentialStore::refused()
{
    if (!m_warned)
        qWarning() << "The credential store cannot be reached: secrets are kept for this run and stored once it answers.";
    m_warned = true;
    m_refused = true;
    tellState();
}

void CredentialStore::late()
{
    if (!m_warnedLate)
        qWarning() << "The credential store has not answered in time: secrets it holds are filled in once it does.";
    m_warnedLate = true;
    m_late = true;
    tellState();
}

bool CredentialStore::stalled()
{
    const CredentialStore& store = self();
    return store.m_late || store.m_refused;
}

QStringList CredentialStore::waitingChanges()
{
    return self().waiting();
}

StoredSecret CredentialStore::lookUp(const QString& service, const QString& account)
{
    CredentialStore& store = self();
    const QString key = keyOf(service, account);
    auto known = store.m_known.constFind(key);
    if (known != store.m_known.constEnd())
        return known.value();
    // The request may be answered inside this call, which inserts into m_known and can invalidate
    // the iterator; hence the second search. When still unanswered, the default StoredSecret is
    // Unknown.
    store.enqueue({RequestKind::Read, service, account, QString(), QString()});
    // A backend that needs no other thread has answered already.
    known = store.m_known.constFind(key);
    return known != store.m_known.constEnd() ? known.value() : StoredSecret();
}

QString CredentialStore::read(const QString& service, const QString& account)
{
    return lookUp(service, account).value;
}

void CredentialStore::write(const QString& service, const QString& account, const QString& secret, const QString& label)
{
    CredentialStore& store = self();
    // Entered before the request is queued: apply() keeps an entry that exists, so a read still
    // under way cannot bring the old secret back. An empty secret counts as Read too, not as
    // Absent.
    store.m_known.insert(keyOf(service, account), {SecretState::Read, secret});
    store.enqueue({RequestKind::Write, service, account, secret, label});
}

void CredentialStore::remove(const QString& service, const QString& account, const QString& label)
{
    CredentialStore& store = self();
    const QString key = keyOf(service, account);
    // The store said it holds nothing there, or takes (or has taken) a removal of it already.
    if (store.m_known.value(key).state == SecretState::Absent)
        return;
    store.m_known.insert(key, {SecretState::Absent, QString()});
    store.enqueue({RequestKind::Remove, service, account, QString(), label});
}

bool CredentialStore::idle()
{
    const CredentialStore& store = self();
    // A refused change waiting for its retry is back in the queue, so the store is not idle during
    // the pause.
    return !store.m_sent && store.m_queue.isEmpty();
}

// Keeps at most one queued request for each account, besides one possibly in flight. Example: with
// the write of "1" in flight, "2" is queued, then "3" takes the place of "2", and the store is
// given "1" and then "3". The one in flight cannot be called back, so a new change waits behind
// it.
void CredentialStore::enqueue(Request request)
{
    const QString key = keyOf(request.service, request.account);
    // Taken before the request is moved into the queue, as it is still needed afterwards.
    const bool change = request.change();
    if (!change && m_sent && keyOf(m_inFlight.service, m_inFlight.account) == key)
        return;
    bool placed = false;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (keyOf(it->service, it->account) != key) {
            ++it;
            continue;
        }
        if (!change)
            return; // asked for already, or changed (and so known)
        if (it->kind == RequestKind::Read) {
            it = m_queue.erase(it); // the change makes it known
            continue;
        }
        // An earlier change the store has not been given: this one takes its place.
        *it = std::move(request);
        placed = true;
        break;
    }
    if (!placed)
        m_queue.append(std::move(request));
    if (change) {
        emit notifier()->waitingChanged();
        tellState();
    }
    sendNext();
}

void CredentialStore::retryLater()
{
    m_paused = true;
    // Numbers the pause so that an old timer cannot end a newer one. If pause 1 is cut short by
    // setBackend(), which counts to 2, and a refusal then starts pause 3, the timer of pause 1
    // finds another number and does nothing.
    const quint64 pause = ++m_pause;
    if (QCoreApplication::instance())
        QTimer::singleShot(kRetryMs, notifier(), [pause] {
            CredentialStore& store = self();
            if (store.m_pause != pause || !store.m_paused)
                return;
            store.m_paused = false;
            store.sendNext();
        });
}

void CredentialStore::sendNext()
{
    // A backend that answers inside its call comes back here through apply(). Returning at once
    // leaves the next request to the loop already running, so a long queue does not nest calls
    // ever deeper.
    if (m_taking || m_paused)
        return; // the loop below goes on, or the retry's time comes
    m_taking = true;
    while (!m_sent && !m_paused && !m_queue.isEmpty()) {
        // Changes first: they are the operator's, and a read of an account changed is not asked.
        int next = 0;
        // Picks the oldest change, or the oldest read when there is none: a queue of read X, write
        // Y, write Z is sent as Y, Z, X.
        for (int i = 0; i < m_queue.size(); ++i)
            if (m_queue.at(i).change()) {
                next = i;
                break;
            }
        m_inFlight = m_queue.takeAt(next);
        // Set with the serial before the backend is called, because apply() ignores an answer that
        // does not match both, and the answer may come inside the call.
        m_sent = true;
        const quint64 serial = ++m_serial;
        CredentialNotifier* n = notifier();
        // The timer is not cancelled by an answer; it compares the serial instead, so it does
        // nothing once that request is answered, even if another is in flight by then.
        if (QCoreApplication::instance())
            QTimer::singleShot(kLateMs, n, [serial] {
                CredentialStore& store = self();
                if (store.m_sent && store.m_serial == serial)
                    store.late();
            });
        const Request request = m_inFlight;
        Backend* b = backend();
        switch (request.kind) {
        case RequestKind::Read:
            // Only the serial is captured, which ties the answer to its request. An Absent secret
            // is a proper answer; Unknown counts as a refusal.
            b->read(request.service, request.account, [serial](const StoredSecret& secret) {
                self().answer({serial, secret, secret.known()});
            });
            break;
        case RequestKind::Write:
            b->write(request.service, request.account, request.secret,
                     [serial](bool done) { self().answer({serial, StoredSecret(), done}); });
            break;
        case RequestKind::Remove:
            b->remove(request.service, request.account,
                      [serial](bool done) { self().answer({serial, StoredSecret(), done}); });
            break;
        }
        // Qt runs post routines in reverse order of adding, so this must stay after the backend
        // call. The flag adds it once for the process, however often the backend is replaced.
        static bool endKept = false;
        if (!endKept && QCoreApplication::instance()) {
            // After the secret service's thread has put its own end in place: this one runs first.
            endKept = true;
            qAddPostRoutine(finishAtTheEnd);
        }
    }
    m_taking = false;
}

void CredentialStore::answer(const Answer& answer)
{
    // On this path answered() is not emitted; lookUp() searches m_known again itself.
    if (QThread::currentThread() == notifier()->thread()) {
        apply(answer);
        return;
    }
    {
        QMutexLocker lock(&m_inboxMutex);
        m_inbox.append(answer);
        // Two ways to the same inbox: this wakes finish(), which blocks the thread without an
        // event loop, and the queued call below serves the normal run. Whichever comes second
        // finds the inbox empty.
        m_inboxFilled.wakeAll();
    }
    QMetaObject::invokeMethod(notifier(), [] { self().takeAnswers(); }, Qt::QueuedConnection);
}

void CredentialStore::takeAnswers()
{
    QList<Answer> answers;
    {
        QMutexLocker lock(&m_inboxMutex);
        // Swapped out so that the lock is not held during apply(), which may give the backend its
        // next request while another thread adds an answer.
        answers.swap(m_inbox);
    }
    bool learnt = false;
    for (const Answer& a : qAsConst(answers)) {
        // apply() adds to m_known only for a read that taught something new, so a larger size
        // means there is news. One signal then covers the whole batch.
        const int known = m_known.size();
        apply(a);
        learnt = learnt || m_known.size() > known;
    }
    if (learnt)
        emit notifier()->answered();
}

void CredentialStore::apply(const Answer& answer)
{
    // An answer of a backend since replaced, or one the end took already.
    if (!m_sent || answer.serial != m_serial)
        return;
    // Cleared first, so waiting() no longer counts this request and sendNext() may go on. A change
    // to be given again is put back in the queue before refused() lists the labels.
    m_sent = false;
    const Request request = m_inFlight;
    if (!answer.done) {
        const QString key = keyOf(request.service, request.account);
        // When a newer change of the account is queued, the refused one is dropped, as sending it
        // later could overwrite the newer value. The newer one goes out without a pause.
        const bool replaced = std::any_of(m_queue.cbegin(), m_queue.cend(), [&key](const Request& queued) {
            return queued.change() && keyOf(queued.service, queued.account) == key;
        });
        if (!request.change() || replaced) {
            // Nothing to give again: a read is asked again at the next look-up.
        } else if (m_ending || m_ended) {
            // The program ends without it.
            if (!m_lostAtEnd.contains(request.label))
                m_lostAtEnd << request.label;
        } else {
            // Given again later.
            m_queue.prepend(request);
            // Must come before the sendNext() at the end, which would otherwise hand the same
            // change straight back to the store.
            retryLater();
        }
        refused();
    } else {
        m_late = false;
        m_refused = false;
        if (request.kind == RequestKind::Read) {
            // A change made since the read was asked is what the account holds now.
            const QString key = keyOf(request.service, request.account);
            if (!m_known.contains(key))
                m_known.insert(key, answer.read);
        }
    }
    if (request.change())
        emit notifier()->waitingChanged();
    tellState();
    sendNext();
}

bool CredentialStore::finish(int timeoutMs)
{
    CredentialStore& store = self();
    // Only changes matter now: reads still queued are dropped.
    for (auto it = store.m_queue.begin(); it != store.m_queue.end();)
        it = it->change() ? it + 1 : store.m_queue.erase(it);
    if (!store.m_ended && !store.waiting().isEmpty()) {
        // Makes apply() note a refused change as lost instead of queuing it again, so a store that
        // refuses everything empties the queue and ends the loop below. Clearing the pause gives a
        // change refused earlier one last try.
        store.m_ending = true;
        store.m_paused = false;
        const QDeadlineTimer deadline(timeoutMs);
        store.sendNext();
        // The deadline covers all changes together, not each one. A read already in flight is not
        // counted by waiting(), yet the changes go out only after its answer.
        while (!store.waiting().isEmpty() && !deadline.hasExpired()) {
            {
                QMutexLocker lock(&store.m_inboxMutex);
                // Checked under the lock, so an answer added just before the wait is not missed. A
                // wake-up with nothing in the inbox merely goes round the loop again.
                if (store.m_inbox.isEmpty())
                    store.m_inboxFilled.wait(&store.m_inboxMutex, deadline);
            }
            store.takeAnswers();
        }
        store.m_ending = false;
        // A store that does not answer is not waited for again.
        store.m_ended = !store.waiting().isEmpty();
    }
    QStringList lost = store.m_lostAtEnd;
    for (const QString& label : store.waiting())
        if (!lost.contains(label))
            lost << label;
    if (lost.isEmpty())
        return true;
    if (!store.m_toldEnd)
        qWarning().noquote() << "The credential store did not take every change before the end; not kept: the secrets of"
                             << listed(lost);
    store.m_toldEnd = true;
    return false;
}

void CredentialStore::giveUp()
{
    CredentialStore& store = self();
    // Noted before the queue is emptied, since the labels come from it. finish() then reports them
    // as lost without waiting, because m_ended is set.
    for (const QString& label : store.waiting())
        if (!store.m_lostAtEnd.contains(label))
            store.m_lostAtEnd << label;
    store.m_ended = true;
    for (auto it = store.m_queue.begin(); it != store.m_queue.end();)
        it = it->change() ? store.m_queue.erase(it) : it + 1;
    emit notifier()->waitingChanged();
}

void CredentialStore::setBackend(std::unique_ptr<Backend> backend)
{
    CredentialStore& store = self();
    store.m_backend = std::move(backend);
    store.m_known.clear();
    store.m_queue.clear();
    // m_serial is not reset: if the old backend still owes the answer to request 7, the new one
    // starts at 8 and the late answer matches nothing.
    store.m_sent = false;
    {
        QMutexLocker lock(&store.m_inboxMutex);
        store.m_inbox.clear();
    }
    store.m_warned = false;
    store.m_warnedLate = false;
    store.m_late = false;
    store.m_refused = false;
    store.m_told.clear();
    store.m_untold = false;
    store.m_ended = false;
    store.m_ending = false;
    store.m_toldEnd = false;
    store.m_lostAtEnd.clear();
    store.m_paused = false;
    // Makes a retry timer still running from the old backend miss its number.
    ++store.m_pause;
}

std::unique_ptr<CredentialStore::Backend> CredentialStore::memoryBackend()
{
    return std::make_unique<MemoryBackend>();
}
