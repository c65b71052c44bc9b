#include "app/system/CredentialStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

namespace {

// How long a request may go unanswered before the operator is told the store does not answer.
constexpr int kLateMs = 5000;
// How long the application's end gives the store to take what is queued.
constexpr int kEndMs = 3000;

QString keyOf(const QString& service, const QString& account)
{
    return service + QLatin1Char('\n') + account;
}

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
                                       "filled in once it answers, and nothing stored is changed meanwhile.");
}

void CredentialStore::setNotice(std::function<void(const QString&)> notice)
{
    CredentialStore& store = self();
    store.m_notice = std::move(notice);
    if (store.m_notice && !store.m_untold.isEmpty()) {
        const QString text = store.m_untold;
        store.m_untold.clear();
        store.m_notice(text);
    }
}

void CredentialStore::tell(bool& told, const QString& text)
{
    if (told)
        return;
    told = true;
    if (m_notice)
        m_notice(text);
    else
        m_untold = text;
}

void CredentialStore::refused()
{
    if (!m_warned)
        qWarning() << "The credential store cannot be reached: secrets are kept for this run only.";
    m_warned = true;
    tell(m_toldUnreachable, unreachableText());
}

void CredentialStore::late()
{
    if (!m_toldLate)
        qWarning() << "The credential store has not answered in time: secrets it holds are filled in once it does.";
    tell(m_toldLate, lateText());
}

StoredSecret CredentialStore::lookUp(const QString& service, const QString& account)
{
    CredentialStore& store = self();
    const QString key = keyOf(service, account);
    auto known = store.m_known.constFind(key);
    if (known != store.m_known.constEnd())
        return known.value();
    store.enqueue({RequestKind::Read, service, account, QString()});
    // A backend that needs no other thread has answered already.
    known = store.m_known.constFind(key);
    return known != store.m_known.constEnd() ? known.value() : StoredSecret();
}

QString CredentialStore::read(const QString& service, const QString& account)
{
    return lookUp(service, account).value;
}

void CredentialStore::write(const QString& service, const QString& account, const QString& secret)
{
    CredentialStore& store = self();
    store.m_known.insert(keyOf(service, account), {SecretState::Read, secret});
    store.enqueue({RequestKind::Write, service, account, secret});
}

void CredentialStore::remove(const QString& service, const QString& account)
{
    CredentialStore& store = self();
    store.m_known.insert(keyOf(service, account), {SecretState::Absent, QString()});
    store.enqueue({RequestKind::Remove, service, account, QString()});
}

bool CredentialStore::idle()
{
    const CredentialStore& store = self();
    return !store.m_sent && store.m_queue.isEmpty();
}

void CredentialStore::enqueue(Request request)
{
    const QString key = keyOf(request.service, request.account);
    const bool change = request.kind != RequestKind::Read;
    if (!change && m_sent && keyOf(m_inFlight.service, m_inFlight.account) == key)
        return;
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
        return;
    }
    m_queue.append(std::move(request));
    sendNext();
}

void CredentialStore::sendNext()
{
    if (m_taking)
        return; // the loop below goes on
    m_taking = true;
    while (!m_sent && !m_queue.isEmpty()) {
        m_inFlight = m_queue.takeFirst();
        m_sent = true;
        const quint64 serial = ++m_serial;
        CredentialNotifier* n = notifier();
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
    if (QThread::currentThread() == notifier()->thread()) {
        apply(answer);
        return;
    }
    {
        QMutexLocker lock(&m_inboxMutex);
        m_inbox.append(answer);
        m_inboxFilled.wakeAll();
    }
    QMetaObject::invokeMethod(notifier(), [] { self().takeAnswers(); }, Qt::QueuedConnection);
}

void CredentialStore::takeAnswers()
{
    QList<Answer> answers;
    {
        QMutexLocker lock(&m_inboxMutex);
        answers.swap(m_inbox);
    }
    bool learnt = false;
    for (const Answer& a : qAsConst(answers)) {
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
    m_sent = false;
    const Request request = m_inFlight;
    if (!answer.done) {
        refused();
    } else if (request.kind == RequestKind::Read) {
        // A change made since the read was asked is what the account holds now.
        const QString key = keyOf(request.service, request.account);
        if (!m_known.contains(key))
            m_known.insert(key, answer.read);
    }
    sendNext();
}

bool CredentialStore::finish(int timeoutMs)
{
    CredentialStore& store = self();
    // Only changes matter now: reads still queued are dropped.
    for (auto it = store.m_queue.begin(); it != store.m_queue.end();)
        it = it->kind == RequestKind::Read ? store.m_queue.erase(it) : it + 1;
    const auto changesLeft = [&store] {
        return !store.m_queue.isEmpty() || (store.m_sent && store.m_inFlight.kind != RequestKind::Read);
    };
    if (store.m_ended || !changesLeft())
        return !changesLeft();
    const QDeadlineTimer deadline(timeoutMs);
    store.sendNext();
    while (changesLeft() && !deadline.hasExpired()) {
        {
            QMutexLocker lock(&store.m_inboxMutex);
            if (store.m_inbox.isEmpty())
                store.m_inboxFilled.wait(&store.m_inboxMutex, deadline);
        }
        store.takeAnswers();
    }
    if (!changesLeft())
        return true;
    // A store that does not answer is not waited for again.
    store.m_ended = true;
    qWarning() << "The credential store did not take every change before the end:"
               << store.m_queue.size() + (store.m_sent ? 1 : 0) << "left.";
    return false;
}

void CredentialStore::setBackend(std::unique_ptr<Backend> backend)
{
    CredentialStore& store = self();
    store.m_backend = std::move(backend);
    store.m_known.clear();
    store.m_queue.clear();
    store.m_sent = false;
    {
        QMutexLocker lock(&store.m_inboxMutex);
        store.m_inbox.clear();
    }
    store.m_warned = false;
    store.m_toldUnreachable = false;
    store.m_toldLate = false;
    store.m_ended = false;
    store.m_untold.clear();
}

std::unique_ptr<CredentialStore::Backend> CredentialStore::memoryBackend()
{
    return std::make_unique<MemoryBackend>();
}
